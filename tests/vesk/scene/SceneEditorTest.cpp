/*
 * Checks how the scene editor projects room points to pixels, and tests its zoom, default colours,
 * view modes and angles, mouse routing, and how it attaches to and detaches from a scene.
 * CountingScene counts each call the editor makes into a scene and adds one child object per
 * build, so tests can see which events and rebuilds reached it. The editor applies new view angles
 * asynchronously, so tests change modes through show, which sets the mode and then runs the
 * message loop before angles are read or points projected. Each PrintTo gives gtest the text it
 * shows for a parameterized case.
 */
#include "vesk/scene/SceneEditor.h"
#include "helpers/GuiTestHelpers.h"
#include "helpers/ParamNames.h"
#include "helpers/ViewModeName.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Mode = vesk::SceneEditor::ViewMode;

/** A scene that counts what the editor asks of it and makes one object per build. */
struct CountingScene : vesk::Scene
{
    // Call counts for createObjects, updateObjectPositions, mouseDown, mouseDrag and mouseUp,
    // which tests compare before and after an action.
    int created = 0, repositioned = 0, downs = 0, drags = 0, ups = 0;

    void createObjects (vesk::SceneEditor& editor) override
    {
        ++created;
        // Exactly one object per build, so a count of one after a second build shows the editor
        // dropped the earlier object.
        editor.addObject (std::make_unique<juce::Component>());
    }

    void updateObjectPositions (vesk::SceneEditor&) override { ++repositioned; }
    void paintBackground (vesk::SceneEditor&, juce::Graphics&) override {}
    void paintLabels (vesk::SceneEditor&, juce::Graphics&) override {}
    void mouseDown (vesk::SceneEditor&, const juce::MouseEvent&) override { ++downs; }
    void mouseUp (vesk::SceneEditor&, const juce::MouseEvent&) override { ++ups; }
    void mouseDrag (vesk::SceneEditor&, const juce::MouseEvent&) override { ++drags; }
    juce::MouseCursor getMouseCursor() override { return {}; }

    void rebuildEditors()
    {
        // Tells every listener that the objects changed; an attached editor answers by calling
        // createObjects again, which is what raises created to 2 in
        // SwitchingScenesDetachesFromTheOldOne.
        callListeners ([this] (Listener& l) { l.sceneObjectsChanged (*this); });
    }
};

/** Shows a mode even when it is the editor's starting mode, and lets the angles arrive. */
void show (vesk::SceneEditor& editor, Mode mode)
{
    // Switching to another mode first makes the second call a real change even if mode is already
    // current, so it is reported and its angles set; Top detours through Orbit, every other mode
    // through Top.
    editor.setViewMode (mode == Mode::Top ? Mode::Orbit : Mode::Top);
    editor.setViewMode (mode);
    // The angles arrive asynchronously, so the loop must run before any test reads them or
    // projects a point.
    test::runMessageLoop();
}

//==============================================================================================
struct ProjectionCase
{
    Mode mode;
    int width, height;
    float x, y, z;
    float expectedX, expectedY;
};

// Prints the mode, size and point but not the expected pixels.
void PrintTo (const ProjectionCase& c, std::ostream* os)
{
    *os << test::viewModeName (c.mode) << " " << c.width << "x" << c.height << " at " << test::shortest (c.x) << " "
        << test::shortest (c.y) << " " << test::shortest (c.z);
}

class Projection : public ::testing::TestWithParam<ProjectionCase>
{
};

// Expected pixels from u = x cos a - y sin a, v = (x sin a + y cos a) cos e + (z - 0.5) sin e,
// pixel = (s u + w div 2, -s v + h div 2), s = 0.3 min (w, h), worked out by hand.
TEST_P (Projection, PutsRoomCornersOnTheExpectedPixels)
{
    const auto c = GetParam();
    vesk::SceneEditor editor;
    editor.setSize (c.width, c.height);
    show (editor, c.mode);

    // Top at 400x300: s = 90 and (1, 1, 1) gives u = 1, v = 1, so the pixel is (90 + 200, -90 +
    // 150) = (290, 60).
    const auto p = editor.project (c.x, c.y, c.z);
    EXPECT_NEAR (p.x, c.expectedX, 1.0e-3);
    EXPECT_NEAR (p.y, c.expectedY, 1.0e-3);

    // The object box is a 30 by 30 square centred on the pixel truncated to int, so (290, 60)
    // gives (275, 45, 30, 30).
    const auto bounds = editor.getObjectBounds (c.x, c.y, c.z);
    EXPECT_EQ (bounds,
               juce::Rectangle<int> (static_cast<int> (c.expectedX) - 15, static_cast<int> (c.expectedY) - 15, 30, 30));
}

// Side (-90, 90) gives u = y, v = z - 0.5 and Rear (0, 90) gives u = x, v = z - 0.5, so both put
// (1, 1, 1) at (290, 105); at 401x301 the scale is 0.3 x 301 = 90.3 but the centre is (200, 150);
// a zero side makes s = 0.
INSTANTIATE_TEST_SUITE_P (
    ViewModes,
    Projection,
    ::testing::Values (ProjectionCase{ Mode::Orbit, 400, 300, 1, 1, 1, 255.795538f, 57.969189f },
                       ProjectionCase{ Mode::Orbit, 400, 300, -1, -1, 0, 144.204462f, 242.030811f },
                       ProjectionCase{ Mode::Orbit, 400, 300, 1, -1, 0, 314.397806f, 215.425938f },
                       ProjectionCase{ Mode::Top, 400, 300, 1, 1, 1, 290, 60 },
                       ProjectionCase{ Mode::Top, 400, 300, -1, -1, 0, 110, 240 },
                       ProjectionCase{ Mode::Side, 400, 300, 1, 1, 1, 290, 105 },
                       ProjectionCase{ Mode::Side, 400, 300, -1, -1, 0, 110, 195 },
                       ProjectionCase{ Mode::Rear, 400, 300, 1, 1, 1, 290, 105 },
                       ProjectionCase{ Mode::Rear, 400, 300, 1, -1, 0, 290, 195 },
                       // the room view of the default window: a 336 pixel square
                       ProjectionCase{ Mode::Top, 560, 602, -1, 1, 0, 112, 133 },
                       ProjectionCase{ Mode::Top, 560, 602, 1, -1, 0, 448, 469 },
                       // odd sizes: the centre is truncated, the scale is not
                       ProjectionCase{ Mode::Top, 401, 301, 1, 1, 1, 290.3f, 59.7f },
                       // nothing to show: everything at the centre
                       ProjectionCase{ Mode::Orbit, 0, 300, 1, 1, 1, 0, 150 },
                       ProjectionCase{ Mode::Orbit, 400, 0, -1, 1, 0, 200, 0 }),
    test::NameFromPrintedParam());

TEST (SceneEditor, ZoomChangeReachesTheScreenTransformOnRefresh)
{
    vesk::SceneEditor editor;
    editor.setSize (400, 300);
    show (editor, Mode::Top);

    // The zoom is written through its value object and is only expected to take effect after
    // refresh (true).
    editor.getZoomValue() = 0.5;
    editor.refresh (true);

    EXPECT_FLOAT_EQ (editor.getZoom(), 0.5f);
    // Zoom 0.5 makes the scale 0.5 x 300 = 150 instead of 90, so (1, 1, 1) in Top lands at (150 +
    // 200, -150 + 150) = (350, 0).
    EXPECT_NEAR (editor.project (1, 1, 1).x, 350.0f, 1.0e-3);
    EXPECT_NEAR (editor.project (1, 1, 1).y, 0.0f, 1.0e-3);
}

TEST (SceneEditor, StartsWithTheDefaultColours)
{
    vesk::SceneEditor editor;
    EXPECT_EQ (editor.findColour (vesk::SceneEditor::backgroundColourId), juce::Colour (0xff000000));
    EXPECT_EQ (editor.findColour (vesk::SceneEditor::screenColourId), juce::Colour (0x99c0c0c0));
    EXPECT_EQ (editor.findColour (vesk::SceneEditor::floorTopColourId), juce::Colour (0xff000000));
    EXPECT_EQ (editor.findColour (vesk::SceneEditor::floorBottomColourId), juce::Colour (0xff2f4f4f));
    EXPECT_EQ (editor.findColour (vesk::SceneEditor::roomEdgeColourId), juce::Colour (0xffc0c0c0));
    EXPECT_EQ (editor.findColour (vesk::SceneEditor::labelColourId), juce::Colour (0xffc0c0c0));
}

//==============================================================================================
struct ModeAngles
{
    Mode mode;
    float azimuth, elevation;
};

void PrintTo (const ModeAngles& c, std::ostream* os)
{
    *os << test::viewModeName (c.mode);
}

class ViewModeAngles : public ::testing::TestWithParam<ModeAngles>
{
};

TEST_P (ViewModeAngles, SetsTheAnglesAndReportsTheMode)
{
    const auto c = GetParam();
    vesk::SceneEditor editor;
    std::vector<Mode> reported;
    // Keeps every report, so the test can check the last one and that repeating the mode adds
    // none.
    editor.onViewModeChanged = [&reported] (Mode m) { reported.push_back (m); };

    show (editor, c.mode);

    EXPECT_EQ (editor.getViewMode(), c.mode);
    EXPECT_FLOAT_EQ (editor.getAzimuth(), c.azimuth);
    EXPECT_FLOAT_EQ (editor.getElevation(), c.elevation);
    ASSERT_FALSE (reported.empty());
    EXPECT_EQ (reported.back(), c.mode);

    const auto reports = reported.size();
    editor.setViewMode (c.mode);
    EXPECT_EQ (reported.size(), reports) << "the current mode again changes nothing";
}

// With elevation 0 the screen's vertical axis follows y (a plan view); with elevation 90 it
// follows the height z.
INSTANTIATE_TEST_SUITE_P (Modes,
                          ViewModeAngles,
                          ::testing::Values (ModeAngles{ Mode::Orbit, 19, 63 },
                                             ModeAngles{ Mode::Top, 0, 0 },
                                             ModeAngles{ Mode::Side, -90, 90 },
                                             ModeAngles{ Mode::Rear, 0, 90 }),
                          test::NameFromPrintedParam());

TEST (SceneEditor, UnknownModeIsReportedButKeepsTheAngles)
{
    vesk::SceneEditor editor;
    show (editor, Mode::Side);

    int reports = 0;
    editor.onViewModeChanged = [&reports] (Mode) { ++reports; };
    // 7 is none of the four modes; the editor stores and reports it but leaves Side's angles -90
    // and 90 as they were.
    editor.setViewMode (static_cast<Mode> (7));
    test::runMessageLoop();

    EXPECT_EQ (static_cast<int> (editor.getViewMode()), 7);
    EXPECT_EQ (reports, 1);
    EXPECT_FLOAT_EQ (editor.getAzimuth(), -90.0f);
    EXPECT_FLOAT_EQ (editor.getElevation(), 90.0f);
}

//==============================================================================================
class ViewDrag : public ::testing::TestWithParam<juce::ModifierKeys::Flags>
{
protected:
    void SetUp() override
    {
        editor.setSize (400, 300);
        editor.setScene (&scene);
        // Top is the starting point, so the first turn has to leave that preset and report Orbit
        // exactly once.
        show (editor, Mode::Top);
        // Attached after show, so only reports caused by drags are collected.
        editor.onViewModeChanged = [this] (Mode m) { reported.push_back (m); };
    }

    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        // Both events carry the parameter's buttons, right or alt with left, which turn the view
        // rather than going to the scene.
        editor.mouseDown (test::makeMouseEvent (editor, from, GetParam()));
        editor.mouseDrag (test::makeMouseEvent (editor, to, GetParam()));
        // Lets any asynchronous update from the drag land before the checks.
        test::runMessageLoop();
    }

    CountingScene scene;
    vesk::SceneEditor editor;
    std::vector<Mode> reported;
};

TEST_P (ViewDrag, TurnsTheViewAndLeavesThePresetOnce)
{
    // An eighth of the width is 45 degrees of azimuth; an eighth of the height upwards is 45
    // degrees of elevation.
    drag ({ 200.0f, 150.0f }, { 250.0f, 112.5f });

    EXPECT_FLOAT_EQ (editor.getAzimuth(), 45.0f);
    EXPECT_FLOAT_EQ (editor.getElevation(), 45.0f);
    EXPECT_EQ (editor.getViewMode(), Mode::Orbit);
    EXPECT_EQ (reported, std::vector<Mode>{ Mode::Orbit });

    // From (45, 45): 22 pixels right is 22 / 400 x 360 = 19.8 degrees and 12.5 up is 12.5 / 300 x
    // 360 = 15, giving 64.8 and 60.
    drag ({ 250.0f, 112.5f }, { 272.0f, 100.0f });
    EXPECT_FLOAT_EQ (editor.getAzimuth(), 64.8f);
    EXPECT_FLOAT_EQ (editor.getElevation(), 60.0f);
    EXPECT_EQ (reported.size(), 1u) << "already in Orbit";

    EXPECT_EQ (scene.downs + scene.drags, 0) << "a view turn never reaches the scene";
    // createObjects ran only once, for setScene; turning the view does not rebuild the objects.
    EXPECT_EQ (scene.created, 1);
}

TEST_P (ViewDrag, PinsTheAnglesAtTheirLimits)
{
    // Starting from Top's (0, 0), 4000 right and 3000 down overshoot; azimuth stops at 90, and
    // elevation, which falls as the pointer moves down, stops at 0.
    drag ({ 200.0f, 150.0f }, { 4200.0f, 3150.0f });
    EXPECT_FLOAT_EQ (editor.getAzimuth(), 90.0f);
    EXPECT_FLOAT_EQ (editor.getElevation(), 0.0f);

    // Starting from (90, 0), 4200 left and 3150 up overshoot the other way, pinning -90 and 90.
    drag ({ 200.0f, 150.0f }, { -4000.0f, -3000.0f });
    EXPECT_FLOAT_EQ (editor.getAzimuth(), -90.0f);
    EXPECT_FLOAT_EQ (editor.getElevation(), 90.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Buttons,
    ViewDrag,
    ::testing::Values (juce::ModifierKeys::rightButtonModifier,
                       static_cast<juce::ModifierKeys::Flags> (juce::ModifierKeys::leftButtonModifier
                                                               | juce::ModifierKeys::altModifier)),
    [] (const auto& testCase) {
        // gtest names allow only letters, digits and underscores, so each flag set gets a fixed
        // word.
        return std::string (testCase.param == juce::ModifierKeys::rightButtonModifier ? "rightButton"
                                                                                      : "altLeftButton");
    });

//==============================================================================================
struct BackgroundCase
{
    const char* name;
    int modifiers;
    // Whether the case expects mouseDown and mouseDrag to reach the scene; mouseUp is expected to
    // reach it in every case.
    bool pressReachesScene, dragReachesScene;
};

void PrintTo (const BackgroundCase& c, std::ostream* os)
{
    *os << c.name;
}

class BackgroundEvents : public ::testing::TestWithParam<BackgroundCase>
{
};

TEST_P (BackgroundEvents, ReachTheSceneOnlyWithoutViewModifiers)
{
    const auto c = GetParam();
    CountingScene scene;
    vesk::SceneEditor editor;
    editor.setSize (400, 300);
    editor.setScene (&scene);

    const auto e = test::makeMouseEvent (editor, { 10.0f, 20.0f }, juce::ModifierKeys (c.modifiers));
    editor.mouseDown (e);
    // Press, drag and release use one event, so only the modifiers decide which of them reach the
    // scene.
    editor.mouseDrag (e);
    editor.mouseUp (e);

    EXPECT_EQ (scene.downs, c.pressReachesScene ? 1 : 0) << c.name;
    EXPECT_EQ (scene.drags, c.dragReachesScene ? 1 : 0) << c.name;
    EXPECT_EQ (scene.ups, 1) << c.name;
}

constexpr int left = juce::ModifierKeys::leftButtonModifier;

// Plain and shift pass both press and drag, ctrl keeps the press but passes the drag, and alt and
// the right button keep both.
INSTANTIATE_TEST_SUITE_P (
    Modifiers,
    BackgroundEvents,
    ::testing::Values (BackgroundCase{ "plain", left, true, true },
                       BackgroundCase{ "shift", left | juce::ModifierKeys::shiftModifier, true, true },
                       BackgroundCase{ "ctrl", left | juce::ModifierKeys::ctrlModifier, false, true },
                       BackgroundCase{ "alt", left | juce::ModifierKeys::altModifier, false, false },
                       BackgroundCase{ "right", juce::ModifierKeys::rightButtonModifier, false, false }),
    test::NameFromPrintedParam());

//==============================================================================================
TEST (SceneEditor, SwitchingScenesDetachesFromTheOldOne)
{
    CountingScene first, second;
    vesk::SceneEditor editor;

    editor.setScene (&first);
    ASSERT_EQ (editor.getObjects().size(), 1u);
    // A SafePointer turns null once its component is deleted, which shows the first scene's object
    // was destroyed and not just detached.
    juce::Component::SafePointer<juce::Component> firstObject (editor.getObjects()[0].get());
    EXPECT_TRUE (first.hasListener (&editor));

    editor.setScene (&second);
    EXPECT_FALSE (first.hasListener (&editor));
    EXPECT_TRUE (second.hasListener (&editor));
    EXPECT_EQ (firstObject.getComponent(), nullptr);
    EXPECT_EQ (editor.getObjects().size(), 1u);
    // The second scene's single object is the editor's only child.
    EXPECT_EQ (editor.getNumChildComponents(), 1);

    first.rebuildEditors();
    EXPECT_EQ (second.created, 1) << "the old scene no longer reaches the editor";

    // The second scene's rebuild reaches the editor and replaces its object, leaving one.
    second.rebuildEditors();
    EXPECT_EQ (second.created, 2);
    EXPECT_EQ (editor.getObjects().size(), 1u);

    // A null scene detaches the editor and clears every object.
    editor.setScene (nullptr);
    EXPECT_FALSE (second.hasListener (&editor));
    EXPECT_TRUE (editor.getObjects().empty());
}

TEST (SceneEditor, DestroyedEditorDetachesFromTheScene)
{
    CountingScene scene;
    // Only compared after the editor is gone, never dereferenced.
    vesk::Scene::Listener* address = nullptr;
    {
        vesk::SceneEditor editor;
        editor.setScene (&scene);
        address = &editor;
        ASSERT_TRUE (scene.hasListener (address));
    }
    EXPECT_FALSE (scene.hasListener (address));
}

TEST (SceneEditor, AngleChangesRepositionTheObjects)
{
    CountingScene scene;
    vesk::SceneEditor editor;
    editor.setSize (400, 300);
    editor.setScene (&scene);
    // Pending messages run first, so earlier updates cannot raise the baseline count read next.
    test::runMessageLoop();

    const auto before = scene.repositioned;
    editor.setViewMode (Mode::Rear);
    EXPECT_EQ (scene.repositioned, before) << "the angles arrive asynchronously";

    test::runMessageLoop();
    EXPECT_GT (scene.repositioned, before);
}
} // namespace
