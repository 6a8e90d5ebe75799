/*
 * Google Test checks for a twelve-channel 7.1.4 MetersComponent. The suite covers channel names
 * and headers, width formulas, when minimal mode switches on, placement of the scale strip and its
 * tick labels, double-click peak resets, rebuilds on a new channel format, and where colours come
 * from. The MetersPanel fixture owns a ManualClock and the component, so level movement depends
 * only on the timestamps passed to feed. Each test resizes or reconfigures the panel, then reads
 * the bounds and state of its MeterChannel children and label strip, or renders a snapshot and
 * samples pixels.
 */
#include "MeterTestSupport.h"
#include "helpers/ParamNames.h"

#include "sd/MeterFont.h"
#include "sd/MetersComponent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace sd::SoundMeter;
using namespace sd::SoundMeter::test;

// Full type names, listed in the order the component numbers its meters, so index i matches meter
// i and abbreviations714[i].
const juce::StringArray typeNames714{ "Left",
                                      "Right",
                                      "Centre",
                                      "LFE",
                                      "Left Surround Side",
                                      "Right Surround Side",
                                      "Top Front Left",
                                      "Top Front Right",
                                      "Top Rear Left",
                                      "Top Rear Right",
                                      "Left Surround Rear",
                                      "Right Surround Rear" };

// Short forms in the same order; these are the headers shown at the fixture's 40-pixel meter
// width.
const juce::StringArray abbreviations714{
    "L", "R", "C", "Lfe", "Lss", "Rss", "Tfl", "Tfr", "Trl", "Trr", "Lrs", "Rrs"
};

// Width in pixels of text laid out in the meter font, so the tests derive their thresholds from
// real glyph metrics rather than hard-coded sizes.
float measure (const juce::String& text, float fontHeight = MeterFont::height)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (MeterFont::make (fontHeight), text, 0.0f, 0.0f);
    // Start index 0 and count -1 take every glyph, and true counts trailing whitespace in the box.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// A 7.1.4 panel of 510 × 300: twelve meters 40 pixels wide, the scale strip in the last 30.
class MetersPanel : public ::testing::Test
{
protected:
    // setSize comes last, so the first layout runs with all twelve meters built: 510 = 12 × 40 +
    // 30 for the strip.
    MetersPanel()
    {
        meters.setClock (clock.function());
        meters.setVisible (true);
        meters.setChannelFormat (juce::AudioChannelSet::create7point1point4());
        meters.setSize (510, 300);
    }

    // Gathers each meter's current header in channel order, ready to compare with the StringArray
    // constants.
    juce::StringArray headerTexts() const
    {
        juce::StringArray texts;

        for (int i = 0; i < meters.getNumChannels(); ++i)
            texts.add (meters.getMeterChannel (i)->getHeaderText());

        return texts;
    }

    // Levels go in before the clock moves to atMs and refresh runs, so the refresh sees the new
    // inputs at that time.
    void feed (const std::vector<float>& peaks, juce::uint32 atMs)
    {
        for (size_t i = 0; i < peaks.size(); ++i)
            meters.setInputLevel ((int) i, peaks[i]);

        clock.now = atMs;
        meters.refresh (false);
    }

    // Declared before meters, so the clock is built first and destroyed last, outliving the
    // component that was given its function.
    ManualClock clock;
    MetersComponent meters;
};

//==============================================================================================
TEST_F (MetersPanel, SevenOneFourGivesTwelveMetersInChannelOrder)
{
    // ASSERT stops the test here, so the loop never indexes past a wrong count.
    ASSERT_EQ (meters.getNumChannels(), 12);

    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (meters.getMeterChannel (i)->getTypeName(), typeNames714[i]);
        EXPECT_EQ (meters.getMeterChannel (i)->getAbbreviatedTypeName(), abbreviations714[i]);
    }

    // Indices just past either end give nullptr.
    EXPECT_EQ (meters.getMeterChannel (12), nullptr);
    EXPECT_EQ (meters.getMeterChannel (-1), nullptr);
}

TEST_F (MetersPanel, HeadersShowTypeNamesWhenWideEnoughElseAbbreviations)
{
    // At 40 pixels per meter every header is abbreviated, even a short one such as Left.
    EXPECT_EQ (headerTexts(), abbreviations714);

    // 200 pixels per meter plus the 30-pixel strip leaves room for every full type name.
    meters.setSize (12 * 200 + 30, 300);
    EXPECT_EQ (headerTexts(), typeNames714);

    // Only three names for twelve channels: the empty name at index 1, the long name at index 2
    // and channels 3 to 11 all end up on their abbreviations at 40 pixels.
    meters.setChannelNames ({ "A", "", "Feedback return channel" });
    meters.setSize (510, 300);
    auto expected = abbreviations714;
    expected.set (0, "A"); // a name that fits wins; one that does not falls back
    EXPECT_EQ (headerTexts(), expected);
}

//==============================================================================================
TEST (MetersWidth, PreferredWidthIs25PerMeterPlus25)
{
    // The numbers follow 25 × n + 25: 12 gives 325, 2 gives 75, 0 gives 25.
    EXPECT_EQ (MetersComponent::getPreferredWidth (12), 325);
    EXPECT_EQ (MetersComponent::getPreferredWidth (2), 75);
    EXPECT_EQ (MetersComponent::getPreferredWidth (0), 25);
}

TEST_F (MetersPanel, MinimumWidthCountsTheWidestTypeName)
{
    // 20 is the floor per meter; the EXPECT_GT below proves the widest 7.1.4 name exceeds it, so
    // the measured width really counts.
    auto widest = 20.0f;

    for (const auto& name : typeNames714)
        widest = std::max (widest, measure (name));

    EXPECT_GT (widest, 20.0f);
    // Two pixels per meter, plus the widest name times the meter count truncated to int, plus 35.
    // A widest name of 100.4 would give 24 + 1204 + 35 = 1263.
    EXPECT_EQ (meters.getMinimumWidth(), 2 * 12 + (int) (widest * 12.0f) + 35);

    // A bare component with no size or clock still reports a minimum width once it has a format.
    MetersComponent stereo;
    stereo.setChannelFormat (juce::AudioChannelSet::stereo());
    EXPECT_EQ (stereo.getMinimumWidth(), 2 * 2 + (int) (std::max (20.0f, measure ("Right")) * 2.0f) + 35);
}

TEST_F (MetersPanel, AtTheEditorsSizeTheMetersAreMinimalBarsAcrossTheWidth)
{
    // At 325 wide the hidden strip frees the whole width, so 325 / 12 gives 27-pixel meters with
    // one pixel spare. Each meter rectangle is inset by one pixel on each side, leaving it 25
    // wide.
    meters.setSize (MetersComponent::getPreferredWidth (12), MetersComponent::preferredHeight);

    EXPECT_TRUE (meters.isMinimalModeActive());
    EXPECT_TRUE (meters.getLabelStrip().getBounds().isEmpty());

    for (int i = 0; i < 12; ++i)
    {
        const auto* meter = meters.getMeterChannel (i);
        EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (27 * i, 0, 27, 100)) << i;
        EXPECT_EQ (meter->getMeterBounds(), juce::Rectangle<int> (1, 0, 25, 100)) << i;
    }
}

//==============================================================================================
struct MinimalCase
{
    // Panel size, and whether minimal mode should be on at that size.
    int width, height;
    bool minimal;
};

TEST_F (MetersPanel, MinimalModeBelow20PixelsPerMeterOrWhenLow)
{
    // The narrowest full-mode meter is the larger of 20 and the width of "-9.99" rounded up.
    const auto valueTextWidth = measure ("-9.99");
    const auto narrowestFull = std::max (20, (int) std::ceil (valueTextWidth));

    // 12 × 20 + 29 leaves (269 − 30) / 12 = 19 per meter, one short of 20. The last two rows put
    // the height limit at 150.
    const MinimalCase cases[] = {
        { 12 * 40 + 30, 300, false },
        { 12 * 19 + 30, 300, true },
        { 12 * 20 + 29, 300, true },
        { 12 * narrowestFull + 30, 300, false },
        { 12 * (narrowestFull - 1) + 30, 300, true },
        { 12 * 40 + 30, 150, false },
        { 12 * 40 + 30, 149, true },
    };

    for (const auto& c : cases)
    {
        meters.setSize (c.width, c.height);
        EXPECT_EQ (meters.isMinimalModeActive(), c.minimal) << c.width << "x" << c.height;

        for (int i = 0; i < 12; ++i)
        {
            const auto* meter = meters.getMeterChannel (i);
            EXPECT_EQ (meter->isMinimalModeActive(), c.minimal);
            EXPECT_EQ (meter->getHeaderBounds().isEmpty(), c.minimal);
            // In minimal mode the whole width is shared; otherwise the 30-pixel strip comes off
            // first. For example 258 wide, minimal, gives 258 / 12 = 21.
            EXPECT_EQ (meter->getWidth(), c.minimal ? c.width / 12 : (c.width - 30) / 12);
        }

        EXPECT_EQ (meters.getLabelStrip().getBounds().isEmpty(), c.minimal);
    }
}

TEST_F (MetersPanel, AutoMinimalOffKeepsHeadersOnANarrowPanel)
{
    auto options = meters.getOptions();
    options.autoMinimal = false;
    meters.setOptions (options);
    // 15 pixels per meter and 100 high would both trip minimal mode if autoMinimal were on.
    meters.setSize (12 * 15 + 30, 100);

    EXPECT_FALSE (meters.isMinimalModeActive());
    // The header keeps its 25-pixel height across the meter's full 15-pixel width.
    EXPECT_EQ (meters.getMeterChannel (0)->getHeaderBounds(), juce::Rectangle<int> (0, 0, 15, 25));
}

struct StripCase
{
    LabelStripPosition position;
    int firstMeterX, meterWidth;
    juce::Rectangle<int> strip;
};

TEST_F (MetersPanel, StripSitsBesideTheMetersOnTheChosenSide)
{
    // With no strip, 510 / 12 = 42 per meter with 6 pixels spare, and the strip bounds are empty.
    // A left strip shifts every meter 30 pixels right.
    const StripCase cases[] = {
        { LabelStripPosition::right, 0, 40, { 480, 0, 30, 300 } },
        { LabelStripPosition::left, 30, 40, { 0, 0, 30, 300 } },
        { LabelStripPosition::none, 0, 42, {} },
    };

    for (const auto& c : cases)
    {
        meters.setLabelStripPosition (c.position);
        EXPECT_EQ (meters.getMeterChannel (0)->getX(), c.firstMeterX);
        EXPECT_EQ (meters.getMeterChannel (11)->getX(), c.firstMeterX + 11 * c.meterWidth);
        EXPECT_EQ (meters.getMeterChannel (0)->getWidth(), c.meterWidth);
        EXPECT_EQ (meters.getLabelStrip().getBounds(), c.strip);
    }
}

//==============================================================================================
TEST_F (MetersPanel, ScaleStripLabelsLineUpWithTheTicks)
{
    auto& strip = meters.getLabelStrip();
    // The first meter's meter rectangle spans rows 25 … 275.
    EXPECT_EQ (strip.getMeterBounds(), juce::Rectangle<int> (0, 25, 30, 250));
    // Labels are 15 pixels high, so each one is centred on its tick by starting 7.5 above it.
    EXPECT_FLOAT_EQ (strip.getLabelFontHeight(), 15.0f);

    const auto labels = strip.getTickLabels();
    juce::StringArray texts;

    for (const auto& label : labels)
        texts.add (label.text);

    // sort(true) compares case-insensitively as text, hence "-3" after "-18", and the labels' own
    // order is never assumed.
    texts.sort (true);
    EXPECT_EQ (texts, juce::StringArray ({ "-12", "-18", "-3", "-30", "-40", "-50", "-6", "-9", "0" }));

    // The -6 tick lands on row 70 (25 + 25 + 20), so its top is 62.5. The -30 tick lands on about
    // 185.71, so its top is about 178.21.
    const struct
    {
        const char* text;
        float top;
    } expected[] = {
        { "0", 25.0f - 7.5f },
        { "-6", 25.0f + 25.0f + 0.2f * 100.0f - 7.5f },
        { "-30", 25.0f + 125.0f + (12.0f / 42.0f) * 125.0f - 7.5f },
    };

    for (const auto& e : expected)
    {
        const auto found = std::find_if (labels.begin(), labels.end(), [&] (auto& l) { return l.text == e.text; });
        ASSERT_NE (found, labels.end()) << e.text;
        EXPECT_NEAR (found->bounds.getY(), e.top, 1.0e-3f) << e.text;
        EXPECT_FLOAT_EQ (found->bounds.getX(), 2.0f);
        // x 2 and width 26 leave two pixels at each side of the 30-pixel strip.
        EXPECT_FLOAT_EQ (found->bounds.getWidth(), 26.0f);
        EXPECT_FLOAT_EQ (found->bounds.getHeight(), 15.0f);
    }
}

TEST_F (MetersPanel, ScaleLabelsCountFromTheNominalLevel)
{
    auto options = meters.getOptions();
    options.nominalLevel = -18.0f;
    meters.setOptions (options);

    juce::StringArray texts;

    for (const auto& label : meters.getLabelStrip().getTickLabels())
        texts.add (label.text);

    texts.sort (true);
    // Each label is the tick's level minus the nominal level: the 0 dB tick now reads 18, and the
    // -30 tick reads -12.
    EXPECT_EQ (texts, juce::StringArray ({ "-12", "-22", "-32", "0", "12", "15", "18", "6", "9" }));
}

//==============================================================================================
TEST_F (MetersPanel, DoubleClicksClearOneChannelOrAll)
{
    // A full-scale peak at 1000 ms, then silence at 2000 ms, leaves every peak hold at 0 dB while
    // the bars fall.
    feed (std::vector<float> (12, 1.0f), 1000);
    feed (std::vector<float> (12, 0.0f), 2000);

    auto* third = meters.getMeterChannel (2);
    // The point (20, 100) lies inside the third meter, so only its hold drops, to -96 dB.
    doubleClick (*third, { 20.0f, 100.0f });
    EXPECT_FLOAT_EQ (third->getPeakHoldLevel(), -96.0f);
    EXPECT_FLOAT_EQ (meters.getMeterChannel (1)->getPeakHoldLevel(), 0.0f);

    // x = 500 falls inside the strip, which spans 480 to 510.
    doubleClick (meters, { 500.0f, 100.0f }); // the panel itself, by the strip
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ (meters.getMeterChannel (i)->getPeakHoldLevel(), -96.0f) << i;

    EXPECT_EQ (meters.getComponentAt (500, 100), &meters) << "a double click on the strip reaches the panel";
}

//==============================================================================================
TEST_F (MetersPanel, ChannelFormatRebuildsOnlyWhenTheCountChanges)
{
    auto* first = meters.getMeterChannel (0);

    // Twelve discrete channels keep the same meter objects, but their channel types are updated.
    meters.setChannelFormat (juce::AudioChannelSet::discreteChannels (12));
    EXPECT_EQ (meters.getMeterChannel (0), first) << "same count: the meters stay";
    EXPECT_EQ (meters.getMeterChannel (0)->getChannelType(), juce::AudioChannelSet::discreteChannel0);

    meters.setChannelFormat (juce::AudioChannelSet());
    EXPECT_EQ (meters.getNumChannels(), 12) << "an empty layout changes nothing";

    meters.setChannelFormat (juce::AudioChannelSet::stereo());
    ASSERT_EQ (meters.getNumChannels(), 2);
    EXPECT_EQ (meters.getMeterChannel (1)->getTypeName(), "Right");
    // The strip takes its 30 pixels, so (510 − 30) / 2 = 240 per meter, with the second meter at x
    // = 240.
    EXPECT_EQ (meters.getMeterChannel (1)->getBounds(), juce::Rectangle<int> (240, 0, 240, 300));

    // New meters run on the panel's clock too.
    feed ({ 1.0f, 1.0f }, 3000);
    feed ({ 0.0f, 0.0f }, 4000);
    // The level falls from 0 dB to -20 over the 1000 ms between the two feeds, so the new meter
    // really follows the panel's clock.
    EXPECT_NEAR (meters.getMeterChannel (1)->getLevel(), -20.0f, 1.0e-3f);

    // Index 2 on a stereo panel and index -1 are out of range; the test asserts nothing here and
    // passes if the calls return.
    meters.setInputLevel (2, 1.0f);
    meters.setInputLevel (-1, 1.0f);
}

//==============================================================================================
enum class ColourSource
{
    // Enumerator order must match the names table in PrintTo, which indexes by value.
    defaults,
    lookAndFeel,
    panel,
    channelOverLookAndFeel
};

struct ColourCase
{
    ColourSource source;
    juce::uint32 peakLine;
};

// Google Test finds this overload by argument lookup when printing a ColourCase. Values outside
// the table print as "source N".
void PrintTo (const ColourCase& c, std::ostream* os)

{
    const char* const names[] = { "defaults", "look and feel", "panel", "channel over look and feel" };

    const auto index = static_cast<size_t> (c.source);

    *os << (index < std::size (names) ? names[index] : "source " + std::to_string (index));
}

class MeterColoursTest : public MetersPanel, public ::testing::WithParamInterface<ColourCase>
{
protected:
    // The body runs before lookAndFeel is destroyed, while meters is destroyed later with the
    // base, so clearing it keeps meters from pointing at a freed LookAndFeel.
    ~MeterColoursTest() override { meters.setLookAndFeel (nullptr); }

    juce::LookAndFeel_V4 lookAndFeel;
};

TEST_P (MeterColoursTest, AColourSetOnTheComponentOrItsLookAndFeelWins)
{
    const auto c = GetParam();

    // Both lookAndFeel and channelOverLookAndFeel install the look-and-feel colour; the second
    // then overrides it on meter 0 only.
    if (c.source != ColourSource::defaults && c.source != ColourSource::panel)
    {
        lookAndFeel.setColour (MeterChannel::peakHoldColourId, juce::Colour (0xff0000ff));
        meters.setLookAndFeel (&lookAndFeel);
    }

    if (c.source == ColourSource::panel)
        meters.setColour (MetersComponent::peakHoldColourId, juce::Colour (0xffff00ff));

    if (c.source == ColourSource::channelOverLookAndFeel)
        meters.getMeterChannel (0)->setColour (MeterChannel::peakHoldColourId, juce::Colour (0xff00ffff));

    feed (std::vector<float> (12, 1.0f), 1000);
    feed (std::vector<float> (12, 0.0f), 4000); // bars down to −60 dB, peak lines at the top

    const auto image = snapshot (meters);
    // (20, 26) is in meter 0, one row below the meter rectangle's top at 25, where the peak line
    // is drawn.
    EXPECT_EQ (image.getPixelAt (20, 26), juce::Colour (c.peakLine)) << image.getPixelAt (20, 26).toString();
}

INSTANTIATE_TEST_SUITE_P (Sources,
                          MeterColoursTest,
                          ::testing::Values (ColourCase{ ColourSource::defaults, 0xffff0000 },
                                             ColourCase{ ColourSource::lookAndFeel, 0xff0000ff },
                                             ColourCase{ ColourSource::panel, 0xffff00ff },
                                             ColourCase{ ColourSource::channelOverLookAndFeel, 0xff00ffff }),
                          ::test::NameFromPrintedParam());

TEST_F (MetersPanel, BackgroundAndTextColoursComeFromTheLookAndFeel)
{
    const auto defaults = snapshot (meters);
    // (2, 2) is in the first meter's header row; (460, 60) is inside meter 11, which spans 440 to
    // 480.
    EXPECT_EQ (defaults.getPixelAt (2, 2), juce::Colour (0xff000000)) << "panel background";
    EXPECT_EQ (defaults.getPixelAt (460, 60), juce::Colour (0xff000000)) << "meter background";
    EXPECT_EQ (MeterColours::getDefault (MeterColours::tickMarkColourId), juce::Colour (0x80c4c4c4));
    EXPECT_EQ (MeterColours::getDefault (MeterColours::textColourId), juce::Colour (0xff9f9f9f));
    EXPECT_EQ (MeterColours::getDefault (MeterColours::inactiveColourId), juce::Colour (0xff808080));

    juce::LookAndFeel_V4 lookAndFeel;
    lookAndFeel.setColour (MeterColours::backgroundColourId, juce::Colour (0xff102030));
    lookAndFeel.setColour (MeterColours::textColourId, juce::Colour (0xff00ff00));
    meters.setLookAndFeel (&lookAndFeel);

    const auto image = snapshot (meters);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff102030));
    EXPECT_EQ (image.getPixelAt (460, 60), juce::Colour (0xff102030));

    // Some pixel of the "-6" label is drawn fully in the text colour.
    auto greenPixels = 0;

    // Rows 62 to 77 and columns 482 to 509 cover the -6 label, whose top is 62.5 and height 15, in
    // the right-hand strip.
    for (int y = 62; y < 78; ++y)
        for (int x = 482; x < 510; ++x)
            greenPixels += image.getPixelAt (x, y) == juce::Colour (0xff00ff00) ? 1 : 0;

    EXPECT_GT (greenPixels, 0);
    // Cleared before the local lookAndFeel goes out of scope.
    meters.setLookAndFeel (nullptr);
}

TEST_F (MetersPanel, AnInactiveChannelShowsTheInactiveColour)
{
    meters.getMeterChannel (11)->setActive (false);
    // With meter 11 inactive, its body takes the default inactive colour instead of the
    // background.
    EXPECT_EQ (snapshot (meters).getPixelAt (460, 60), juce::Colour (0xff808080));
}

//==============================================================================================
TEST_F (MetersPanel, PaintsTwelveMetersWithSignalIntoPngs)
{
    const std::vector<float> peaks{ 1.0f, 0.7f, 0.5f, 0.35f, 0.25f, 0.12f, 0.06f, 0.03f, 0.01f, 0.003f, 0.8f, 0.2f };
    feed (peaks, 1000);
    std::vector<float> later;

    for (auto p : peaks)
        later.push_back (p * 0.3f);

    feed (later, 1400); // bars fall 8 dB below the peak lines

    // Result converts to true when the folder exists or was created.
    const auto folder = juce::File (WENDREL_TEST_OUTPUT_DIR);
    ASSERT_TRUE (folder.createDirectory());

    const struct
    {
        int width, height;
        const char* file;
    } shots[] = {
        { 510, 300, "meters-7.1.4-full.png" },
        { MetersComponent::getPreferredWidth (12), MetersComponent::preferredHeight, "meters-7.1.4-editor.png" }
    };

    for (const auto& shot : shots)
    {
        meters.setSize (shot.width, shot.height);
        const auto file = folder.getChildFile (shot.file);
        // juce::FileOutputStream appends to an existing file, so the old image is deleted first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (snapshot (meters), stream));
        stream.flush();
        // Flushed bytes over 1000 suggest a real image was written, not just a header.
        EXPECT_GT (file.getSize(), 1000) << shot.file;
    }
}
} // namespace
