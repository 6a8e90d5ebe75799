#pragma once

#include <complex>
#include <vector>

namespace vesk::dsp
{
/** A radix-2 fast Fourier transform of one fixed size, in place.

    Its own rather than the framework's: the framework's fallback engine takes a spin lock on
    every transform, and the audio thread takes no lock. Building the tables allocates; the
    transforms allocate nothing and are real-time safe.
*/
class Fft
{
public:
    using Complex = std::complex<float>;

    /** A transform of 2^order points (order 1 to 20). */
    explicit Fft (int order);

    int getSize() const noexcept { return size; }

    /** The forward transform, unscaled. data holds getSize() values. */
    void forward (Complex* data) const noexcept;

    /** The inverse transform, scaled by 1 / getSize(), so that forward then inverse gives the
        input back.
    */
    void inverse (Complex* data) const noexcept;

private:
    void transform (Complex* data, bool isInverse) const noexcept;

    int size;
    std::vector<int> reversed;     // bit-reversed index of each index
    std::vector<Complex> twiddles; // exp (-2 pi i k / size), k < size / 2
};
} // namespace vesk::dsp
