/*
 * Paints the sixteen tap rows and passes selection on to the editor. paintListBoxItem draws each
 * row's background and name block. refreshComponentForRow supplies the TapListItem that carries
 * the row's controls, rebinding an existing one to whichever row the list asks for.
 * selectedRowsChanged forwards click or key selection through onSelect, which the editor sets.
 */
#include "tap/editor/TapList.h"

#include "tap/TapDelayProcessor.h"
#include "tap/editor/TapDelayEditor.h"
#include "tap/editor/TapListItem.h"
#include "tap/editor/TapSceneObject.h"
#include "vesk/gui/FontMaker.h"

namespace tap
{
namespace
{
    const juce::Colour rowColour (0xff555555);
    constexpr float nameFontHeight = 20.0f;
} // namespace

TapList::TapList (TapDelayEditor& owner)
    : juce::ListBox ({}, nullptr)
    , editor (&owner)
{
    // Set here rather than in the base's constructor, once the model part exists.
    setModel (this);
}

TapList::~TapList() = default;

int TapList::getNumRows()
{
    return TapDelayProcessor::numTaps;
}

juce::Colour TapList::getBlockColour (int row, bool rowIsSelected) const
{
    const auto& t = editor->getProcessor().getTaps()[static_cast<size_t> (row)];
    // Unselected rows use alpha 0x80, about half of fully opaque.
    const auto colour = rowIsSelected ? t.colour : t.colour.withAlpha (static_cast<juce::uint8> (0x80));
    // The alpha is chosen first, and the inactive form is derived from that result.
    return t.isActive() ? colour : TapSceneObject::getInactiveColour (colour);
}

void TapList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (!juce::isPositiveAndBelow (row, TapDelayProcessor::numTaps))
        return;

    // The row is inset 5 pixels at each side and 2 at top and bottom, clamped at 0 for tiny rows.
    // For example, a 40-high, 400-wide row gives w = 390, h = 36 and a square block s = 36.
    const auto w = juce::jmax (width - 10, 0);
    const auto h = juce::jmax (height - 4, 0);
    const auto s = juce::jmin (w, h);

    g.setColour (rowColour);
    g.fillRoundedRectangle (5.0f, 2.0f, static_cast<float> (w), static_cast<float> (h), 5.0f);

    const auto block = getBlockColour (row, rowIsSelected);
    juce::Path blockShape;
    // Only the top-left and bottom-left corners are curved, so the block's right edge runs
    // straight into the row background.
    blockShape.addRoundedRectangle (5.0f,
                                    2.0f,
                                    static_cast<float> (s),
                                    static_cast<float> (h),
                                    4.0f,
                                    4.0f,
                                    true,
                                    false,
                                    true,
                                    false);
    g.setColour (block);
    g.fillPath (blockShape);

    // The text colour follows the block colour, including its transparency and its inactive form.
    g.setColour (TapSceneObject::getTextColour (block));
    g.setFont (vesk::FontMaker::make (nameFontHeight, juce::Font::bold));
    g.drawFittedText (editor->getProcessor().getTaps()[static_cast<size_t> (row)].name,
                      { 5, 2, s, h },
                      juce::Justification::centred,
                      1);
}

void TapList::selectedRowsChanged (int row)
{
    // The keys move the list's own selection: the rest of the editor follows it from here.
    if (juce::isPositiveAndBelow (row, TapDelayProcessor::numTaps) && onSelect)
        onSelect (row);
}

juce::Component* TapList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // A component of the right type is rebound to the new row rather than rebuilt; setTapIndex
    // resets its parameter attachments.
    if (auto* item = dynamic_cast<TapListItem*> (existing))
    {
        item->setTapIndex (row);
        return item;
    }

    // Any other component handed in must be deleted here before a new item is returned. It may be
    // null, which delete accepts.
    delete existing;
    return new TapListItem (*editor, *this, row);
}
} // namespace tap
