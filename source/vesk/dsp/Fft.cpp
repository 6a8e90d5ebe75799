/*
 * Builds a bit-reversal table and the first half of the forward twiddle factors once, then runs
 * in-place iterative radix-2 transforms from them. Both directions go through transform(): the
 * data is put into bit-reversed order, then each stage merges pairs of shorter spectra with
 * butterflies. The inverse uses the same twiddles conjugated and divides by the size afterwards.
 */
#include "vesk/dsp/Fft.h"

#include <cmath>
#include <utility>

namespace vesk::dsp
{
namespace
{
    // Written out: the library's operator checks every product for NaN (Annex G), which
    // costs more than the product.
    Fft::Complex times (Fft::Complex a, Fft::Complex b) noexcept
    {
        return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
    }
} // namespace

Fft::Fft (int order)
    : size (1 << order)
    , reversed ((size_t) size)
    , twiddles ((size_t) size / 2)
{
    for (int i = 0; i < size; ++i)
    {
        int r = 0;
        // Mirrors the low order bits of i: with order 3, i = 1 (001) gives 4 (100) and i = 3 (011)
        // gives 6 (110).
        for (int bit = 0; bit < order; ++bit)
            r |= ((i >> bit) & 1) << (order - 1 - bit);
        reversed[(size_t) i] = r;
    }

    const auto step = -2.0 * 3.14159265358979323846 / size;
    for (size_t k = 0; k < twiddles.size(); ++k)
        twiddles[k] = Complex ((float) std::cos (step * (double) k), (float) std::sin (step * (double) k));
}

void Fft::forward (Complex* data) const noexcept
{
    transform (data, false);
}

void Fft::inverse (Complex* data) const noexcept
{
    transform (data, true);

    const auto scale = 1.0f / (float) size;
    for (int i = 0; i < size; ++i)
        data[i] *= scale;
}

void Fft::transform (Complex* data, bool isInverse) const noexcept
{
    // Swapping only when r > i exchanges each pair once; swapping again at the partner's index
    // would undo it.
    for (int i = 0; i < size; ++i)
        if (const auto r = reversed[(size_t) i]; r > i)
            std::swap (data[i], data[r]);

    for (int half = 1, stride = size / 2; half < size; half *= 2, stride /= 2)
    {
        for (int start = 0; start < size; start += 2 * half)
        {
            for (int k = 0; k < half; ++k)
            {
                // A stage joining blocks of 2·half needs exp(-2πik / (2·half)), which is
                // twiddles[k · size / (2·half)]; with size 8 and half 2, stride is 2 and k = 0, 1
                // read indices 0 and 2.
                auto w = twiddles[(size_t) (k * stride)];
                if (isInverse)
                    w = std::conj (w);

                const auto a = data[start + k];
                const auto b = times (data[start + k + half], w);
                data[start + k] = a + b;
                data[start + k + half] = a - b;
            }
        }
    }
}
} // namespace vesk::dsp
