/*
 * Renders the room with all 16 taps in each of the four view modes, at the size the editor has in
 * the default window. Each view is written to a PNG in the test output folder and must load back
 * at the same size. Taps form a spiral up from the floor, their levels fall by 6 dB from one tap
 * to the next, and two taps are switched off. The one pixel check confirms that tap A, the
 * frontmost object, shows its own colour.
 */
#include "TapSceneTestHelpers.h"
#include "helpers/GuiTestHelpers.h"
#include "helpers/ParamNames.h"
#include "tap/TapDelayProcessor.h"
#include "tap/editor/TapScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Mode = vesk::SceneEditor::ViewMode;

struct Shot
{
    Mode mode;
    const char* name;
};

void PrintTo (const Shot& c, std::ostream* os)

{
    *os << c.name;
}

class SceneRender : public ::testing::TestWithParam<Shot>
{
};

/** The room view as the default window lays it out, written to a PNG for people to look at. */
TEST_P (SceneRender, WritesTheRoomWithSixteenTaps)
{
    tap::TapDelayProcessor processor;
    auto& taps = processor.getTaps();

    for (size_t k = 0; k < taps.size(); ++k)
    {
        // A spiral up from the floor: every tap at its own place in every view.
        const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (k) / 16.0f;
        // Even taps sit on an outer ring at 0.85 and odd ones inside at 0.5; heights run from 0
        // for tap 0 to 15 / 15 = 1 for tap 15.
        const auto radius = k % 2 == 0 ? 0.85f : 0.5f;
        test::place (taps[k], radius * std::sin (angle), radius * std::cos (angle), static_cast<float> (k) / 15.0f);
        // Tap k's level is −6k dB, e.g. tap 1 at 10^(−0.3) ≈ 0.501.
        taps[k].level.store (std::pow (10.0f, -6.0f * static_cast<float> (k) / 20.0f));
    }

    test::setActive (taps[13], false);
    test::setActive (taps[14], false);

    tap::TapScene scene (processor);
    juce::Component window;
    vesk::SceneEditor editor;
    window.setSize (560, 650);
    window.addAndMakeVisible (editor);
    // The editor takes 560 × 602 below a 48-pixel strip at the top of the window.
    editor.setBounds (0, 48, 560, 602);
    editor.setScene (&scene);
    // Setting a different mode first makes the requested one always a change.
    editor.setViewMode (GetParam().mode == Mode::Top ? Mode::Orbit : Mode::Top);
    editor.setViewMode (GetParam().mode);
    test::runMessageLoop();

    const auto image = test::paintToImage (editor);
    const juce::File folder (WENDREL_TEST_OUTPUT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile (juce::String ("scene-") + GetParam().name + ".png");
    // Deleting any earlier file means the reload reads the image from this run.
    file.deleteFile();
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }

    const auto reloaded = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (reloaded.isValid());
    EXPECT_EQ (reloaded.getBounds(), image.getBounds());

    // Tap A is frontmost; the upper part of its disc shows its colour.
    const auto a = editor.getObjects()[0]->getBounds();
    // The pixel must match exactly, since nothing is drawn over tap A's disc.
    EXPECT_EQ (image.getPixelAt (a.getCentreX(), a.getY() + 6), taps[0].colour);
}

INSTANTIATE_TEST_SUITE_P (Views,
                          SceneRender,
                          ::testing::Values (Shot{ Mode::Orbit, "orbit" },
                                             Shot{ Mode::Top, "top" },
                                             Shot{ Mode::Side, "side" },
                                             Shot{ Mode::Rear, "rear" }),
                          [] (const auto& shot) { return std::string (shot.param.name); });
} // namespace
