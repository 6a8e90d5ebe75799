/*
 * Checks how the processor's host tempo follows the play head and steers typed times. Every block
 * reads the play head and publishes a tempo and time signature through getHostTempo(), replacing
 * whatever was published before. read() returns the result as a MusicalTime, and missing or
 * unusable fields fall back to 120 BPM and 4/4, as does having no play head at all. Reading the
 * play head must not allocate. The published tempo sets what note texts typed into time parameters
 * are worth, after each parameter's range rounds and clamps them.
 */
#include "helpers/AllocationCounter.h"
#include "helpers/ParamNames.h"
#include "tap/TapDelayProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using tap::MusicalTime;

/** A host's play head that reports a fixed position, or none. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    // Returns whatever position holds; an unset Optional means the host reports no position.
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    juce::Optional<PositionInfo> position;
};

/** What a play head reports (an empty optional: not given) and the tempo that results. */
struct PlayHeadCase
{
    const char* what;
    bool hasPosition;
    // An empty optional leaves setBpm or setTimeSignature uncalled, so the reported position lacks
    // that field.
    std::optional<double> bpm;
    std::optional<std::pair<int, int>> signature;
    MusicalTime expected;
};

void PrintTo (const PlayHeadCase& c, std::ostream* os)
{
    *os << c.what;
}

class HostTempoFromPlayHead : public ::testing::TestWithParam<PlayHeadCase>
{
};

TEST_P (HostTempoFromPlayHead, IsPublishedByEveryBlock)
{
    const auto c = GetParam();
    FixedPlayHead playHead;
    if (c.hasPosition)
    {
        juce::AudioPlayHead::PositionInfo info;
        if (c.bpm)
            info.setBpm (*c.bpm);
        if (c.signature)
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ c.signature->first, c.signature->second });
        playHead.position = info;
    }

    tap::TapDelayProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setPlayHead (&playHead);

    // A first block at another tempo: the one under test must replace it, not keep it.
    processor.getHostTempo().publish (77.0, 5, 4);
    juce::AudioBuffer<float> buffer (12, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // Each unusable field is replaced on its own: a tempo of 0 in 7/8 gives 120 BPM in 7/8, while
    // 4 over 0 at 90 BPM gives 90 BPM in 4/4, with the whole signature replaced.
    EXPECT_EQ (processor.getHostTempo().read(), c.expected);
    processor.setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    HostTempoFromPlayHead,
    ::testing::Values (PlayHeadCase{ "137.5 BPM in 6/8", true, 137.5, std::pair{ 6, 8 }, { 137.5, 6, 8 } },
                       PlayHeadCase{ "60 BPM without a signature", true, 60.0, std::nullopt, { 60.0, 4, 4 } },
                       PlayHeadCase{
                           "a signature without a tempo", true, std::nullopt, std::pair{ 3, 4 }, { 120.0, 3, 4 } },
                       PlayHeadCase{ "a position without either", true, std::nullopt, std::nullopt, {} },
                       PlayHeadCase{ "no position", false, std::nullopt, std::nullopt, {} },
                       PlayHeadCase{ "a tempo of 0", true, 0.0, std::pair{ 7, 8 }, { 120.0, 7, 8 } },
                       PlayHeadCase{ "a signature of 4 over 0", true, 90.0, std::pair{ 4, 0 }, { 90.0, 4, 4 } }),
    test::NameFromPrintedParam());

// No play head is set, so this block replaces the published 90 BPM in 3/4 with the default.
TEST (HostTempo, NoPlayHeadMeans120BpmIn44)
{
    tap::TapDelayProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    processor.getHostTempo().publish (90.0, 3, 4);
    juce::AudioBuffer<float> buffer (12, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (processor.getHostTempo().read(), MusicalTime{});
}

TEST (HostTempo, ReadingThePlayHeadAllocatesNothing)
{
    if (!testing_helpers::AllocationCounter::isAvailable())
        GTEST_SKIP() << "this build cannot count allocations";

    FixedPlayHead playHead;
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (128.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ 6, 8 });
    playHead.position = info;

    tap::TapDelayProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (12, 128);
    buffer.clear();
    juce::MidiBuffer midi;

    // Created once set-up is done, so only the block below lies between it and the count.
    testing_helpers::AllocationCounter counter;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (counter.count(), 0);
    processor.setPlayHead (nullptr);
}

//==============================================================================================
/** A text typed into a time parameter at a host tempo, and the value the parameter takes. */
struct TypedTimeCase
{
    double bpm;
    int numerator, denominator;
    const char* parameterId;
    const char* text;
    float value;
};

void PrintTo (const TypedTimeCase& c, std::ostream* os)
{
    *os << c.text << " into " << c.parameterId << " at " << test::shortest (c.bpm) << " in " << c.numerator << "/"
        << c.denominator;
}

class TypedTimes : public ::testing::TestWithParam<TypedTimeCase>
{
protected:
    // gtest builds a fresh fixture for every case, so each case starts from a new processor.
    tap::TapDelayProcessor processor;
};

TEST_P (TypedTimes, AreRoundedToTheStepAndClamped)
{
    const auto c = GetParam();
    // No block runs here: the text conversion reads the published tempo. At 137.5 BPM a quarter
    // note lasts 60000 / 137.5 = 436.36 ms, which the range rounds to 436, and an eighth-note
    // triplet lasts 145.45 ms, rounded to 145.
    processor.getHostTempo().publish (c.bpm, c.numerator, c.denominator);

    // Null when the ID is unknown or the parameter has no range; the ASSERT stops the test there.
    auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getTreeState().getParameter (c.parameterId));
    ASSERT_NE (p, nullptr);
    // As a host's text entry and the editor's fields both convert it.
    EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getValueForText (c.text)), c.value);
}

// One bar of 6/8 at 137.5 BPM is three quarters, 1309.09 ms, which rounds to 1309. A 1/2048 is
// 0.85 ms and becomes 1 either by rounding on Input-Time, whose range starts at 0, or by clamping
// on Time-from-A, whose range starts at 1. "1/4x" is no note value and reads as 1 second.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    TypedTimes,
    ::testing::Values (TypedTimeCase{ 120.0, 4, 4, "Tap-A-Input-Time-0", "1/8.", 375.0f },
                       TypedTimeCase{ 137.5, 4, 4, "Tap-A-Input-Time-0", "1/4", 436.0f }, // 436.36
                       TypedTimeCase{ 137.5, 4, 4, "Tap-B-Time-from-C", "1/8t", 145.0f }, // 145.45
                       TypedTimeCase{ 137.5, 6, 8, "Tap-P-Feedback-Time-15", "1 bar", 1309.0f },
                       TypedTimeCase{ 60.0, 4, 4, "Tap-A-Input-Time-0", "1 bar", 3000.0f }, // 4000, clamped
                       TypedTimeCase{ 60.0, 6, 8, "Tap-A-Input-Time-0", "2 bars", 3000.0f },
                       TypedTimeCase{ 120.0, 4, 4, "Tap-A-Input-Time-0", "1/1.", 3000.0f }, // exactly the end
                       TypedTimeCase{ 137.5, 4, 4, "Tap-C-Time-from-A", "1/128t", 9.0f },   // 9.09
                       TypedTimeCase{ 137.5, 4, 4, "Tap-C-Time-from-A", "1/2048", 1.0f },   // 0.85, clamped
                       TypedTimeCase{ 137.5, 4, 4, "Tap-A-Input-Time-0", "1/2048", 1.0f },  // 0.85, rounded
                       TypedTimeCase{ 137.5, 6, 8, "Tap-A-Input-Time-0", "250ms", 250.0f },
                       TypedTimeCase{ 137.5, 6, 8, "Tap-A-Input-Time-0", "1.5", 1500.0f },
                       TypedTimeCase{ 137.5, 6, 8, "Tap-A-Input-Time-0", "1/4x", 1000.0f }),
    test::NameFromPrintedParam());
} // namespace
