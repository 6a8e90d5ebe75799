#pragma once

#include "tap/MusicalTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tap
{
class TapDelayProcessor;

/** The routing of the selected tap in four tabs: "Input" (a strip per input channel),
    "Taps" (the tap-to-tap matrix), "FX" (empty) and "Feedback" (a strip per output channel),
    with a badge naming the tap in its colour and, beside it in small grey type, the tempo
    that note values typed or chosen in the time fields are read at.

    The pages are rebuilt on every tap selection, for the bus layout at that moment; the open
    tab stays open. Message thread only.
*/
class TapDetails : public juce::TabbedComponent
{
public:
    static constexpr int tabDepth = 30;

    explicit TapDetails (TapDelayProcessor& owner);
    ~TapDetails() override;

    /** Rebuilds the four pages for tap `index` (0 to 15; other values are ignored) and keeps
        the tab that was open.
    */
    void setTap (int index);
    int getTapIndex() const noexcept { return tapIndex; }

    /** Shows this tempo beside the badge (repaints only when it changed). */
    void showTempo (const MusicalTime& time);
    const MusicalTime& getShownTempo() const noexcept { return shownTempo; }
    /** Where the tempo is written: left of the badge, in the tab bar. */
    juce::Rectangle<int> getTempoArea() const noexcept;

    /** Draws only the badge and the tempo; the pages and the tab bar draw themselves. */
    void paint (juce::Graphics& g) override;

private:
    TapDelayProcessor* processor;
    int tapIndex = 0;
    MusicalTime shownTempo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapDetails)
};
} // namespace tap
