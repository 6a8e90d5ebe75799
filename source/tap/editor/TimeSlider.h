#pragma once

#include "tap/editor/NoteMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tap
{
class HostTempo;

/** A slider for a route's delay time that offers note values on a right-click: the
    NoteMenu at the host's tempo of that moment. Choosing one sets the parameter in one
    gesture and one undo step; the slider follows through its attachment.

    A right-click never drags the value. Message thread only.
*/
class TimeSlider : public juce::Slider
{
public:
    TimeSlider (SliderStyle style,
                TextEntryBoxPosition textBox,
                juce::RangedAudioParameter& timeParameter,
                const HostTempo& hostTempo,
                juce::UndoManager* undoManager);

    /** The menu a right-click would show now. */
    NoteMenu getNoteMenu() const;

    /** Sets the parameter to a choice of `menu` (a menu result; 0 does nothing). */
    void chooseNote (const NoteMenu& menu, int result);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void showNoteMenu();

    juce::RangedAudioParameter& parameter;
    const HostTempo& tempo;
    juce::UndoManager* undo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSlider)
};
} // namespace tap
