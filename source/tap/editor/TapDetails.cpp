/*
 * Shows the selected tap's routing pages in tabs, with a badge naming the tap in its colour and
 * the host tempo in the tab bar. setTap replaces every page on each call and restores the tab that
 * was open. showTempo stores the tempo and repaints only the rectangle from getTempoArea; paint
 * writes the text into that same rectangle, so both depend on the same geometry.
 */
#include "tap/editor/TapDetails.h"

#include "tap/TapDelayProcessor.h"
#include "tap/editor/TapRoutePages.h"
#include "tap/editor/TapSceneObject.h"
#include "vesk/gui/FontMaker.h"

namespace tap
{
namespace
{
    const juce::Colour tabColour (0xffd3d3d3);
    const juce::Colour tempoColour (0xffa0a0a0);

    constexpr int badgeWidth = 70;
    constexpr int badgeMargin = 5;
    constexpr int tempoMargin = 3;
    constexpr float tempoFontHeight = 10.0f;
} // namespace

TapDetails::TapDetails (TapDelayProcessor& owner)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
    , processor (&owner)
{
    setTabBarDepth (tabDepth);
    setOutline (1);
    setIndent (0);
}

TapDetails::~TapDetails() = default;

void TapDetails::setTap (int index)
{
    if (!juce::isPositiveAndBelow (index, TapDelayProcessor::numTaps))
        return;

    // This is read before clearTabs, which drops the current tab. With no tabs yet it is -1, so
    // the jmax below falls back to the first tab.
    const auto openTab = getCurrentTabIndex();
    clearTabs();
    tapIndex = index;

    // Each page is built for this index and handed to the tabbed component to delete, so the next
    // clearTabs frees it.
    addTab ("Input", tabColour, new TapInputComponent (*processor, index), true);
    addTab ("Taps", tabColour, new TapMatrixComponent (*processor, index), true);
    addTab ("FX", tabColour, new juce::Component(), true);
    addTab ("Feedback", tabColour, new TapFeedbackComponent (*processor, index), true);

    setCurrentTabIndex (juce::jmax (openTab, 0));
    repaint();
}

void TapDetails::showTempo (const MusicalTime& time)
{
    // The whole tempo is compared, so a change of bpm or time signature alone triggers a repaint.
    // The editor calls this every frame, so an unchanged tempo costs only this comparison.
    if (time == shownTempo)
        return;

    shownTempo = time;
    repaint (getTempoArea());
}

juce::Rectangle<int> TapDetails::getTempoArea() const noexcept
{
    // Between the last tab and the badge; the tabs keep their own widths.
    const auto& bar = getTabbedButtonBar();
    // Before the first setTap there are no tabs, and the area then starts at the left edge plus
    // the margin.
    const auto* lastTab = bar.getNumTabs() > 0 ? bar.getTabButton (bar.getNumTabs() - 1) : nullptr;
    const auto left = (lastTab != nullptr ? lastTab->getRight() : 0) + tempoMargin;
    // For example, width 400 gives right = 400 - 70 - 5 - 3 = 322. A width too small for the tabs
    // puts right below left, and the width below is clamped to 0.
    const auto right = getWidth() - badgeWidth - badgeMargin - tempoMargin;

    return { left, badgeMargin, juce::jmax (right - left, 0), juce::jmax (getTabBarDepth() - 2 * badgeMargin, 0) };
}

void TapDetails::paint (juce::Graphics& g)
{
    // Two small lines: the tempo, then the time signature.
    auto tempoArea = getTempoArea();
    // The top half holds the BPM and the bottom half the time signature. With the 30-pixel tab
    // depth the area is 20 high, so each line gets 10 pixels, matching the 10-point font.
    const auto upper = tempoArea.removeFromTop (tempoArea.getHeight() / 2);
    g.setColour (tempoColour);
    g.setFont (vesk::FontMaker::make (tempoFontHeight));
    g.drawFittedText (bpmText (shownTempo.bpm) + " BPM", upper, juce::Justification::centredRight, 1);
    g.drawFittedText (juce::String (shownTempo.numerator) + "/" + juce::String (shownTempo.denominator),
                      tempoArea,
                      juce::Justification::centredRight,
                      1);

    // tapIndex starts at 0, and setTap stores only values that pass its 0 to 15 check.
    const auto& t = processor->getTaps()[static_cast<size_t> (tapIndex)];
    const juce::Rectangle<int> badge (getWidth() - badgeWidth - badgeMargin,
                                      badgeMargin,
                                      badgeWidth,
                                      juce::jmax (getTabBarDepth() - 2 * badgeMargin, 0));

    g.setColour (t.colour);
    g.fillRoundedRectangle (badge.toFloat(), 5.0f);
    // The text colour is chosen from the badge colour by TapSceneObject, the same way as the
    // list's name blocks.
    g.setColour (TapSceneObject::getTextColour (t.colour));
    g.drawFittedText ("Tap " + t.name, badge, juce::Justification::centred, 1);
}
} // namespace tap
