#pragma once

#include <cstdint>
#include <cstring>

namespace vesk::dsp
{
/** Replaces every NaN and infinity in data with 0 and leaves finite samples untouched, bit
    for bit. Run on whatever is written back into a feedback ring, so that one bad sample
    from the host (or from runaway feedback) cannot circulate for ever.

    Integer operations only, so the compiler vectorises it and no floating-point mode
    (denormal flushing included) changes a finite sample. Real-time safe.
*/
inline void zeroNonFinite (float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof (bits));
        const std::uint32_t keep = (bits & 0x7f800000u) == 0x7f800000u ? 0u : 0xffffffffu;
        bits &= keep;
        std::memcpy (data + i, &bits, sizeof (bits));
    }
}

/** The largest magnitude among finite samples (what the framework's getMagnitude gives for
    them), as the largest of their bit patterns without the sign: for finite floats that
    order is the order of their magnitudes. Integer operations the compiler vectorises, with
    no chain of dependent comparisons. Real-time safe; for samples known to be finite.
*/
inline float peakMagnitude (const float* data, int numSamples) noexcept
{
    std::uint32_t peak = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof (bits));
        bits &= 0x7fffffffu;
        peak = bits > peak ? bits : peak;
    }

    float result;
    std::memcpy (&result, &peak, sizeof (result));
    return result;
}
} // namespace vesk::dsp
