/*
 * Checks the editor's tap list: how a row is laid out beside the scroll bar, how wide the level
 * meter's bar is in decibels, what colour each row's block gets from its selection and active
 * state, and how rows are rebound, replaced, double-clicked and dragged. The fixture reaches the
 * list through the editor that test::EditorFixture builds, and looks up the item component the
 * list shows for a row. Several tests paint that component into an image and then count or compare
 * pixels. Each meter case runs as its own test and is named from what PrintTo writes.
 */
#include "EditorTestHelpers.h"
#include "TapSceneTestHelpers.h"
#include "helpers/ParamNames.h"
#include "tap/editor/TapListItem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

class TapListTest : public test::EditorFixture
{
protected:
    tap::TapList& list() { return editor->getTapList(); }

    tap::TapListItem& item (int row)
    {
        // The cast yields null when the row has no component or its component is not a
        // TapListItem, and the EXPECT records that as a failure.
        auto* found = dynamic_cast<tap::TapListItem*> (list().getComponentForRowNumber (row));
        EXPECT_NE (found, nullptr);
        return *found;
    }

    /** Green pixels along the middle line of an item's meter. */
    int countBarPixels (tap::TapListItem& shown)
    {
        // Only exact 0xff008000 pixels on the meter's horizontal centre line are counted, so
        // blended edge pixels do not count; the total is compared with the rounded bar width.
        const auto image = test::paintToImage (shown);
        const auto meter = shown.getMeterArea();
        int green = 0;
        for (int x = meter.getX(); x < meter.getRight(); ++x)
            green += image.getPixelAt (x, meter.getCentreY()) == juce::Colour (0xff008000) ? 1 : 0;
        return green;
    }

    // Red, green and blue may each differ by up to 2 steps and alpha is ignored, which absorbs
    // rounding when a half-transparent colour is blended over grey.
    static bool isClose (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    }
};

// With the 16 rows taller than the list, the scroll bar (8 pixels) narrows every row to 392:
// name block 41, three times 16 + 60, knob 36 and "Out:" 32 from the right leave the meter
// 45 pixels, 35 once reduced by 5 on each side.
TEST_F (TapListTest, LaysARowOutBesideTheScrollBar)
{
    // The rectangles follow if 5 pixels stay clear at each end: name 5–46, label 46–62 and x slot
    // 62–122, where taking 2 from each side gives 64 and width 56; y and z come 76 further on each
    // time. The knob ends at 392 − 5 = 387 and so starts at 351, "Out:" takes 319–351 and the
    // meter 274–319, which is 279 and 35 wide once inset by 5.
    auto& row = item (0);
    EXPECT_EQ (row.getWidth(), 392);
    EXPECT_EQ (row.getXSlider().getBounds(), Rect (64, 4, 56, 32));
    EXPECT_EQ (row.getYSlider().getBounds(), Rect (140, 4, 56, 32));
    EXPECT_EQ (row.getZSlider().getBounds(), Rect (216, 4, 56, 32));
    EXPECT_EQ (row.getOutputKnob().getBounds(), Rect (351, 2, 36, 36));
    EXPECT_EQ (row.getMeterArea(), Rect (279, 7, 35, 26));
}

// One meter expectation: a linear level stored into the tap, and the number of green pixels the
// bar should then fill.
struct MeterCase
{
    float level;
    int barPixels; // of the 35-pixel meter
};

// gtest calls this to print a MeterCase; the same text names each generated test.
void PrintTo (const MeterCase& c, std::ostream* os)

{
    *os << "level " << test::shortest (c.level) << " fills " << c.barPixels;
}

class TapListMeter : public TapListTest, public ::testing::WithParamInterface<MeterCase>
{
};

TEST_P (TapListMeter, FillsLinearlyInDecibelsFromMinus50)
{
    // The level goes straight into tap 1's stored level, which the meter reads when painted. Over
    // -50 to 0 dB, 0.1 is -20 dB and fills 30 / 50 × 35 = 21 pixels.
    processor.getTaps()[1].level.store (GetParam().level);
    EXPECT_EQ (countBarPixels (item (1)), GetParam().barPixels);
}

// 0.5 is -6.02 dB: (50 − 6.02) / 50 × 35 = 30.79, rounded to 31. Levels at or below -50 dB, zero
// included, fill nothing, and 4.0 fills no more than the full 35.
INSTANTIATE_TEST_SUITE_P (Levels,
                          TapListMeter,
                          ::testing::Values (MeterCase{ 0.1f, 21 },         // -20 dB: 60 % of 35
                                             MeterCase{ 0.0031622776f, 0 }, // -50 dB
                                             MeterCase{ 0.001f, 0 },        // below the floor
                                             MeterCase{ 0.0f, 0 },
                                             MeterCase{ 0.5f, 31 }, // -6.02 dB: 30.79 pixels
                                             MeterCase{ 1.0f, 35 },
                                             MeterCase{ 4.0f, 35 }),
                          test::NameFromPrintedParam()); // above 0 dBFS: full

TEST (TapListMeterWidth, RoundsHalvesToEven)
{
    // -25 dB fills half: 0.5 x 5 = 2.5 and 0.5 x 7 = 3.5 pixels.
    const auto minus25 = std::pow (10.0f, -25.0f / 20.0f);
    // 2.5 goes down to the even 2 while 3.5 goes up to the even 4, so rounding every half up would
    // fail the first check.
    EXPECT_EQ (tap::TapListItem::getMeterBarWidth (minus25, 5), 2);
    EXPECT_EQ (tap::TapListItem::getMeterBarWidth (minus25, 7), 4);
    // A meter zero pixels wide gets no bar, even at full scale.
    EXPECT_EQ (tap::TapListItem::getMeterBarWidth (1.0f, 0), 0);
}

//==============================================================================================
TEST_F (TapListTest, PaintsTheBlockByRowStateAndTapState)
{
    // Taps 2 and 3 are switched off and tap 3 is selected, so rows 0 to 3 cover every mix of
    // active and selected.
    test::setActive (processor.getTaps()[2], false);
    test::setActive (processor.getTaps()[3], false);
    editor->selectTap (3);

    juce::Image image (juce::Image::ARGB, 392, 40, true);
    const juce::Colour grey (0xff555555);
    // Gives the colour a block shows once drawn over the grey row background; used for the
    // half-transparent unselected blocks.
    const auto over = [grey] (juce::Colour c) { return grey.overlaidWith (c); };

    struct Case
    {
        int row;
        bool selected;
        juce::Colour expected;
    };

    const auto colourOf = [this] (int k) { return processor.getTaps()[static_cast<size_t> (k)].colour; };
    const auto inactive = [] (int k)
    { return juce::Colour::fromHSV (static_cast<float> (k) / 16.0f, 0.2f, 0.3f, 1.0f); };
    const Case cases[] = {
        { 0, false, over (colourOf (0).withAlpha (static_cast<juce::uint8> (0x80))) },
        { 1, true, colourOf (1) },
        { 2, false, over (inactive (2).withAlpha (static_cast<juce::uint8> (0x80))) },
        { 3, true, inactive (3) },
    };

    for (const auto& c : cases)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        // Painting one row into a bare 392 × 40 image keeps it apart from the list. (10, 10) lies
        // in the coloured block and (100, 10) in the grey beyond it.
        list().paintListBoxItem (c.row, g, 392, 40, c.selected);
        EXPECT_TRUE (isClose (image.getPixelAt (10, 10), c.expected)) << "row " << c.row;
        EXPECT_TRUE (isClose (image.getPixelAt (100, 10), grey)) << "row " << c.row;
    }

    // The selected row is the one the list paints at full strength.
    const auto listImage = test::paintToImage (list());
    // Rows are 40 high, so (10, 130) lies in row 3's block, which must show the inactive colour at
    // full strength because selectTap(3) made it the selected row.
    EXPECT_TRUE (isClose (listImage.getPixelAt (10, 3 * 40 + 10), inactive (3)));
}

TEST_F (TapListTest, PaintsNothingBeyondTheTaps)
{
    juce::Image image (juce::Image::ARGB, 392, 40, true);
    {
        juce::Graphics g (image);
        // Row 16 is one past the last of the 16 taps. Even when drawn as selected, it must leave
        // the transparent image untouched.
        list().paintListBoxItem (16, g, 392, 40, true);
    }

    // Every third pixel in each direction is sampled, which covers the whole row with fewer
    // checks.
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 392; x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST_F (TapListTest, RebindsAReusedItemToItsNewRow)
{
    auto& t3 = processor.getTaps()[3];
    auto& t5 = processor.getTaps()[5];

    // Row 3's item is handed in as the existing component for row 5; the same object must come
    // back, now pointing at tap 5.
    auto* reused = list().refreshComponentForRow (5, false, &item (3));
    ASSERT_EQ (reused, &item (3));
    auto& row = *dynamic_cast<tap::TapListItem*> (reused);
    EXPECT_EQ (row.getTapIndex(), 5);

    // With sendNotificationSync the slider's listeners run inside setValue, so the parameters can
    // be read straight away.
    row.getXSlider().setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (t5.x->get(), 0.5f);
    EXPECT_FLOAT_EQ (t3.x->get(), 0.0f);

    // Beyond the taps: the index is kept, nothing is bound.
    row.setTapIndex (16);
    EXPECT_EQ (row.getTapIndex(), 16);
    row.getXSlider().setValue (-0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (t5.x->get(), 0.5f);

    // Binds the item back to tap 3, the row it is shown in.
    list().refreshComponentForRow (3, false, &row);
}

TEST_F (TapListTest, ReplacesAComponentThatIsNotAnItem)
{
    // A plain Component is not a TapListItem, so a new item bound to tap 7 comes back; the test
    // deletes what was returned.
    auto* created = list().refreshComponentForRow (7, true, new juce::Component());
    auto* madeItem = dynamic_cast<tap::TapListItem*> (created);
    ASSERT_NE (madeItem, nullptr);
    EXPECT_EQ (madeItem->getTapIndex(), 7);
    delete created;
}

TEST_F (TapListTest, DoubleClickSwitchesTheTapInsideAGesture)
{
    struct GestureCount : juce::AudioProcessorParameter::Listener
    {
        int begins = 0, ends = 0;
        void parameterValueChanged (int, float) override {}
        // Only gesture begins and ends are counted; value changes are ignored.
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends) += 1; }
    } gestures;

    auto& t = processor.getTaps()[4];
    t.active->addListener (&gestures);
    auto& row = item (4);

    // Each double-click flips active once, and each flip must sit inside one begin and one end.
    row.mouseDoubleClick (test::makeMouseEvent (row, { 20.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FALSE (t.active->get());
    row.mouseDoubleClick (test::makeMouseEvent (row, { 20.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_TRUE (t.active->get());

    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
    t.active->removeListener (&gestures);
}
TEST_F (TapListTest, TheOutputKnobShowsItsLevelInDecibelsOverTheEditorWhileDragged)
{
    auto& t = processor.getTaps()[2];
    // setValueNotifyingHost takes a value from 0 to 1, so -6 dB is converted to the parameter's
    // normalised range first.
    t.output->setValueNotifyingHost (t.output->convertTo0to1 (-6.0f));
    auto& knob = item (2).getOutputKnob();
    ASSERT_EQ (knob.getCurrentPopupDisplay(), nullptr);

    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    // The press starts a drag, and that is when the value bubble must appear.
    knob.mouseDown (test::makeMouseEvent (knob, centre));

    const auto* popup = knob.getCurrentPopupDisplay();
    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (popup->isVisible());
    EXPECT_EQ (popup->getParentComponent(), editor.get()); // not a window of its own on the desktop
    // The bubble must lie wholly inside the editor, not merely overlap it.
    EXPECT_TRUE (editor->getLocalBounds().contains (popup->getBounds()));
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "-6dB"); // what the bubble shows

    // Releasing ends the drag the press started.
    knob.mouseUp (test::makeMouseEvent (knob, centre));
}
} // namespace
