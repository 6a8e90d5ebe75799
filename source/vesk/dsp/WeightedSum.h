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

/** One term of addRingSum: numSamples samples of a ring channel from `start` on, wrapping at
    the ring's end, times a gain.
*/
struct RingRead
{
    const float* ring = nullptr;
    int length = 0;
    int start = 0;
    float gain = 0.0f;
};

/** destination[i] += ring sample × gain for each read in turn, with the same roundings and
    order as one vector multiply-add per read, in one pass over the destination. Real-time
    safe.
*/
void addRingSum (float* destination, const RingRead* reads, int numReads, int numSamples) noexcept;
} // namespace vesk::dsp
