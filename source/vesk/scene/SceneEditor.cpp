/*
 * Draws a scene viewed from an adjustable angle and places its child objects on screen. Azimuth,
 * elevation and zoom live in juce::Values, and refresh copies them into plain floats. Those floats
 * feed a view matrix, and a screen transform built in resized maps each projected point to pixels.
 * The Scene, held weakly, creates the child objects, paints the background and overlays, and takes
 * mouse gestures. Turning gestures stay here: Alt or the right button. The editor listens to the
 * scene and rebuilds or moves the objects when the scene reports a change.
 */
#include "vesk/scene/SceneEditor.h"

#include "vesk/dsp/ApproximatelyEqual.h"

#include <cmath>

namespace vesk
{
namespace
{
    struct DefaultColour
    {
        int id;
        juce::uint32 argb;
    };

    constexpr DefaultColour defaultColours[] = {
        { SceneEditor::backgroundColourId, 0xff000000 }, { SceneEditor::screenColourId, 0x99c0c0c0 },
        { SceneEditor::floorTopColourId, 0xff000000 },   { SceneEditor::floorBottomColourId, 0xff2f4f4f },
        { SceneEditor::roomEdgeColourId, 0xffc0c0c0 },   { SceneEditor::labelColourId, 0xffc0c0c0 },
    };

    constexpr float degreesToRadians = 0.017453292f;

    // The Value is read as a double first and then narrowed, so that a value stored as another
    // numeric type still converts.
    float readFloat (const juce::Value& value)
    {
        return static_cast<float> (static_cast<double> (value.getValue()));
    }

    /** Stores the value's number if it moved; tells whether it did. */
    bool takeOver (const juce::Value& value, float& stored)
    {
        const auto current = readFloat (value);

        // Moves within approximatelyEqual's tolerance count as no change. This keeps refresh from
        // rebuilding the matrix and moving the objects for noise.
        if (approximatelyEqual (current, stored))
            return false;

        stored = current;
        return true;
    }

    /** Truncation toward zero, kept defined for values no pixel can have. */
    int truncateToPixel (float coordinate) noexcept
    {
        // A NaN or an infinity gives 0. Any other value is clamped to ±1e9 before the cast, which
        // keeps it inside int range. For example, 2.7 gives 2 and -2.7 gives -2.
        if (!std::isfinite (coordinate))
            return 0;

        constexpr float limit = 1.0e9f;
        return static_cast<int> (juce::jlimit (-limit, limit, coordinate));
    }
} // namespace

SceneEditor::SceneEditor()
{
    azimuthValue.addListener (this);
    elevationValue.addListener (this);
    setDefaultColours();
}

SceneEditor::~SceneEditor()
{
    // The editor stops listening to the scene before it destroys the objects, so no scene callback
    // can arrive while they are half torn down.
    if (auto* current = scene.get())
        current->removeListener (this);

    clearObjects();
}

void SceneEditor::setDefaultColours()
{
    for (const auto& c : defaultColours)
        setDefaultColour (c.id, juce::Colour (c.argb));
}

//==============================================================================================
void SceneEditor::setScene (Scene* newScene)
{
    // The old scene is detached before the pointer is replaced. Otherwise its later notifications
    // would rebuild the new scene's objects.
    if (auto* current = scene.get())
        current->removeListener (this);

    scene = newScene;
    clearObjects();

    if (newScene != nullptr)
    {
        newScene->createObjects (*this);
        newScene->addListener (this);
    }
}

void SceneEditor::setViewMode (ViewMode mode)
{
    if (mode == viewMode)
        return;

    viewMode = mode;

    // Assigning the Values notifies their listeners, so valueChanged rebuilds the matrix and
    // refreshes for the preset angles. Any mode not listed keeps the current angles.
    const auto setAngles = [this] (double newAzimuth, double newElevation)
    {
        azimuthValue = newAzimuth;
        elevationValue = newElevation;
    };

    switch (mode)
    {
        case Orbit: setAngles (19.0, 63.0); break;
        case Top: setAngles (0.0, 0.0); break;
        case Side: setAngles (-90.0, 90.0); break;
        case Rear: setAngles (0.0, 90.0); break;
        default: break;
    }

    if (onViewModeChanged)
        onViewModeChanged (mode);

    repaint();
}

//==============================================================================================
void SceneEditor::refresh (bool)
{
    // The view matrix and the object positions are rebuilt only when an angle actually moved.
    const auto azimuthChanged = takeOver (azimuthValue, azimuth);
    const auto elevationChanged = takeOver (elevationValue, elevation);

    if (azimuthChanged || elevationChanged)
    {
        updateViewMatrix();

        if (auto* current = scene.get())
            current->updateObjectPositions (*this);
    }

    // resized reads zoomValue directly and calls refresh again. By then zoom already holds the new
    // number, so the second pass finds no change and the recursion stops.
    if (takeOver (zoomValue, zoom))
        resized();

    repaint();
}

void SceneEditor::updateViewMatrix() noexcept
{
    const auto a = azimuth * degreesToRadians;
    const auto e = elevation * degreesToRadians;
    const auto sinA = std::sin (a), cosA = std::cos (a);
    const auto sinE = std::sin (e), cosE = std::cos (e);

    // Only the first two columns, and the last row's offsets, reach the screen in project. For a
    // top view (azimuth 0, elevation 0) the matrix reduces to u = x and v = y.
    viewMatrix = { cosA,  sinA * cosE,  sinA * sinE, 0.0f, //
                   -sinA, cosA * cosE,  cosA * sinE, 0.0f, //
                   0.0f,  sinE,         -cosE,       0.0f, //
                   0.0f,  -0.5f * sinE, 0.5f * cosE, 0.0f };
}

juce::Point<float> SceneEditor::project (float x, float y, float z) const noexcept
{
    const auto& m = viewMatrix;
    const auto u = x * m[0] + y * m[4] + z * m[8] + m[12];
    const auto v = x * m[1] + y * m[5] + z * m[9] + m[13];
    const auto& t = screenTransform;

    // The screen transform scales by s, flips y and centres the view. On a 200×100 view at zoom 1,
    // s is 100, so the point (0.5, 0.5) lands at pixel (150, 0).
    return { t.mat00 * u + t.mat01 * v + t.mat02, t.mat10 * u + t.mat11 * v + t.mat12 };
}

juce::Rectangle<int> SceneEditor::getObjectBounds (float x, float y, float z) const noexcept
{
    const auto centre = project (x, y, z);
    // The result is a 30×30 box centred on the projected point. A centre at (100.6, 50.2) gives
    // the box (85, 35, 30, 30).
    return { truncateToPixel (centre.x) - 15, truncateToPixel (centre.y) - 15, 30, 30 };
}

//==============================================================================================
void SceneEditor::addObject (std::unique_ptr<juce::Component> object)
{
    if (object == nullptr)
        return;

    addAndMakeVisible (*object);
    objects.push_back (std::move (object));
}

void SceneEditor::clearObjects()
{
    // Objects are destroyed newest first, one pop at a time.
    while (!objects.empty())
        objects.pop_back();
}

//==============================================================================================
void SceneEditor::paint (juce::Graphics& g)
{
    cancelPendingRefresh();

    const auto background = findColour (backgroundColourId);

    // A fully transparent background is not filled, so whatever lies behind the editor shows
    // through.
    if (background.getAlpha() != 0)
        g.fillAll (background);

    if (auto* current = scene.get())
    {
        // The scene draws its background and labels first. The child objects are then painted over
        // them, and paintOverChildren adds the scene's overlay last.
        current->paintBackground (*this, g);
        current->paintLabels (*this, g);
    }
}

void SceneEditor::paintOverChildren (juce::Graphics& g)
{
    if (auto* current = scene.get())
        current->paintOverObjects (*this, g);
}

void SceneEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = static_cast<float> (juce::jmin (w, h)) * readFloat (zoomValue);

    // The centre on a whole pixel, as the view has always been drawn.
    // NOLINTNEXTLINE(bugprone-integer-division)
    screenTransform = juce::AffineTransform (s, 0.0f, static_cast<float> (w / 2), 0.0f, -s, static_cast<float> (h / 2));

    if (auto* current = scene.get())
        current->updateObjectPositions (*this);

    refresh (true);
}

//==============================================================================================
void SceneEditor::mouseMove (const juce::MouseEvent& e)
{
    // The move cursor appears wherever dragging would turn the view. Otherwise the scene picks the
    // cursor.
    if (viewMode == Orbit || e.mods.isAltDown())
        setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    else if (auto* current = scene.get())
        setMouseCursor (current->getMouseCursor());
    else
        setMouseCursor (juce::MouseCursor());
}

void SceneEditor::mouseDown (const juce::MouseEvent& e)
{
    // The press position is recorded even when the scene is not told, so that a turning drag
    // measures from the press.
    lastMousePosition = e.position;

    if (e.mods.isCtrlDown() || e.mods.isAltDown() || e.mods.isRightButtonDown())
        return;

    if (auto* current = scene.get())
        current->mouseDown (*this, e);
}

void SceneEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() || e.mods.isRightButtonDown())
        turnView (e);
    else if (auto* current = scene.get())
        current->mouseDrag (*this, e);

    lastMousePosition = e.position;
}

void SceneEditor::mouseUp (const juce::MouseEvent& e)
{
    if (auto* current = scene.get())
        current->mouseUp (*this, e);
}

void SceneEditor::turnView (const juce::MouseEvent& e)
{
    // A view squeezed to nothing cannot be dragged across; avoid dividing by zero.
    const auto width = static_cast<float> (juce::jmax (getWidth(), 1));
    const auto height = static_cast<float> (juce::jmax (getHeight(), 1));

    // Dragging across the full width turns the azimuth by 360 degrees. On a 400-pixel-wide view, a
    // 100-pixel drag to the right adds 90. Dragging up raises the elevation, because the y delta
    // is negated.
    const auto newAzimuth = (e.position.x - lastMousePosition.x) / width * 360.0f + azimuth;
    azimuthValue = static_cast<double> (azimuthRange.clipValue (newAzimuth));

    const auto newElevation = (e.position.y - lastMousePosition.y) / height * -360.0f + elevation;
    elevationValue = static_cast<double> (elevationRange.clipValue (newElevation));

    // The mode is switched to Orbit directly rather than through setViewMode, which would reset
    // the angles to Orbit's preset values.
    if (viewMode != Orbit)
    {
        viewMode = Orbit;

        if (onViewModeChanged)
            onViewModeChanged (Orbit);
    }

    lastMousePosition = e.position;
}

//==============================================================================================
void SceneEditor::valueChanged (juce::Value&)
{
    // refresh then copies the new angles in and, when they moved, rebuilds the matrix and object
    // positions.
    updateViewMatrix();
    refresh (true);
}

void SceneEditor::sceneObjectsChanged (Scene&)
{
    // The objects are rebuilt from scratch because the scene's set of objects has changed, not
    // just their positions.
    clearObjects();

    if (auto* current = scene.get())
        current->createObjects (*this);
}

void SceneEditor::scenePositionsChanged (Scene&)
{
    if (auto* current = scene.get())
        current->updateObjectPositions (*this);
}

void SceneEditor::sceneAppearanceChanged (Scene&)
{
    repaint();
}
} // namespace vesk
