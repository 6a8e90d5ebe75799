/*
 * Builds the right-click list of note lengths for a time field and turns a menu result back into
 * one of them. The constructor computes every choice once for the given tempo and range.
 * createMenu only lays the choices out, and getChoiceForResult maps the item id back to the same
 * index, so the two must keep the order of choices in step.
 */
#include "tap/editor/NoteMenu.h"

#include <array>

namespace tap
{
namespace
{
    constexpr std::array<int, 6> divisions{ 1, 2, 4, 8, 16, 32 };
    // The outer loop runs over kinds, so choices hold six entries per kind: 0 to 5 plain, 6 to 11
    // dotted, 12 to 17 triplet.
    constexpr std::array<NoteKind, 3> kinds{ NoteKind::plain, NoteKind::dotted, NoteKind::triplet };
} // namespace

NoteMenu::NoteMenu (const MusicalTime& time, const juce::NormalisableRange<float>& range)
    : tempo (time)
{
    for (const auto kind : kinds)
    {
        for (const auto division : divisions)
        {
            const auto ms = static_cast<float> (noteMilliseconds (1, division, kind, time));
            // Clamping before snapping keeps the value legal even for a note longer than the
            // range, while fitsRange compares the unclamped length, so such an item is still
            // listed but disabled.
            const auto value = range.snapToLegalValue (juce::jlimit (range.start, range.end, ms));
            choices.push_back ({ noteName (division, kind), value, ms <= range.end });
        }
    }
}

juce::PopupMenu NoteMenu::createMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Note values at " + describe (tempo));

    for (size_t i = 0; i < choices.size(); ++i)
    {
        // Puts a separator before indices 6 and 12, between the kinds.
        if (i > 0 && i % divisions.size() == 0)
            menu.addSeparator();

        juce::PopupMenu::Item item (choices[i].name);
        // Ids start at 1 because a popup result of 0 means the menu was dismissed.
        item.itemID = static_cast<int> (i) + 1;
        item.isEnabled = choices[i].fitsRange;
        item.shortcutKeyDescription = juce::String (juce::roundToInt (choices[i].milliseconds)) + " ms";
        menu.addItem (std::move (item));
    }

    return menu;
}

const NoteMenu::Choice* NoteMenu::getChoiceForResult (int result) const noexcept
{
    if (result < 1 || result > static_cast<int> (choices.size()))
        return nullptr;

    return &choices[static_cast<size_t> (result - 1)];
}

juce::String NoteMenu::describe (const MusicalTime& time)
{
    return bpmText (time.bpm) + " BPM " + juce::String (time.numerator) + "/" + juce::String (time.denominator);
}
} // namespace tap
