/*
 * Runs latency-free uniformly partitioned convolution: prepare cuts every response into
 * partitions, stores their spectra and sizes the rings. Each process call is split into chunks
 * that never cross a partition boundary. Each chunk copies input into the current half of each
 * segment, transforms every segment, and sums the newest partition's products with tails, the
 * older partitions' share precomputed once per partition. It then inverse-transforms and writes
 * the samples just added. When a partition fills, finishPartition shifts segments, advances the
 * history ring and rebuilds tails.
 */
#include "vesk/dsp/PartitionedConvolver.h"

#include <algorithm>
#include <cmath>

namespace vesk::dsp
{
namespace
{
    using Complex = Fft::Complex;

    // Written out: the library's operator checks every product for NaN (Annex G).
    Complex times (Complex a, Complex b) noexcept
    {
        return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
    }

    int orderFor (int size) noexcept
    {
        int order = 0;
        while ((1 << order) < size)
            ++order;
        return order;
    }
} // namespace

void PartitionedConvolver::prepare (const std::vector<std::vector<std::vector<float>>>& responses, int partitionSize)
{
    numInputs = static_cast<int> (responses.size());
    // The output count is taken from the first input; the rest are assumed to match.
    numOutputs = numInputs > 0 ? static_cast<int> (responses.front().size()) : 0;

    size_t longest = 1;
    for (const auto& input : responses)
        for (const auto& response : input)
            longest = std::max (longest, response.size());

    // The smallest power of two not below max(16, partitionSize): 1000 gives order 10, partition
    // 1024, fftSize 2048 and bins 1025.
    const auto order = orderFor (std::max (16, partitionSize));
    partition = 1 << order;
    fftSize = 2 * partition;
    bins = partition + 1;
    // Ceiling division: a 3000-sample response with partition 1024 needs 3 partitions; since
    // longest starts at 1, there is always at least one.
    numPartitions = static_cast<int> ((longest + (size_t) partition - 1) / (size_t) partition);
    // order + 1 makes the transform fftSize points, twice the partition.
    fft = std::make_unique<Fft> (order + 1);

    scratch.assign ((size_t) fftSize, {});
    filters.assign ((size_t) (numInputs * numOutputs * numPartitions * bins), {});

    for (int i = 0; i < numInputs; ++i)
    {
        for (int o = 0; o < numOutputs; ++o)
        {
            const auto& response = responses[(size_t) i][(size_t) o];

            for (int k = 0; k < numPartitions; ++k)
            {
                std::fill (scratch.begin(), scratch.end(), Complex{});
                // Each partition of the response fills only the first half, leaving the rest zero.
                // A circular convolution over fftSize then equals the linear one in its second
                // half.
                for (int t = 0; t < partition; ++t)
                    if (const auto n = (size_t) (k * partition + t); n < response.size())
                        scratch[(size_t) t] = response[n];

                fft->forward (scratch.data());
                // Only bins 0 … partition are kept: the spectrum of a real signal is
                // conjugate-symmetric, so the rest follows from these.
                std::copy_n (scratch.begin(), bins, filters.begin() + (filter (i, o, k) - filters.data()));
            }
        }
    }

    history.assign ((size_t) (numInputs * numPartitions * bins), {});
    segments.assign ((size_t) (numInputs * fftSize), 0.0f);
    tails.assign ((size_t) (numOutputs * bins), {});
    sums.assign ((size_t) (numOutputs * bins), {});
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    std::fill (history.begin(), history.end(), Complex{});
    std::fill (segments.begin(), segments.end(), 0.0f);
    std::fill (tails.begin(), tails.end(), Complex{});
    newest = 0;
    filled = 0;
}

void PartitionedConvolver::process (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    if (numInputs == 0 || numOutputs == 0)
    {
        for (int o = 0; o < numOutputs; ++o)
            std::fill_n (outputs[o], numSamples, 0.0f);
        return;
    }

    for (int done = 0; done < numSamples;)
    {
        // A chunk stops at the end of the partition being filled: partition 16, filled 10 and 20
        // samples give chunks of 6 and then 14.
        const auto n = std::min (numSamples - done, partition - filled);
        processChunk (inputs, outputs, done, n);
        done += n;
    }
}

void PartitionedConvolver::processChunk (const float* const* inputs,
                                         float* const* outputs,
                                         int offset,
                                         int numSamples) noexcept
{
    for (int i = 0; i < numInputs; ++i)
        std::copy_n (inputs[i] + offset, numSamples, segments.data() + i * fftSize + partition + filled);

    transformInputs();

    for (int o = 0; o < numOutputs; ++o)
    {
        auto* sum = spectrum (sums, o);
        // Older partitions' contribution is fixed until the partition ends, so only the age-0
        // product is recomputed on each call.
        std::copy_n (spectrum (tails, o), bins, sum);
        accumulate (sum, o, 0);
    }

    writeOutputs (outputs, offset, numSamples);

    filled += numSamples;
    if (filled == partition)
        finishPartition();
}

// Two real inputs a and b go through one transform of a + ib; their spectra are then the
// conjugate-symmetric and antisymmetric parts.
void PartitionedConvolver::transformInputs() noexcept
{
    for (int a = 0; a < numInputs; a += 2)
    {
        const auto b = a + 1;
        const auto* segmentA = segments.data() + a * fftSize;
        const auto* segmentB = b < numInputs ? segments.data() + b * fftSize : nullptr;

        for (int t = 0; t < fftSize; ++t)
            scratch[(size_t) t] = Complex (segmentA[t], segmentB != nullptr ? segmentB[t] : 0.0f);

        fft->forward (scratch.data());

        auto* spectrumA = history.data() + historySlot (a, 0);
        auto* spectrumB = segmentB != nullptr ? history.data() + historySlot (b, 0) : nullptr;

        for (int k = 0; k < bins; ++k)
        {
            const auto z = scratch[(size_t) k];
            // With z = A + iB for real a and b, A[k] = (Z[k] + conj Z[N−k]) / 2 and B[k] = (Z[k] −
            // conj Z[N−k]) / 2i; the modulo maps k = 0 onto itself.
            const auto mirror = std::conj (scratch[(size_t) ((fftSize - k) % fftSize)]);
            spectrumA[k] = 0.5f * (z + mirror);
            if (spectrumB != nullptr)
            {
                const auto d = z - mirror; // times -i / 2
                // Multiplying d by −i/2 swaps its parts: (d.imag/2, −d.real/2).
                spectrumB[k] = Complex (0.5f * d.imag(), -0.5f * d.real());
            }
        }
    }
}

// Two outputs come back through one inverse transform, the second as the imaginary part.
void PartitionedConvolver::writeOutputs (float* const* outputs, int offset, int numSamples) noexcept
{
    // Overlap-save: only the second half of the inverse is valid, and samples from partition +
    // filled line up with the input just copied.
    const auto start = partition + filled;

    for (int a = 0; a < numOutputs; a += 2)
    {
        const auto b = a + 1;
        const auto* sumA = spectrum (sums, a);
        const auto* sumB = b < numOutputs ? spectrum (sums, b) : nullptr;

        for (int k = 0; k < bins; ++k)
            scratch[(size_t) k] = sumA[k] + (sumB != nullptr ? Complex (-sumB[k].imag(), sumB[k].real()) : Complex{});

        // The upper bins are rebuilt from conjugate symmetry of each real output, so the inverse
        // yields a in the real part and b in the imaginary part.
        for (int k = bins; k < fftSize; ++k)
        {
            const auto mirrorA = std::conj (sumA[fftSize - k]);
            const auto mirrorB = sumB != nullptr ? std::conj (sumB[fftSize - k]) : Complex{};
            scratch[(size_t) k] = mirrorA + Complex (-mirrorB.imag(), mirrorB.real());
        }

        fft->inverse (scratch.data());

        for (int t = 0; t < numSamples; ++t)
            outputs[a][offset + t] = scratch[(size_t) (start + t)].real();

        if (sumB != nullptr)
            for (int t = 0; t < numSamples; ++t)
                outputs[b][offset + t] = scratch[(size_t) (start + t)].imag();
    }
}

void PartitionedConvolver::finishPartition() noexcept
{
    for (int i = 0; i < numInputs; ++i)
    {
        auto* segment = segments.data() + i * fftSize;
        // The finished half becomes the previous half, and the new current half starts at zero.
        std::copy_n (segment + partition, partition, segment);
        std::fill_n (segment + partition, partition, 0.0f);
    }

    // The ring advances before tails are rebuilt, so age 1 is the partition just finished. The
    // slot now newest still holds old data, but transformInputs overwrites it before age 0 is
    // read.
    newest = (newest + 1) % numPartitions;
    filled = 0;

    for (int o = 0; o < numOutputs; ++o)
    {
        auto* tail = spectrum (tails, o);
        std::fill_n (tail, bins, Complex{});

        for (int age = 1; age < numPartitions; ++age)
            accumulate (tail, o, age);
    }
}

void PartitionedConvolver::accumulate (Complex* sum, int output, int age) const noexcept
{
    for (int i = 0; i < numInputs; ++i)
    {
        const auto* x = history.data() + historySlot (i, age);
        const auto* h = filter (i, output, age);

        for (int k = 0; k < bins; ++k)
            sum[k] += times (x[k], h[k]);
    }
}

const Fft::Complex* PartitionedConvolver::filter (int input, int output, int k) const noexcept
{
    return filters.data() + (size_t) (((input * numOutputs + output) * numPartitions + k) * bins);
}

int PartitionedConvolver::historySlot (int input, int age) const noexcept
{
    // Adding numPartitions keeps the operand non-negative for age < numPartitions: newest 1, age 2
    // of 4 gives slot 3.
    const auto slot = (newest - age + numPartitions) % numPartitions;
    return (input * numPartitions + slot) * bins;
}
} // namespace vesk::dsp
