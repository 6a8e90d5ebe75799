#pragma once

#include "app/StandaloneWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tap
{
/** The Standalone application: one StandaloneWindow, its settings in
    ~/.config/Wendrel.settings (on Linux; "Application Support" on macOS).

    It replaces the framework's Standalone application (the plug-in target builds with
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP), whose holder cannot fold to headphones and read
    past the device's input channels when a device opens more than it passes on.
*/
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace tap

/** The framework's Standalone entry point asks for the application here. */
juce::JUCEApplicationBase* juce_CreateApplication();
