// Arbitrary bytes as the renderer's input file, read as the renderer reads it (its structure
// check, then the framework's reader), from memory: a damaged WAV or AIFF file must be refused
// with a reason or read to its end, never crash, allocate what it claims or read out of bounds.
//
// Rendering each input whole (a processor built and prepared, a file written and synced per
// input) ran ten inputs a second, and reached no reading code that this does not.

#include "FuzzSupport.h"
#include "render/AudioFileCheck.h"
#include "render/Renderer.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto maxChannels = tap::render::maximumInputChannels();
    auto input =
        tap::render::openCheckedInput (std::make_unique<juce::MemoryInputStream> (data, size, false), maxChannels);

    if (input.reader == nullptr)
    {
        fuzz::require (input.error.isNotEmpty(), "a refused input says why");
        return 0;
    }

    auto& reader = *input.reader;
    const auto numChannels = static_cast<int> (reader.numChannels);
    fuzz::require (numChannels >= 1 && numChannels <= maxChannels, "an accepted input has 1 to the most channels");
    fuzz::require (input.length >= 0 && input.length <= input.claimedLength, "the length read is at most the claimed");

    static juce::AudioBuffer<float> block (maxChannels, 256);

    for (juce::int64 position = 0; position < input.length; position += block.getNumSamples())
    {
        const auto numSamples =
            static_cast<int> (juce::jmin<juce::int64> (block.getNumSamples(), input.length - position));
        fuzz::require (reader.read (block.getArrayOfWritePointers(), numChannels, position, numSamples),
                       "an accepted input reads to its end");
    }

    return 0;
}
