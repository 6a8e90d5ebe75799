/*
 * Checks the headphone fold-down against the SOFA file itself. Taps are panned onto a speaker
 * layout by LayerPanner, rendered to two ears by HeadphoneRenderer, and compared with the pair
 * libmysofa returns for the same direction. Helpers measure interaural time and level differences
 * and a peak-relative sample difference. Every renderer uses one SofaHrtf loaded once at 48 kHz,
 * which the fixture asserts is present before each test. Further tests cover every output layout
 * the tap processor accepts, the LFE path's low-pass gain, allocation-free processing at varied
 * call lengths, and SofaHrtf's refusal of bad files and its resampling.
 */
#include "vesk/dsp/HeadphoneRenderer.h"
#include "helpers/AllocationCounter.h"
#include "helpers/TemporaryFolder.h"
#include "tap/StemFormats.h"
#include "tap/TapDelayProcessor.h"
#include "vesk/dsp/LayerPanner.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using CS = juce::AudioChannelSet;
using vesk::dsp::HeadphoneRenderer;
using vesk::dsp::LayerPanner;
using vesk::dsp::SofaHrtf;
using vesk::dsp::SpeakerLayout;

// The rate both the SOFA set and the renderer run at; timeDifference also uses it to turn lags
// into milliseconds.
constexpr double sampleRate = 48000.0;
// Block size handed to prepare; process calls below are also shorter and longer than this.
constexpr int blockSize = 512;
// Samples rendered per tap; renderTap writes this many per ear, in chunks.
constexpr int length = 2048;

struct Ears
{
    std::vector<float> left, right;
};

//==============================================================================================
// What the SOFA file itself says, read here with libmysofa and nothing of the code under test.

struct EasyCloser
{
    // Deleter for the unique_ptr in measuredPair, so the handle is closed on every return path.
    void operator() (MYSOFA_EASY* e) const { mysofa_close (e); }
};

/** The responses measured towards an azimuth (degrees, positive to the left, SOFA's way) and
    an elevation, at the processing rate.
*/
Ears measuredPair (float azimuth, float elevation)
{
    // mysofa_open fills filterLength with the response length after resampling to sampleRate.
    int filterLength = 0, error = 0;
    std::unique_ptr<MYSOFA_EASY, EasyCloser> easy (
        mysofa_open (SofaHrtf::getDefaultFile().getFullPathName().toRawUTF8(),
                     (float) sampleRate,
                     &filterLength,
                     &error));
    // A file that fails to open yields empty Ears; callers assert non-empty before comparing.
    if (easy == nullptr)
        return {};

    // Spherical azimuth, elevation and radius at the file's largest measured radius; mysofa_s2c
    // rewrites the array as Cartesian in place.
    float c[] = { azimuth, elevation, easy->lookup->radius_max };
    mysofa_s2c (c);

    Ears ears{ std::vector<float> ((size_t) filterLength), std::vector<float> ((size_t) filterLength) };
    float delayLeft = 0.0f, delayRight = 0.0f;
    // The reported delays are read and then dropped, so the comparisons use only the filter
    // samples.
    mysofa_getfilter_float (easy.get(), c[0], c[1], c[2], ears.left.data(), ears.right.data(), &delayLeft, &delayRight);
    return ears;
}

double energy (const std::vector<float>& s)
{
    double sum = 0.0;
    for (const auto v : s)
        sum += (double) v * v;
    return sum;
}

/** Broadband level difference, left over right, in dB. */
double levelDifference (const Ears& e)
{
    // Positive when the left ear holds more energy; an energy ratio of 4 gives about +6.02 dB.
    return 10.0 * std::log10 (energy (e.left) / energy (e.right));
}

/** The lag (in ms) of the largest interaural cross-correlation within 1 ms; positive when the
    right ear hears the sound later than the left.
*/
double timeDifference (const Ears& e)
{
    // At 48 kHz this is 48 samples, so lags run from -48 to 48.
    const auto maxLag = (int) (0.001 * sampleRate);
    const auto n = (int) std::min (e.left.size(), e.right.size());
    auto best = 0;
    auto bestValue = -1.0e30;

    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        // Only indices where both left[t] and right[t + lag] exist are summed, so larger lags sum
        // fewer products.
        for (int t = std::max (0, -lag); t < n && t + lag < n; ++t)
            sum += (double) e.left[(size_t) t] * e.right[(size_t) (t + lag)];
        // The strict comparison keeps the most negative lag when two lags tie.
        if (sum > bestValue)
        {
            bestValue = sum;
            best = lag;
        }
    }

    // A best lag of 30 samples gives 1000 * 30 / 48000 = 0.625 ms.
    return 1000.0 * best / sampleRate;
}

/** The largest difference between two responses, relative to the larger one's peak. */
float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float peak = 0.0f, difference = 0.0f;
    // The shorter response is treated as padded with zeros up to the longer one's length.
    for (size_t t = 0; t < std::max (a.size(), b.size()); ++t)
    {
        const auto x = t < a.size() ? a[t] : 0.0f;
        const auto y = t < b.size() ? b[t] : 0.0f;
        peak = std::max ({ peak, std::abs (x), std::abs (y) });
        difference = std::max (difference, std::abs (x - y));
    }
    // Scaled by the peak, so the tests' 1e-3 bound means one tenth of a percent of the largest
    // sample.
    return difference / peak;
}

//==============================================================================================
const SofaHrtf& defaultSet()
{
    // Function-local static, loaded once on first use and shared by every test. The load error is
    // not checked here; SetUp asserts isLoaded instead.
    static const SofaHrtf set = []
    {
        SofaHrtf s;
        juce::String error;
        s.load (SofaHrtf::getDefaultFile(), sampleRate, error);
        return s;
    }();
    return set;
}

/** An impulse through a tap at (x, y, z), panned onto the layout as the engine pans it, then
    folded to two ears.
*/
Ears renderTap (const CS& set, float x, float y, float z, int callLength = blockSize)
{
    const SpeakerLayout layout (set);
    LayerPanner panner;
    panner.prepare (layout);
    panner.setPosition (x, y, z, true);

    juce::AudioBuffer<float> speakers (layout.size(), length);
    speakers.clear();
    // Each channel gets a single impulse at sample 0, scaled by its panning gain, so the ears
    // receive the layout's combined impulse response.
    for (int c = 0; c < layout.size(); ++c)
        speakers.setSample (c, 0, panner.getGains()[(size_t) c]);

    HeadphoneRenderer renderer;
    // Prepared for blockSize even when callLength differs, so process must accept calls of any
    // length.
    renderer.prepare (defaultSet(), layout, blockSize);

    Ears ears{ std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    // With callLength 300 this makes six calls of 300 samples and one of 248, covering all 2048.
    for (int start = 0; start < length; start += callLength)
    {
        std::vector<const float*> in;
        for (int c = 0; c < layout.size(); ++c)
            in.push_back (speakers.getReadPointer (c, start));
        renderer.process (in.data(),
                          ears.left.data() + start,
                          ears.right.data() + start,
                          std::min (callLength, length - start));
    }
    return ears;
}

class HeadphoneRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp stops the test when the default SOFA file cannot be loaded.
        ASSERT_TRUE (defaultSet().isLoaded()) << "no SOFA set at " << SofaHrtf::getDefaultFile().getFullPathName();
    }
};

//==============================================================================================
struct Direction
{
    // Printed by operator<< and used as the generated test name.
    const char* name;
    float x, y, z;            // the tap, in room coordinates
    float azimuth, elevation; // the speaker it lands on, in SOFA's terms
};

std::ostream& operator<< (std::ostream& os, const Direction& d)
{
    return os << d.name;
}

class HeadphoneRendererDirection : public HeadphoneRendererTest, public ::testing::WithParamInterface<Direction>
{
};

// A tap placed on a 7.1.4 speaker reaches the ears as the set's measurement of that speaker's
// direction, and with the interaural differences that direction has in the file.
TEST_P (HeadphoneRendererDirection, EarsMatchTheMeasuredDirection)
{
    const auto& d = GetParam();
    // 300-sample calls divide neither 512 nor 2048, so the result must not depend on where calls
    // begin and end.
    const auto rendered = renderTap (CS::create7point1point4(), d.x, d.y, d.z, 300);
    const auto measured = measuredPair (d.azimuth, d.elevation);
    ASSERT_FALSE (measured.left.empty());

    EXPECT_LT (largestDifference (rendered.left, measured.left), 1.0e-3f);
    EXPECT_LT (largestDifference (rendered.right, measured.right), 1.0e-3f);
    // The tolerance is one sample expressed in milliseconds: 1000 / 48000, about 0.0208 ms.
    EXPECT_NEAR (timeDifference (rendered), timeDifference (measured), 1000.0 / sampleRate);
    EXPECT_NEAR (levelDifference (rendered), levelDifference (measured), 0.1);
}

// Room x grows to the right while SOFA azimuth grows to the left, so x = -1 maps to 90 and (1, -1)
// maps to -135. The top corners' elevation is atan (1 / sqrt 2): (-1, 1, 1) lies 1 up and sqrt 2
// out.
INSTANTIATE_TEST_SUITE_P (Speakers,
                          HeadphoneRendererDirection,
                          ::testing::Values (Direction{ "FarLeft", -1.0f, 0.0f, 0.0f, 90.0f, 0.0f },
                                             Direction{ "FarRight", 1.0f, 0.0f, 0.0f, -90.0f, 0.0f },
                                             Direction{ "Ahead", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f },
                                             Direction{ "FrontLeft", -1.0f, 1.0f, 0.0f, 45.0f, 0.0f },
                                             Direction{ "RearRight", 1.0f, -1.0f, 0.0f, -135.0f, 0.0f },
                                             // the top layer's corners: 35.26 degrees up
                                             Direction{ "TopFrontLeft", -1.0f, 1.0f, 1.0f, 45.0f, 35.26439f },
                                             Direction{ "TopRearRight", 1.0f, -1.0f, 1.0f, -135.0f, 35.26439f }),
                          [] (const auto& p) { return std::string (p.param.name); });

TEST_F (HeadphoneRendererTest, FarLeftReachesTheLeftEarFirstAndLouder)
{
    const auto ears = renderTap (CS::create7point1point4(), -1.0f, 0.0f, 0.0f);
    // 0.5 to 0.8 ms is a lag of 24 to 38 samples at 48 kHz.
    EXPECT_GE (timeDifference (ears), 0.5);
    EXPECT_LE (timeDifference (ears), 0.8);
    EXPECT_GE (levelDifference (ears), 6.0);
}

TEST_F (HeadphoneRendererTest, FarRightIsTheMirror)
{
    const auto ears = renderTap (CS::create7point1point4(), 1.0f, 0.0f, 0.0f);
    EXPECT_LE (timeDifference (ears), -0.5);
    EXPECT_GE (timeDifference (ears), -0.8);
    EXPECT_LE (levelDifference (ears), -6.0);
}

TEST_F (HeadphoneRendererTest, StraightAheadReachesBothEarsAlike)
{
    // Stereo has no centre speaker, so straight ahead is a phantom between left and right; 5.1 and
    // 7.1.4 put it on the centre.
    for (const auto& set : { CS::create7point1point4(), CS::stereo(), CS::create5point1() })
    {
        const auto ears = renderTap (set, 0.0f, 1.0f, 0.0f);
        EXPECT_LE (std::abs (timeDifference (ears)), 0.05) << set.getDescription();
        EXPECT_LE (std::abs (levelDifference (ears)), 1.0) << set.getDescription();
    }
}

// The top layer is heard from above: the same azimuth at ear level sounds different, and the
// difference is the file's own between the two elevations.
TEST_F (HeadphoneRendererTest, TopLayerDiffersFromEarLevelAtTheSameAzimuth)
{
    const auto top = renderTap (CS::create7point1point4(), -1.0f, 1.0f, 1.0f);
    const auto ear = renderTap (CS::create7point1point4(), -1.0f, 1.0f, 0.0f);

    EXPECT_GT (largestDifference (top.left, ear.left), 0.2f);
    EXPECT_GT (largestDifference (top.right, ear.right), 0.2f);
    // The elevation must also move the interaural time, by more than 0.05 ms, which is 2.4
    // samples.
    EXPECT_GT (std::abs (timeDifference (top) - timeDifference (ear)), 0.05);
    // The top-front-left tap must equal the file's measurement at 45 degrees azimuth and 35.26
    // degrees up.
    EXPECT_LT (largestDifference (top.left, measuredPair (45.0f, 35.26439f).left), 1.0e-3f);
}

//==============================================================================================
class HeadphoneRendererLayout : public HeadphoneRendererTest, public ::testing::WithParamInterface<tap::StemFormat>
{
};

// Every layout the plug-in may output folds: each speaker is heard in both ears, nothing is
// lost or undefined, and silence stays exact silence.
TEST_P (HeadphoneRendererLayout, FoldsEveryChannel)
{
    // One run per output format that acceptedOutputs returns.
    const SpeakerLayout layout (GetParam().channelSet);
    HeadphoneRenderer renderer;
    renderer.prepare (defaultSet(), layout, blockSize);
    ASSERT_TRUE (renderer.isPrepared());

    juce::AudioBuffer<float> speakers (layout.size(), length);
    std::vector<float> left ((size_t) length), right ((size_t) length);
    std::vector<const float*> in;
    for (int c = 0; c < layout.size(); ++c)
        in.push_back (speakers.getReadPointer (c));

    // Requires exact zeros, so any residual state or noise added by the renderer fails here.
    speakers.clear();
    renderer.process (in.data(), left.data(), right.data(), length);
    for (int t = 0; t < length; ++t)
        ASSERT_TRUE (left[(size_t) t] == 0.0f && right[(size_t) t] == 0.0f) << "sample " << t;

    for (int c = 0; c < layout.size(); ++c)
    {
        // reset clears the previous channel's tone from the renderer's state, so each channel's
        // energy is its own.
        renderer.reset();
        speakers.clear();
        // A tone each channel passes: low for the LFE channels, 1 kHz for the placed ones.
        const auto frequency = layout.speakers[(size_t) c].pans ? 1000.0 : 60.0;
        for (int t = 0; t < length; ++t)
            speakers.setSample (c, t, (float) std::sin (2.0 * 3.141592653589793 * frequency * t / sampleRate));

        renderer.process (in.data(), left.data(), right.data(), length);
        for (int t = 0; t < length; ++t)
            ASSERT_TRUE (std::isfinite (left[(size_t) t]) && std::isfinite (right[(size_t) t]));
        // A unit sine over 2048 samples carries about 1024 of input energy; more than 1 in each
        // ear shows that the channel reaches both ears.
        EXPECT_GT (energy (left), 1.0) << CS::getChannelTypeName (layout.channelSet.getTypeOfChannel (c));
        EXPECT_GT (energy (right), 1.0) << CS::getChannelTypeName (layout.channelSet.getTypeOfChannel (c));
    }
}

std::vector<tap::StemFormat> acceptedOutputs()
{
    std::vector<tap::StemFormat> formats;
    for (const auto& format : tap::getStemFormats())
        if (tap::TapDelayProcessor::isLayoutAccepted (CS::mono(), format.channelSet))
            formats.push_back (format);
    return formats;
}

INSTANTIATE_TEST_SUITE_P (AcceptedOutputs,
                          HeadphoneRendererLayout,
                          ::testing::ValuesIn (acceptedOutputs()),
                          [] (const auto& p)
                          {
                              // The index prefix keeps two formats apart if their names strip to
                              // the same text. retainCharacters leaves only letters and digits,
                              // which gtest accepts in test names.
                              return std::to_string (p.index) + "_"
                                  + juce::String (p.param.name)
                                        .retainCharacters (
                                            "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                        .toStdString();
                          });

//==============================================================================================
/** The level of a steady sine through the LFE channel of 5.1, in one ear. */
double lfeGainAt (double frequency)
{
    const SpeakerLayout layout (CS::create5point1());
    HeadphoneRenderer renderer;
    renderer.prepare (defaultSet(), layout, blockSize);

    // One second of signal in a single process call, 93.75 times the prepared block size.
    constexpr int n = 48000;
    juce::AudioBuffer<float> speakers (layout.size(), n);
    speakers.clear();
    // Channel index of the LFE in 5.1; only that channel carries the sine.
    const auto lfe = layout.channelSet.getChannelIndexForType (CS::LFE);
    for (int t = 0; t < n; ++t)
        speakers.setSample (lfe, t, (float) std::sin (2.0 * 3.141592653589793 * frequency * t / sampleRate));

    std::vector<const float*> in;
    for (int c = 0; c < layout.size(); ++c)
        in.push_back (speakers.getReadPointer (c));
    std::vector<float> left ((size_t) n), right ((size_t) n);
    renderer.process (in.data(), left.data(), right.data(), n);

    // The second half, after the filter settled; both ears alike.
    float peak = 0.0f;
    for (int t = n / 2; t < n; ++t)
    {
        // Exact equality: the LFE reaches both ears identically.
        EXPECT_EQ (left[(size_t) t], right[(size_t) t]);
        peak = std::max (peak, std::abs (left[(size_t) t]));
    }
    // Peak level in dB relative to the unit input; -3 dB is a peak of about 0.708.
    return 20.0 * std::log10 (peak);
}

TEST_F (HeadphoneRendererTest, LfeReachesBothEarsLowPassedAtMinus3dB)
{
    // The passband level is -3 dB. At 1 kHz the output must fall more than 70 dB below the input.
    EXPECT_NEAR (lfeGainAt (30.0), -3.0, 0.2);
    EXPECT_NEAR (lfeGainAt (120.0), -6.0, 0.3); // the cut-off: 3 dB further down
    EXPECT_LT (lfeGainAt (1000.0), -70.0);
}

TEST_F (HeadphoneRendererTest, ProcessAllocatesNothingAndStaysFinite)
{
    if (!testing_helpers::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations cannot be counted under this sanitizer";

    const SpeakerLayout layout (CS::create7point1point4());
    HeadphoneRenderer renderer;
    renderer.prepare (defaultSet(), layout, blockSize);

    juce::AudioBuffer<float> speakers (layout.size(), 4 * blockSize);
    // Fixed seed, so every run uses the same input; samples lie in [-2, 2).
    juce::Random random (3);
    for (int c = 0; c < layout.size(); ++c)
        for (int t = 0; t < speakers.getNumSamples(); ++t)
            speakers.setSample (c, t, 4.0f * (random.nextFloat() - 0.5f));
    std::vector<const float*> in;
    for (int c = 0; c < layout.size(); ++c)
        in.push_back (speakers.getReadPointer (c));
    std::vector<float> left ((size_t) speakers.getNumSamples()), right (left.size());

    // Counts allocations while it is in scope, covering the process calls and reset below.
    const testing_helpers::AllocationCounter counter;
    // Calls shorter than, equal to and longer than the prepared block, across partitions.
    for (const auto n : { 1, 37, blockSize, 3 * blockSize + 5 })
        renderer.process (in.data(), left.data(), right.data(), n);
    renderer.reset();
    EXPECT_EQ (counter.count(), 0);

    // Checks the whole buffer, including samples beyond the longest call, which keep their initial
    // zeros.
    for (size_t t = 0; t < left.size(); ++t)
        ASSERT_TRUE (std::isfinite (left[t]) && std::isfinite (right[t]));
}

//==============================================================================================
TEST (SofaHrtf, RefusesWhatIsNotASofaSetAndKeepsWhatItHad)
{
    testing_helpers::TemporaryFolder folder ("sofa");
    const auto& dir = folder.getFile();

    const auto text = dir.getChildFile ("text.sofa");
    text.replaceWithText ("not a SOFA file");
    const auto empty = dir.getChildFile ("empty.sofa");
    empty.create();
    juce::MemoryBlock whole;
    SofaHrtf::getDefaultFile().loadFileAsData (whole);
    const auto truncated = dir.getChildFile ("truncated.sofa");
    // Writes only the first third of the default file's bytes.
    truncated.replaceWithData (whole.getData(), whole.getSize() / 3);

    SofaHrtf set;
    juce::String error;
    ASSERT_TRUE (set.load (SofaHrtf::getDefaultFile(), sampleRate, error)) << error;
    // Reference response, used to show that a failed load leaves the earlier set in place.
    const auto before = set.getPair (-1.0f, 0.0f, 0.0f);

    // Five bad inputs: a missing file, a directory, plain text, an empty file and the truncated
    // copy.
    for (const auto& file : { dir.getChildFile ("missing.sofa"), dir, text, empty, truncated })
    {
        error.clear();
        EXPECT_FALSE (set.load (file, sampleRate, error)) << file.getFileName();
        EXPECT_TRUE (error.isNotEmpty()) << file.getFileName();
        // After each failure the set still reports the previously loaded file.
        EXPECT_EQ (set.getFile(), SofaHrtf::getDefaultFile());
        EXPECT_EQ (set.getPair (-1.0f, 0.0f, 0.0f).left, before.left);
    }
}

TEST (SofaHrtf, ResamplesToTheProcessingRate)
{
    SofaHrtf at48, at96;
    juce::String error;
    ASSERT_TRUE (at48.load (SofaHrtf::getDefaultFile(), 48000.0, error)) << error;
    ASSERT_TRUE (at96.load (SofaHrtf::getDefaultFile(), 96000.0, error)) << error;

    const auto a = at48.getPair (0.0f, 1.0f, 0.0f);
    const auto b = at96.getPair (0.0f, 1.0f, 0.0f);
    // Twice the rate must give about twice the response length, within 1%.
    EXPECT_NEAR ((double) b.left.size() / (double) a.left.size(), 2.0, 0.01);
}
} // namespace
