/*
 * Implements the tap scene for a scene editor. createObjects adds one TapSceneObject per tap, and
 * updateObjectPositions re-places every tap object from its parameters. paintBackground draws the
 * floor, then the screen, then the cube edges through the editor's projection, so each layer
 * covers the one before. paintLabels writes the orientation words that getLabels picks from the
 * editor's azimuth. of keeps a single scene per processor in the processor's scene slot.
 */
#include "tap/editor/TapScene.h"

#include "tap/TapDelayProcessor.h"
#include "tap/editor/TapSceneObject.h"

#include <memory>

namespace tap
{
namespace
{
    // A point in room coordinates. The shapes below use x and y from -1 to 1 across the floor, and
    // z from 0 at the floor to 1 at the top edges.
    struct RoomPoint
    {
        float x, y, z;
    };

    // Mitered joins and butt caps keep the outline corners square.
    const juce::PathStrokeType edgeStroke{ 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };

    /** A closed outline through four room points, ending where it began. */
    juce::Path makeQuad (const vesk::SceneEditor& editor, const RoomPoint (&corners)[4])
    {
        // Each corner is projected by the editor into view pixels.
        const auto project = [&editor] (const RoomPoint& p) { return editor.project (p.x, p.y, p.z); };

        juce::Path path;
        path.startNewSubPath (project (corners[0]));

        for (int i = 1; i < 4; ++i)
            path.lineTo (project (corners[i]));

        path.lineTo (project (corners[0]));
        return path;
    }

    void paintFloor (vesk::SceneEditor& editor, juce::Graphics& g)
    {
        // The saved state is restored on return, so the gradient fill ends with this function.
        juce::Graphics::ScopedSaveState saved (g);

        // Fixed pixels, so the floor darkens the same way whatever the view's size.
        g.setGradientFill (juce::ColourGradient (editor.findColour (vesk::SceneEditor::floorBottomColourId),
                                                 0.0f,
                                                 500.0f,
                                                 editor.findColour (vesk::SceneEditor::floorTopColourId),
                                                 0.0f,
                                                 0.0f,
                                                 false));

        // The floor is the z = 0 square over x and y from -1 to 1. It is filled first and stroked
        // after, so the edge lies over the fill.
        const auto floor =
            makeQuad (editor,
                      { { -1.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }, { 1.0f, -1.0f, 0.0f }, { -1.0f, -1.0f, 0.0f } });
        g.fillPath (floor);
        g.strokePath (floor, edgeStroke);
    }

    void paintScreen (vesk::SceneEditor& editor, juce::Graphics& g)
    {
        // halfWidth spans 0.85 of the wall's half-width on each side of centre, and top sits at
        // 0.85 of the room height.
        constexpr float bottom = 0.27749997f, top = 0.85f, halfWidth = 0.85f;

        g.setColour (editor.findColour (vesk::SceneEditor::screenColourId));

        // The screen lies on the y = 1 wall. Its corners run bottom-left, bottom-right, top-right,
        // top-left so the outline does not cross itself.
        const auto screen = makeQuad (editor,
                                      { { -halfWidth, 1.0f, bottom },
                                        { halfWidth, 1.0f, bottom },
                                        { halfWidth, 1.0f, top },
                                        { -halfWidth, 1.0f, top } });
        g.fillPath (screen);
        g.strokePath (screen, edgeStroke);
    }

    void paintEdges (vesk::SceneEditor& editor, juce::Graphics& g)
    {
        constexpr float corners[4][2] = { { -1.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, -1.0f }, { -1.0f, -1.0f } };

        g.setColour (editor.findColour (vesk::SceneEditor::roomEdgeColourId));

        // Draws a 2 px line between two projected points, each given as an x, y pair plus its own
        // z.
        const auto line = [&] (const float (&from)[2], float fromZ, const float (&to)[2], float toZ)
        {
            g.drawLine (
                juce::Line<float> (editor.project (from[0], from[1], fromZ), editor.project (to[0], to[1], toZ)),
                2.0f);
        };

        // Draws the floor and top rims. (i + 1) % 4 wraps corner 3 back to corner 0, first at z 0
        // and then at z 1.
        for (const auto z : { 0.0f, 1.0f })
            for (size_t i = 0; i < 4; ++i)
                line (corners[i], z, corners[(i + 1) % 4], z);

        // The four vertical edges join each corner's floor point to its top point.
        for (const auto& corner : corners)
            line (corner, 0.0f, corner, 1.0f);
    }
} // namespace

TapScene::TapScene (TapDelayProcessor& owner)
    : processor (owner)
{
}

TapScene& TapScene::of (TapDelayProcessor& owner)
{
    // The first call fills the processor's slot, and later calls return that same scene. The
    // static_cast relies on the slot holding only what this function puts there.
    auto& slot = owner.getSceneSlot();
    if (slot == nullptr)
        slot = std::make_shared<TapScene> (owner);

    return static_cast<TapScene&> (*slot);
}
TapScene::~TapScene() = default;

void TapScene::createObjects (vesk::SceneEditor& editor)
{
    auto& taps = processor.getTaps();

    for (size_t i = 0; i < taps.size(); ++i)
    {
        // Object i gets tap index i and is placed by updateBounds before the editor takes
        // ownership.
        auto object = std::make_unique<TapSceneObject> (static_cast<int> (i), taps[i], editor);
        object->updateBounds();
        editor.addObject (std::move (object));
    }

    // Reverse the stacking so that tap A is hit and drawn on top where objects overlap.
    for (int i = editor.getNumChildComponents(); --i >= 0;)
        editor.getChildComponent (i)->toFront (false);
}

void TapScene::updateObjectPositions (vesk::SceneEditor& editor)
{
    // dynamic_cast skips any editor object that is not a tap object.
    for (const auto& object : editor.getObjects())
        if (auto* tapObject = dynamic_cast<TapSceneObject*> (object.get()))
            tapObject->updateBounds();
}

void TapScene::paintBackground (vesk::SceneEditor& editor, juce::Graphics& g)
{
    paintFloor (editor, g);
    paintScreen (editor, g);
    paintEdges (editor, g);
}

TapScene::Labels TapScene::getLabels (float azimuth)
{
    // Near zero the view faces across the room. For example, -10 gives Left/Right, -40 gives
    // Rear/Front and 40 gives Front/Rear.
    if (std::abs (azimuth) < 25.0f)
        return { "Left", "Right" };

    if (azimuth < 0.0f)
        return { "Rear", "Front" };

    return { "Front", "Rear" };
}

void TapScene::paintLabels (vesk::SceneEditor& editor, juce::Graphics& g)
{
    g.setColour (editor.findColour (vesk::SceneEditor::labelColourId));

    // The azimuth is held in a juce::Value, converted through double to a float.
    const auto azimuth = static_cast<float> (static_cast<double> (editor.getAzimuthValue().getValue()));
    const auto labels = getLabels (azimuth);

    // The boxes are placed from the editor's bounds in its parent, as the editor's layout
    // expects: 30 pixels below the top of the view plus the view's own offset.
    const auto bounds = editor.getBoundsInParent();
    // Both boxes are 100 px wide and 60 px shorter than the editor, starting 30 px below its top.
    // For an editor 800 px wide, the right box spans x 600 to 700.
    const auto boxHeight = juce::jmax (bounds.getHeight() - 60, 0);
    const juce::Rectangle<int> leftBox{ bounds.getX() + 100, bounds.getY() + 30, 100, boxHeight };
    const juce::Rectangle<int> rightBox{ juce::jmax (bounds.getWidth() - 100, 0) - 100,
                                         bounds.getY() + 30,
                                         100,
                                         boxHeight };

    // The true flag ends overlong texts with an ellipsis instead of overflowing the box.
    g.drawText (labels.left, leftBox, juce::Justification::topLeft, true);
    g.drawText (labels.right, rightBox, juce::Justification::topRight, true);
}

void TapScene::mouseDown (vesk::SceneEditor&, const juce::MouseEvent&)
{
    // A press on the empty room only notifies listeners that the objects changed. Nothing is
    // tracked afterwards, so mouseUp and mouseDrag do nothing.
    callListeners ([this] (Listener& l) { l.sceneObjectsChanged (*this); });
}

void TapScene::mouseUp (vesk::SceneEditor&, const juce::MouseEvent&) {}
void TapScene::mouseDrag (vesk::SceneEditor&, const juce::MouseEvent&) {}
juce::MouseCursor TapScene::getMouseCursor()
{
    // A default-constructed cursor is the normal arrow.
    return {};
}
} // namespace tap
