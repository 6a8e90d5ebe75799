/*
 * One list row's controls: X, Y and Z sliders and an output knob bound to the tap's parameters,
 * text labels, and a level bar redrawn every display frame. When the list reuses the component for
 * another row, setTapIndex drops all attachments and rebinds them. resized computes the label and
 * meter rectangles that paint later reads. A click reports the row to the list's onSelect, and a
 * double-click toggles the tap's active parameter as one host gesture.
 */
#include "tap/editor/TapListItem.h"

#include "tap/TapDelayProcessor.h"
#include "tap/editor/TapDelayEditor.h"
#include "tap/editor/TapList.h"

#include <cmath>

namespace tap
{
namespace
{
    const juce::Colour labelColour (0xffc0c0c0);
    const juce::Colour meterBackgroundColour (0xff000000);
    const juce::Colour meterBarColour (0xff008000);

    constexpr int labelWidth = 16;
    constexpr int sliderPieceWidth = 60;
    constexpr int outLabelWidth = 32;
    constexpr float meterFloorDb = -50.0f;
    constexpr int popupHoverMs = 2000;

    // A null parameter leaves the attachment empty, so that slider simply stays unbound.
    void attach (std::unique_ptr<juce::SliderParameterAttachment>& attachment,
                 juce::RangedAudioParameter* parameter,
                 juce::Slider& slider)
    {
        if (parameter != nullptr)
            attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider);
    }
} // namespace

TapListItem::TapListItem (TapDelayEditor& owner, TapList& ownerList, int row)
    : editor (&owner)
    , list (&ownerList)
    , redrawAttachment (this, [this] { repaint(); })
{
    for (auto* slider : { &xSlider, &ySlider, &zSlider, &outputKnob })
        addAndMakeVisible (*slider);

    // The knob has no room for a text box: its level shows in a bubble over the editor while
    // it is dragged or hovered.
    outputKnob.setPopupDisplayEnabled (true, true, editor, popupHoverMs);

    setTapIndex (row);
}

TapListItem::~TapListItem()
{
    // The frame callback is detached first, so no repaint is requested during teardown. The
    // attachments are released here, before the member destructors destroy the sliders they refer
    // to.
    redrawAttachment = juce::VBlankAttachment();
    xAttachment.reset();
    yAttachment.reset();
    zAttachment.reset();
    outputAttachment.reset();
}

bool TapListItem::hasTap() const noexcept
{
    return juce::isPositiveAndBelow (index, TapDelayProcessor::numTaps);
}

void TapListItem::setTapIndex (int row)
{
    // Attachments are dropped before the index changes, so a slider is never bound to two taps. An
    // out-of-range row leaves all four unbound.
    xAttachment.reset();
    yAttachment.reset();
    zAttachment.reset();
    outputAttachment.reset();

    index = row;
    if (!hasTap())
        return;

    auto& t = editor->getProcessor().getTaps()[static_cast<size_t> (index)];
    attach (xAttachment, t.x, xSlider);
    attach (yAttachment, t.y, ySlider);
    attach (zAttachment, t.z, zSlider);
    attach (outputAttachment, t.output, outputKnob);
}

int TapListItem::getMeterBarWidth (float level, int meterWidth) noexcept
{
    // Converts linear level to dB above a -50 dB floor, and 0 or below gives 0. For example, level
    // 0.1 is -20 dB, 30 dB above the floor, so the fraction is 30/50 = 0.6 and a 100-pixel meter
    // shows a 60-pixel bar. Level 1 gives the full width, and anything louder is clamped to it.
    const auto decibels = level > 0.0f ? juce::jmax (20.0f * std::log10 (level), meterFloorDb) - meterFloorDb : 0.0f;
    const auto fraction = juce::jlimit (0.0f, 1.0f, decibels / -meterFloorDb);

    // nearbyint rounds halves to even under the default rounding mode.
    return juce::jmax (0, static_cast<int> (std::nearbyint (fraction * static_cast<float> (meterWidth))));
}

//==============================================================================================
void TapListItem::resized()
{
    auto area = juce::Rectangle<int> (5, 2, juce::jmax (getWidth() - 10, 0), juce::jmax (getHeight() - 4, 0));
    const auto h = area.getHeight();

    // Skips the square name block the list paints, whose side equals this height, plus a 5-pixel
    // gap.
    area.removeFromLeft (juce::jmin (area.getWidth(), h + 5)); // the name block, drawn by the list
    xLabelArea = area.removeFromLeft (labelWidth);
    // Each slider slot is 60 pixels wide, inset by 2 on every side.
    xSlider.setBounds (area.removeFromLeft (sliderPieceWidth).reduced (2));
    yLabelArea = area.removeFromLeft (labelWidth);
    ySlider.setBounds (area.removeFromLeft (sliderPieceWidth).reduced (2));
    zLabelArea = area.removeFromLeft (labelWidth);
    zSlider.setBounds (area.removeFromLeft (sliderPieceWidth).reduced (2));
    // The knob square is taken from the right, then its label. The meter gets whatever is left
    // between them, inset by 5; on a narrow row that can be empty, which paint checks.
    outputKnob.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), h)));
    outLabelArea = area.removeFromRight (juce::jmin (area.getWidth(), outLabelWidth));
    meterArea = area.reduced (5);
}

void TapListItem::paint (juce::Graphics& g)
{
    g.setColour (labelColour);
    g.drawFittedText ("X:", xLabelArea, juce::Justification::centred, 1);
    g.drawFittedText ("Y:", yLabelArea, juce::Justification::centred, 1);
    g.drawFittedText ("Z:", zLabelArea, juce::Justification::centred, 1);
    g.drawFittedText ("Out:", outLabelArea, juce::Justification::centred, 1);

    if (!hasTap() || meterArea.isEmpty())
        return;

    // The level is loaded atomically, once per paint.
    const auto level = editor->getProcessor().getTaps()[static_cast<size_t> (index)].level.load();
    // Restores the clip region after the two reductions below.
    const juce::Graphics::ScopedSaveState state (g);

    juce::Path meterShape;
    meterShape.addRoundedRectangle (meterArea.toFloat(), 2.0f);
    // Clipping to the rounded shape first gives both the background and the bar its corners. The
    // second clip then cuts the bar to its width from the left.
    g.reduceClipRegion (meterShape);
    g.setColour (meterBackgroundColour);
    g.fillRect (meterArea);

    const auto barWidth = getMeterBarWidth (level, meterArea.getWidth());
    g.reduceClipRegion (meterArea.withWidth (barWidth));
    g.setColour (meterBarColour);
    g.fillRect (meterArea);
}

//==============================================================================================
void TapListItem::mouseDown (const juce::MouseEvent&)
{
    // The editor selects the row itself, and shows the tap again when the row already is.
    if (list->onSelect)
        list->onSelect (index);
    else
        list->selectRow (index, true);
}

void TapListItem::mouseDoubleClick (const juce::MouseEvent&)
{
    if (!hasTap())
        return;

    // A tap without an active parameter ignores the double-click.
    auto* active = editor->getProcessor().getTaps()[static_cast<size_t> (index)].active;
    if (active == nullptr)
        return;

    // The begin/end pair makes the host see one gesture. The new value is the opposite of the
    // current on/off state.
    active->beginChangeGesture();
    active->setValueNotifyingHost (active->get() ? 0.0f : 1.0f);
    active->endChangeGesture();
    repaint();
}
} // namespace tap
