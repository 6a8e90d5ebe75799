/*
 * Tests one tap's marker in the room view: dragging it in each view mode, shift-dragging it up and
 * down, double-clicking it on and off, pressing it to select its tap, following parameter changes,
 * and painting its halo and disc. The fixture places a scene editor at (10, 20) inside a parent
 * that records selections. The objects it adds record where they would send the pointer instead of
 * moving it, so shift-drag tests can check those positions. HostRecorder listens to the processor
 * and keeps gesture begins, changes and ends in order, which is what a host would see. Views are
 * set with show(), which passes through a different mode first and then runs the message loop.
 */
#include "tap/editor/TapSceneObject.h"
#include "TapSceneTestHelpers.h"
#include "helpers/GuiTestHelpers.h"
#include "helpers/ParamNames.h"
#include "helpers/ViewModeName.h"
#include "tap/TapDelayProcessor.h"
#include "tap/editor/TapSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>
#include <vector>

namespace
{
using Mode = vesk::SceneEditor::ViewMode;

// Mouse events take these as button and key modifiers, joined with | for a shift-drag.
constexpr int left = juce::ModifierKeys::leftButtonModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

/** Keeps the pointer where it is and remembers where the object wanted it. */
struct PointerRecordingObject : tap::TapSceneObject
{
    using tap::TapSceneObject::TapSceneObject;

    // One screen position per call to movePointerTo, in call order.
    std::vector<juce::Point<float>> pointerMoves;

    // Replaces the step that would move the system pointer, so the tests never move the real
    // mouse.
    void movePointerTo (const juce::MouseEvent&, juce::Point<float> screenPosition) override
    {
        pointerMoves.push_back (screenPosition);
    }
};

/** What the host sees: gesture begins and ends and parameter changes, in order. */
struct HostRecorder : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b'egin, 'c'hange, 'e'nd
        int index;
    };

    // Every callback, in the order the processor sent it.
    std::vector<Event> events;

    // The normalised value is dropped; the checks need only the kind and the parameter index.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ({ 'c', index });
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'b', index });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'e', index });
    }
    // Changes that are not about a parameter are not recorded.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // How many events of one kind were recorded, e.g. 3 'b' events for a press that opens gestures
    // on x, y and z.
    int count (char kind) const
    {
        return static_cast<int> (
            std::count_if (events.begin(), events.end(), [kind] (const Event& e) { return e.kind == kind; }));
    }

    /** Every change falls inside an open gesture on its own parameter. */
    bool changesAreInsideGestures() const
    {
        // Counts open gestures for each parameter index; operator[] starts an index not seen
        // before at zero.
        std::map<int, int> open;

        for (const auto& e : events)
        {
            // A change on an index with no open gesture fails at once.
            if (e.kind == 'b')
                ++open[e.index];
            else if (e.kind == 'e')
                --open[e.index];
            else if (open[e.index] <= 0)
                return false;
        }

        // By the last event every begin must have met its end; an index left open, or closed more
        // often than opened, fails.
        return std::all_of (open.begin(), open.end(), [] (const auto& entry) { return entry.second == 0; });
    }
};

// Serves as the editor's parent and records, in order, each index passed to selectTap.
struct SelectingParent : juce::Component, tap::TapSelector
{
    std::vector<int> selected;
    void selectTap (int index) override { selected.push_back (index); }
};

//==============================================================================================
class TapObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setSize (440, 340);
        parent.addAndMakeVisible (editor);
        editor.setBounds (10, 20, 400, 300); // s = 90, view centre at (200, 150)
    }

    void show (Mode mode)
    {
        // Setting a different mode first means the second call is always a change, whatever the
        // editor was showing.
        editor.setViewMode (mode == Mode::Top ? Mode::Orbit : Mode::Top);
        editor.setViewMode (mode);
        // Lets anything the mode change posted to the message thread run before the test goes on.
        test::runMessageLoop();
    }

    PointerRecordingObject& add (int index)
    {
        // The object is built for the tap at that index and sized for the tap's current position
        // before the editor takes it over.
        auto object =
            std::make_unique<PointerRecordingObject> (index, processor.getTaps()[static_cast<size_t> (index)], editor);
        // The reference is taken before the unique_ptr moves into the editor, which owns the
        // object from then on.
        auto& result = *object;
        result.updateBounds();
        editor.addObject (std::move (object));
        return result;
    }

    /** An event at a pixel of the scene editor, delivered to the object. */
    static juce::MouseEvent at (tap::TapSceneObject& object, juce::Point<float> editorPixel, int modifiers = left)
    {
        // Turns an editor pixel into the object's own coordinates, which is what its mouse
        // handlers receive.
        return test::makeMouseEvent (object,
                                     editorPixel - object.getPosition().toFloat(),
                                     juce::ModifierKeys (modifiers));
    }

    static juce::Point<float> centreOf (const juce::Component& object)
    {
        // The object's centre in editor pixels, because its bounds are in its parent's
        // coordinates.
        return object.getBounds().getCentre().toFloat();
    }

    // Members are built in this order: the processor before tapA, which refers to its first tap,
    // and the parent before the editor, so the editor is destroyed first.
    tap::TapDelayProcessor processor;
    tap::Tap& tapA = processor.getTaps()[0];
    SelectingParent parent;
    vesk::SceneEditor editor;
};

//==============================================================================================
struct DragCase
{
    Mode mode;
    juce::Point<float> target; // scene editor pixel
    float x, y, z;             // expected room position, from (0.5, 0.5, 0.7)
};

void PrintTo (const DragCase& c, std::ostream* os)
{
    *os << test::viewModeName (c.mode) << " to " << test::shortest (c.target.x) << " " << test::shortest (c.target.y);
}

class PlaneDrag : public TapObject, public ::testing::WithParamInterface<DragCase>
{
};

// Expected positions worked out by hand from the view's axes: s = 90, centre (200, 150).
TEST_P (PlaneDrag, MovesTheTapUnderThePointer)
{
    // With s = 90 and centre (200, 150), Top view gives x = (281 − 200) / 90 = 0.9 and y = −(195 −
    // 150) / 90 = −0.5.
    const auto c = GetParam();
    show (c.mode);
    test::place (tapA, 0.5f, 0.5f, 0.7f);
    auto& object = add (0);

    object.mouseDown (at (object, centreOf (object)));
    object.mouseDrag (at (object, c.target));
    object.mouseUp (at (object, c.target));

    // A tolerance of 1e-5 absorbs float error from dividing by the 90-pixel scale.
    EXPECT_NEAR (tapA.x->get(), c.x, 1.0e-5);
    EXPECT_NEAR (tapA.y->get(), c.y, 1.0e-5);
    EXPECT_NEAR (tapA.z->get(), c.z, 1.0e-5);
    EXPECT_EQ (object.getBounds(), editor.getObjectBounds (tapA.x->get(), tapA.y->get(), tapA.z->get()))
        << "the object follows at once";
}

// Rear and Side views put the floor at y 195. Rear (164, 159) gives x = −36 / 90 = −0.4 and z = 36
// / 90 = 0.4; Side (236, 114) gives y = 36 / 90 = 0.4 and z = 81 / 90 = 0.9.
INSTANTIATE_TEST_SUITE_P (Views,
                          PlaneDrag,
                          ::testing::Values (
                              // the height is kept; x and y follow the pointer
                              DragCase{ Mode::Top, { 281.0f, 195.0f }, 0.9f, -0.5f, 0.7f },
                              // horizontal views: the depth goes to the room centre, the height follows
                              DragCase{ Mode::Rear, { 164.0f, 159.0f }, -0.4f, 0.0f, 0.4f },
                              DragCase{ Mode::Side, { 236.0f, 114.0f }, 0.0f, 0.4f, 0.9f },
                              // far outside the room: pinned at the limits
                              DragCase{ Mode::Top, { -5000.0f, -5000.0f }, -1.0f, 1.0f, 0.7f },
                              DragCase{ Mode::Rear, { 5000.0f, 5000.0f }, 1.0f, 0.0f, 0.0f },
                              DragCase{ Mode::Side, { -5000.0f, -5000.0f }, 0.0f, -1.0f, 1.0f }),
                          test::NameFromPrintedParam());

TEST_F (TapObject, ObliqueDragKeepsTheHeightAndLandsUnderThePointer)
{
    // In the oblique Orbit view a screen point fixes only a line through the room. The height is
    // held at 0.6, and x and y must make the point project back onto the pointer within a
    // thousandth of a pixel.
    show (Mode::Orbit);
    test::place (tapA, -0.2f, 0.3f, 0.6f);
    auto& object = add (0);

    const juce::Point<float> target{ 230.0f, 140.0f };
    object.mouseDown (at (object, centreOf (object)));
    object.mouseDrag (at (object, target));

    EXPECT_NEAR (tapA.z->get(), 0.6f, 1.0e-6);
    const auto landed = editor.project (tapA.x->get(), tapA.y->get(), tapA.z->get());
    EXPECT_NEAR (landed.x, target.x, 1.0e-3);
    EXPECT_NEAR (landed.y, target.y, 1.0e-3);
}

//==============================================================================================
struct HeightCase
{
    // The tap's height before the shift-drag, and its height after.
    float startZ, expectedZ;
};

void PrintTo (const HeightCase& c, std::ostream* os)
{
    *os << "from " << test::shortest (c.startZ) << " to " << test::shortest (c.expectedZ);
}

class HeightDrag : public TapObject, public ::testing::WithParamInterface<HeightCase>
{
};

TEST_P (HeightDrag, AQuarterOfTheViewUpRaisesByAQuarterAndReturnsThePointer)
{
    show (Mode::Orbit);
    test::place (tapA, 0.25f, -0.5f, GetParam().startZ);
    auto& object = add (0);
    const auto boundsBefore = object.getBounds();

    const juce::Point<float> press{ 199.7f, 151.6f };
    object.mouseDown (at (object, press));
    // Shift makes the drag change only the height. 75 pixels up is a quarter of the 300-pixel
    // view, so z rises by 0.25: 0.5 becomes 0.75, while 0.9 stops at the top, 1.0. The 3 pixels
    // sideways leave x and y as they were.
    object.mouseDrag (at (object, press - juce::Point<float> (3.0f, 75.0f), left | shift));

    EXPECT_NEAR (tapA.z->get(), GetParam().expectedZ, 1.0e-5);
    EXPECT_NEAR (tapA.x->get(), 0.25f, 1.0e-6);
    EXPECT_NEAR (tapA.y->get(), -0.5f, 1.0e-6);
    EXPECT_EQ (object.getBounds(), boundsBefore) << "moves only when the notification arrives";

    // Back to the press, in whole pixels, on the screen: the editor sits at (10, 20).
    ASSERT_EQ (object.pointerMoves.size(), 1u);
    // 199.7 + 10 = 209.7 and 151.6 + 20 = 171.6 become 209 and 171, so the screen position is
    // truncated, not rounded.
    EXPECT_EQ (object.pointerMoves[0], juce::Point<float> (209.0f, 171.0f));

    // Running the loop delivers the waiting parameter notification, and the object then moves to
    // the new height.
    test::runMessageLoop();
    EXPECT_EQ (object.getBounds(), editor.getObjectBounds (0.25f, -0.5f, tapA.z->get()));
}

INSTANTIATE_TEST_SUITE_P (Heights,
                          HeightDrag,
                          ::testing::Values (HeightCase{ 0.5f, 0.75f }, HeightCase{ 0.9f, 1.0f }),
                          test::NameFromPrintedParam());

TEST_F (TapObject, HeightStepsMeasureFromTheDragStart)
{
    show (Mode::Top);
    test::place (tapA, 0.0f, 0.0f, 0.2f);
    auto& object = add (0);

    const juce::Point<float> press{ 200.0f, 150.0f };
    object.mouseDown (at (object, press));

    // The pointer is put back after each step, so each step reports the offset from the press.
    object.mouseDrag (at (object, press + juce::Point<float> (0.0f, -30.0f), left | shift));
    // 30 pixels of the 300-pixel view is 0.1, so the three steps add +0.1, +0.1 and −0.2 to the
    // starting 0.2 and end where they began.
    object.mouseDrag (at (object, press + juce::Point<float> (0.0f, -30.0f), left | shift));
    object.mouseDrag (at (object, press + juce::Point<float> (0.0f, 60.0f), left | shift));

    EXPECT_NEAR (tapA.z->get(), 0.2f, 1.0e-5);
    // The pointer is sent back once for each shift step.
    EXPECT_EQ (object.pointerMoves.size(), 3u);
}

TEST_F (TapObject, OtherButtonsDoNotMoveTheTap)
{
    show (Mode::Top);
    test::place (tapA, 0.1f, 0.2f, 0.3f);
    auto& object = add (0);

    HostRecorder host;
    processor.addListener (&host);
    // A right-button drag, with no press before it, must send no change to the host.
    object.mouseDrag (at (object, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier));
    processor.removeListener (&host);

    EXPECT_EQ (host.count ('c'), 0);
    EXPECT_NEAR (tapA.x->get(), 0.1f, 1.0e-6);
}

//==============================================================================================
TEST_F (TapObject, EveryDragStepReachesTheHostInsideOneGesture)
{
    show (Mode::Top);
    auto& object = add (0);
    // The host's indices for the tap's three position parameters.
    const int x = tapA.x->getParameterIndex(), y = tapA.y->getParameterIndex(), z = tapA.z->getParameterIndex();

    HostRecorder host;
    processor.addListener (&host);
    object.mouseDown (at (object, centreOf (object)));
    object.mouseDrag (at (object, { 230.0f, 120.0f }));
    object.mouseDrag (at (object, { 250.0f, 100.0f }));
    object.mouseDrag (at (object, { 250.0f, 100.0f })); // unchanged values are still sent
    object.mouseUp (at (object, { 250.0f, 100.0f }));
    processor.removeListener (&host);

    EXPECT_TRUE (host.changesAreInsideGestures());
    // 3 begins on the press (x, y, z), 3 changes for each of the 3 drag steps, then 3 ends on
    // release: 3 + 9 + 3 = 15.
    ASSERT_EQ (host.events.size(), 15u);

    // All gestures open before any change and close only after the last one.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (host.events[static_cast<size_t> (i)].kind, 'b');
        EXPECT_EQ (host.events[static_cast<size_t> (12 + i)].kind, 'e');
    }

    // Within each step the changes go out in the order x, y, z.
    for (size_t step = 0; step < 3; ++step)
    {
        EXPECT_EQ (host.events[3 + 3 * step].index, x);
        EXPECT_EQ (host.events[4 + 3 * step].index, y);
        EXPECT_EQ (host.events[5 + 3 * step].index, z);
    }
}

TEST_F (TapObject, DoubleClickTogglesActiveAsAGesture)
{
    auto& object = add (0);
    const auto activeIndex = tapA.active->getParameterIndex();
    // Taps start active, so the first double-click switches this one off.
    ASSERT_TRUE (tapA.active->get());

    HostRecorder host;
    processor.addListener (&host);
    object.mouseDoubleClick (at (object, centreOf (object)));
    EXPECT_FALSE (tapA.active->get());
    object.mouseDoubleClick (at (object, centreOf (object)));
    EXPECT_TRUE (tapA.active->get());
    processor.removeListener (&host);

    EXPECT_TRUE (host.changesAreInsideGestures());
    // Each double-click gives one begin, one change and one end on the active parameter, so two
    // give 6 events.
    ASSERT_EQ (host.events.size(), 6u);

    for (const auto& e : host.events)
        EXPECT_EQ (e.index, activeIndex);
}

TEST_F (TapObject, DeletedDuringADragEndsTheGesture)
{
    auto& object = add (0);
    HostRecorder host;
    processor.addListener (&host);

    object.mouseDown (at (object, centreOf (object)));
    // Clearing the objects destroys this one while its press is still open. Its three gestures
    // must still end, or the host would be left inside them.
    editor.clearObjects();
    processor.removeListener (&host);

    EXPECT_EQ (host.count ('b'), 3);
    EXPECT_EQ (host.count ('e'), 3);
}

TEST_F (TapObject, PressSelectsItsTapEveryTimeAndComesToTheFront)
{
    add (0);
    auto& third = add (3);
    add (5);

    // Tap 3's object is pressed twice and must select its tap both times, not only when the
    // selection changes.
    third.mouseDown (at (third, centreOf (third)));
    third.mouseUp (at (third, centreOf (third)));
    third.mouseDown (at (third, centreOf (third)));
    third.mouseUp (at (third, centreOf (third)));

    EXPECT_EQ (parent.selected, (std::vector<int>{ 3, 3 }));
    // The last child is drawn on top, so the pressed object has moved in front of tap 5's, which
    // was added after it.
    EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), &third);
}

TEST_F (TapObject, FollowsParameterChangesFromAnyThreadAsynchronously)
{
    show (Mode::Top);
    auto& object = add (2);
    auto& tapC = processor.getTaps()[2];
    const auto before = object.getBounds();

    // The parameters are set from a separate thread; joining makes sure the change is complete
    // before the checks.
    std::thread automation ([&tapC] { test::place (tapC, -0.5f, 0.5f, 0.0f); });
    automation.join();

    EXPECT_EQ (object.getBounds(), before) << "nothing happens on the notifying thread";
    test::runMessageLoop();
    // In Top view (−0.5, 0.5) maps to 200 − 45 = 155 across and 150 − 45 = 105 down, with the
    // 30-pixel object centred there.
    EXPECT_EQ (object.getBounds(), juce::Rectangle<int> (155 - 15, 105 - 15, 30, 30));
}

//==============================================================================================
struct HaloCase
{
    float level;
    int alpha;
};

void PrintTo (const HaloCase& c, std::ostream* os)
{
    *os << "level " << test::shortest (c.level) << " alpha " << c.alpha;
}

class Halo : public TapObject, public ::testing::WithParamInterface<HaloCase>
{
};

// 0.1 is −20 dB, k = 2, 255 × 0.8 = 204. 1.0 is 0 dB, k = 3, 255, and 4.0, above full scale, stays
// at 255. 1e-5 is −100 dB, below −60 dB, and like zero and negative levels it leaves the ring
// clear.
TEST_P (Halo, AlphaFollowsTheLevelInDecibels)
{
    auto& object = add (0);
    tapA.level.store (GetParam().level);

    const auto image = test::paintToImage (object);
    // (15, 2) lies in the ring between the halo's edge and the inner disc.
    EXPECT_EQ (image.getPixelAt (15, 2).getAlpha(), GetParam().alpha) << GetParam().level;
    EXPECT_EQ (image.getPixelAt (15, 15).getAlpha(), 255) << "the inner disc is always opaque";
}

// 255 (0.4 + 0.2 k) for -60 + 20 k dB; 0.6 x 255 = 153 at -40 dB.
INSTANTIATE_TEST_SUITE_P (Levels,
                          Halo,
                          ::testing::Values (HaloCase{ 1.0f, 255 },
                                             HaloCase{ 4.0f, 255 },
                                             HaloCase{ 0.1f, 204 },
                                             HaloCase{ 0.01f, 153 },
                                             HaloCase{ 1.0e-5f, 0 },
                                             HaloCase{ 0.0f, 0 },
                                             HaloCase{ -0.5f, 0 }),
                          test::NameFromPrintedParam());

struct LookCase
{
    int tap;
    bool active;
    juce::uint8 red, green, blue; // the disc, from HSB by hand
    bool whiteText;
};

// Taps are printed by letter, 'A' for index 0.
void PrintTo (const LookCase& c, std::ostream* os)

{
    *os << "tap " << static_cast<char> ('A' + c.tap) << (c.active ? " active" : " inactive");
}

class Look : public TapObject, public ::testing::WithParamInterface<LookCase>
{
};

TEST_P (Look, DiscColourAndTextColour)
{
    const auto c = GetParam();
    auto& object = add (c.tap);
    test::setActive (processor.getTaps()[static_cast<size_t> (c.tap)], c.active);

    const auto image = test::paintToImage (object);
    // (15, 6) lies in the disc, above the square searched for the name's ink.
    const auto disc = image.getPixelAt (15, 6);
    EXPECT_NEAR (disc.getRed(), c.red, 1);
    EXPECT_NEAR (disc.getGreen(), c.green, 1);
    EXPECT_NEAR (disc.getBlue(), c.blue, 1);

    // The name's ink inside the disc departs from the disc's brightness in one direction only.
    const auto discBrightness = disc.getPerceivedBrightness();
    auto lightest = discBrightness, darkest = discBrightness;

    // Scans the 13 × 13 square around the centre (15, 15), where the name is drawn, for its
    // lightest and darkest pixels.
    for (int y = 9; y < 22; ++y)
        for (int x = 9; x < 22; ++x)
        {
            const auto b = image.getPixelAt (x, y).getPerceivedBrightness();
            lightest = juce::jmax (lightest, b);
            darkest = juce::jmin (darkest, b);
        }

    const auto lighter = lightest - discBrightness, darker = discBrightness - darkest;
    // White text must lighten some pixel by more than 0.3 and darken none by 0.02 or more; dark
    // text must do the reverse.
    EXPECT_GT (c.whiteText ? lighter : darker, 0.3f);
    EXPECT_LT (c.whiteText ? darker : lighter, 0.02f);
}

// Active taps 3, 7 and 8 use dark text, while their inactive colours, darker, switch 7 and 8 to
// white text.
INSTANTIATE_TEST_SUITE_P (Taps,
                          Look,
                          ::testing::Values (LookCase{ 0, true, 180, 30, 30, true },
                                             // inactive A: saturation 0.2, brightness 0.3, still white text
                                             LookCase{ 0, false, 76, 61, 61, true },
                                             LookCase{ 3, true, 161, 180, 30, false },
                                             LookCase{ 8, true, 30, 180, 180, false },
                                             LookCase{ 11, true, 49, 30, 180, true },
                                             LookCase{ 8, false, 61, 76, 76, true },
                                             LookCase{ 7, true, 30, 180, 124, false },
                                             LookCase{ 7, false, 61, 76, 71, true }),
                          test::NameFromPrintedParam());
} // namespace
