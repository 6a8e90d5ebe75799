/*
 * Checks how the tap delay processor presents itself to a host and how it treats channel layouts
 * and hosts that break the rules. The first tests read fixed answers: name, programs, buses, the
 * default mono-in, 7.1.4-out layout, the sixteen taps' names and colours, and what prepareToPlay
 * clears and sizes. openEveryKindOfRoute opens input, matrix and feedback routes so that the
 * breach tests have signal wherever the engine can carry it. The FewerChannels cases then feed
 * buffers narrower than the buses. BusRules runs one table of layouts through both the static
 * isLayoutAccepted and the instance's checkBusesLayoutSupported, so the two must agree.
 */
#include "tap/TapDelayProcessor.h"
#include "helpers/AudioTestHelpers.h"
#include "helpers/ParamNames.h"

#include <gtest/gtest.h>

namespace
{
using CS = juce::AudioChannelSet;
using tap::TapDelayProcessor;

TEST (TapDelayProcessor, AnswersTheHost)
{
    TapDelayProcessor p;
    EXPECT_EQ (p.getName(), "Wendrel");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default") << "validators and LV2 hosts list the program by name";
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);

    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getChannelLayoutOfBus (true, 0), CS::mono());
    // The default output is 7.1.4, twelve channels, which the ring and spec sizes below rely on.
    EXPECT_EQ (p.getChannelLayoutOfBus (false, 0), CS::create7point1point4());
}

TEST (TapDelayProcessor, TapsAreNamedAndColouredAroundTheWheel)
{
    TapDelayProcessor p;
    // Tap k is named by the letter k places after 'A', so the sixteen taps run from A to P, and
    // its hue is k/16, spacing them evenly round the wheel from red.
    for (int k = 0; k < 16; ++k)
    {
        const auto& t = p.getTaps()[(size_t) k];
        EXPECT_EQ (t.name, juce::String::charToString (static_cast<juce::juce_wchar> ('A' + k)));
        EXPECT_NEAR (t.colour.getHue(), static_cast<float> (k) / 16.0f, 0.004f) << t.name;
        // These match tap A's exact colour below, 0xffb41e1e: red 180 and green and blue 30 give
        // brightness 180/255 ≈ 0.706 and saturation (180 − 30)/180 ≈ 0.833.
        EXPECT_NEAR (t.colour.getSaturation(), 0.8333333f, 0.004f);
        EXPECT_NEAR (t.colour.getBrightness(), 0.7058824f, 0.004f);
        EXPECT_EQ (t.colour.getAlpha(), 255);
        EXPECT_EQ (t.level.load(), 0.0f);
    }
    EXPECT_EQ (p.getTaps()[0].colour.getARGB(), 0xffb41e1eu);
}

TEST (TapDelayProcessor, PrepareClearsTheLevelCellsAndSizesTheRings)
{
    TapDelayProcessor p;
    // Setting the cells to a non-zero value first proves that prepareToPlay clears them, not
    // merely that they start at zero.
    for (auto& cell : p.getOutputLevels())
        cell.store (0.7f);

    p.prepareToPlay (48000.0, 512);

    for (auto& cell : p.getOutputLevels())
        EXPECT_EQ (cell.load(), 0.0f);

    EXPECT_EQ (p.getInputHistory().getNumChannels(), 1);
    // For 48 kHz and a block of 512 the expected length is 48000 × 3 + 1024 = 145024 samples; the
    // tap histories below have the same length.
    EXPECT_EQ (p.getInputHistory().getLength(), 48000 * 3 + 1024);
    // Twelve channels, as many as the default 7.1.4 output, and the same count the spec's output
    // layout reports.
    EXPECT_EQ (p.getFeedbackHistory().getNumChannels(), 12);
    EXPECT_EQ (p.getTaps()[4].getHistory().getLength(), 48000 * 3 + 1024);
    EXPECT_EQ (p.getSpec().outputLayout.size(), 12);
    EXPECT_EQ (p.getSpec().blockSize, 512);
}

//==============================================================================================
// What a host should never do, and a plug-in must survive: processing before prepare, and
// buffers with fewer channels than the buses have. What is there is processed, the rest is
// silence.
void openEveryKindOfRoute (TapDelayProcessor& p)
{
    auto& state = p.getTreeState();
    // Opens an input route from each of the first two input channels, a matrix route and feedback
    // routes from output channels 0 and 11.
    for (const auto* id :
         { "Tap-A-Input-0", "Tap-A-Input-1", "Tap-B-Input-from-A", "Tap-C-Feedback-0", "Tap-C-Feedback-11" })
        state.getParameter (id)->setValueNotifyingHost (1.0f);

    // Tap A at the front left, where the first output channel is.
    state.getParameter ("Tap-A-X")->setValueNotifyingHost (0.0f);
    // These are normalised values, so 0 and 1 are the two ends of each parameter's range, whatever
    // its units.
    state.getParameter ("Tap-A-Y")->setValueNotifyingHost (1.0f);
}

TEST (HostContractBreaches, ProcessingBeforePrepareGivesSilence)
{
    TapDelayProcessor p;
    openEveryKindOfRoute (p);
    juce::AudioBuffer<float> buffer (12, 256);
    juce::MidiBuffer midi;
    juce::Random random (3);
    test::fillNoise (buffer, random);

    // The buffer is full of noise and prepareToPlay was never called, so a zero magnitude on
    // channel 0 means processBlock wrote silence over the input rather than passing it on.
    p.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

// The buses' layouts and, separately, the channel count of the buffer actually handed to
// processBlock, which may be smaller than either bus.
struct ChannelCase
{
    CS in, out;
    int bufferChannels;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the case's
// parameter.
void PrintTo (const ChannelCase& c, std::ostream* os)

{
    *os << c.in.getDescription() << " in " << c.out.getDescription() << " out " << c.bufferChannels

        << " channels";
}

class FewerChannels : public ::testing::TestWithParam<ChannelCase>
{
};

TEST_P (FewerChannels, AreProcessedAsFarAsTheyGo)
{
    const auto c = GetParam();
    TapDelayProcessor p;
    // If the layout is refused, the case would run on another layout, so the test stops here.
    ASSERT_TRUE (p.setBusesLayout ({ { c.in }, { c.out } }));
    p.prepareToPlay (48000.0, 256);
    openEveryKindOfRoute (p);

    juce::AudioBuffer<float> buffer (c.bufferChannels, 256);
    juce::MidiBuffer midi;
    juce::Random random (4);
    float peak = 0.0f;

    // 200 blocks of 256 samples are 51200 samples, about 1.07 s at 48 kHz.
    for (int block = 0; block < 200; ++block)
    {
        test::fillNoise (buffer, random, 0.5f);
        p.processBlock (buffer, midi);
        ASSERT_TRUE (test::allFinite (buffer)) << block;
        // A buffer with no channels has no channel 0 to measure, so the peak stays at zero.
        if (buffer.getNumChannels() > 0)
            peak = juce::jmax (peak, buffer.getMagnitude (0, 256));
    }

    // With no channels, the case checks only that every block stays finite and nothing fails.
    if (c.bufferChannels > 0)
    {
        EXPECT_GT (peak, 0.0f) << "the channels that are there still carry the taps";
    }
}

// The channel counts fall short of the buses: none, two or eleven of twelve output channels, and
// one of two for stereo.
INSTANTIATE_TEST_SUITE_P (Buffers,
                          FewerChannels,
                          ::testing::Values (ChannelCase{ CS::mono(), CS::create7point1point4(), 0 },
                                             ChannelCase{ CS::mono(), CS::create7point1point4(), 2 },
                                             ChannelCase{ CS::create7point1point4(), CS::create7point1point4(), 0 },
                                             ChannelCase{ CS::create7point1point4(), CS::create7point1point4(), 2 },
                                             ChannelCase{ CS::create7point1point4(), CS::create7point1point4(), 11 },
                                             ChannelCase{ CS::stereo(), CS::stereo(), 1 }),
                          test::NameFromPrintedParam());

//==============================================================================================
struct LayoutCase
{
    const char* name;
    CS in, out;
    bool accepted;
};

CS discrete (int n)
{
    return CS::discreteChannels (n);
}

// 9.1.6 has sixteen channels; adding the top middle speaker makes seventeen, one over the limit.
CS seventeenNamed()
{
    CS set = CS::create9point1point6();
    set.addChannel (CS::topMiddle);
    return set;
}

// Seven-point-one without its two rear surrounds, plus left and right centre, keeps eight
// channels, within the count but refused by the table.
CS withCentres()
{
    CS set = CS::create7point1();
    set.removeChannel (CS::leftSurroundRear);
    set.removeChannel (CS::rightSurroundRear);
    set.addChannel (CS::leftCentre);
    set.addChannel (CS::rightCentre);
    return set;
}

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class BusRules : public ::testing::TestWithParam<LayoutCase>
{
};

// The static check and the instance's layout check must give the same answer for every case.
TEST_P (BusRules, AcceptOnlySpeakerLayoutsOfTwoToSixteen)
{
    const auto c = GetParam();
    EXPECT_EQ (TapDelayProcessor::isLayoutAccepted (c.in, c.out), c.accepted) << c.name;

    TapDelayProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    // The "no input bus" case leaves the input bus list empty rather than adding a disabled set.
    if (!c.in.isDisabled())
        layout.inputBuses.add (c.in);
    layout.outputBuses.add (c.out);
    EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    BusRules,
    ::testing::Values (LayoutCase{ "mono in, 7.1.4 out", CS::mono(), CS::create7point1point4(), true },
                       LayoutCase{ "stereo in, stereo out", CS::stereo(), CS::stereo(), true },
                       LayoutCase{ "5.1 in, 5.1 out", CS::create5point1(), CS::create5point1(), true },
                       LayoutCase{ "stereo in, quad out", CS::stereo(), CS::quadraphonic(), true },
                       LayoutCase{ "mono in, 9.1.6 out", CS::mono(), CS::create9point1point6(), true },
                       LayoutCase{ "5.1 in, 7.1 out", CS::create5point1(), CS::create7point1(), false },
                       LayoutCase{ "mono in, mono out", CS::mono(), CS::mono(), false },
                       LayoutCase{ "stereo in, 16 discrete out", CS::stereo(), discrete (16), false },
                       LayoutCase{ "stereo in, ambisonic out", CS::stereo(), CS::ambisonic (1), false },
                       LayoutCase{ "stereo in, left and right centres", CS::stereo(), withCentres(), false },
                       LayoutCase{ "mono in, 7.1 SDDS out", CS::mono(), CS::create7point1SDDS(), false },
                       LayoutCase{ "mono in, 17 channels out", CS::mono(), seventeenNamed(), false },
                       LayoutCase{ "no input bus", CS::disabled(), CS::stereo(), false },
                       LayoutCase{ "mono in, no output", CS::mono(), CS::disabled(), false }),
    test::NameFromPrintedParam());
} // namespace
