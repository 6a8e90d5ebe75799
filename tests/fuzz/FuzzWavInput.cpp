// Arbitrary bytes as the renderer's input file: a damaged WAV must be refused with an error or
// rendered to a complete file with finite peaks, never crash or run away.

#include "FuzzSupport.h"
#include "render/Renderer.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzz::initialiseFramework();
    static const auto input = fuzz::scratchFolder().getChildFile ("input.wav");
    static const auto output = fuzz::scratchFolder().getChildFile ("output.wav");
    fuzz::require (input.replaceWithData (data, size), "the scratch file can be written");
    output.deleteFile();

    tap::render::RenderOptions options;
    options.input = input;
    options.output = output;
    options.layoutName = "stereo";
    const auto result = tap::render::render (options);

    if (result.failed())
    {
        fuzz::require (!output.existsAsFile(), "a failed render leaves no output");
        return 0;
    }
    fuzz::require (output.existsAsFile(), "a render that succeeds writes its file");
    for (const auto& p : result.peaks)
        fuzz::require (std::isfinite (p.peak), "peaks are finite");
    return 0;
}
