#pragma once

namespace vesk::dsp
{
/** Replaces every NaN and infinity in data with 0 and leaves finite samples untouched, bit
    for bit. Run on whatever is written back into a feedback ring, so that one bad sample
    from the host (or from runaway feedback) cannot circulate for ever.

    Integer operations only, so the compiler vectorises it and no floating-point mode
    (denormal flushing included) changes a finite sample. Real-time safe.
*/
void zeroNonFinite (float* data, int numSamples) noexcept;

/** The largest magnitude among finite samples (what the framework's getMagnitude gives for
    them), as the largest of their bit patterns without the sign: for finite floats that
    order is the order of their magnitudes. Integer operations the compiler vectorises, with
    no chain of dependent comparisons. Real-time safe; for samples known to be finite.
*/
float peakMagnitude (const float* data, int numSamples) noexcept;
} // namespace vesk::dsp
