/*
 * Builds the standalone app's main window: a document window whose content shows the plug-in
 * editor under an optional muted-input banner, plus an Options button in the title bar. Picks from
 * its popup menu go through handleMenuResult to the audio settings dialog, the headphone toggle,
 * or saving, loading and resetting state. The window owns the StandaloneHost and keeps its own
 * position in the shared property set. The settings dialog and file choosers run asynchronously,
 * and the dialog reports mute changes back so the banner follows the host's mute state.
 */
#include "app/StandaloneWindow.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace tap
{
namespace
{
    /** The device selector with the input mute above it. */
    class AudioSettings : public juce::Component
    {
    public:
        // The selector allows 0 to 2 input and 0 to 16 output channels, shows no MIDI input or
        // output lists, lists channels as stereo pairs and keeps the advanced options.
        explicit AudioSettings (StandaloneHost& h)
            : host (h)
            , selector (h.getDeviceManager(), 0, 2, 0, 16, false, false, true, false)
        {
            // The toggle starts from the host's state without notification, so opening the dialog
            // never writes the mute back to the host.
            mute.setToggleState (host.isInputMuted(), juce::dontSendNotification);
            // The host is updated before the optional callback runs, so the callback already sees
            // the new mute state.
            mute.onClick = [this]
            {
                host.setInputMuted (mute.getToggleState());
                if (onMuteChanged)
                    onMuteChanged();
            };
            addAndMakeVisible (mute);
            addAndMakeVisible (selector);
            setSize (500, 450);
        }

        std::function<void()> onMuteChanged;

        void paint (juce::Graphics& g) override
        {
            g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        }

        void resized() override
        {
            auto area = getLocalBounds().reduced (8);
            // The toggle takes a 28-pixel strip at the top, indented by a third of the width; the
            // selector gets everything below it.
            mute.setBounds (area.removeFromTop (28).withTrimmedLeft (getWidth() / 3));
            selector.setBounds (area);
        }

    private:
        StandaloneHost& host;
        juce::ToggleButton mute{ "Mute audio input (against a feedback loop)" };
        juce::AudioDeviceSelectorComponent selector;
    };

    /** The plug-in's editor, under a banner while the input is muted (as the framework's
        Standalone shows it).
    */
    class Content : public juce::Component, private juce::ComponentListener
    {
    public:
        // Content takes ownership of the editor and dereferences it at once, so editorToShow must
        // not be null; openSettings becomes the banner button's action.
        Content (juce::AudioProcessorEditor* editorToShow, std::function<void()> openSettings)
            : editor (editorToShow)
        {
            banner.setText ("Audio input is muted to avoid a feedback loop", juce::dontSendNotification);
            banner.setColour (juce::Label::textColourId, juce::Colours::black);
            settingsButton.onClick = std::move (openSettings);
            // Banner and button start hidden; only setBannerShown makes them visible.
            addChildComponent (banner);
            addChildComponent (settingsButton);
            addAndMakeVisible (*editor);
            // Listening to the editor lets the content follow size changes the editor makes on its
            // own.
            editor->addComponentListener (this);
            fitToEditor();
        }

        // The listener is removed here, before the editor member is destroyed after this body.
        ~Content() override { editor->removeComponentListener (this); }

        void setBannerShown (bool shouldShow)
        {
            banner.setVisible (shouldShow);
            settingsButton.setVisible (shouldShow);
            fitToEditor();
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgoldenrod); }

        void resized() override
        {
            auto area = getLocalBounds();
            if (banner.isVisible())
            {
                auto top = area.removeFromTop (bannerHeight);
                settingsButton.setBounds (top.removeFromRight (90).reduced (4));
                banner.setBounds (top.reduced (8, 0));
            }
            // The editor is only moved, never resized, so the content's size follows the editor
            // and not the other way round.
            editor->setTopLeftPosition (area.getTopLeft());
        }

    private:
        static constexpr int bannerHeight = 30;

        // Moves are ignored: resized() repositions the editor, which reports a move without a
        // resize, and refitting then would be needless.
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized)
                fitToEditor();
        }

        void fitToEditor()
        {
            // An editor of 400×300 gives 400×330 with the banner shown and 400×300 without.
            setSize (editor->getWidth(), editor->getHeight() + (banner.isVisible() ? bannerHeight : 0));
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::Label banner;
        juce::TextButton settingsButton{ "Settings..." };
    };

    // The window and the settings dialog share the default look-and-feel's window background.
    juce::Colour background()
    {
        return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    }
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::PropertySet& settingsToUse)
    : juce::DocumentWindow (
        title, background(), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    , settings (settingsToUse)
    , host (settingsToUse)
{
    // The buttons go on the right, leaving the left of the title bar free for the Options button.
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    Component::addAndMakeVisible (optionsButton);
    // Opening on mouse down makes the button behave like a menu title.
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.onClick = [this]
    {
        // The menu is rebuilt on each click so the headphone tick is current; the SafePointer
        // covers a window deleted before the menu returns, and 0 means the menu was dismissed.
        createOptionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton),
                                           [safe = juce::Component::SafePointer<StandaloneWindow> (this)] (int result)
                                           {
                                               if (safe != nullptr && result != 0)
                                                   safe->handleMenuResult (result);
                                           });
    };

    // The editor from createEditorIfNeeded passes into Content's ownership; the banner's Settings
    // button opens the same dialog as the menu item.
    auto* content = new Content (host.getProcessor().createEditorIfNeeded(), [this] { showAudioSettings(); });
    content->setBannerShown (host.isInputMuted());
    // With resize-to-fit on, the window follows the content, which follows the editor.
    setContentOwned (content, true);

    // -100000 marks a missing value; the saved position is used only when both coordinates exist,
    // else the window is centred at its current size.
    const auto x = settings.getIntValue ("windowX", -100000);
    const auto y = settings.getIntValue ("windowY", -100000);
    if (x != -100000 && y != -100000)
        setTopLeftPosition (x, y);
    else
        centreWithSize (getWidth(), getHeight());

    // The host may hold a start-up message, which is shown once here.
    if (const auto message = host.takeStartUpMessage(); message.isNotEmpty())
        showMessage ("Headphones (binaural) stay off", message);
}

StandaloneWindow::~StandaloneWindow()
{
    // The position saved here is what the constructor restores next time.
    settings.setValue ("windowX", getX());
    settings.setValue ("windowY", getY());
    // Clearing the content deletes the editor while the host member, and its processor, still
    // exist.
    clearContentComponent();
}

juce::PopupMenu StandaloneWindow::createOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (audioSettingsItem, "Audio/MIDI Settings...");
    menu.addItem (headphonesItem, "Headphones (binaural)", true, host.isHeadphonesOn());
    menu.addSeparator();
    menu.addItem (saveStateItem, "Save current state...");
    menu.addItem (loadStateItem, "Load a saved state...");
    menu.addSeparator();
    menu.addItem (resetStateItem, "Reset to default state");
    return menu;
}

// Results are MenuItem values; anything else is ignored.
void StandaloneWindow::handleMenuResult (int result)
{
    switch (result)
    {
        case audioSettingsItem: showAudioSettings(); break;
        case headphonesItem: toggleHeadphones(); break;
        case saveStateItem: askToSaveState(); break;
        case loadStateItem: askToLoadState(); break;
        case resetStateItem: host.resetToDefaultState(); break;
        default: break;
    }
}

void StandaloneWindow::closeButtonPressed()
{
    // State is saved before the application is asked to quit.
    host.saveState();
    juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    // The Options button sits 8 pixels in from the left and 8 pixels shorter than the title bar.
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

//==============================================================================================
void StandaloneWindow::showAudioSettings()
{
    // The component is released into the dialog's options, so the dialog owns and deletes it.
    auto settingsComponent = std::make_unique<AudioSettings> (host);
    // The dialog can outlive the window, hence the SafePointer; the cast also checks the content
    // is still a Content.
    settingsComponent->onMuteChanged = [safe = juce::Component::SafePointer<StandaloneWindow> (this)]
    {
        if (safe != nullptr)
            if (auto* content = dynamic_cast<Content*> (safe->getContentComponent()))
                content->setBannerShown (safe->host.isInputMuted());
    };

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (settingsComponent.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour = background();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void StandaloneWindow::toggleHeadphones()
{
    // setHeadphones returns an empty text on success and an error text otherwise, which is shown.
    if (const auto error = host.setHeadphones (!host.isHeadphonesOn()); error.isNotEmpty())
        showMessage ("Headphones (binaural) stay off", error);
}

void StandaloneWindow::askToSaveState()
{
    // The chooser is kept as a member so it lives while the async dialog is open; a new request
    // replaces the previous one.
    chooser = std::make_unique<juce::FileChooser> ("Save current state", juce::File(), "*");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this] (const juce::FileChooser& c)
                          {
                              juce::String error;
                              // An empty File result means the dialog was cancelled, so nothing is
                              // saved and no message appears.
                              if (c.getResult() != juce::File() && !host.saveStateToFile (c.getResult(), error))
                                  showMessage ("The state was not saved", error);
                          });
}

void StandaloneWindow::askToLoadState()
{
    chooser = std::make_unique<juce::FileChooser> ("Load a saved state", juce::File(), "*");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& c)
                          {
                              juce::String error;
                              // As with saving, a cancelled dialog does nothing; the host fills
                              // error on failure.
                              if (c.getResult() != juce::File() && !host.loadStateFromFile (c.getResult(), error))
                                  showMessage ("The state was not loaded", error);
                          });
}

void StandaloneWindow::showMessage (const juce::String& title, const juce::String& text)
{
    // The box is asynchronous, so no modal loop runs inside callers.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
}
} // namespace tap
