// Arbitrary arguments for the renderer, one per line of the input: reading them must never
// crash, and options it accepts must hold only values the renderer can use.

#include "FuzzSupport.h"
#include "render/OutputLayouts.h"
#include "render/RenderOptions.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzz::initialiseFramework();
    juce::StringArray arguments;
    arguments.addTokens (fuzz::toString (data, size), "\n", "");

    const auto parsed = tap::render::parseArguments (arguments);
    if (parsed.failed() || parsed.options.showHelp)
        return 0;

    const auto& o = parsed.options;
    fuzz::require (o.bitDepth == 24 || o.bitDepth == 32, "the bit depth is 24 or 32");
    fuzz::require (std::isfinite (o.tailSeconds) && o.tailSeconds >= 0.0, "the tail is a finite length");
    for (const auto& s : o.settings)
        fuzz::require (std::isfinite (s.value) && s.id.isNotEmpty(), "a setting names a parameter and a finite value");
    [[maybe_unused]] const auto layout = tap::render::OutputLayouts::fromName (o.layoutName);
    return 0;
}
