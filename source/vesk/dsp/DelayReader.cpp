#include "vesk/dsp/DelayReader.h"

#include "vesk/dsp/KernelClones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vesk::dsp
{
namespace
{
    /** Fourth-order Lagrange polynomial through s0 … s4 (nodes −2 … 2), evaluated at f
        relative to the middle sample s2, for one value or for a vector of them: the same
        operations in the same order either way. Results pass through a reference, as vectors
        returned by value would change their calling convention with the instruction set.
    */
    template <typename T>
    inline void
        interpolate5 (const T& s0, const T& s1, const T& s2, const T& s3, const T& s4, const T& f, T& result) noexcept
    {
        // Shared factors, and constant reciprocals in place of divisions: this runs once per
        // sample and route while a delay glides.
        const T fp2 = f + 2.0f, fp1 = f + 1.0f, fm1 = f - 1.0f, fm2 = f - 2.0f;
        const T outer = fp2 * fm2, inner = fp1 * fm1, ffm1 = f * fm1, ffp1 = f * fp1;
        constexpr auto sixth = 1.0f / 6.0f, twentyFourth = 1.0f / 24.0f;

        result = (s0 * (ffm1 * fm2) * fp1 + s4 * (ffp1 * fp2) * fm1) * twentyFourth
            - (s1 * (ffm1 * outer) + s3 * (ffp1 * outer)) * sixth + s2 * (outer * inner) * 0.25f;
    }

    inline float lagrange5 (float s0, float s1, float s2, float s3, float s4, float f) noexcept
    {
        float result;
        interpolate5 (s0, s1, s2, s3, s4, f, result);
        return result;
    }

    /** The window ending at ring[last]. Indexed loads of single samples, which the compiler
        turns into gathers across a vector of positions.
    */
    inline float lagrange5At (const float* ring, int last, float f) noexcept
    {
        return lagrange5 (ring[last - 4], ring[last - 3], ring[last - 2], ring[last - 1], ring[last], f);
    }

    /** The same polynomial over five samples starting at `first`, indices wrapped into the ring. */
    inline float lagrange5Wrapped (const float* ring, int length, int first, float f) noexcept
    {
        float window[5];

        for (int j = 0; j < 5; ++j)
        {
            auto index = first + j;
            index = index < 0 ? index + length : (index >= length ? index - length : index);
            window[j] = ring[index];
        }

        return lagrange5At (window, 4, f);
    }

    constexpr int rampChunk = 64;

    inline std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    inline float floatOf (std::uint32_t bits) noexcept
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    /** length when x's sign bit is set, else +0. */
    inline float lengthIfNegative (float x, float length) noexcept
    {
        return floatOf (bitsOf (length) & (0u - (bitsOf (x) >> 31)));
    }

    /** +0 when x's sign bit is set, else x. */
    inline float zeroIfNegative (float x) noexcept
    {
        const auto bits = bitsOf (x);
        return floatOf (bits & ((bits >> 31) - 1u));
    }

    /** The read position of each of a chunk's n samples, as whole index and fraction, for a
        chunk whose first sample is measured from firstPosition in a block of numSamples.
        Returns true when every five-point window lies inside the ring.
    */
    WENDREL_KERNEL_CLONES bool locate (int length,
                                       int firstPosition,
                                       int numSamples,
                                       const float* __restrict delays,
                                       int* __restrict indices,
                                       float* __restrict fractions,
                                       int n) noexcept
    {
        const auto lengthF = static_cast<float> (length);
        const auto numSamplesF = static_cast<float> (numSamples);
        int lowest = length, highest = 0;

        for (int k = 0; k < n; ++k)
        {
            auto position = static_cast<float> (firstPosition + k) - (delays[k] + numSamplesF);
            // Sign tests on the bits, which the compiler turns into vector code (a comparison
            // of floats keeps the loop scalar). Adding 0 leaves a position unchanged: it is
            // never −0 nor NaN.
            position = position + lengthIfNegative (position, lengthF);
            // Outside the callers' contract only (a delay longer than the ring).
            position = zeroIfNegative (position);

            const auto index = static_cast<int> (position);
            indices[k] = index;
            fractions[k] = position - static_cast<float> (index);
            lowest = std::min (lowest, index);
            highest = std::max (highest, index);
        }

        return lowest >= 5 && highest < length;
    }

    /** destination[k] += gains[k] × the window ending at ring[indices[k]], for windows inside
        the ring, sample by sample.
    */
    inline void addWindowsOneByOne (float* __restrict destination,
                                    const float* ring,
                                    const int* __restrict indices,
                                    const float* __restrict fractions,
                                    const float* __restrict gains,
                                    int n) noexcept
    {
        // Indexed here, not through lagrange5At: the compiler makes gathers of these loads only
        // when it sees them in the loop itself.
        for (int k = 0; k < n; ++k)
        {
            const auto i = indices[k];
            const auto value = lagrange5 (ring[i - 4], ring[i - 3], ring[i - 2], ring[i - 1], ring[i], fractions[k]);
            destination[k] = destination[k] + gains[k] * value;
        }
    }

    /** The same for a chunk's windows, all inside the ring. */
    WENDREL_KERNEL_CLONES void addWindows (float* __restrict destination,
                                           const float* ring,
                                           const int* __restrict indices,
                                           const float* __restrict fractions,
                                           const float* __restrict gains,
                                           int n) noexcept
    {
        int k = 0;
#if defined(__GNUC__)
        // A slowly gliding delay mostly reads consecutive windows: eight of them are then five
        // plain vector loads, where gathers would fetch each sample alone.
        using Lanes = float __attribute__ ((vector_size (32)));
        constexpr int lanes = 8;

        for (; k + lanes <= n; k += lanes)
        {
            const auto first = indices[k];
            bool consecutive = true;
            for (int j = 1; j < lanes; ++j)
                consecutive = consecutive && indices[k + j] == first + j;

            if (!consecutive)
            {
                addWindowsOneByOne (destination + k, ring, indices + k, fractions + k, gains + k, lanes);
                continue;
            }

            // Named, not an array, so that they stay in registers.
            Lanes s0, s1, s2, s3, s4, f, g, sum, value;
            std::memcpy (&s0, ring + first - 4, sizeof (Lanes));
            std::memcpy (&s1, ring + first - 3, sizeof (Lanes));
            std::memcpy (&s2, ring + first - 2, sizeof (Lanes));
            std::memcpy (&s3, ring + first - 1, sizeof (Lanes));
            std::memcpy (&s4, ring + first, sizeof (Lanes));
            std::memcpy (&f, fractions + k, sizeof (Lanes));
            std::memcpy (&g, gains + k, sizeof (Lanes));
            std::memcpy (&sum, destination + k, sizeof (Lanes));

            interpolate5 (s0, s1, s2, s3, s4, f, value);
            sum = sum + g * value;
            std::memcpy (destination + k, &sum, sizeof (Lanes));
        }
#endif
        addWindowsOneByOne (destination + k, ring, indices + k, fractions + k, gains + k, n - k);
    }

    /** The same for any window, wrapping at the ring's ends. */
    void addWrappedWindows (float* destination,
                            const float* ring,
                            int length,
                            const int* indices,
                            const float* fractions,
                            const float* gains,
                            int n) noexcept
    {
        for (int k = 0; k < n; ++k)
        {
            const auto index = indices[k];
            float value;

            if (index >= 5 && index < length)
                value = lagrange5At (ring, index, fractions[k]);
            else if (index < 5)
                value = lagrange5Wrapped (ring, length, index - 5, fractions[k]);
            else
                // Single-precision rounding can wrap a position just below 0 to exactly the
                // ring length: read the same window, with its last sample taken from the
                // ring's start.
                value = lagrange5Wrapped (ring, length, index - 4, fractions[k]);

            destination[k] = destination[k] + gains[k] * value;
        }
    }
} // namespace

void DelayReader::setRampLength (int steps) noexcept
{
    delaySmoother.reset (steps);
    gainSmoother.reset (steps);
}

void DelayReader::setDelay (float samples) noexcept
{
    // A delay is never negative; non-finite input must not reach the index arithmetic.
    delaySmoother.setTargetValue (std::isfinite (samples) ? juce::jmax (0.0f, samples) : 0.0f);
}

void DelayReader::setGain (float linearGain) noexcept
{
    gainSmoother.setTargetValue (linearGain);
}

void DelayReader::process (int channel, float* destination, int numSamples) noexcept
{
    const auto length = source->getLength();

    if (numSamples <= 0 || length <= 0)
        return;

    const auto writePosition = source->getWritePosition();
    const auto* ring = source->getReadPointer (channel);

    if (isRamping())
        processRamping (ring, length, writePosition, destination, numSamples);
    else
    {
        const auto read = steadyRead (channel, numSamples);
        addRingSum (destination, &read, 1, numSamples);
    }
}

void DelayReader::advanceWithoutReading (DelayReader* const* readers, int count, int numSamples) noexcept
{
    // The steady path takes one step per call, which does nothing without a ramp; the ramping
    // path takes one per sample.
    constexpr int maxBatch = 64;
    LinearSmoother* ramps[maxBatch];
    int numRamps = 0;

    for (int i = 0; i < count; ++i)
    {
        auto& reader = *readers[i];
        if (reader.source->getLength() > 0 && reader.delaySmoother.isSmoothing())
            ramps[numRamps++] = &reader.delaySmoother;

        if (numRamps == maxBatch || (i == count - 1 && numRamps > 0))
        {
            LinearSmoother::advance (ramps, numRamps, numSamples);
            numRamps = 0;
        }
    }
}

RingRead DelayReader::steadyRead (int channel, int numSamples) noexcept
{
    const auto length = source->getLength();

    if (numSamples <= 0 || length <= 0)
        return {};

    const auto gain = gainSmoother.getTargetValue();
    const auto delay = delaySmoother.getNextValue();

    // Ties to even under the default rounding mode.
    auto start = static_cast<int> (
        std::nearbyint (static_cast<float> (source->getWritePosition()) - (static_cast<float> (numSamples) + delay)));

    if (start < 0)
        start += length;

    // Only a delay beyond the ring's length (outside the callers' contract) can get here.
    if (start < 0 || start >= length)
        start = ((start % length) + length) % length;

    return { source->getReadPointer (channel), length, start, gain };
}

void DelayReader::processRamping (
    const float* ring, int length, int writePosition, float* destination, int numSamples) noexcept
{
    // The ramps are stepped a chunk at a time into arrays, so the reading and interpolation
    // below run as vector code; every value is computed as the step-by-step loop computes it.
    for (int done = 0; done < numSamples; done += rampChunk)
    {
        const auto n = juce::jmin (rampChunk, numSamples - done);
        alignas (32) float delays[rampChunk], gains[rampChunk];
        alignas (32) int indices[rampChunk];
        alignas (32) float fractions[rampChunk];
        delaySmoother.fill (delays, n);
        gainSmoother.fill (gains, n);

        if (locate (length, writePosition + done, numSamples, delays, indices, fractions, n))
            addWindows (destination + done, ring, indices, fractions, gains, n);
        else
            addWrappedWindows (destination + done, ring, length, indices, fractions, gains, n);
    }
}
} // namespace vesk::dsp
