// Long running under full load: every route of every tap on, random automation of every kind
// of parameter, with every gain kept under a ceiling that holds each feedback loop's gain
// below 1. The output must stay finite and under the bound those ceilings give, and resident
// memory must not grow once the first prepare is done.
// The default is 30 minutes of audio, processed as fast as the machine goes; set
// WENDREL_SOAK_MINUTES for another length.

#include "helpers/AudioTestHelpers.h"
#include "tap/TapDelayProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace
{
using tap::TapDelayProcessor;

// Gain ceilings in dB. A tap's signal comes back to the taps through 16 matrix routes and
// through 12 feedback routes, each carrying the 16 taps' panned outputs (pan gains ≤ 1); a
// cubic read across a gliding delay can add up to 25% to a sample. With these ceilings every
// loop gain is at most 1.25 × (16 × −36 dB + 12 × 16 × −52 dB) ≈ 0.92.
constexpr float inputCeiling = -20.0f;
constexpr float matrixCeiling = -36.0f;
constexpr float feedbackCeiling = -52.0f;
constexpr float outputCeiling = 0.0f;
constexpr int numOutputs = 12;
constexpr double readOvershoot = 1.25;

double loopGain()
{
    const auto m = juce::Decibels::decibelsToGain ((double) matrixCeiling);
    const auto f = juce::Decibels::decibelsToGain ((double) feedbackCeiling);
    const auto o = juce::Decibels::decibelsToGain ((double) outputCeiling);
    return readOvershoot * (16.0 * m + numOutputs * 16.0 * f * o);
}

/** The largest output sample the ceilings allow for input noise of peak 1. */
double outputBound()
{
    const auto tapBound = readOvershoot * juce::Decibels::decibelsToGain ((double) inputCeiling) / (1.0 - loopGain());
    return 16.0 * juce::Decibels::decibelsToGain ((double) outputCeiling) * tapBound;
}

std::size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return static_cast<std::size_t> (resident) * static_cast<std::size_t> (sysconf (_SC_PAGESIZE));
}

void set (juce::RangedAudioParameter* p, float value)
{
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

float between (juce::Random& random, float low, float high)
{
    return low + random.nextFloat() * (high - low);
}

void routeEverything (TapDelayProcessor& p)
{
    for (int k = 0; k < 16; ++k)
    {
        auto& t = p.getTaps()[(size_t) k];
        set (t.inputs[0].gain, inputCeiling);
        set (t.inputs[0].time, 10.0f + (float) k);
        for (int m = 0; m < 16; ++m)
        {
            set (t.matrix[(size_t) m].gain, matrixCeiling);
            set (t.matrix[(size_t) m].time, 5.0f + (float) (m * 16 + k));
        }
        for (int j = 0; j < numOutputs; ++j)
        {
            set (t.feedback[(size_t) j].gain, feedbackCeiling);
            set (t.feedback[(size_t) j].time, 7.0f + (float) (j * 16 + k));
        }
    }
}

/** One random move of a random tap: a position, its level, or one route's gain or time. */
void automateOne (TapDelayProcessor& p, juce::Random& random)
{
    auto& t = p.getTaps()[(size_t) random.nextInt (16)];
    const auto route = random.nextInt (16);
    switch (random.nextInt (8))
    {
        case 0: set (t.x, between (random, -1.0f, 1.0f)); break;
        case 1: set (t.y, between (random, -1.0f, 1.0f)); break;
        case 2: set (t.z, between (random, 0.0f, 1.0f)); break;
        case 3: set (t.output, between (random, -100.0f, outputCeiling)); break;
        case 4: set (t.matrix[(size_t) route].gain, between (random, -100.0f, matrixCeiling)); break;
        case 5: set (t.matrix[(size_t) route].time, between (random, 0.0f, 3000.0f)); break;
        case 6: set (t.feedback[(size_t) (route % numOutputs)].gain, between (random, -100.0f, feedbackCeiling)); break;
        default: set (t.inputs[0].time, between (random, 0.0f, 3000.0f)); break;
    }
}

TEST (Soak, FullLoadWithRandomAutomationStaysBoundedAndFlat)
{
    const auto minutes = test::environmentNumber ("WENDREL_SOAK_MINUTES", 30.0);
    ASSERT_LT (loopGain(), 1.0);

    TapDelayProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::create7point1point4());
    ASSERT_TRUE (p.setBusesLayout (layout));
    routeEverything (p);

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (numOutputs, block);
    juce::MidiBuffer midi;
    juce::Random random (21);
    const auto totalBlocks = static_cast<long> (minutes * 60.0 * rate / block);
    // Prepare allocates the rings, but the system pages them in only as the first seconds of
    // audio pass through them: memory is measured from then on.
    const auto warmUpBlocks = juce::jmin (static_cast<long> (10.0 * rate / block), totalBlocks / 4);
    const auto bound = outputBound();
    std::size_t settledMemory = 0, largestMemory = 0;
    float peak = 0.0f;

    for (long b = 0; b < totalBlocks; ++b)
    {
        buffer.clear();
        for (int k = 0; k < block; ++k) // channel 0 is the mono input
            buffer.setSample (0, k, random.nextFloat() * 2.0f - 1.0f);
        for (int i = 0; i < 4; ++i)
            automateOne (p, random);
        p.processBlock (buffer, midi);

        for (int c = 0; c < numOutputs; ++c)
            peak = juce::jmax (peak, buffer.getMagnitude (c, 0, block));
        ASSERT_TRUE (test::allFinite (buffer)) << "block " << b;
        ASSERT_LE (peak, bound) << "block " << b;

        if (b == warmUpBlocks)
            settledMemory = residentBytes();
        if (b > warmUpBlocks && b % 1000 == 0)
            largestMemory = juce::jmax (largestMemory, residentBytes());
    }

    // A page or two of slack for the allocator's own bookkeeping, nothing that grows with time.
    EXPECT_LE (largestMemory, settledMemory + 256 * 1024);
    std::cout << "[ soak     ] " << minutes << " min of audio, peak " << peak << " (bound " << bound << "), resident "
              << settledMemory / 1024 << " KiB after warm-up, at most " << largestMemory / 1024 << " KiB\n";
}
} // namespace
