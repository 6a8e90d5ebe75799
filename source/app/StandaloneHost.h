#pragma once

#include "app/StandalonePlayer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tap
{
/** What the Standalone application runs: one plug-in instance on the computer's audio device,
    with its state, the device set-up and the application's choices kept in a settings file.

    Settings (the framework's Standalone used the same names, so earlier settings carry over):
    "filterState" (the plug-in state, base 64), "audioSetup" (the device), "shouldMuteInput"
    (on by default, against feedback through speakers and microphone), "headphones" (the
    binaural fold, off by default) and "hrtfFile" (the fold's SOFA file when it is not the
    system's default set; set by hand).

    Message thread only.
*/
class StandaloneHost
{
public:
    static constexpr const char* headphonesKey = "headphones";
    static constexpr const char* muteInputKey = "shouldMuteInput";
    static constexpr const char* stateKey = "filterState";
    static constexpr const char* audioSetupKey = "audioSetup";
    static constexpr const char* hrtfFileKey = "hrtfFile";

    /** Creates the plug-in, restores its state, opens the device and starts playing. With
        openDevice false no device is opened (for tests, which start the player themselves).
    */
    explicit StandaloneHost (juce::PropertySet& settings, bool openDevice = true);

    /** Saves everything and stops. */
    ~StandaloneHost();

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    StandalonePlayer& getPlayer() noexcept { return *player; }

    /** Turns the headphone fold on or off and remembers the choice. Turning it on reads the
        SOFA file first: when it cannot be read the fold stays off, the setting too, and the
        reason comes back. Empty on success.
    */
    juce::String setHeadphones (bool shouldFold);
    /** The choice as remembered (the fold starts whenever a device does). */
    bool isHeadphonesOn() const { return settings.getBoolValue (headphonesKey, false); }

    /** The reason a remembered fold could not start, once, after construction. */
    juce::String takeStartUpMessage();

    void setInputMuted (bool shouldMute);
    bool isInputMuted() const;

    /** The SOFA file of the fold: the settings' "hrtfFile", or the system's default set. */
    juce::File getSofaFile() const;

    void saveState();
    bool saveStateToFile (const juce::File& file, juce::String& error);
    bool loadStateFromFile (const juce::File& file, juce::String& error);
    void resetToDefaultState();

private:
    juce::String restartWith (bool shouldFold);

    juce::PropertySet& settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<StandalonePlayer> player;
    juce::AudioDeviceManager deviceManager;
    bool deviceOpen = false;
    juce::String startUpMessage;
};
} // namespace tap
