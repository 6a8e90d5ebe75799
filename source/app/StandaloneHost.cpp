/*
 * Owns one plug-in instance, the StandalonePlayer that plays it and the device manager, and keeps
 * the settings file in step with them. Construction restores the plug-in state, the input mute and
 * the headphone choice, then opens the device with its saved set-up; destruction writes the state
 * and the device set-up back. Headphone changes go through restartWith, which detaches the player
 * from the device, changes its mode and attaches it again, because the player takes a new mode
 * only between stop and start.
 */
#include "app/StandaloneHost.h"

#include "tap/TapDelayProcessor.h"
#include "vesk/dsp/SofaHrtf.h"
#include "vesk/files/AtomicFileWriter.h"
#include "vesk/files/RegularFile.h"

namespace tap
{
namespace
{
    // 16 × 1024 × 1024 = 16,777,216 bytes is the most a state file may hold when loaded.
    constexpr juce::int64 maxStateFileBytes = juce::int64{ 16 } * 1024 * 1024;

    std::unique_ptr<juce::AudioProcessor> createPlugin()
    {
        // What the framework's Standalone does, undone after: the type is global.
        const juce::ScopedValueSetter<juce::AudioProcessor::WrapperType> wrapper (
            juce::PluginHostType::jucePlugInClientCurrentWrapperType,
            juce::AudioProcessor::wrapperType_Standalone);
        auto plugin = std::make_unique<TapDelayProcessor>();
        plugin->disableNonMainBuses();
        return plugin;
    }
} // namespace

StandaloneHost::StandaloneHost (juce::PropertySet& settingsToUse, bool openDevice)
    : settings (settingsToUse)
    , processor (createPlugin())
    , player (std::make_unique<StandalonePlayer> (*processor))
{
    juce::MemoryBlock data;
    // A missing or undecodable value leaves the processor in its default state.
    if (data.fromBase64Encoding (settings.getValue (stateKey)) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());

    player->setInputMuted (settings.getBoolValue (muteInputKey, true));

    const auto wantsHeadphones = settings.getBoolValue (headphonesKey, false);
    // The mode is set before the device opens, so the first start already folds when headphones
    // are remembered.
    player->setHeadphones (wantsHeadphones, getSofaFile());

    if (openDevice)
    {
        const auto saved = settings.getXmlValue (audioSetupKey);
        // The final true makes the manager fall back to the default device when the saved set-up
        // is missing or fails.
        deviceManager.initialise (processor->getMainBusNumInputChannels(),
                                  processor->getMainBusNumOutputChannels(),
                                  saved.get(),
                                  true);
        // Adding the callback to a running device starts the player through
        // audioDeviceAboutToStart.
        deviceManager.addAudioCallback (player.get());
        deviceOpen = true;
    }

    // A fold error only exists after a start, so without an open device this never triggers.
    if (wantsHeadphones && player->getHeadphoneError().isNotEmpty())
    {
        startUpMessage = player->getHeadphoneError();
        // The player falls back to speakers, and the choice is stored as off so the next launch
        // does not fail the same way.
        restartWith (false);
        settings.setValue (headphonesKey, false);
    }
}

StandaloneHost::~StandaloneHost()
{
    // State is taken while the processor still exists.
    saveState();

    if (deviceOpen)
    {
        if (auto xml = deviceManager.createStateXml())
            settings.setValue (audioSetupKey, xml.get());
        deviceManager.removeAudioCallback (player.get());
    }

    // The player holds a reference to the processor, so it is destroyed first.
    player = nullptr;
    processor = nullptr;
}

//==============================================================================================
juce::String StandaloneHost::setHeadphones (bool shouldFold)
{
    if (shouldFold)
    {
        // Read once before the device stops, so an unreadable file never interrupts the sound.
        vesk::dsp::SofaHrtf check;
        juce::String why;
        // Without a current device the file is checked at 48 kHz, while the player loads it again
        // at the device's rate when it starts.
        const auto rate = deviceManager.getCurrentAudioDevice() != nullptr
            ? deviceManager.getCurrentAudioDevice()->getCurrentSampleRate()
            : 48000.0;
        if (!check.load (getSofaFile(), rate, why))
        {
            settings.setValue (headphonesKey, false);
            return "cannot read the HRTF file '" + getSofaFile().getFullPathName() + "': " + why;
        }
    }

    auto error = restartWith (shouldFold);
    // The choice is stored as on only when the restart folded without error.
    settings.setValue (headphonesKey, shouldFold && error.isEmpty());

    if (error.isNotEmpty())
        restartWith (false);

    return error;
}

juce::String StandaloneHost::restartWith (bool shouldFold)
{
    if (deviceOpen)
        deviceManager.removeAudioCallback (player.get());

    player->setHeadphones (shouldFold, getSofaFile());

    if (deviceOpen)
        deviceManager.addAudioCallback (player.get());

    // Without an open device no start has happened, so no fold error can be reported.
    return shouldFold && deviceOpen ? player->getHeadphoneError() : juce::String();
}

juce::String StandaloneHost::takeStartUpMessage()
{
    // Returns the message and leaves it empty, so it is shown at most once.
    return std::exchange (startUpMessage, {});
}

void StandaloneHost::setInputMuted (bool shouldMute)
{
    player->setInputMuted (shouldMute);
    settings.setValue (muteInputKey, shouldMute);
}

bool StandaloneHost::isInputMuted() const
{
    // Reads the remembered setting rather than the player, defaulting to muted.
    return settings.getBoolValue (muteInputKey, true);
}

juce::File StandaloneHost::getSofaFile() const
{
    const auto path = settings.getValue (hrtfFileKey).trim();
    // An empty or relative path falls back to the default set.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : vesk::dsp::SofaHrtf::getDefaultFile();
}

//==============================================================================================
void StandaloneHost::saveState()
{
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    settings.setValue (stateKey, data.toBase64Encoding());
}

bool StandaloneHost::saveStateToFile (const juce::File& file, juce::String& error)
{
    juce::MemoryBlock data;
    processor->getStateInformation (data);

    const auto written = vesk::AtomicFileWriter::write (file, data.getData(), data.getSize());
    error = written.error;
    return written.ok;
}

bool StandaloneHost::loadStateFromFile (const juce::File& file, juce::String& error)
{
    juce::MemoryBlock data;
    if (!vesk::readRegularFile (file, maxStateFileBytes, data, error))
    {
        error = "it " + error;
        return false;
    }

    // The bytes are handed to the processor as read; the reader only limits their size.
    processor->setStateInformation (data.getData(), (int) data.getSize());
    return true;
}

void StandaloneHost::resetToDefaultState()
{
    // A freshly constructed processor's state is the default. Loading it through
    // setStateInformation resets the live instance without replacing the object the player and
    // device hold.
    TapDelayProcessor fresh;
    juce::MemoryBlock data;
    fresh.getStateInformation (data);
    processor->setStateInformation (data.getData(), (int) data.getSize());
}
} // namespace tap
