// Arbitrary bytes as a preset file, read through the preset manager's loading path: a damaged
// or hostile file must be refused or applied safely, never crash, hang or corrupt the
// parameters, and the state must keep exactly one entry per parameter.

#include "FuzzSupport.h"

#include "vesk/presets/PresetXml.h"

namespace
{
// Nesting that once overflowed the stack of the framework's recursive XML reader.
void requireDeepNestingIsRefused (tap::TapDelayProcessor& processor)
{
    juce::String text ("<Wendrel preset_name=\"Deep\">");
    for (int i = 0; i < 50000; ++i)
        text << "<a>";
    for (int i = 0; i < 50000; ++i)
        text << "</a>";
    text << "</Wendrel>";

    const auto file = fuzz::scratchFolder().getChildFile ("Deep.tappreset");
    fuzz::require (file.replaceWithText (text), "the scratch file can be written");
    fuzz::require (!processor.getPresetManager().loadPresetFile (file), "a preset nested 50,000 deep is refused");
}

void requireOneEntryPerParameter (tap::TapDelayProcessor& processor)
{
    const auto state = processor.getTreeState().state;
    fuzz::require (state.getNumChildren() == processor.getParameters().size(), "one state entry per parameter");

    for (auto* parameter : processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        fuzz::require (state.getChildWithProperty ("id", id).isValid(), "every parameter has its state entry");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzz::sharedProcessor();
    static const auto checkedOnce = (requireDeepNestingIsRefused (processor), true);
    juce::ignoreUnused (checkedOnce);

    static const auto file = fuzz::scratchFolder().getChildFile ("Fuzzed.tappreset");
    fuzz::require (file.replaceWithData (data, size), "the scratch file can be written");

    processor.getPresetManager().loadPresetFile (file);
    fuzz::requireParametersInRange (processor);
    requireOneEntryPerParameter (processor);
    fuzz::requireFiniteProcessing (processor);
    return 0;
}
