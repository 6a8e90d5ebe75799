/*
 * Tests the tap delay editor's layout, view buttons, tap selection, meters, tooltip and painting.
 * Each test starts from EditorFixture's prepared processor and its editor at 960x650. The layout
 * cases form a table of window sizes with hand-worked rectangles, and a parameterized suite named
 * after each case runs them. The selection tests drive the tap list, the keys, the room objects
 * and selectTap, then use expectSelected to check that the list, the details and the room's
 * topmost child agree. The meter tests write the processor's output level cells directly and call
 * frameStep, which takes and clears the cells and feeds the meters.
 */
#include "EditorTestHelpers.h"
#include "TapSceneTestHelpers.h"
#include "helpers/ParamNames.h"
#include "tap/editor/TapSceneObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Mode = vesk::SceneEditor::ViewMode;
using Rect = juce::Rectangle<int>;

//==============================================================================================
struct LayoutCase
{
    // Used both as the instantiated test's name and by PrintTo.
    const char* name;
    // Passed to setSize before the bounds are read back.
    int width, height;
    // Expected bounds of each panel at this window size.
    Rect preset, details, list, scene, meters;
    // Expected x of each view button. The test fixes y at 53 and the size. In every case Rear
    // starts at the room's horizontal centre, Side and Top sit 85 and 170 left of it, and Orbit
    // sits 85 right.
    int topButtonX, sideButtonX, rearButtonX, orbitButtonX;
};

// Lets gtest print a failing case by its name and size instead of as raw bytes.
void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name << " " << c.width << "x" << c.height;
}

// Expected rectangles worked out by hand from the window size: a 48-pixel top bar, a right
// column of 400, details 240 high, meters 25 per channel plus 25 (12 channels) and at most 100
// high, buttons around the middle of the room view.
const LayoutCase layoutCases[] = {
    { "default",
      960,
      650,
      { 565, 5, 390, 38 },
      { 560, 410, 400, 240 },
      { 560, 48, 400, 362 },
      { 0, 48, 560, 602 },
      { 235, 550, 325, 100 },
      110,
      195,
      280,
      365 },
    { "narrowerThanTheColumn",
      300,
      650,
      { 5, 5, 290, 38 },
      { 0, 410, 300, 240 },
      { 0, 48, 300, 362 },
      { 0, 48, 0, 602 },
      { 0, 550, 0, 100 },
      -170,
      -85,
      0,
      85 },
    { "lowerThanTheTopBar",
      960,
      40,
      { 565, 5, 390, 30 },
      { 560, 40, 400, 0 },
      { 560, 40, 400, 0 },
      { 0, 40, 560, 0 },
      { 235, 40, 325, 0 },
      110,
      195,
      280,
      365 },
    { "metersCappedByTheRoom",
      500,
      300,
      { 105, 5, 390, 38 },
      { 100, 60, 400, 240 },
      { 100, 48, 400, 12 },
      { 0, 48, 100, 252 },
      { 0, 200, 100, 100 },
      -120,
      -35,
      50,
      135 },
};

// Each parameter case gets a fresh fixture, so every size is applied to a newly opened editor.
class EditorLayout : public test::EditorFixture, public ::testing::WithParamInterface<LayoutCase>
{
};

// Worked for "metersCappedByTheRoom" at 500x300. The column starts at 500 − 400 = 100, so the room
// is 100 wide. Details sit at y 300 − 240 = 60, which leaves the list 60 − 48 = 12 high. The
// meters would be 12 × 25 + 25 = 325 wide but are capped at the room's 100, so they sit at x 0, y
// 200.
TEST_P (EditorLayout, PlacesEveryPanel)
{
    const auto& c = GetParam();
    // The meter width depends on the channel count: 325 here, but 25 with none. So the meters must
    // take the layout before the window is resized.
    editor->frameStep(); // takes the 7.1.4 format: 12 meters
    ASSERT_EQ (editor->getMeters().getNumChannels(), 12);

    editor->setSize (c.width, c.height);

    EXPECT_EQ (editor->getPresetArea(), c.preset);
    EXPECT_EQ (editor->getTapDetails().getBounds(), c.details);
    EXPECT_EQ (editor->getTapList().getBounds(), c.list);
    EXPECT_EQ (editor->getSceneEditor().getBounds(), c.scene);
    EXPECT_EQ (editor->getMeters().getBounds(), c.meters);
    EXPECT_EQ (editor->getViewButton (Mode::Top)->getBounds(), Rect (c.topButtonX, 53, 80, 25));
    EXPECT_EQ (editor->getViewButton (Mode::Side)->getBounds(), Rect (c.sideButtonX, 53, 80, 25));
    EXPECT_EQ (editor->getViewButton (Mode::Rear)->getBounds(), Rect (c.rearButtonX, 53, 80, 25));
    EXPECT_EQ (editor->getViewButton (Mode::Orbit)->getBounds(), Rect (c.orbitButtonX, 53, 65, 25));
}

// The fourth argument names each instantiation after its case, e.g.
// Windows/EditorLayout.PlacesEveryPanel/default.
INSTANTIATE_TEST_SUITE_P (Windows,
                          EditorLayout,
                          ::testing::ValuesIn (layoutCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================================
using Editor = test::EditorFixture;

// Scans in a fixed order (Orbit, Top, Side, Rear), so the result compares stably against an
// expected vector.
std::vector<Mode> litButtons (tap::TapDelayEditor& editor)
{
    std::vector<Mode> lit;
    for (auto mode : { Mode::Orbit, Mode::Top, Mode::Side, Mode::Rear })
        if (editor.getViewButton (mode)->getToggleState())
            lit.push_back (mode);
    return lit;
}

TEST_F (Editor, OpensAtItsSizeInTheTopViewWithTapA)
{
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 650);
    EXPECT_EQ (editor->getSceneEditor().getViewMode(), Mode::Top);
    EXPECT_EQ (litButtons (*editor), std::vector<Mode>{ Mode::Top });
    EXPECT_EQ (editor->getTapList().getSelectedRow(), 0);
    EXPECT_EQ (editor->getTapDetails().getTapIndex(), 0);
    EXPECT_EQ (editor->getSceneEditor().getObjects().size(), 16u);
    EXPECT_EQ (editor->getMeters().getName(), "meters_panel");
    EXPECT_TRUE (editor->isResizable());
}

// triggerClick posts its click, so the message loop has to run before the mode changes. The mouse
// calls on the scene run directly. A right-button drag turns the view to Orbit, and Orbit's button
// lights even though no button was clicked.
TEST_F (Editor, LightsTheButtonOfTheModeChosenAndOrbitAfterAViewDrag)
{
    editor->getViewButton (Mode::Side)->triggerClick();
    test::runMessageLoop();
    EXPECT_EQ (editor->getSceneEditor().getViewMode(), Mode::Side);
    EXPECT_EQ (litButtons (*editor), std::vector<Mode>{ Mode::Side });

    auto& scene = editor->getSceneEditor();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    scene.mouseDown (test::makeMouseEvent (scene, { 100.0f, 100.0f }, right));
    scene.mouseDrag (test::makeMouseEvent (scene, { 150.0f, 90.0f }, right));
    scene.mouseUp (test::makeMouseEvent (scene, { 150.0f, 90.0f }, right));
    EXPECT_EQ (litButtons (*editor), std::vector<Mode>{ Mode::Orbit });

    editor->getViewButton (Mode::Rear)->triggerClick();
    test::runMessageLoop();
    EXPECT_EQ (litButtons (*editor), std::vector<Mode>{ Mode::Rear });
}

/** Tap `index` is shown in the list, the details and on top of the room. */
void expectSelected (tap::TapDelayEditor& editor, int index)
{
    // Checks that all three views agree on a single selected tap.
    auto& scene = editor.getSceneEditor();
    EXPECT_EQ (editor.getTapList().getSelectedRow(), index);
    EXPECT_EQ (editor.getTapList().getNumSelectedRows(), 1);
    EXPECT_EQ (editor.getTapDetails().getTapIndex(), index);
    // Selecting a tap brings its room object to the front, so it is the scene's last child and is
    // drawn on top.
    EXPECT_EQ (scene.getChildren().getLast(), scene.getObjects()[static_cast<size_t> (index)].get());
}

TEST_F (Editor, SelectsATapClickedInTheList)
{
    auto* row = editor->getTapList().getComponentForRowNumber (3);
    ASSERT_NE (row, nullptr);
    row->mouseDown (test::makeMouseEvent (*row, { 20.0f, 20.0f }));
    row->mouseUp (test::makeMouseEvent (*row, { 20.0f, 20.0f }));

    expectSelected (*editor, 3);
}

// The steps run in order, each from the selection the last one left. keyPressed must report the
// key as handled even where the selection can't move, such as Up at tap 0.
TEST_F (Editor, SelectsTheTapTheKeysMoveToInTheList)
{
    using Key = juce::KeyPress;
    const struct
    {
        int keyCode;
        int expected;
    } steps[] = {
        { Key::downKey, 1 },   { Key::downKey, 2 }, { Key::upKey, 1 },       { Key::endKey, 15 },
        { Key::homeKey, 0 },   { Key::upKey, 0 },   { Key::pageDownKey, 9 }, // 362 / 40 rows in view
        { Key::pageUpKey, 0 },
    };

    for (const auto& step : steps)
    {
        // Labels any failure with the key and the tap it should reach.
        SCOPED_TRACE (Key (step.keyCode).getTextDescription() + " to tap " + juce::String (step.expected));
        EXPECT_TRUE (editor->getTapList().keyPressed (Key (step.keyCode)));
        expectSelected (*editor, step.expected);
    }
}

TEST_F (Editor, SelectsATapPressedInTheRoom)
{
    // All taps share the room's centre; tap F's object is below A's until pressed.
    auto& object = *editor->getSceneEditor().getObjects()[5];
    object.mouseDown (test::makeMouseEvent (object, { 15.0f, 15.0f }));
    object.mouseUp (test::makeMouseEvent (object, { 15.0f, 15.0f }));

    expectSelected (*editor, 5);
}

// Indices 16 and −1 fall outside the 16 taps and leave tap 2 selected.
TEST_F (Editor, IgnoresATapIndexOutsideTheTaps)
{
    editor->selectTap (2);
    editor->selectTap (16);
    editor->selectTap (-1);

    expectSelected (*editor, 2);
}

// The view mode and the selection belong to each editor. A second editor on the same processor
// opens in Top with tap 0, whatever the first one shows. Positions come from the processor's
// parameters, so both editors place tap B where the first set it.
TEST_F (Editor, ASecondEditorStartsAfreshWhateverTheFirstShows)
{
    test::place (processor.getTaps()[1], 0.5f, -0.25f, 0.0f);
    editor->getViewButton (Mode::Side)->triggerClick();
    editor->selectTap (4);
    test::runMessageLoop();

    tap::TapDelayEditor second (processor);
    test::runMessageLoop();

    EXPECT_EQ (second.getSceneEditor().getViewMode(), Mode::Top);
    EXPECT_EQ (litButtons (second), std::vector<Mode>{ Mode::Top });
    expectSelected (second, 0);

    EXPECT_EQ (editor->getSceneEditor().getViewMode(), Mode::Side);
    expectSelected (*editor, 4);

    // Both show the same positions: in the Top view a tap at x = 0.5 is right of the centre.
    const auto& objects = second.getSceneEditor().getObjects();
    // Tap A still sits at the centre, so tap B at x = 0.5 must lie to its right in the Top view.
    EXPECT_GT (objects[1]->getBounds().getCentreX(), objects[0]->getBounds().getCentreX());
}

//==============================================================================================
TEST_F (Editor, FrameStepTakesTheLevelCellsAndFeedsTheMeters)
{
    // The processor exposes more cells than the 12 output channels; index 20 is valid here.
    auto& cells = processor.getOutputLevels();
    cells[0].store (0.5f);
    cells[3].store (0.1f);
    cells[20].store (1.0f); // beyond the 12 output channels: taken, not metered

    editor->frameStep();

    // frameStep clears every cell it takes, including those beyond the metered channels.
    for (auto& cell : cells)
        EXPECT_EQ (cell.load(), 0.0f);

    auto& meters = editor->getMeters();
    ASSERT_EQ (meters.getNumChannels(), 12);
    // A linear level becomes decibels as 20·log10: 0.5 gives about −6.02 dB, 0.1 gives −20 dB, and
    // an empty cell reads below −90.
    EXPECT_NEAR (meters.getMeterChannel (0)->getLevel(), 20.0f * std::log10 (0.5f), 1.0e-3f);
    EXPECT_NEAR (meters.getMeterChannel (3)->getLevel(), -20.0f, 1.0e-3f);
    EXPECT_LT (meters.getMeterChannel (1)->getLevel(), -90.0f);
    // The same rectangle as the "default" layout case, now that 12 channels are known.
    EXPECT_EQ (meters.getBounds(), Rect (235, 550, 325, 100));
}

// With no output layout known, frameStep still clears cell 0 but builds no meter channels. The
// panel then shrinks to the 25-pixel base, right-aligned at 560 − 25 = 535.
TEST_F (Editor, MetersWaitForAPreparedLayout)
{
    tap::TapDelayProcessor fresh; // never prepared: no output layout known yet
    tap::TapDelayEditor other (fresh);
    fresh.getOutputLevels()[0].store (0.5f);

    other.frameStep();

    EXPECT_EQ (fresh.getOutputLevels()[0].load(), 0.0f);
    EXPECT_EQ (other.getMeters().getNumChannels(), 0);
    EXPECT_EQ (other.getMeters().getBounds(), Rect (535, 550, 25, 100));
}

// The tooltip window must be one of the editor's children and not on the desktop, so that tips
// appear inside the plug-in's window.
TEST_F (Editor, ShowsTheMetersTooltipInsideItsWindow)
{
    editor->frameStep();
    juce::TooltipWindow* tips = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* found = dynamic_cast<juce::TooltipWindow*> (child))
            tips = found;
    ASSERT_NE (tips, nullptr) << "without a tooltip window no tooltip ever shows";

    auto* meter = editor->getMeters().getMeterChannel (0);
    ASSERT_NE (meter, nullptr);
    const auto overMeter = meter->getMeterBounds().getCentre();
    meter->mouseMove (test::makeMouseEvent (*meter, overMeter.toFloat(), {}, 0));
    ASSERT_EQ (meter->getTooltip(), "Double click to clear peak hold.");

    // Shows the tip directly rather than waiting out the hover delay. The window must be visible
    // and lie within the editor's bounds.
    tips->displayTip (meter->localPointToGlobal (overMeter), meter->getTooltip());
    EXPECT_TRUE (tips->isVisible());
    EXPECT_FALSE (tips->isOnDesktop());
    EXPECT_TRUE (editor->getLocalBounds().contains (tips->getBounds()));
    tips->hideTip();
}

//==============================================================================================
TEST_F (Editor, PaintsTheBarsAndASilverLogo)
{
    // Samples one pixel in each of the three painted areas, then scans the logo band.
    const auto image = test::paintToImage (*editor);

    EXPECT_EQ (image.getPixelAt (300, 2), juce::Colour (0xff555555));   // top bar, right of the logo
    EXPECT_EQ (image.getPixelAt (850, 415), juce::Colour (0xff3c3c3c)); // right column, beside the tabs
    EXPECT_EQ (image.getPixelAt (5, 640), juce::Colour (0xff000000));   // room background

    // The logo fills the 38-pixel band: silver where its letters are, nothing black left.
    int silver = 0, black = 0;
    // Scans rows 5 to 42 (the 38-pixel band) across x 5 to 199. It counts exact silver pixels, and
    // dark ones as any with brightness under 0.2.
    for (int y = 5; y < 43; ++y)
        for (int x = 5; x < 200; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            silver += pixel == juce::Colour (0xffc0c0c0) ? 1 : 0;
            black += pixel.getBrightness() < 0.2f ? 1 : 0;
        }

    EXPECT_GT (silver, 500);
    EXPECT_EQ (black, 0);

    const auto logoBounds = editor->getLogo()->getDrawableBounds();
    // The logo's drawable keeps its aspect ratio of 105:23, about 4.57, within 0.1.
    EXPECT_NEAR (logoBounds.getWidth() / logoBounds.getHeight(), 105.0f / 23.0f, 0.1f);
}
} // namespace
