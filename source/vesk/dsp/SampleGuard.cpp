/*
 * Cleans and measures float sample buffers through their raw bit patterns, copied in and out with
 * memcpy, so no floating-point comparison or rounding mode ever touches a sample.
 */
#include "vesk/dsp/SampleGuard.h"

#include "vesk/dsp/KernelClones.h"

#include <cstdint>
#include <cstring>

namespace vesk::dsp
{
WENDREL_KERNEL_CLONES void zeroNonFinite (float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof (bits));
        // When all exponent bits are set (infinity or NaN), the mask is 0 and clears every bit,
        // giving +0; any other pattern is ANDed with all ones and kept exactly.
        const std::uint32_t keep = (bits & 0x7f800000u) == 0x7f800000u ? 0u : 0xffffffffu;
        bits &= keep;
        std::memcpy (data + i, &bits, sizeof (bits));
    }
}

WENDREL_KERNEL_CLONES float peakMagnitude (const float* data, int numSamples) noexcept
{
    std::uint32_t peak = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof (bits));
        bits &= 0x7fffffffu;
        // With the sign cleared, finite patterns compare as integers in magnitude order; peak
        // starts at 0, so an empty buffer gives +0.
        peak = bits > peak ? bits : peak;
    }

    float result;
    std::memcpy (&result, &peak, sizeof (result));
    return result;
}
} // namespace vesk::dsp
