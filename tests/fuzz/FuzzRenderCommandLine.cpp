// Arbitrary arguments for the renderer, one per line of the input, as raw bytes: reading them
// must never crash, and options it accepts must hold only values the renderer can use.

#include "FuzzSupport.h"
#include "render/CommandLine.h"
#include "render/OutputLayouts.h"
#include "render/RenderOptions.h"

#include <cmath>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzz::initialiseFramework();

    // Arguments as the system hands them over: zero-terminated bytes in any encoding.
    std::vector<std::string> lines (1);
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto c = static_cast<char> (data[i]);
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\0')
            lines.back() += c;
    }
    std::vector<const char*> bytes;
    for (const auto& line : lines)
        bytes.push_back (line.c_str());

    juce::StringArray arguments;
    if (tap::render::decodeArguments (static_cast<int> (bytes.size()), bytes.data(), arguments).failed())
        return 0;

    const auto parsed = tap::render::parseArguments (arguments);
    if (parsed.failed() || parsed.options.showHelp)
        return 0;

    const auto& o = parsed.options;
    fuzz::require (o.bitDepth == 24 || o.bitDepth == 32, "the bit depth is 24 or 32");
    fuzz::require (std::isfinite (o.tailSeconds) && o.tailSeconds >= 0.0, "the tail is a finite length");
    for (const auto& s : o.settings)
        fuzz::require (std::isfinite (s.value) && s.id.isNotEmpty(), "a setting names a parameter and a finite value");
    fuzz::require (o.hrtf == juce::File() || o.headphones, "an HRTF file is taken only with --headphones");
    [[maybe_unused]] const auto layout = tap::render::OutputLayouts::fromName (o.layoutName);
    return 0;
}
