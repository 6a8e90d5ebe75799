/*
 * Adds a note-value shortcut to a delay-time slider. A popup-menu click builds a NoteMenu from the
 * current host tempo and the parameter's range, shows it asynchronously, and writes a chosen entry
 * straight to the parameter in milliseconds. Ordinary clicks and drags go to juce::Slider
 * unchanged.
 */
#include "tap/editor/TimeSlider.h"

#include "tap/HostTempo.h"

namespace tap
{
TimeSlider::TimeSlider (SliderStyle style,
                        TextEntryBoxPosition textBox,
                        juce::RangedAudioParameter& timeParameter,
                        const HostTempo& hostTempo,
                        juce::UndoManager* undoManager)
    : juce::Slider (style, textBox)
    , parameter (timeParameter)
    , tempo (hostTempo)
    , undo (undoManager)
{
}

NoteMenu TimeSlider::getNoteMenu() const
{
    return NoteMenu (tempo.read(), parameter.getNormalisableRange());
}

void TimeSlider::chooseNote (const NoteMenu& menu, int result)
{
    const auto* choice = menu.getChoiceForResult (result);
    // A result of 0, a result the menu does not know, or a note outside the parameter's range
    // leaves the value untouched.
    if (choice == nullptr || !choice->fitsRange)
        return;

    if (undo != nullptr)
        undo->beginNewTransaction();

    parameter.beginChangeGesture();
    // convertTo0to1 maps the note's milliseconds onto the normalised value that the host sees.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (choice->milliseconds));
    parameter.endChangeGesture();
}

void TimeSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showNoteMenu();
    else
        juce::Slider::mouseDown (e);
}

void TimeSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseDrag (e);
}

void TimeSlider::mouseUp (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseUp (e);
}

void TimeSlider::showNoteMenu()
{
    // The menu keeps the tempo it shows: the choice means what the user read.
    auto menu = getNoteMenu();
    // The menu is asynchronous. If the slider is deleted before a choice arrives, this pointer
    // turns null and the result is dropped.
    juce::Component::SafePointer<TimeSlider> safeThis (this);

    menu.createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                     [safeThis, menu] (int result)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->chooseNote (menu, result);
                                     });
}
} // namespace tap
