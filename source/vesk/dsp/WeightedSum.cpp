#include "vesk/dsp/WeightedSum.h"

#include "vesk/dsp/KernelClones.h"

#include <cstring>

namespace vesk::dsp
{
namespace
{
    constexpr int tile = 32;

#if defined(__GNUC__)
    // Eight lanes: one AVX2 register, or two SSE2 registers in the plain build.
    using Lanes = float __attribute__ ((vector_size (32)));
#else
    struct Lanes
    {
        float v[8];
        Lanes operator+ (Lanes o) const noexcept
        {
            for (int i = 0; i < 8; ++i)
                o.v[i] = v[i] + o.v[i];
            return o;
        }
        Lanes operator* (Lanes o) const noexcept
        {
            for (int i = 0; i < 8; ++i)
                o.v[i] = v[i] * o.v[i];
            return o;
        }
    };
#endif
    constexpr int lanes = 8;

    // Vectors pass through references: passed by value, their calling convention would
    // depend on the instruction set the caller was built for.
    inline void load (Lanes& v, const float* from) noexcept
    {
        std::memcpy (&v, from, sizeof (v));
    }

    inline void store (float* to, const Lanes& v) noexcept
    {
        std::memcpy (to, &v, sizeof (v));
    }

    /** A tile of running sums held in registers while every source is added to it, one
        product and one sum per element and source, as a separate multiply and add (never
        fused): the same roundings as a vector multiply-add per source. Four named values, not
        an array, so that the compiler keeps them in registers.
    */
    struct SumTile
    {
        static_assert (tile == 4 * lanes);
        Lanes a, b, c, d;

        void load (const float* from) noexcept
        {
            vesk::dsp::load (a, from);
            vesk::dsp::load (b, from + lanes);
            vesk::dsp::load (c, from + 2 * lanes);
            vesk::dsp::load (d, from + 3 * lanes);
        }

        void store (float* to) const noexcept
        {
            vesk::dsp::store (to, a);
            vesk::dsp::store (to + lanes, b);
            vesk::dsp::store (to + 2 * lanes, c);
            vesk::dsp::store (to + 3 * lanes, d);
        }

        void addProduct (const float* source, float gain) noexcept
        {
            float repeated[lanes];
            for (auto& r : repeated)
                r = gain;
            Lanes g, x;
            vesk::dsp::load (g, repeated);

            vesk::dsp::load (x, source);
            a = a + x * g;
            vesk::dsp::load (x, source + lanes);
            b = b + x * g;
            vesk::dsp::load (x, source + 2 * lanes);
            c = c + x * g;
            vesk::dsp::load (x, source + 3 * lanes);
            d = d + x * g;
        }
    };
} // namespace

WENDREL_KERNEL_CLONES void addWeightedSum (
    float* destination, const float* const* sources, const float* gains, int numSources, int numSamples) noexcept
{
    int start = 0;

    for (; start + tile <= numSamples; start += tile)
    {
        SumTile sums;
        sums.load (destination + start);

        for (int j = 0; j < numSources; ++j)
            sums.addProduct (sources[j] + start, gains[j]);

        sums.store (destination + start);
    }

    for (int i = start; i < numSamples; ++i)
    {
        auto sum = destination[i];
        for (int j = 0; j < numSources; ++j)
            sum = sum + sources[j][i] * gains[j];
        destination[i] = sum;
    }
}

namespace
{
    /** Adds one read's samples at and after `from` to sums[0 … n − 1], wrapping at the ring's end. */
    inline void addWrapped (float* sums, const RingRead& read, int from, int n) noexcept
    {
        for (int i = 0; i < n; ++i, ++from)
        {
            if (from == read.length)
                from = 0;
            sums[i] = sums[i] + read.ring[from] * read.gain;
        }
    }

    /** Asks for a read's samples a few tiles ahead: the reads walk many rings side by side,
        more streams than the processor's own prefetching follows.
    */
    inline void prefetchAhead (const RingRead& read, int from) noexcept
    {
#if defined(__GNUC__)
        constexpr int ahead = 4 * tile;
        if (from + ahead + tile <= read.length)
        {
            __builtin_prefetch (read.ring + from + ahead);
            __builtin_prefetch (read.ring + from + ahead + tile / 2);
        }
#else
        static_cast<void> (read);
        static_cast<void> (from);
#endif
    }

    inline int tileStart (const RingRead& read, int start) noexcept
    {
        const auto from = read.start + start;
        return from >= read.length ? from - read.length : from;
    }
} // namespace

WENDREL_KERNEL_CLONES void addRingSum (float* destination, const RingRead* reads, int numReads, int numSamples) noexcept
{
    int start = 0;

    for (; start + tile <= numSamples; start += tile)
    {
        SumTile sums;
        sums.load (destination + start);

        for (int j = 0; j < numReads; ++j)
        {
            const auto& read = reads[j];
            const auto from = tileStart (read, start);

            if (from + tile <= read.length)
            {
                prefetchAhead (read, from);
                sums.addProduct (read.ring + from, read.gain);
                continue;
            }

            // The tile that crosses the ring's end.
            alignas (32) float spilled[tile];
            sums.store (spilled);
            addWrapped (spilled, read, from, tile);
            sums.load (spilled);
        }

        sums.store (destination + start);
    }

    // A short last tile.
    if (start < numSamples)
        for (int j = 0; j < numReads; ++j)
            addWrapped (destination + start, reads[j], tileStart (reads[j], start), numSamples - start);
}
} // namespace vesk::dsp
