#pragma once

#include "app/StandaloneHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tap
{
/** The Standalone application's window: the plug-in's editor under a title bar with an
    Options menu (audio settings, the headphone fold, saving, loading and resetting the
    plug-in state). Message thread only.
*/
class StandaloneWindow : public juce::DocumentWindow
{
public:
    enum MenuItem
    {
        audioSettingsItem = 1,
        saveStateItem,
        loadStateItem,
        resetStateItem,
        headphonesItem
    };

    StandaloneWindow (const juce::String& title, juce::PropertySet& settings);
    ~StandaloneWindow() override;

    StandaloneHost& getHost() noexcept { return host; }

    /** The Options menu as it is now (the headphone item ticked when on). */
    juce::PopupMenu createOptionsMenu() const;
    void handleMenuResult (int result);

    void closeButtonPressed() override;
    void resized() override;

private:
    void showAudioSettings();
    void toggleHeadphones();
    void askToSaveState();
    void askToLoadState();
    void showMessage (const juce::String& title, const juce::String& text);

    juce::PropertySet& settings;
    StandaloneHost host;
    juce::TextButton optionsButton{ "Options" };
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (StandaloneWindow)
};
} // namespace tap
