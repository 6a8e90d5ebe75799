// Arbitrary bytes as a preset file, read through the preset manager's loading path: a damaged
// or hostile file must be refused or applied safely, never crash or corrupt the parameters.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzz::sharedProcessor();
    static const auto file = fuzz::scratchFolder().getChildFile ("Fuzzed.tappreset");
    fuzz::require (file.replaceWithData (data, size), "the scratch file can be written");

    processor.getPresetManager().loadPresetFile (file);
    fuzz::requireParametersInRange (processor);
    fuzz::requireFiniteProcessing (processor);
    return 0;
}
