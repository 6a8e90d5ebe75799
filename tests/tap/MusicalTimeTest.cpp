/*
 * Checks how texts become milliseconds. noteToMilliseconds turns note values such as 1/8., 1/4t
 * and bars into a duration at a MusicalTime's tempo and signature, and rejects anything else.
 * text::timeToValue, the time parameters' parser, gives that duration for note texts and otherwise
 * follows a number grammar that ignores the tempo. The tables are worked out at 60, 120 and 137.5
 * BPM. MusicalTime::sanitised must replace unusable host values, and the one-argument timeToValue
 * must work at 120 BPM in 4/4.
 */
#include "tap/MusicalTime.h"
#include "helpers/ParamNames.h"
#include "tap/ParameterText.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tap::MusicalTime;

// Index i of every milliseconds table matches tempos[i].
constexpr std::array<double, 3> tempos{ 60.0, 120.0, 137.5 };

/** A text, a time signature and the milliseconds it means at 60, 120 and 137.5 BPM
    (worked out by hand: a quarter note lasts 1000, 500 and 436.3636 ms).
*/
struct NoteCase
{
    const char* text;
    int numerator, denominator;
    std::array<double, 3> milliseconds;
};

void PrintTo (const NoteCase& c, std::ostream* os)
{
    *os << c.text << " in " << c.numerator << "/" << c.denominator << " is " << test::shortest (c.milliseconds[1])
        << " ms at 120";
}

class NoteValues : public ::testing::TestWithParam<NoteCase>
{
};

TEST_P (NoteValues, AreMillisecondsAtTheTempo)
{
    const auto c = GetParam();

    // Each tempo is paired with the case's own signature.
    for (size_t i = 0; i < tempos.size(); ++i)
    {
        const MusicalTime time{ tempos[i], c.numerator, c.denominator };
        const auto ms = tap::noteToMilliseconds (c.text, time);

        // The ASSERT ends this case on a missing value, since *ms would have nothing to read.
        ASSERT_TRUE (ms.has_value()) << c.text << " at " << tempos[i];
        // A tolerance of 1e-3 ms covers the table's four-decimal rounding, for example 436.3636
        // against 436.363636.
        EXPECT_NEAR (*ms, c.milliseconds[i], 1.0e-3) << c.text << " at " << tempos[i];
        // What the time parameters' text function gives before the range clamps it.
        EXPECT_NEAR (tap::text::timeToValue (c.text, time), c.milliseconds[i], 1.0e-3) << c.text;
    }
}

// A dot or d adds half the value, t takes two thirds of it, and a bar is numerator × 4 /
// denominator quarters: 2 bars of 7/8 make 7 quarters, 7000 ms at 60 BPM. Letter case and
// surrounding spaces are ignored.
INSTANTIATE_TEST_SUITE_P (
    Table,
    NoteValues,
    ::testing::Values (NoteCase{ "1/4", 4, 4, { 1000.0, 500.0, 436.3636 } },
                       NoteCase{ "1/1", 4, 4, { 4000.0, 2000.0, 1745.4545 } },
                       NoteCase{ "1/2", 4, 4, { 2000.0, 1000.0, 872.7273 } },
                       NoteCase{ "1/8", 4, 4, { 500.0, 250.0, 218.1818 } },
                       NoteCase{ "1/16", 4, 4, { 250.0, 125.0, 109.0909 } },
                       NoteCase{ "1/32", 4, 4, { 125.0, 62.5, 54.5455 } },
                       NoteCase{ "1/8.", 4, 4, { 750.0, 375.0, 327.2727 } },
                       NoteCase{ "1/8d", 4, 4, { 750.0, 375.0, 327.2727 } },
                       NoteCase{ "1/8t", 4, 4, { 333.3333, 166.6667, 145.4545 } },
                       NoteCase{ "1/4t", 6, 8, { 666.6667, 333.3333, 290.9091 } },
                       NoteCase{ "3/16", 4, 4, { 750.0, 375.0, 327.2727 } },
                       NoteCase{ "3/16", 6, 8, { 750.0, 375.0, 327.2727 } }, // notes ignore the signature
                       NoteCase{ " 1/2D ", 4, 4, { 3000.0, 1500.0, 1309.0909 } },
                       NoteCase{ "1/16T", 6, 8, { 166.6667, 83.3333, 72.7273 } },
                       NoteCase{ "1 bar", 4, 4, { 4000.0, 2000.0, 1745.4545 } },
                       NoteCase{ "1 bar", 6, 8, { 3000.0, 1500.0, 1309.0909 } },
                       NoteCase{ "2 bars", 4, 4, { 8000.0, 4000.0, 3490.9091 } },
                       NoteCase{ "2 bars", 6, 8, { 6000.0, 3000.0, 2618.1818 } },
                       NoteCase{ "1bar", 3, 4, { 3000.0, 1500.0, 1309.0909 } },
                       NoteCase{ "2 Bars", 7, 8, { 7000.0, 3500.0, 3054.5455 } }),
    test::NameFromPrintedParam());

/** A text that is no note value and what the number grammar makes of it, in milliseconds. */
struct NumberCase
{
    const char* text;
    float milliseconds;
};

void PrintTo (const NumberCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\" is " << test::shortest (c.milliseconds) << " ms";
}

class NotNoteValues : public ::testing::TestWithParam<NumberCase>
{
};

// noteToMilliseconds rejects each text, and timeToValue must give the same value at all three
// tempos in both 4/4 and 6/8.
TEST_P (NotNoteValues, KeepTheNumberGrammarAtEveryTempo)
{
    const auto c = GetParam();
    EXPECT_FALSE (tap::noteToMilliseconds (c.text, MusicalTime{}).has_value()) << c.text;

    for (const auto bpm : tempos)
        for (const auto& [numerator, denominator] : { std::pair{ 4, 4 }, std::pair{ 6, 8 } })
            EXPECT_FLOAT_EQ (tap::text::timeToValue (c.text, MusicalTime{ bpm, numerator, denominator }),
                             c.milliseconds)
                << c.text << " at " << bpm;
}

// A bare number is seconds ("250" is 250000 ms), "ms" and "s" set the unit, text without a leading
// number reads 0, and anything left after the leading number is ignored, so "1 barn" and "1.5/4"
// read as plain seconds.
INSTANTIATE_TEST_SUITE_P (Table,
                          NotNoteValues,
                          ::testing::Values (NumberCase{ "1/0", 1000.0f }, // the leading 1, in seconds
                                             NumberCase{ "1/", 1000.0f },
                                             NumberCase{ "/4", 0.0f },
                                             NumberCase{ "1/4x", 1000.0f },
                                             NumberCase{ "0/4", 0.0f },
                                             NumberCase{ "1/8..", 1000.0f },
                                             NumberCase{ "1.5/4", 1500.0f },
                                             NumberCase{ "-1/4", -1000.0f },
                                             NumberCase{ "0 bars", 0.0f },
                                             NumberCase{ "1 barn", 1000.0f },
                                             NumberCase{ "bar", 0.0f },
                                             NumberCase{ "12345/4", 12345000.0f }, // too many digits
                                             NumberCase{ "250", 250000.0f },
                                             NumberCase{ "250ms", 250.0f },
                                             NumberCase{ "1.5s", 1500.0f },
                                             NumberCase{ "1.5", 1500.0f }),
                          test::NameFromPrintedParam());

// A tempo of 0, NaN or 1e6 becomes 120 and keeps the signature. A 0 on either side of the
// signature replaces the whole signature with 4/4, so 5/0 gives 4/4, not 5/4.
TEST (MusicalTime, UnusableHostValuesGiveTheDefault)
{
    EXPECT_EQ (MusicalTime::sanitised (137.5, 6, 8), (MusicalTime{ 137.5, 6, 8 }));
    EXPECT_EQ (MusicalTime::sanitised (0.0, 6, 8), (MusicalTime{ 120.0, 6, 8 }));
    EXPECT_EQ (MusicalTime::sanitised (std::numeric_limits<double>::quiet_NaN(), 3, 4), (MusicalTime{ 120.0, 3, 4 }));
    EXPECT_EQ (MusicalTime::sanitised (1.0e6, 4, 4), (MusicalTime{}));
    EXPECT_EQ (MusicalTime::sanitised (90.0, 0, 4), (MusicalTime{ 90.0, 4, 4 }));
    EXPECT_EQ (MusicalTime::sanitised (90.0, 5, 0), (MusicalTime{ 90.0, 4, 4 }));
}

// At 120 BPM in 4/4 a dotted eighth lasts 1.5 × 250 = 375 ms, and a bar is four quarters of 500
// ms.
TEST (MusicalTime, TheOneArgumentTextFunctionIsAt120Bpm)
{
    EXPECT_FLOAT_EQ (tap::text::timeToValue ("1/8."), 375.0f);
    EXPECT_FLOAT_EQ (tap::text::timeToValue ("1 bar"), 2000.0f);
}
} // namespace
