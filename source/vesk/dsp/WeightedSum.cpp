#include "vesk/dsp/WeightedSum.h"

// The kernels are built twice, for plain SSE2 and for AVX2, and the processor's own kind is
// chosen when the library loads. Eight lanes do the same multiplies and adds as four, each
// rounded alone, so both give the same bits.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) \
    && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define WENDREL_KERNEL_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define WENDREL_KERNEL_CLONES
#endif

namespace vesk::dsp
{
namespace
{
    constexpr int tile = 64;

    // A fixed trip count the compiler turns into vector multiplies and adds, one product and
    // one sum per element and source, as a separate multiply and add (never fused).
    inline void addTile (float* sums, const float* source, float gain) noexcept
    {
        for (int i = 0; i < tile; ++i)
            sums[i] = sums[i] + source[i] * gain;
    }
} // namespace

void addWeightedSum (
    float* destination, const float* const* sources, const float* gains, int numSources, int numSamples) noexcept
{
    int start = 0;

    for (; start + tile <= numSamples; start += tile)
    {
        alignas (32) float sums[tile];
        for (int i = 0; i < tile; ++i)
            sums[i] = destination[start + i];

        for (int j = 0; j < numSources; ++j)
            addTile (sums, sources[j] + start, gains[j]);

        for (int i = 0; i < tile; ++i)
            destination[start + i] = sums[i];
    }

    for (int i = start; i < numSamples; ++i)
    {
        auto sum = destination[i];
        for (int j = 0; j < numSources; ++j)
            sum = sum + sources[j][i] * gains[j];
        destination[i] = sum;
    }
}

WENDREL_KERNEL_CLONES void addRingSum (float* destination, const RingRead* reads, int numReads, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += tile)
    {
        const auto n = numSamples - start < tile ? numSamples - start : tile;
        alignas (32) float sums[tile];
        for (int i = 0; i < n; ++i)
            sums[i] = destination[start + i];

        for (int j = 0; j < numReads; ++j)
        {
            const auto& read = reads[j];
            auto from = read.start + start;
            if (from >= read.length)
                from -= read.length;

            if (n == tile && from + tile <= read.length)
            {
                addTile (sums, read.ring + from, read.gain);
                continue;
            }

            // The tile that crosses the ring's end, or a short last tile.
            for (int i = 0; i < n; ++i, ++from)
            {
                if (from == read.length)
                    from = 0;
                sums[i] = sums[i] + read.ring[from] * read.gain;
            }
        }

        for (int i = 0; i < n; ++i)
            destination[start + i] = sums[i];
    }
}
} // namespace vesk::dsp
