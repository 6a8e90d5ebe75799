/*
 * Tests the render tool's command-line side. parseArguments turns a token list into RenderOptions
 * or a one-line error, and parseNumber accepts only finite decimal text. OutputLayouts maps layout
 * names to channel sets that the processor's bus rules accept, and WavChannelOrder maps between
 * the processor's speaker order and the order a WAV channel mask needs. Lines are split on spaces
 * with double-quoted runs kept whole. Relative paths resolve against the working directory, so
 * expected files are built the same way.
 */
#include "render/RenderOptions.h"
#include "helpers/ParamNames.h"
#include "render/OutputLayouts.h"
#include "render/WavChannelOrder.h"
#include "tap/TapDelayProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using CS = juce::AudioChannelSet;
using namespace tap::render;

// Splits on spaces, keeping a double-quoted run as one token, much as a shell would.
juce::StringArray words (const char* text)
{
    return juce::StringArray::fromTokens (text, " ", "\"");
}

juce::File here (const char* path)
{
    // The parser turns relative arguments into files under the working directory, so expected
    // paths are built the same way.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

//==============================================================================================
TEST (RenderOptions, ReadsEveryOptionInBothForms)
{
    // Both lines carry the same options: short and space-separated in the first, long with '=' in
    // the second, where one --set even falls between the two files. Options and file arguments may
    // interleave, and each --set is appended in the order given.
    for (const auto* line : { "-l 5.1 -b 32 -t 2.5 --state s.bin -s Tap-A-Input-0=0 --set Tap-A-X=-1 in.wav out.wav",
                              "--layout=5.1 --bits=32 --tail=2.5 --state=s.bin --set=Tap-A-Input-0=0 in.wav "
                              "--set=Tap-A-X=-1 out.wav" })
    {
        const auto parsed = parseArguments (words (line));
        ASSERT_FALSE (parsed.failed()) << parsed.error;

        const auto& o = parsed.options;
        EXPECT_EQ (o.layoutName, "5.1");
        EXPECT_EQ (o.bitDepth, 32);
        EXPECT_DOUBLE_EQ (o.tailSeconds, 2.5);
        EXPECT_EQ (o.state, here ("s.bin"));
        EXPECT_EQ (o.input, here ("in.wav"));
        EXPECT_EQ (o.output, here ("out.wav"));
        ASSERT_EQ (o.settings.size(), 2u);
        EXPECT_EQ (o.settings[0].id, "Tap-A-Input-0");
        EXPECT_EQ (o.settings[0].value, 0.0f);
        EXPECT_EQ (o.settings[1].id, "Tap-A-X");
        // The value -1 shows that a minus sign inside VALUE is not read as the start of an option.
        EXPECT_EQ (o.settings[1].value, -1.0f);
        EXPECT_FALSE (o.showHelp);
    }
}

TEST (RenderOptions, DefaultsAre714At24BitWithoutTail)
{
    // Given only the two files, the parser yields layout 7.1.4, 24 bits, no tail, no state and no
    // settings.
    const auto parsed = parseArguments (words ("in.wav out.wav"));
    ASSERT_FALSE (parsed.failed());
    EXPECT_EQ (parsed.options.layoutName, "7.1.4");
    EXPECT_EQ (parsed.options.bitDepth, 24);
    EXPECT_EQ (parsed.options.tailSeconds, 0.0);
    EXPECT_EQ (parsed.options.state, juce::File());
    EXPECT_TRUE (parsed.options.settings.empty());
}

TEST (RenderOptions, HeadphonesTakeAnOptionalSofaFile)
{
    const auto plain = parseArguments (words ("in.wav out.wav"));
    EXPECT_FALSE (plain.options.headphones);

    const auto byDefault = parseArguments (words ("--headphones in.wav out.wav"));
    ASSERT_FALSE (byDefault.failed()) << byDefault.error;
    EXPECT_TRUE (byDefault.options.headphones);
    // With --headphones alone, hrtf stays an empty File; the renderer tests show that a render
    // then uses the default SOFA set.
    EXPECT_EQ (byDefault.options.hrtf, juce::File());

    for (const auto* line :
         { "--headphones --hrtf my.sofa in.wav out.wav", "--hrtf=my.sofa in.wav out.wav --headphones" })
    {
        const auto parsed = parseArguments (words (line));
        ASSERT_FALSE (parsed.failed()) << parsed.error;
        EXPECT_TRUE (parsed.options.headphones);
        EXPECT_EQ (parsed.options.hrtf, here ("my.sofa"));
        EXPECT_EQ (parsed.options.output, here ("out.wav"));
    }
}

TEST (RenderOptions, TimesTakeNoteValuesReadLaterAtTheTempo)
{
    // A time given as a note value keeps its text in note, spelled as written ("2bars" has no
    // space). It is converted to milliseconds only at render time, using bpm.
    const auto parsed =
        parseArguments (words ("--set Tap-A-Input-Time-0=1/8. -s Tap-B-Time-from-A=2bars --bpm=137.5 in.wav out.wav"));
    ASSERT_FALSE (parsed.failed()) << parsed.error;
    EXPECT_DOUBLE_EQ (parsed.options.bpm, 137.5);
    ASSERT_EQ (parsed.options.settings.size(), 2u);
    EXPECT_EQ (parsed.options.settings[0].note, "1/8.");
    EXPECT_EQ (parsed.options.settings[1].note, "2bars");

    const auto plain = parseArguments (words ("--set Tap-A-Input-Time-0=250 in.wav out.wav"));
    // Without --bpm the tempo is 120. A plain number leaves note empty and goes straight to value.
    EXPECT_DOUBLE_EQ (plain.options.bpm, 120.0);
    EXPECT_TRUE (plain.options.settings[0].note.isEmpty());
    EXPECT_EQ (plain.options.settings[0].value, 250.0f);
}

TEST (RenderOptions, HelpNeedsNoFiles)
{
    // Help takes priority over the file count: even with a single file argument, -h gives no
    // error.
    for (const auto* line : { "--help", "-h", "in.wav -h" })
    {
        const auto parsed = parseArguments (words (line));
        EXPECT_FALSE (parsed.failed()) << line;
        EXPECT_TRUE (parsed.options.showHelp) << line;
    }

    // The usage text documents --set and lists layouts up to 9.1.6.
    EXPECT_TRUE (getUsage().contains ("--set ID=VALUE"));
    EXPECT_TRUE (getUsage().contains ("9.1.6"));
}

// One refused command line and a fragment its error message must contain.
struct BadLine
{
    const char* line;
    const char* errorPart;
};

// Without this overload, gtest would print the struct as raw bytes; printing the line makes
// failing cases readable.
void PrintTo (const BadLine& b, std::ostream* os)
{
    *os << "'" << b.line << "'";
}

class RenderOptionsRefuse : public ::testing::TestWithParam<BadLine>
{
};

TEST_P (RenderOptionsRefuse, WithAOneLineReason)
{
    const auto parsed = parseArguments (words (GetParam().line));
    ASSERT_TRUE (parsed.failed());
    EXPECT_TRUE (parsed.error.contains (GetParam().errorPart)) << parsed.error;
    // Every parse error is a single line.
    EXPECT_FALSE (parsed.error.containsChar ('\n'));
}

// The cases cover the file count, bit depth, the tail's range and units, malformed --set pairs,
// the tempo range, unknown options, a trailing option with no value, and --hrtf's dependence on
// --headphones. "1/0" shows that note text is already checked at parse time.
INSTANTIATE_TEST_SUITE_P (Lines,
                          RenderOptionsRefuse,
                          ::testing::Values (BadLine{ "", "two file arguments" },
                                             BadLine{ "in.wav", "got 1" },
                                             BadLine{ "a.wav b.wav c.wav", "got 3" },
                                             BadLine{ "-b 16 in.wav out.wav", "--bits must be 24 or 32" },
                                             BadLine{ "--bits=float in.wav out.wav", "--bits must be 24 or 32" },
                                             BadLine{ "-t -1 in.wav out.wav", "--tail must be" },
                                             BadLine{ "--tail 2s in.wav out.wav", "--tail must be" },
                                             BadLine{ "--tail 4000 in.wav out.wav", "--tail must be" },
                                             BadLine{ "--set Tap-A-X in.wav out.wav", "ID=VALUE" },
                                             BadLine{ "--set =3 in.wav out.wav", "ID=VALUE" },
                                             BadLine{ "--set Tap-A-Output=-6dB in.wav out.wav", "is not a number" },
                                             BadLine{ "--set Tap-A-Output= in.wav out.wav", "is not a number" },
                                             BadLine{ "--set Tap-A-Input-Time-0=1/0 in.wav out.wav",
                                                      "is not a number" },
                                             BadLine{ "--bpm 0 in.wav out.wav", "--bpm must be a tempo from 1 to 999" },
                                             BadLine{ "--bpm=fast in.wav out.wav", "--bpm must be" },
                                             BadLine{ "--frobnicate in.wav out.wav", "unknown option '--frobnicate'" },
                                             BadLine{ "in.wav out.wav --layout", "needs a value" },
                                             BadLine{ "--hrtf set.sofa in.wav out.wav", "--hrtf needs --headphones" },
                                             BadLine{ "--headphones=yes in.wav out.wav", "takes no value" },
                                             BadLine{ "--headphones in.wav out.wav --hrtf", "needs a value" }),
                          test::NameFromPrintedParam());

TEST (RenderOptions, NumbersAreWholeFiniteDecimals)
{
    // Surrounding spaces, an exponent and a leading plus sign are accepted: " 0.5 " gives 0.5 and
    // "1e3" gives 1000.
    const std::vector<std::pair<const char*, double>> good{ { "1e3", 1000.0 },
                                                            { "-6", -6.0 },
                                                            { " 0.5 ", 0.5 },
                                                            { "-100", -100.0 },
                                                            { "+2", 2.0 } };
    for (const auto& [text, expected] : good)
    {
        double value = 0.0;
        EXPECT_TRUE (parseNumber (text, value)) << text;
        EXPECT_DOUBLE_EQ (value, expected) << text;
    }

    // Refused are units, a comma decimal, hex, non-finite spellings and "1e999", which overflows a
    // double. On refusal the output argument keeps its previous 42.
    for (const auto* text : { "", " ", "abc", "1.5s", "0dB", "nan", "inf", "1e999", "1,5", "0x10" })
    {
        double value = 42.0;
        EXPECT_FALSE (parseNumber (text, value)) << text;
        EXPECT_EQ (value, 42.0) << text;
    }
}

TEST (RenderOptions, AValueBeyondAFloatsRangeStaysFinite)
{
    for (const auto* text : { "--set=Tap-A-X=5e152", "--set=Tap-A-X=-1e300" })
    {
        // The three-argument StringArray constructor makes each text its own token, so the check
        // does not depend on words.
        const auto parsed = parseArguments (juce::StringArray (text, "in.wav", "out.wav"));
        ASSERT_FALSE (parsed.failed()) << text << ": " << parsed.error;
        ASSERT_EQ (parsed.options.settings.size(), 1u);
        EXPECT_TRUE (std::isfinite (parsed.options.settings[0].value)) << text;
        // 5e152 and -1e300 are finite doubles, so parseNumber accepts them. When narrowed to float
        // they saturate to plus or minus the largest float instead of becoming infinity.
        EXPECT_EQ (std::abs (parsed.options.settings[0].value), std::numeric_limits<float>::max()) << text;
    }
}

//==============================================================================================
int channelsNamedBy (const juce::String& name)
{
    // Counts the channels a name implies, independently of OutputLayouts, for the size check
    // below.
    if (name.equalsIgnoreCase ("stereo"))
        return 2;
    if (name.equalsIgnoreCase ("LCR"))
        return 3;
    if (name.equalsIgnoreCase ("LCRS") || name.equalsIgnoreCase ("quad"))
        return 4;

    // "a.b" and "a.b.c": bed, LFE and heights add up.
    int total = 0;
    // For "7.1.4" this gives 7 + 1 + 4 = 12, and for "5.0.2" it gives 5 + 0 + 2 = 7. getIntValue
    // reads 0 from a part with no digits.
    for (const auto& part : juce::StringArray::fromTokens (name, ".", ""))
        total += part.getIntValue();
    return total;
}

TEST (OutputLayouts, EveryNameIsALayoutTheBusRulesAccept)
{
    const auto names = OutputLayouts::getNames();
    // 24 names, each accepted by the processor with a mono input, a stereo input, or an input of
    // the same layout.
    EXPECT_EQ (names.size(), 24);

    for (const auto& name : names)
    {
        const auto set = OutputLayouts::fromName (name);
        EXPECT_EQ (set.size(), channelsNamedBy (name)) << name;
        EXPECT_TRUE (tap::TapDelayProcessor::isLayoutAccepted (CS::mono(), set)) << name;
        EXPECT_TRUE (tap::TapDelayProcessor::isLayoutAccepted (CS::stereo(), set)) << name;
        EXPECT_TRUE (tap::TapDelayProcessor::isLayoutAccepted (set, set)) << name;
    }
}

TEST (OutputLayouts, NamesMatchTheirSpeakers)
{
    // Names match regardless of case ("lcrs"), and long forms such as "quadraphonic" are accepted.
    EXPECT_EQ (OutputLayouts::fromName ("7.1.4"), CS::create7point1point4());
    EXPECT_EQ (OutputLayouts::fromName ("Stereo"), CS::stereo());
    EXPECT_EQ (OutputLayouts::fromName ("lcrs"), CS::createLCRS());
    EXPECT_EQ (OutputLayouts::fromName ("quadraphonic"), CS::quadraphonic());

    const auto nineOneFour = OutputLayouts::fromName ("9.1.4");
    // 9.1.4 uses the wide pair but no top sides. 5.0.2 has no LFE and puts its two height speakers
    // at the top sides.
    EXPECT_TRUE (nineOneFour.getChannelTypes().contains (CS::wideLeft));
    EXPECT_FALSE (nineOneFour.getChannelTypes().contains (CS::topSideLeft));
    EXPECT_FALSE (OutputLayouts::fromName ("5.0.2").getChannelTypes().contains (CS::LFE));
    EXPECT_TRUE (OutputLayouts::fromName ("5.0.2").getChannelTypes().contains (CS::topSideLeft));

    // Unknown names, mono among them, give a disabled set rather than throwing or falling back to
    // a default.
    for (const auto* unknown : { "", "mono", "7.1.5", "7.1 SDDS", "ambisonic" })
        EXPECT_TRUE (OutputLayouts::fromName (unknown).isDisabled()) << unknown;
}

//==============================================================================================
TEST (WavChannelOrder, RearSurroundsComeBeforeTheSidesInAWavFile)
{
    // forLayout yields fileSet, the speakers in file order. It also yields processorChannel, which
    // gives for each file channel the processor channel that feeds it, and processorTypes, which
    // gives for each file channel the processor's speaker type.
    const auto order = WavChannelOrder::forLayout (CS::create7point1point4());

    // The processor's order is L R C LFE Lss Rss Tfl Tfr Trl Trr Lrs Rrs; the WAV mask's is
    // FL FR FC LFE BL BR SL SR TFL TFR TBL TBR, the rears being the mask's back pair.
    CS expected;
    for (auto type : { CS::left,
                       CS::right,
                       CS::centre,
                       CS::LFE,
                       CS::leftSurround,
                       CS::rightSurround,
                       CS::leftSurroundSide,
                       CS::rightSurroundSide,
                       CS::topFrontLeft,
                       CS::topFrontRight,
                       CS::topRearLeft,
                       CS::topRearRight })
        expected.addChannel (type);
    // Index 6 confirms that the file puts the side pair after the back pair.
    EXPECT_EQ (expected.getChannelTypes().indexOf (CS::leftSurroundSide), 6);
    EXPECT_EQ (order.fileSet, expected);
    // File channels 4 and 5 take processor channels 10 and 11 (Lrs, Rrs), and file channels 6 to
    // 11 take processor channels 4 to 9.
    EXPECT_EQ (order.processorChannel, (std::vector<int>{ 0, 1, 2, 3, 10, 11, 4, 5, 6, 7, 8, 9 }));
    // Indexed by file channel: file channel 4 is fed by the processor's rear surround, and file
    // channel 6 by its side surround.
    EXPECT_EQ (order.processorTypes[4], CS::leftSurroundRear);
    EXPECT_EQ (order.processorTypes[6], CS::leftSurroundSide);
}

TEST (WavChannelOrder, LayoutsInMaskOrderStayAsTheyAre)
{
    // For layouts already in mask order, fileSet equals the layout and every channel maps to
    // itself.
    for (const auto& set : { CS::stereo(), CS::create5point1(), CS::createLCRS(), CS::create5point1point4() })
    {
        const auto order = WavChannelOrder::forLayout (set);
        EXPECT_EQ (order.fileSet, set) << set.getDescription();

        for (int c = 0; c < set.size(); ++c)
            EXPECT_EQ (order.processorChannel[(size_t) c], c) << set.getDescription();
    }
}

TEST (WavChannelOrder, SpeakersTheMaskCannotNameMakeADiscreteFile)
{
    // For these layouts the file set is discrete, with the same channel count, and channels stay
    // in processor order.
    for (const auto& set : { CS::create7point1point2(), CS::create9point1point6() })
    {
        const auto order = WavChannelOrder::forLayout (set);
        EXPECT_TRUE (order.fileSet.isDiscreteLayout()) << set.getDescription();
        EXPECT_EQ (order.fileSet.size(), set.size());

        for (int c = 0; c < set.size(); ++c)
            EXPECT_EQ (order.processorChannel[(size_t) c], c);
    }
}
} // namespace
