#pragma once

#include "vesk/config/Registry.h"
#include "vesk/gui/BaseComponent.h"
#include "vesk/gui/MouseAttachment.h"
#include "vesk/presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace vesk
{
/** The preset bar: a drop-down box with the preset list between a previous and a next arrow.
    The box's menu also opens a preset file from anywhere, saves the current state as a preset
    file and deletes the selected user preset.

    The bar is the UI of these actions: the file choosers, the questions and what is told.
    Deleting asks "Sure?" in place of the box, with a cancel and a confirm button that go away
    by themselves after five seconds; replacing an existing file asks askToOverwrite. What
    could not be done (a save, an overwrite or a delete that failed, a name that was refused)
    is told in place of the box for a few seconds. What the actions do on disk (the file a
    name gives, writing and deleting it, and the fault lines) is PresetFiles' work.

    The bar keeps no preset state of its own: it reads the list, the selection and the dirty
    flag from its manager and redraws when the manager tells it. It holds the manager weakly,
    so the manager may die first; every action then does nothing.

    Message thread only. Open and save show asynchronous file choosers; what happens with the
    chosen file is openPresetFile and savePresetFile, which owners may also call directly.
*/
class PresetComponent : public BaseComponent, public PresetManager::PresetListener
{
public:
    enum ColourIds
    {
        /** Background of the box and of its menu. */
        barColourId = 0x8a51100,
        /** For a look-and-feel; the bar does not read it. */
        spareColourId = 0x8a51101,
        /** Every icon. */
        iconColourId = 0x8a51102
    };

    /** How long the deletion question stays up without an answer. */
    static constexpr int confirmationTimeoutMs = 5000;
    /** How long a message stays up unless clicked away. */
    static constexpr int messageTimeoutMs = 4000;

    /** Builds the bar on the manager (null is allowed: the bar then does nothing). The flag
        has no effect.
    */
    explicit PresetComponent (PresetManager* manager, bool unused = false);
    ~PresetComponent() override;

    void lookAndFeelChanged() override;
    void resized() override;

    //==========================================================================================
    /** Rebuilds the box's menu from the manager's list: the folders as submenus, then Open,
        Save and Delete. Ends with updatePresetDisplay.
    */
    void syncPresetList();

    /** Shows the selected preset: ticked in the box while unmodified; while modified no item
        is ticked and the box shows the name followed by "*". Enables Delete only for an
        unmodified user preset.
    */
    void updatePresetDisplay();

    /** Shows a file chooser and opens the chosen file (see openPresetFile). */
    void openPreset();

    /** Shows a file chooser and saves into the chosen file (see savePresetFile). */
    void savePreset();

    /** First call: asks for confirmation, when an unmodified user preset is shown, and notes
        its file. Call while asking: deletes that file, rescans and selects nothing, provided
        the same file is still shown unmodified; otherwise nothing is deleted. The question
        also ends when another preset is selected or the shown one is modified. Never deletes
        "Initialize" or a factory preset. A failure is told in the bar (see
        PresetFiles::remove).
    */
    void deletePreset();

    /** Shows the deletion question in place of the box, or the box again (which also ends a
        message). A question shown goes away by itself after confirmationTimeoutMs unless it
        was answered first.
    */
    void showConfirmation (bool show);

    /** Shows a short text in place of the box (ending a question) until messageTimeoutMs
        pass, it is clicked, or another action brings the box back.
    */
    void showMessage (const juce::String& text);

    /** What opening does with a chosen file: tells onOpen and loads it through the manager
        when it is an existing file. An empty path (a cancelled chooser) does nothing.
    */
    void openPresetFile (const juce::File& chosen);

    /** What saving does with a chosen file: tells onSave, then writes the file the chosen
        name gives (see PresetFiles::targetFor and PresetFiles::write), which is then selected
        and shown unmodified when listed. A refused name or a failed write is told in the bar.
        An existing file is replaced only when askToOverwrite answers yes. An empty path (a
        cancelled chooser) does nothing; a relative one is ignored.

        Returns true when the file was written now; false when it was not, or when the
        question was asked and not answered yet (the answer then writes it).
    */
    bool savePresetFile (const juce::File& chosen);

    /** Steps to the previous or next list entry, wrapping around at both ends. Entries that
        do not load (their file vanished since the scan) are passed over in the same
        direction, until one loads or every entry was tried.
    */
    void previousPreset();
    void nextPreset();

    //==========================================================================================
    /** The attachment that makes a click on the "Sure?" text cancel the deletion. */
    MouseAttachment& getConfirmLabelMouse() noexcept { return *labelMouse; }
    /** The attachment that makes a click on a message end it. */
    MouseAttachment& getMessageMouse() noexcept { return *messageMouse; }

    //==========================================================================================
    /** When set, fills the box's menu instead of the default contents. */
    std::function<void (juce::PopupMenu&)> onBuildMenu;
    /** Told when a preset file is opened (or, with externalFileDialogs, instead of a chooser). */
    std::function<void()> onOpen;
    /** Told when a preset file is saved (or, with externalFileDialogs, instead of a chooser). */
    std::function<void()> onSave;
    /** Told at every deletePreset. */
    std::function<void()> onDelete;
    std::function<void()> onPrevious;
    std::function<void()> onNext;
    /** Told at the end of syncPresetList. */
    std::function<void()> onMenuRebuilt;

    /** When set, open and save only call onOpen and onSave: the owner shows its own dialogs. */
    bool externalFileDialogs = false;

    /** Asks whether the existing file may be replaced; the answer is called once, at once or
        later, with true to replace. By default an asynchronous ok/cancel box. When empty,
        nothing is ever replaced.
    */
    std::function<void (const juce::File& existing, std::function<void (bool replace)> answer)> askToOverwrite;

private:
    void presetListChanged() override;
    void presetStatusChanged() override;
    // The manager clears its dirty flag without telling anyone when it loads a file; when the
    // file was already selected no status change follows, so the bar refreshes here.
    void presetLoaded() override;

    void presetBoxChanged();
    void addActionsToMenu (juce::PopupMenu& menu);
    int getControlId (const char* name) const;
    void createIconButton (std::unique_ptr<juce::DrawableButton>& button,
                           const config::Config* control,
                           int iconIndex,
                           juce::Colour colour,
                           int& focusOrder,
                           std::function<void()> onClick);
    static std::unique_ptr<juce::Drawable> createIcon (const char* svg, juce::Colour colour);
    void applyBarColours();
    void stepBy (int direction);
    bool writePresetFile (const juce::File& file);
    bool isShownUnmodified (const std::optional<juce::File>& file) const;
    void endQuestionIfNotShown();
    void hideMessage();

    juce::WeakReference<PresetManager> presetManager;
    config::Registry controls;
    std::unique_ptr<juce::FileChooser> fileChooser;

    juce::ComboBox presetBox;
    std::unique_ptr<juce::Drawable> openIcon, saveIcon, deleteIcon;
    std::unique_ptr<juce::DrawableButton> previousButton, nextButton;
    juce::Label confirmLabel;
    std::unique_ptr<juce::DrawableButton> confirmYesButton, confirmNoButton;
    std::unique_ptr<MouseAttachment> labelMouse;
    juce::Label messageLabel;
    std::unique_ptr<MouseAttachment> messageMouse;

    // The file the deletion question was asked for.
    std::optional<juce::File> fileToDelete;

    // Count the questions and messages shown, so that a timeout only ends the one it was set for.
    int confirmationsShown = 0;
    int messagesShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponent)
};
} // namespace vesk
