/*
 * Writes incoming audio blocks into a fixed-size ring that wraps at its end, and advances an
 * atomic write position that readers use to find past samples. Each channel tracks how far back
 * its ring is known to hold only zero bits, so repeated silence stops costing writes.
 */
#include "vesk/dsp/CircularBuffer.h"

#include <cstring>

namespace vesk::dsp
{
namespace
{
    // Bits, not values: a block of -0.0 is not the silence the ring holds.
    bool isAllZeroBits (const float* samples, int numSamples) noexcept
    {
        std::uint32_t any = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            any |= bits;
        }
        return any == 0;
    }
} // namespace

void CircularBuffer::prepare (int numChannels, int numSamples)
{
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
        buffer.setSize (numChannels, numSamples, false, false, false);

    buffer.clear();
    // A freshly cleared ring holds only zero bits, so every run starts full and the first silent
    // push writes nothing.
    zeroRuns.assign (static_cast<size_t> (numChannels), numSamples);
    writePosition.store (0, std::memory_order_release);
}

void CircularBuffer::push (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    push (block.getArrayOfReadPointers(), block.getNumChannels(), numSamples, block.hasBeenCleared());
}

void CircularBuffer::push (const float* const* channels,
                           int numBlockChannels,
                           int numSamples,
                           bool knownSilent) noexcept
{
    const auto length = buffer.getNumSamples();
    const auto start = writePosition.load();
    jassert (numSamples <= length && numBlockChannels >= buffer.getNumChannels());
    juce::ignoreUnused (numBlockChannels);

    // With length 1000, start 900 and 256 samples: first is 100 (indices 900 to 999), rest is 156
    // and wraps to indices 0 to 155, and the next position is 156.
    const auto first = juce::jmin (numSamples, length - start);
    const auto rest = numSamples - first;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto& zeroRun = zeroRuns[(size_t) c];
        const auto silent = knownSilent || isAllZeroBits (channels[c], numSamples);

        if (silent && zeroRun >= length)
            continue; // silence over silence: the ring already holds exactly these bits

        auto* ring = buffer.getWritePointer (c, 0);
        juce::FloatVectorOperations::copy (ring + start, channels[c], first);

        if (rest > 0)
            juce::FloatVectorOperations::copy (ring, channels[c] + first, rest);

        // A silent block extends the run, capped at the ring length. Any nonzero bit restarts the
        // run at 0, because the ring now holds data there.
        zeroRun = silent ? juce::jmin (length, zeroRun + numSamples) : 0;
    }

    // Only the audio thread reads the position back.
    const auto next = start + numSamples;
    writePosition.store (next < length ? next : next - length, std::memory_order_release);
}
} // namespace vesk::dsp
