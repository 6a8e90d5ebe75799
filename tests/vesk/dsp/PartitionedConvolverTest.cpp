/*
 * Checks a partitioned convolver against a plain sample-by-sample convolution over several layouts
 * of inputs, outputs, response lengths, partition sizes and call lengths. Each case makes seeded
 * noise, calls prepare once and then process over consecutive blocks, and compares every output
 * sample with directConvolution. The allowed error grows with the number of products summed per
 * sample. A second test checks that reset drops all history, so that silent input after it gives
 * exact zeros.
 */
#include "vesk/dsp/PartitionedConvolver.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using vesk::dsp::PartitionedConvolver;
using Signal = std::vector<float>;

// One layout of the convolver; operator<< prints its name, and the same name becomes the test
// name.
struct Case
{
    const char* name;
    int numInputs, numOutputs, responseLength, partition, callLength;
};

std::ostream& operator<< (std::ostream& os, const Case& c)
{
    return os << c.name;
}

// Uniform noise in [-1, 1): nextFloat gives [0, 1), which is doubled and shifted down by one.
Signal noise (juce::Random& random, int length)
{
    Signal s ((size_t) length);
    for (auto& v : s)
        v = random.nextFloat() * 2.0f - 1.0f;
    return s;
}

/** The sum over inputs of each input convolved with its response, sample by sample. */
std::vector<Signal> directConvolution (const std::vector<Signal>& inputs,
                                       const std::vector<std::vector<Signal>>& responses,
                                       int numOutputs)
{
    // Every input must be as long as the first. Output o at time t sums inputs[i][t - k] *
    // responses[i][o][k] over every k up to t, so the result is cut to the input length and the
    // tail beyond it is dropped.
    const auto length = inputs.front().size();
    std::vector<Signal> outputs ((size_t) numOutputs, Signal (length, 0.0f));

    for (size_t i = 0; i < inputs.size(); ++i)
        for (size_t o = 0; o < (size_t) numOutputs; ++o)
            for (size_t t = 0; t < length; ++t)
                for (size_t k = 0; k < responses[i][o].size() && k <= t; ++k)
                    outputs[o][t] += inputs[i][t - k] * responses[i][o][k];

    return outputs;
}

class PartitionedConvolverCase : public ::testing::TestWithParam<Case>
{
};

// Partitions, the packing of inputs and outputs in pairs (odd counts included) and calls that
// straddle partitions must all give the plain convolution.
TEST_P (PartitionedConvolverCase, EqualsDirectConvolution)
{
    const auto& c = GetParam();
    juce::Random random (42);
    constexpr int length = 3000;

    std::vector<Signal> inputs;
    std::vector<std::vector<Signal>> responses;
    for (int i = 0; i < c.numInputs; ++i)
    {
        inputs.push_back (noise (random, length));
        responses.emplace_back();
        for (int o = 0; o < c.numOutputs; ++o)
            responses.back().push_back (noise (random, c.responseLength - o)); // unequal lengths
    }

    PartitionedConvolver convolver;
    convolver.prepare (responses, c.partition);

    std::vector<Signal> outputs ((size_t) c.numOutputs, Signal ((size_t) length, 0.0f));
    // The last call takes what remains: with 3000 samples and 77 per call there are 38 full calls
    // and a last one of 74.
    for (int start = 0; start < length; start += c.callLength)
    {
        const auto n = std::min (c.callLength, length - start);
        std::vector<const float*> in;
        std::vector<float*> out;
        for (auto& s : inputs)
            in.push_back (s.data() + start);
        for (auto& s : outputs)
            out.push_back (s.data() + start);
        convolver.process (in.data(), out.data(), n);
    }

    // Rounding grows with the number of products in a sum (each at most 1); a wrong partition
    // or pairing is off by the size of the signal itself.
    const auto tolerance = 2.0e-4f + 1.0e-6f * (float) (c.numInputs * c.responseLength);
    const auto expected = directConvolution (inputs, responses, c.numOutputs);
    for (int o = 0; o < c.numOutputs; ++o)
        for (int t = 0; t < length; ++t)
            ASSERT_NEAR (outputs[(size_t) o][(size_t) t], expected[(size_t) o][(size_t) t], tolerance)
                << "output " << o << " sample " << t;
}

// The last case uses a partition of 100, which is not a power of two.
INSTANTIATE_TEST_SUITE_P (Layouts,
                          PartitionedConvolverCase,
                          ::testing::Values (Case{ "OneToOneShortResponse", 1, 1, 20, 64, 64 },
                                             Case{ "OneToTwoManyPartitions", 1, 2, 700, 64, 64 },
                                             Case{ "ThreeToTwoOddCalls", 3, 2, 300, 128, 77 },
                                             Case{ "TwelveToTwoLongCalls", 12, 2, 558, 256, 1000 },
                                             Case{ "TwoToThreeSingleSamples", 2, 3, 90, 32, 1 },
                                             Case{ "PartitionRoundedUp", 2, 2, 200, 100, 100 }),
                          [] (const auto& p) { return std::string (p.param.name); });

TEST (PartitionedConvolver, ResetForgetsThePast)
{
    PartitionedConvolver convolver;
    // One input, one output, a 300-sample response of 0.5 and a partition of 64. The 130 loud
    // samples would ring on to sample 429 if reset kept the state, and the second call overwrites
    // all 500 output samples.
    convolver.prepare ({ { Signal (300, 0.5f) } }, 64);

    Signal loud (500, 1.0f), quiet (500, 0.0f), out (500, 0.0f);
    const float* in[] = { loud.data() };
    float* outs[] = { out.data() };
    convolver.process (in, outs, 130);
    convolver.reset();

    in[0] = quiet.data();
    convolver.process (in, outs, 500);
    for (const auto v : out)
        ASSERT_EQ (v, 0.0f);
}
} // namespace
