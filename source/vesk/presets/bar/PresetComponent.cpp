/*
 * Preset bar built on a PresetManager: a combo box of presets with previous and next buttons, plus
 * a delete-question row and a message label that take the combo box's place while shown. Controls
 * come from a registry made from controlTexts, and a button exists only when the registry holds
 * its control. The manager's listener calls rebuild the menu and refresh the shown name, tick and
 * delete item. Deleting takes two calls to deletePreset: the first asks and records the file
 * shown, the second deletes it only if it is still shown unmodified. Each deferred callback
 * (clicks, timers, choosers, alerts) goes through a SafePointer and does nothing once the
 * component is gone.
 */
#include "vesk/presets/bar/PresetComponent.h"

#include "vesk/gui/ComponentInfo.h"
#include "vesk/presets/PresetFiles.h"
#include "vesk/presets/bar/PresetIcons.h"
#include "vesk/presets/bar/PresetMenu.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vesk
{
namespace
{
    namespace names
    {
        // Each name keys a control in the registry and becomes the component or button name;
        // getControlId turns it into the id used for menu items.
        const char* const presetList = "psco_preset_list";
        const char* const openPreset = "psco_open_preset";
        const char* const savePreset = "psco_save_preset";
        const char* const deletePreset = "psco_delete_preset";
        const char* const previousPreset = "psco_previous_preset";
        const char* const nextPreset = "psco_next_preset";
        const char* const confirm = "psco_confirm_preset_del";
        const char* const confirmYes = "psco_confirm_preset_del_yes";
        const char* const confirmNo = "psco_confirm_preset_del_no";
        const char* const message = "psco_preset_message";
    } // namespace names

    // One row per control, handed to config::makeControl with the "Presets" group.
    struct ControlText
    {
        const char* name;
        const char* formalName;
        const char* description;
    };

    // The message label has no row here; it is named and titled directly in the constructor.
    const ControlText controlTexts[] = {
        { names::presetList, "Preset List", "List of all the presets." },
        { names::openPreset, "Open Preset", "Open a preset from disk." },
        { names::savePreset, "Save Preset", "Save a preset to disk." },
        { names::deletePreset, "Delete Preset", "Delete a preset from disk." },
        { names::previousPreset, "Previous Preset", "Load the previous preset." },
        { names::nextPreset, "Next Preset", "Load the next preset." },
        { names::confirm, "Confirm Preset Deletion", "Are you sure you want to delete this preset?" },
        { names::confirmYes, "Delete Preset", "Confirm preset deletion." },
        { names::confirmNo, "Cancel Delete", "Cancel preset deletion." },
    };

    // Property keys on the manager's preset nodes: updatePresetDisplay finds the selected node by
    // id and reads its name from it.
    const juce::Identifier presetIdProperty{ "preset_id" };
    const juce::Identifier presetNameProperty{ "preset_name" };

    // Shown by showMessage whenever a chosen, stepped-to or opened preset fails to load.
    const char* const notLoaded = "Not loaded: the file cannot be read or is not a preset";

    config::Registry makeControls()
    {
        config::Registry registry;

        for (const auto& text : controlTexts)
            registry.add (config::makeControl (text.name, text.formalName, "Presets", text.description, "0"));

        return registry;
    }

    // Index 0 and any index without a case give the check mark. The constructor uses 4 and 5 for
    // previous and next, 1 for "no" and 0 for "yes".
    PresetIcon iconForIndex (int index) noexcept
    {
        switch (index)
        {
            case 1: return PresetIcon::prohibitionSign;
            case 2: return PresetIcon::roundedCross;
            case 3: return PresetIcon::wasteBin;
            case 4: return PresetIcon::triangleLeft;
            case 5: return PresetIcon::triangleRight;
            default: return PresetIcon::checkMark;
        }
    }

    // Asks without blocking; answer gets true only for result 1, the first ("Replace") button, so
    // Cancel or dismissal keep the file.
    void askWithAlertWindow (juce::Component* parent, const juce::File& existing, std::function<void (bool)> answer)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle ("Replace preset?")
                                          .withMessage ("\"" + existing.getFileName() + "\" exists already in \""
                                                        + existing.getParentDirectory().getFileName()
                                                        + "\". Replace it?")
                                          .withButton ("Replace")
                                          .withButton ("Cancel")
                                          .withAssociatedComponent (parent),
                                      [answer = std::move (answer)] (int result) { answer (result == 1); });
    }
} // namespace

//==============================================================================================
PresetComponent::PresetComponent (PresetManager* manager, bool)
    : presetManager (manager)
    , controls (makeControls())
{
    // Defaults are set first because applyBarColours and the icon colour below read these ids.
    setDefaultColour (barColourId, juce::Colour (0xff2f4f4f));
    setDefaultColour (spareColourId, juce::Colour (0xffc0c0c0));
    setDefaultColour (iconColourId, juce::Colour (0xffc0c0c0));

    const auto* listControl = controls.find (names::presetList);
    config::applyControlInfo (*this, listControl);
    // Children follow their explicit focus orders: the box is 1 and each button with an icon gets
    // the next number.
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    config::applyControlInfo (presetBox, listControl);
    presetBox.setExplicitFocusOrder (1);
    presetBox.setTextWhenNoChoicesAvailable ("No presets...");
    presetBox.setTextWhenNothingSelected ("No preset");
    presetBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    applyBarColours();
    presetBox.onChange = [this] { presetBoxChanged(); };

    const auto iconColour = findColour (iconColourId);
    // Buttons, label clicks, timers and dialogs call back through this pointer, which reads null
    // once the component is deleted.
    const juce::Component::SafePointer<PresetComponent> safe (this);
    // Incremented by createIconButton before use, so with all four icons created previous gets 2,
    // next 3, "no" 4 and "yes" 5.
    int focusOrder = 1;

    createIconButton (previousButton,
                      controls.find (names::previousPreset),
                      4,
                      iconColour,
                      focusOrder,
                      [safe]
                      {
                          if (safe != nullptr)
                              safe->previousPreset();
                      });
    createIconButton (nextButton,
                      controls.find (names::nextPreset),
                      5,
                      iconColour,
                      focusOrder,
                      [safe]
                      {
                          if (safe != nullptr)
                              safe->nextPreset();
                      });

    // The question label takes the box's bounds and colours, so swapping them keeps the bar's
    // look.
    config::applyControlInfo (confirmLabel, controls.find (names::confirm));
    confirmLabel.setJustificationType (juce::Justification::centred);
    confirmLabel.setColour (juce::Label::backgroundColourId, findColour (juce::ComboBox::backgroundColourId));
    confirmLabel.setColour (juce::Label::outlineColourId, findColour (juce::ComboBox::outlineColourId));
    confirmLabel.setColour (juce::Label::textColourId, findColour (juce::TextButton::textColourOffId));
    confirmLabel.setText ("Sure?", juce::dontSendNotification);

    // Clicking the "Sure?" text cancels the question, as the "no" button does.
    labelMouse = std::make_unique<MouseAttachment> (confirmLabel);
    labelMouse->onMouseUp = [safe] (const juce::MouseEvent&)
    {
        if (safe != nullptr)
            safe->showConfirmation (false);
    };

    messageLabel.setName (names::message);
    messageLabel.setTitle ("Preset Message");
    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setMinimumHorizontalScale (0.6f);
    messageLabel.setColour (juce::Label::backgroundColourId, findColour (juce::ComboBox::backgroundColourId));
    messageLabel.setColour (juce::Label::outlineColourId, findColour (juce::ComboBox::outlineColourId));
    messageLabel.setColour (juce::Label::textColourId, findColour (juce::TextButton::textColourOffId));

    // Clicking the message hides it before its timeout.
    messageMouse = std::make_unique<MouseAttachment> (messageLabel);
    messageMouse->onMouseUp = [safe] (const juce::MouseEvent&)
    {
        if (safe != nullptr)
            safe->hideMessage();
    };

    // Default overwrite question; savePresetFile refuses to replace an existing file when this is
    // empty. The parent is null if the component has gone.
    askToOverwrite = [safe] (const juce::File& existing, std::function<void (bool)> answer)
    { askWithAlertWindow (safe.getComponent(), existing, std::move (answer)); };

    // Icons for the menu actions; addActionsToMenu leaves out any action whose icon could not be
    // made.
    openIcon = createIcon (getPresetIconSvg (PresetIcon::openedFolder), iconColour);
    saveIcon = createIcon (getPresetIconSvg (PresetIcon::floppyDisk), iconColour);
    deleteIcon = createIcon (getPresetIconSvg (PresetIcon::wasteBin), iconColour);

    createIconButton (confirmNoButton,
                      controls.find (names::confirmNo),
                      1,
                      iconColour,
                      focusOrder,
                      [safe]
                      {
                          if (safe != nullptr)
                              safe->showConfirmation (false);
                      });
    createIconButton (confirmYesButton,
                      controls.find (names::confirmYes),
                      0,
                      iconColour,
                      focusOrder,
                      [safe]
                      {
                          if (safe != nullptr)
                              safe->deletePreset();
                      });

    // The box and step buttons start visible; the question row and message start hidden until
    // showConfirmation or showMessage reveal them.
    addAndMakeVisible (presetBox);

    for (auto* button : { previousButton.get(), nextButton.get() })
        if (button != nullptr)
            addAndMakeVisible (*button);

    addChildComponent (confirmLabel);
    addChildComponent (messageLabel);

    for (auto* button : { confirmNoButton.get(), confirmYesButton.get() })
        if (button != nullptr)
            addChildComponent (*button);

    // Fills the menu before listening, so the first change notification finds a built menu.
    syncPresetList();

    if (auto* m = presetManager.get())
        m->addListener (this);
}

// The manager may already be gone, in which case there is nothing to unregister.
PresetComponent::~PresetComponent()
{
    if (auto* m = presetManager.get())
        m->removeListener (this);
}

//==============================================================================================
void PresetComponent::createIconButton (std::unique_ptr<juce::DrawableButton>& button,
                                        const config::Config* control,
                                        int iconIndex,
                                        juce::Colour colour,
                                        int& focusOrder,
                                        std::function<void()> onClick)
{
    // Cleared first, so a control missing from the registry leaves the button null and the
    // callers' null checks skip it.
    button.reset();

    if (control == nullptr)
        return;

    button = std::make_unique<juce::DrawableButton> (juce::String::fromUTF8 (control->name.c_str()),
                                                     juce::DrawableButton::ImageOnButtonBackground);
    config::applyControlInfo (*button, control);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->onClick = std::move (onClick);
    // Transparent background colours leave only the icon visible.
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    button->setEdgeIndent (0);

    // A button whose icon fails keeps no image and takes no focus number, so the next button gets
    // the number it would have had.
    if (const auto icon = createIcon (getPresetIconSvg (iconForIndex (iconIndex)), colour))
    {
        button->setImages (icon.get());
        button->setExplicitFocusOrder (++focusOrder);
    }
}

// Null for a missing or empty SVG text or one that does not parse; otherwise black in the drawing
// is recoloured, skipped when the colour is black already.
std::unique_ptr<juce::Drawable> PresetComponent::createIcon (const char* svg, juce::Colour colour)
{
    if (svg == nullptr || *svg == 0)
        return {};

    const auto xml = juce::parseXML (juce::String::fromUTF8 (svg));

    if (xml == nullptr)
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);

    if (drawable != nullptr && colour != juce::Colours::black)
        drawable->replaceColour (juce::Colours::black, colour);

    return drawable;
}

void PresetComponent::applyBarColours()
{
    // The same colour goes to the box and to its popup menu.
    const auto bar = findColour (barColourId);
    presetBox.setColour (juce::ComboBox::backgroundColourId, bar);
    presetBox.setColour (juce::PopupMenu::backgroundColourId, bar);
}

void PresetComponent::lookAndFeelChanged()
{
    applyBarColours();
}

// Worked example with w 300, h 40 and a margin of 4: a and c are 20, the box and labels get (20,
// 4, 260, 32), l is 252, "no" gets (24, 4, 32, 32) and "yes" (244, 4, 32, 32).
void PresetComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // A zero or negative size would give nothing to lay out.
    if (w < 1 || h < 1)
        return;

    const auto m = margin;
    int a = 0;
    int c = 0;

    if (previousButton != nullptr)
    {
        // Step buttons are half the height wide, capped by the width.
        a = std::min (w, h / 2);
        previousButton->setBounds (0, 0, a, h);
    }

    if (nextButton != nullptr)
    {
        // The next button gets at most what the previous one left, so the two never overlap.
        c = std::min (w - a, h / 2);
        nextButton->setBounds (w - c, 0, c, h);
    }

    // Clamped at zero so a narrow bar gives empty, not negative, bounds.
    const auto b = std::max (w - a - c, 0);
    const auto g = std::max (h - 2 * m, 0);
    presetBox.setBounds (a, m, b, g);
    confirmLabel.setBounds (a, m, b, g);
    messageLabel.setBounds (a, m, b, g);

    // Room inside the label less a margin each side; "yes" takes what "no" left, capped at the row
    // height.
    const auto l = std::max (b - 2 * m, 0);
    int s = 0;

    if (confirmNoButton != nullptr)
    {
        s = std::min (l, g);
        confirmNoButton->setBounds (a + m, m, s, g);
    }

    if (confirmYesButton != nullptr)
    {
        const auto t = std::min (l - s, g);
        confirmYesButton->setBounds (a + b - m - t, m, t, g);
    }
}

//==============================================================================================
void PresetComponent::presetListChanged()
{
    // The list change may have removed the file the question was about.
    syncPresetList();
    endQuestionIfNotShown();
}

void PresetComponent::presetStatusChanged()
{
    updatePresetDisplay();
    endQuestionIfNotShown();
}

// True only with a manager, a file, no unsaved changes and the selected preset's file equal to
// this one.
bool PresetComponent::isShownUnmodified (const std::optional<juce::File>& file) const
{
    const auto* manager = presetManager.get();
    return manager != nullptr && file.has_value() && !manager->isPresetDirty()
        && manager->getPresetFile (manager->getSelectedPresetId()) == file;
}

// Ends an open question once its file is no longer shown unmodified, so a later "yes" cannot act
// on a different preset.
void PresetComponent::endQuestionIfNotShown()
{
    if (confirmLabel.isVisible() && !isShownUnmodified (fileToDelete))
        showConfirmation (false);
}

void PresetComponent::presetLoaded()
{
    updatePresetDisplay();
}

int PresetComponent::getControlId (const char* name) const
{
    const auto* control = controls.find (name);
    // -1 when the registry lacks the control.
    return control != nullptr ? control->id : -1;
}

void PresetComponent::syncPresetList()
{
    auto* manager = presetManager.get();

    // Without a manager or a valid list the box keeps its old contents.
    if (manager == nullptr || !manager->getPresetList().isValid())
        return;

    // dontSendNotification keeps presetBoxChanged from firing while the menu is rebuilt.
    presetBox.clear (juce::dontSendNotification);
    auto& menu = *presetBox.getRootMenu();

    // An owner's onBuildMenu replaces the whole default menu, presets and actions alike.
    if (onBuildMenu)
    {
        onBuildMenu (menu);
    }
    else
    {
        addPresetsToMenu (menu, manager->getPresetList());
        menu.addSeparator();
        addActionsToMenu (menu);
    }

    // Rebuilt items start unticked, so the selection and delete item are set again here.
    updatePresetDisplay();

    if (onMenuRebuilt)
        onMenuRebuilt();
}

void PresetComponent::addActionsToMenu (juce::PopupMenu& menu)
{
    // One menu action: its control name, icon and the member function it runs.
    struct Action
    {
        const char* control;
        const juce::Drawable* icon;
        void (PresetComponent::*run)();
    };

    const Action actions[] = {
        { names::openPreset, openIcon.get(), &PresetComponent::openPreset },
        { names::savePreset, saveIcon.get(), &PresetComponent::savePreset },
        { names::deletePreset, deleteIcon.get(), &PresetComponent::deletePreset },
    };

    const juce::Component::SafePointer<PresetComponent> safe (this);

    for (const auto& action : actions)
    {
        const auto* control = controls.find (action.control);

        if (action.icon == nullptr || control == nullptr)
            continue;

        juce::PopupMenu::Item item (config::getFormalName (control) + "...");
        // Its id is the control's id, so choosing it also fires presetBoxChanged, which turns the
        // box back to the preset.
        item.itemID = control->id;
        // The menu item owns a copy; the member icon stays for later rebuilds.
        item.image = action.icon->createCopy();
        item.action = [safe, run = action.run]
        {
            if (safe != nullptr)
                (safe->*run)();
        };
        menu.addItem (std::move (item));
    }
}

// Item ids are preset id plus one, as presetBoxChanged also assumes: preset 3 is item 4, keeping
// preset 0 off the combo box's empty id 0.
void PresetComponent::updatePresetDisplay()
{
    auto* manager = presetManager.get();

    if (manager == nullptr)
        return;

    const auto dirty = manager->isPresetDirty();
    const auto selected = manager->getSelectedPresetId();
    const auto node = manager->findPresetNode (presetIdProperty, selected);
    // No node for the selected id shows "No Preset"; a node without a name shows "Untitled
    // Preset".
    const auto name = node.isValid() ? node.getProperty (presetNameProperty, "Untitled Preset").toString()
                                     : juce::String ("No Preset");

    // While modified no item is ticked; the box then shows its nothing-selected text.
    presetBox.setSelectedId (dirty ? -1 : selected + 1, juce::dontSendNotification);
    // A modified preset named "Warm" thus reads "Warm*" with nothing ticked.
    presetBox.setTextWhenNothingSelected (dirty && name.isNotEmpty() ? name + "*" : juce::String ("No preset"));

    // Deleting is offered only for an unmodified user preset, those at or above the first user id.
    if (const auto* control = controls.find (names::deletePreset))
        presetBox.setItemEnabled (control->id, !dirty && selected >= manager->getFirstUserPresetId());
}

void PresetComponent::presetBoxChanged()
{
    // Zero means nothing selected, after the clear in syncPresetList or the -1 set in
    // updatePresetDisplay.
    const auto itemId = presetBox.getSelectedId();

    // An action item: its own menu action does the work; the box goes back to the preset.
    for (const auto* action : { names::openPreset, names::savePreset, names::deletePreset })
    {
        if (itemId == getControlId (action))
        {
            updatePresetDisplay();
            return;
        }
    }

    auto* manager = presetManager.get();

    // Nothing chosen, or no manager to load with.
    if (itemId <= 0 || manager == nullptr)
        return;

    // Undoes the item-id offset of one.
    const auto loaded = manager->loadPreset (itemId - 1);
    // Any open question is about the previous preset, so it ends whether or not the load worked.
    showConfirmation (false);

    if (!loaded)
    {
        // The box shows the choice; it goes back to what is still loaded.
        updatePresetDisplay();
        showMessage (notLoaded);
    }
}

//==============================================================================================
void PresetComponent::previousPreset()
{
    if (presetManager.get() == nullptr)
        return;

    // The question ends first, so that a message about an entry that did not load stays.
    showConfirmation (false);
    // Steps back one entry with wrap-around, skipping entries that fail to load.
    stepBy (-1);

    if (onPrevious)
        onPrevious();
}

void PresetComponent::nextPreset()
{
    if (presetManager.get() == nullptr)
        return;

    // The question ends first, so that a message about an entry that did not load stays.
    showConfirmation (false);
    // Steps forward one entry with wrap-around, skipping entries that fail to load.
    stepBy (1);

    if (onNext)
        onNext();
}

void PresetComponent::stepBy (int direction)
{
    auto* manager = presetManager.get();

    if (manager == nullptr)
        return;

    // Entries are ids 0 to count - 1; the floor of 1 keeps the modulo below from dividing by zero.
    const auto count = std::max (1, manager->getFirstUserPresetId() + manager->getUserPresetCount());
    const auto selected = manager->getSelectedPresetId();
    // An id outside the list starts just before the first entry going forward or just after the
    // last going back, so the first try is 0 or count - 1.
    auto presetId = selected >= 0 && selected < count ? selected : (direction > 0 ? -1 : count);

    // An entry whose file vanished since the last scan does not load; the step goes on past
    // it rather than staying stuck in front of it. The last try is the selected entry itself.
    for (int tried = 0; tried < count; ++tried)
    {
        // Adding count keeps the result non-negative going back: with count 5 and id 0, (0 - 1 +
        // 5) % 5 is 4.
        presetId = (presetId + direction + count) % count;

        if (manager->loadPreset (presetId))
            return;
    }

    // Every entry failed, the selected one included.
    showMessage (notLoaded);
}

//==============================================================================================
void PresetComponent::openPreset()
{
    auto* manager = presetManager.get();

    if (manager == nullptr)
        return;

    showConfirmation (false);

    // With external dialogs the owner's onOpen does the choosing and loading.
    if (externalFileDialogs)
    {
        if (onOpen)
            onOpen();
        return;
    }

    // Kept in a member so the chooser outlives launchAsync until its callback runs.
    fileChooser = std::make_unique<juce::FileChooser> ("Load a preset file...",
                                                       manager->getUserPresetFolder(),
                                                       "*." + manager->getPresetExtension());

    const juce::Component::SafePointer<PresetComponent> safe (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::useTreeView,
                              [safe] (const juce::FileChooser& chooser)
                              {
                                  if (safe != nullptr)
                                      safe->openPresetFile (chooser.getResult());
                              });
}

void PresetComponent::openPresetFile (const juce::File& chosen)
{
    // A cancelled chooser gives an empty path.
    if (chosen.getFullPathName().isEmpty() || presetManager.get() == nullptr)
        return;

    if (onOpen)
        onOpen();

    // The owner's callback may have let the manager go.
    if (auto* manager = presetManager.get())
        if (chosen.existsAsFile() && !manager->loadPresetFile (chosen))
            showMessage (notLoaded);
}

// Opens a save chooser, or with external dialogs leaves saving to onSave.
void PresetComponent::savePreset()
{
    auto* manager = presetManager.get();

    if (manager == nullptr)
        return;

    showConfirmation (false);

    if (externalFileDialogs)
    {
        if (onSave)
            onSave();
        return;
    }

    const auto selectedFile = manager->getPresetFile (manager->getSelectedPresetId());
    // Starts at the selected preset's file when it exists, so a preset is easily saved over
    // itself.
    const auto start =
        selectedFile.has_value() && selectedFile->exists() ? *selectedFile : manager->getUserPresetFolder();

    fileChooser =
        std::make_unique<juce::FileChooser> ("Save a preset file...", start, "*." + manager->getPresetExtension());

    const juce::Component::SafePointer<PresetComponent> safe (this);
    // No overwrite warning from the chooser: it would ask about the typed name, not about the
    // file that is written; savePresetFile asks.
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::useTreeView,
                              [safe] (const juce::FileChooser& chooser)
                              {
                                  if (safe != nullptr)
                                      safe->savePresetFile (chooser.getResult());
                              });
}

// Returns true only when the file was written before returning; an overwrite answered later writes
// from its callback, and this returns false.
bool PresetComponent::savePresetFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty() || presetManager.get() == nullptr)
        return false;

    if (onSave)
        onSave();

    auto* manager = presetManager.get();

    // A chooser always gives a full path; a caller's relative one is ignored without a message.
    if (manager == nullptr || !juce::File::isAbsolutePath (chosen.getFullPathName()))
        return false;

    // The target may be another file than the one chosen; refusal holds why none can be written.
    const auto target = PresetFiles (*manager).targetFor (chosen);

    if (target.refusal.isNotEmpty())
    {
        showMessage ("Not saved: " + target.refusal);
        return false;
    }

    if (!target.exists)
        return writePresetFile (target.file);

    // Without a question an existing file is never replaced.
    if (!askToOverwrite)
        return false;

    // The question is about the file that would be written, whatever name was typed.
    auto written = std::make_shared<bool> (false);
    const juce::Component::SafePointer<PresetComponent> safe (this);

    askToOverwrite (target.file,
                    [safe, file = target.file, written] (bool replace)
                    {
                        if (replace && safe != nullptr)
                            *written = safe->writePresetFile (file);
                    });

    return *written;
}

// True when PresetFiles wrote the file; an empty failure text means success, any other is shown.
bool PresetComponent::writePresetFile (const juce::File& file)
{
    auto* manager = presetManager.get();

    if (manager == nullptr)
        return false;

    const auto failure = PresetFiles (*manager).write (file);

    if (failure.isNotEmpty())
        showMessage ("Not saved: " + failure);

    return failure.isEmpty();
}

//==============================================================================================
void PresetComponent::deletePreset()
{
    auto* manager = presetManager.get();

    if (manager == nullptr)
        return;

    // Runs on both calls, the asking one and the confirming one.
    if (onDelete)
        onDelete();

    const auto selected = manager->getSelectedPresetId();

    // "Initialize" and factory presets are never deleted.
    if (selected >= 0 && selected < manager->getFirstUserPresetId())
        return;

    // First call: ask only when the file shown is unmodified, and remember that file.
    if (!confirmLabel.isVisible())
    {
        // The question is about the file shown now; the answer deletes that one or nothing.
        const auto shown = manager->getPresetFile (selected);

        if (isShownUnmodified (shown))
        {
            showConfirmation (true);
            fileToDelete = shown;
        }

        return;
    }

    // Copied and tested before showConfirmation(false), which clears fileToDelete.
    const auto file = fileToDelete;
    const auto stillShown = isShownUnmodified (file);
    showConfirmation (false);

    // stillShown also proves file holds a value, so dereferencing it is sound.
    if (!stillShown)
        showMessage ("Not deleted: the preset shown has changed");
    else if (const auto failure = PresetFiles (*manager).remove (*file); failure.isNotEmpty())
        showMessage ("Not deleted: " + failure);
}

void PresetComponent::showConfirmation (bool show)
{
    // The message and the question never show together.
    messageLabel.setVisible (false);
    confirmLabel.setVisible (show);

    for (auto* button : { confirmNoButton.get(), confirmYesButton.get() })
        if (button != nullptr)
            button->setVisible (show);

    presetBox.setVisible (!show);

    if (!show)
    {
        // A closed question forgets its file, so a later confirming call cannot use it.
        fileToDelete.reset();
        return;
    }

    // Each showing gets a new number, so an older timer finds a newer one and leaves it: shown 1,
    // closed, shown 2, the first timer sees 2 and does nothing.
    const auto shown = ++confirmationsShown;
    const juce::Component::SafePointer<PresetComponent> safe (this);

    juce::Timer::callAfterDelay (confirmationTimeoutMs,
                                 [safe, shown]
                                 {
                                     if (safe != nullptr && safe->confirmationsShown == shown)
                                         safe->showConfirmation (false);
                                 });
}

// Closes any question, then shows text in the box's place until the timeout or a click.
void PresetComponent::showMessage (const juce::String& text)
{
    showConfirmation (false);
    messageLabel.setText (text, juce::dontSendNotification);
    messageLabel.setTooltip (text);
    messageLabel.setVisible (true);
    presetBox.setVisible (false);

    // Same numbering as questions: only the latest message's timer hides it.
    const auto shown = ++messagesShown;
    const juce::Component::SafePointer<PresetComponent> safe (this);

    juce::Timer::callAfterDelay (messageTimeoutMs,
                                 [safe, shown]
                                 {
                                     if (safe != nullptr && safe->messagesShown == shown)
                                         safe->hideMessage();
                                 });
}

void PresetComponent::hideMessage()
{
    // Timeouts and clicks may arrive after the message is gone.
    if (!messageLabel.isVisible())
        return;

    messageLabel.setVisible (false);
    // The box returns unless a question now holds its place.
    presetBox.setVisible (!confirmLabel.isVisible());
}
} // namespace vesk
