#pragma once

#include "vesk/dsp/Fft.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vesk::dsp
{
/** Convolves several input channels, each with its own impulse response into every output,
    and sums them: output o = sum over inputs i of (input i convolved with response i, o).

    Uniformly partitioned overlap-save in the frequency domain, without latency: every call
    transforms the partition filled so far, so calls of any length give the same output, and
    the first output sample already carries the responses' first samples. Inputs and outputs
    are taken two at a time through one complex transform (one as the real part, the other as
    the imaginary part).

    prepare allocates; reset and process allocate nothing and take no lock.
*/
class PartitionedConvolver
{
public:
    /** responses[i][o] is the response of input i into output o; every input has the same
        number of outputs. partitionSize is rounded up to a power of two, at least 16.
    */
    void prepare (const std::vector<std::vector<std::vector<float>>>& responses, int partitionSize);

    /** Forgets all past input. */
    void reset() noexcept;

    /** Reads numSamples of every input and writes (replaces) numSamples of every output.
        Outputs must not share memory with inputs.
    */
    void process (const float* const* inputs, float* const* outputs, int numSamples) noexcept;

    int getNumInputs() const noexcept { return numInputs; }
    int getNumOutputs() const noexcept { return numOutputs; }
    int getPartitionSize() const noexcept { return partition; }
    int getNumPartitions() const noexcept { return numPartitions; }

private:
    using Complex = Fft::Complex;

    void processChunk (const float* const* inputs, float* const* outputs, int offset, int numSamples) noexcept;
    void transformInputs() noexcept;
    void writeOutputs (float* const* outputs, int offset, int numSamples) noexcept;
    void finishPartition() noexcept;
    void accumulate (Complex* sum, int output, int age) const noexcept;

    Complex* spectrum (std::vector<Complex>& v, int index) noexcept
    {
        return v.data() + static_cast<std::ptrdiff_t> (index) * bins;
    }
    const Complex* filter (int input, int output, int k) const noexcept;
    int historySlot (int input, int age) const noexcept;

    int numInputs = 0, numOutputs = 0;
    int partition = 0, fftSize = 0, bins = 0, numPartitions = 0;
    std::unique_ptr<Fft> fft;
    std::vector<Complex> filters; // [input][output][partition][bin]
    std::vector<Complex> history; // [input][slot][bin], a ring of each input's partitions
    std::vector<float> segments;  // [input][fftSize]: the previous partition, then this one
    std::vector<Complex> tails;   // [output][bin]: the older partitions' share, fixed per partition
    std::vector<Complex> sums;    // [output][bin]
    std::vector<Complex> scratch; // fftSize
    int newest = 0;               // the ring slot of the partition being filled
    int filled = 0;               // samples of it filled so far
};
} // namespace vesk::dsp
