// The engine's output, bit for bit: every case renders a fixed input through a fixed routing
// and compares a hash of every output byte with the hash the engine gave when the case was
// written. Any change to the arithmetic (an order of additions, a fused multiply-add, a
// skipped read that was not exactly zero) changes a hash. WENDREL_PRINT_ENGINE_HASHES=1
// prints the hashes instead of checking them.

#include "EngineScenarios.h"
#include "helpers/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using engine_scenarios::CS;
using engine_scenarios::set;
using tap::TapDelayProcessor;

// One rendering case. The scenario supplies the bus layouts, the routing set up once and an
// optional change made before each block; the other fields fix the rate, block size, length and
// the hash the output must give.
struct IdentityCase
{
    const char* name;
    engine_scenarios::Scenario scenario;
    double sampleRate;
    int blockSize;
    // render works in whole blocks while fewer than numSamples are done, so the length rounds up
    // to a multiple of the block: 96000 at 512 runs 188 blocks (96256 samples per channel), while
    // 24003 at 7 is exactly 3429 blocks.
    int numSamples;
    std::uint64_t expected;
    // Defaults to false, so only the NaN case names it.
    bool nonFiniteInput = false;
};

/** FNV-1a over the bytes of the output. */
struct Hash
{
    // Folds each byte of the n floats into value in memory order, so the hash sees exact bit
    // patterns, including the sign of zero and NaN payloads, in the platform's own byte order.
    void add (const float* data, int n)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (data);
        for (size_t i = 0; i < static_cast<size_t> (n) * sizeof (float); ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }

    // Starts at the 64-bit FNV offset basis and carries across calls, so one Hash covers every
    // channel of every block in the order they are added.
    std::uint64_t value = 14695981039346656037ull;
};

// Builds a fresh processor on each call and reseeds the input generator, so two renders of the
// same case see identical input and parameter changes; the check test below compares such a pair.
// touch, when given, alters the output after processing and before hashing.
std::uint64_t render (const IdentityCase& c, std::function<void (juce::AudioBuffer<float>&, int)> touch = {})
{
    TapDelayProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.scenario.in);
    layout.outputBuses.add (c.scenario.out);
    EXPECT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (c.sampleRate, c.blockSize);
    c.scenario.setUp (p);

    // The processor works in place on one buffer, so the buffer holds as many channels as the
    // wider of the two layouts.
    juce::AudioBuffer<float> buffer (juce::jmax (c.scenario.in.size(), c.scenario.out.size()), c.blockSize);
    juce::MidiBuffer midi;
    juce::Random random (2024);
    Hash hash;

    for (int block = 0, done = 0; done < c.numSamples; ++block, done += c.blockSize)
    {
        // Clearing first makes channels past the input count start each block at zero instead of
        // holding the previous block's output.
        buffer.clear();
        for (int ch = 0; ch < c.scenario.in.size(); ++ch)
            for (int i = 0; i < c.blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        // Blocks 3, 10, 17 and so on; at 512 samples the NaN lands on sample 0 and the infinity on
        // sample 256 of channel 0.
        if (c.nonFiniteInput && block % 7 == 3)
        {
            buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (0, c.blockSize / 2, std::numeric_limits<float>::infinity());
        }

        if (c.scenario.perBlock)
            c.scenario.perBlock (p, block);

        p.processBlock (buffer, midi);
        // After processing, so touch changes only the hashed bytes; the next block's clear
        // discards the change.
        if (touch)
            touch (buffer, block);

        // Every buffer channel is hashed for the full block size, including the last block's
        // samples past numSamples.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            hash.add (buffer.getReadPointer (ch), c.blockSize);
    }

    return hash.value;
}

//==============================================================================================
int typicalTapsMuting (TapDelayProcessor& p)
{
    return engine_scenarios::typicalRouting (p);
}

// Each tap's input 0 and its matrix route from the next tap (tap 15 takes tap 0) switch together,
// in steps of four blocks with a per-tap phase: tap 0 is off in blocks 0 to 3, on in 4 to 11 and
// off again in 12 to 15.
void muteAndUnmute (TapDelayProcessor& p, int block)
{
    // Input and matrix routes switch off and on again, so gains jump to the floor and back.
    for (int k = 0; k < 16; ++k)
    {
        auto& t = p.getTaps()[(size_t) k];
        const auto off = (block / 4 + k) % 3 == 0;
        set (t.inputs[0].gain, off ? -100.0f : -3.0f);
        set (t.matrix[(size_t) ((k + 1) % 16)].gain, off ? -100.0f : -9.0f);
    }
}

// Times follow automateTimes, x and y sweep sinusoids in [-1, 1] with a per-tap phase, and z moves
// between 0 and 1, the same for all taps.
void timesAndPositionsMoving (TapDelayProcessor& p, int block)
{
    engine_scenarios::automateTimes (p, block);
    for (int k = 0; k < 16; ++k)
    {
        auto& t = p.getTaps()[(size_t) k];
        set (t.x, std::sin (0.05f * (float) (block + k)));
        set (t.y, std::cos (0.07f * (float) (block + 3 * k)));
        set (t.z, 0.5f + 0.5f * std::sin (0.03f * (float) block));
    }
}

// Taps 0, 3, 6, 9, 12 and 15 switch every five blocks; even taps are active when block / 5 is even
// and odd taps when it is odd, so the two sets are always opposite.
void toggleTaps (TapDelayProcessor& p, int block)
{
    for (int k = 0; k < 16; k += 3)
        p.getTaps()[(size_t) k].active->setValueNotifyingHost ((block / 5 + k) % 2 == 0 ? 1.0f : 0.0f);
}

using engine_scenarios::Scenario;

// Mono in, 7.1.4 out, the typical routing and no per-block change; the block-size, rate and NaN
// cases share it, so each differs from the others in one setting.
const Scenario typicalMono{ "", CS::mono(), CS::create7point1point4(), engine_scenarios::typicalRouting, {} };

// Hashes written by the engine as it was when each case was added.
const IdentityCase cases[] = {
    { "Scenario1Fresh", engine_scenarios::benchmarkScenarios()[0], 48000.0, 512, 48000, 0x84003ace23c32325ull },
    { "Scenario2Typical", engine_scenarios::benchmarkScenarios()[1], 48000.0, 512, 96000, 0x3414452c4905d054ull },
    { "Scenario3Full", engine_scenarios::benchmarkScenarios()[2], 48000.0, 512, 48000, 0x34a921b0c2916fa9ull },
    { "Scenario4Automation", engine_scenarios::benchmarkScenarios()[3], 48000.0, 512, 96000, 0x8e0576554daf295eull },
    { "Scenario5Stereo", engine_scenarios::benchmarkScenarios()[4], 48000.0, 512, 96000, 0x3ec27bf05f35da0full },
    { "GainsMutedAndUnmuted",
      { "", CS::mono(), CS::create7point1point4(), typicalTapsMuting, muteAndUnmute },
      48000.0,
      512,
      96000,
      0x8dd1d178ddc6cb6aull },
    { "TimesAndPositionsMoving",
      { "", CS::mono(), CS::create7point1point4(), engine_scenarios::typicalRouting, timesAndPositionsMoving },
      48000.0,
      512,
      96000,
      0xe8aa648735493084ull },
    { "TapsToggled",
      { "", CS::mono(), CS::create7point1point4(), engine_scenarios::typicalRouting, toggleTaps },
      48000.0,
      512,
      96000,
      0xf2a57b7ddc79a927ull },
    { "NanAndInfInTheInput", typicalMono, 48000.0, 512, 96000, 0xecd8bba5ffdb6ce1ull, true },
    { "Block1", typicalMono, 48000.0, 1, 4800, 0x0dbba5d21428b991ull },
    { "Block7", typicalMono, 48000.0, 7, 24003, 0x80559469bd27583eull },
    { "Block4096", typicalMono, 48000.0, 4096, 98304, 0xc13567507ed77b18ull },
    { "Rate44k1", typicalMono, 44100.0, 512, 88064, 0xb0fdeeade690483dull },
    { "Rate96k", typicalMono, 96000.0, 512, 192000, 0x94e9e577429e4e11ull },
    { "StereoToStereo",
      { "", CS::stereo(), CS::stereo(), engine_scenarios::typicalRouting, {} },
      48000.0,
      512,
      96000,
      0x15c8aeba80726e0eull },
    { "Layout714To714",
      { "",
        CS::create7point1point4(),
        CS::create7point1point4(),
        engine_scenarios::fullRouting,
        engine_scenarios::automateTimes },
      48000.0,
      512,
      48000,
      0xdb7abc9bc0df780dull },
};

void PrintTo (const IdentityCase& c, std::ostream* os)
{
    *os << c.name;
}

class EngineBitIdentity : public ::testing::TestWithParam<IdentityCase>
{
};

// With the variable set to a non-zero number, the test prints the hash in the table's format and
// returns before checking, so it passes whatever the engine gives.
TEST_P (EngineBitIdentity, OutputEqualsTheReferenceByteForByte)
{
    const auto& c = GetParam();
    const auto hash = render (c);

    if (test::environmentNumber ("WENDREL_PRINT_ENGINE_HASHES", 0.0) != 0.0)
    {
        std::printf ("    %s: 0x%016llx\n", c.name, static_cast<unsigned long long> (hash));
        return;
    }

    EXPECT_EQ (hash, c.expected) << c.name;
}

// Case names become test names, so they must stay unique and be made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Cases,
                          EngineBitIdentity,
                          ::testing::ValuesIn (cases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// The check itself: one changed bit of one sample changes the hash.
TEST (EngineBitIdentityCheck, OneChangedSampleChangesTheHash)
{
    // The typical scenario runs 188 blocks of 512, so block 50 and sample 100 fall inside it; the
    // buffer needs at least five channels to have channel 4.
    const auto& c = cases[1];
    const auto touched = render (c,
                                 [] (juce::AudioBuffer<float>& buffer, int block)
                                 {
                                     if (block == 50)
                                     {
                                         auto* sample = buffer.getWritePointer (4) + 100;
                                         std::uint32_t bits;
                                         std::memcpy (&bits, sample, sizeof (bits));
                                         // Flipping the lowest bit is the smallest change a float
                                         // can take, so the hash must tell apart values that
                                         // differ by one unit in the last place.
                                         bits ^= 1u;
                                         std::memcpy (sample, &bits, sizeof (bits));
                                     }
                                 });
    // The untouched render reproduces the same input, so only the flipped bit can make the two
    // hashes differ.
    EXPECT_NE (touched, render (c));
}
} // namespace
