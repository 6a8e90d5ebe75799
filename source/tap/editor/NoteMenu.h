#pragma once

#include "tap/MusicalTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tap
{
/** The note values a time field offers on a right-click: 1/1 to 1/32, plain, dotted and
    triplet, each with its length at the tempo.
*/
class NoteMenu
{
public:
    struct Choice
    {
        juce::String name;  ///< "1/8", "1/8." or "1/8t"
        float milliseconds; ///< the value the field takes: rounded to its step, clamped to its range
        bool fitsRange;     ///< false when the note is longer than the range allows
    };

    /** The choices at the tempo for a parameter of this range, plain ones first, then dotted,
        then triplets, each from the longest to the shortest.
    */
    NoteMenu (const MusicalTime& time, const juce::NormalisableRange<float>& range);

    const std::vector<Choice>& getChoices() const noexcept { return choices; }

    /** The menu: a heading with the tempo, then one item per choice (id = index + 1) with its
        milliseconds on the right; notes beyond the range are shown but disabled.
    */
    juce::PopupMenu createMenu() const;

    /** The choice a menu result stands for, or null (0: dismissed). */
    const Choice* getChoiceForResult (int result) const noexcept;

    /** The tempo as shown to the user: "120 BPM 4/4", "137.5 BPM 6/8". */
    static juce::String describe (const MusicalTime& time);

private:
    MusicalTime tempo;
    std::vector<Choice> choices;
};
} // namespace tap
