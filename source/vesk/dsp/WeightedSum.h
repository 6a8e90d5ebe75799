#pragma once

namespace vesk::dsp
{
/** destination[i] += sources[0][i] × gains[0], then += sources[1][i] × gains[1], and so on:
    exactly the sums of one vector multiply-add per source in that order, rounded the same
    way, but in one pass over the destination, tile by tile, with the running sums held close
    to the registers. Real-time safe.
*/
void addWeightedSum (
    float* destination, const float* const* sources, const float* gains, int numSources, int numSamples) noexcept;
} // namespace vesk::dsp
