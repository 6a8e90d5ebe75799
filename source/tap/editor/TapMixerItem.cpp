/*
 * Builds, lays out and paints one mixer strip. The constructor makes four sliders and gives each
 * its own parameter attachment, to either the gain or the time parameter. Because the vertical
 * slider and the value bar of a pair share one parameter, they stay in step. resized stacks the
 * gain bar at the top and the time bar at the bottom, then splits the rest between the two
 * vertical sliders. paint draws the coloured outline with the name tab at its foot.
 */
#include "tap/editor/TapMixerItem.h"

#include "tap/TapDelayProcessor.h"

namespace tap
{
namespace
{
    const juce::Colour labelTextColour (0xffffffff);

    constexpr int inset = 8;
    constexpr int barHeight = 24;
    constexpr int labelHeight = 20;
} // namespace

TapMixerItem::TapMixerItem (TapDelayProcessor& owner,
                            const juce::String& stripName,
                            juce::Colour stripColour,
                            juce::RangedAudioParameter& gain,
                            juce::RangedAudioParameter& time)
    : name (stripName)
    , colour (stripColour)
    , timeSlider (
          juce::Slider::LinearVertical, juce::Slider::NoTextBox, time, owner.getHostTempo(), &owner.getUndoManager())
    , timeBar (juce::Slider::LinearBar, juce::Slider::TextBoxAbove, time, owner.getHostTempo(), &owner.getUndoManager())
    , gainSliderAttachment (gain, gainSlider, &owner.getUndoManager())
    , gainBarAttachment (gain, gainBar, &owner.getUndoManager())
    , timeSliderAttachment (time, timeSlider, &owner.getUndoManager())
    , timeBarAttachment (time, timeBar, &owner.getUndoManager())
{
    // The casts give the braced list one element type, juce::Slider*, which the range-for needs to
    // deduce it; a TimeSlider* mixed in would not deduce.
    for (juce::Slider* slider :
         { &gainSlider, static_cast<juce::Slider*> (&timeSlider), &gainBar, static_cast<juce::Slider*> (&timeBar) })
        addAndMakeVisible (*slider);
}

TapMixerItem::~TapMixerItem() = default;

void TapMixerItem::resized()
{
    // The inner area is inset 8 px on the left, right and top. Taking 36 px off the height leaves
    // the bottom 28 px clear for the name tab that paint draws. Clamping at 0 keeps a tiny strip
    // from getting negative sizes.
    const auto iw = juce::jmax (getWidth() - 2 * inset, 0);
    const auto ih = juce::jmax (getHeight() - 36, 0);
    auto area = juce::Rectangle<int> (inset, inset, iw, ih);

    // The jmin calls share out a short area. With ih = 30, the gain bar gets 24, the time bar
    // min(6, 24) = 6 and the sliders nothing.
    gainBar.setBounds (area.removeFromTop (juce::jmin (ih, barHeight)));
    timeBar.setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), barHeight)));
    // The gain slider takes half the inner width rounded down and the time slider the rest. At
    // stripWidth 70, iw = 54 gives 27 px each.
    gainSlider.setBounds (area.removeFromLeft (iw / 2));
    timeSlider.setBounds (area);
}

void TapMixerItem::paint (juce::Graphics& g)
{
    // Narrowing by 10 px across and 4 px down keeps the 2 px stroke of the outline, drawn from (5,
    // 2), inside the component.
    const auto aw = static_cast<float> (juce::jmax (getWidth() - 10, 0));
    const auto ah = static_cast<float> (juce::jmax (getHeight() - 4, 0));

    g.setColour (colour);
    g.drawRoundedRectangle (5.0f, 2.0f, aw, ah, 5.0f, 2.0f);

    // The tab is 20 px tall and starts 18 px above ah. For a height of 200, ah = 196 and the tab
    // runs from y 178 to 198, so its foot meets the outline's bottom edge at 2 + ah.
    const juce::Rectangle<float> labelArea (5.0f, ah - 18.0f, aw, static_cast<float> (labelHeight));
    juce::Path label;
    // Only the bottom two corners are rounded, matching the outline's lower corners, while the
    // tab's top stays square.
    label.addRoundedRectangle (labelArea.getX(),
                               labelArea.getY(),
                               labelArea.getWidth(),
                               labelArea.getHeight(),
                               5.0f,
                               5.0f,
                               false,
                               false,
                               true,
                               true);
    g.fillPath (label);

    g.setColour (labelTextColour);
    g.drawFittedText (name, labelArea.toNearestInt(), juce::Justification::centred, 1);
}
} // namespace tap
