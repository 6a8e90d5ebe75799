#pragma once

#include "vesk/dsp/HeadphoneRenderer.h"
#include "vesk/dsp/SofaHrtf.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <vector>

namespace tap
{
/** The Standalone application's audio callback: runs the plug-in on the device's channels.

    On speakers (the default) it hands the device to the framework's processor player, which
    picks the plug-in's layout from the device's channel counts. With headphones it keeps the
    plug-in's own output layout (its default bus, 7.1.4) whatever the device has, and folds
    that layout into the device's first two outputs with a vesk::dsp::HeadphoneRenderer.

    Devices may call back with fewer channels than they report active (ALSA opens two capture
    channels for a one-channel request but passes one): the player always hands on exactly the
    channels it was told of at the start, silence standing in for any the device left out, and
    never reads past the device's arrays. Long device blocks are cut to the prepared size.

    The mode and the HRTF set change only between audioDeviceStopped and
    audioDeviceAboutToStart: the owner removes the callback from its device manager, changes
    them and adds it again. The audio callback allocates nothing; the input mute is atomic.
*/
class StandalonePlayer : public juce::AudioIODeviceCallback
{
public:
    explicit StandalonePlayer (juce::AudioProcessor& processorToPlay);
    ~StandalonePlayer() override;

    /** Folds to headphones from the next start, with the set read from the SOFA file (loaded
        at the device's rate when it starts); off plays the speaker layout as the device has it.
    */
    void setHeadphones (bool shouldFold, const juce::File& sofaFile);

    bool isFoldingToHeadphones() const noexcept { return folding; }

    /** Why the last start could not fold (the SOFA file could not be read); empty otherwise.
        The player then plays as on speakers.
    */
    const juce::String& getHeadphoneError() const noexcept { return headphoneError; }

    /** Silences the device's inputs (against a feedback loop through speakers and microphone). */
    void setInputMuted (bool shouldMute) noexcept { inputMuted = shouldMute; }

    //==========================================================================================
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;

private:
    bool startFolding (double sampleRate, int blockSize, int numDeviceInputs);
    void gatherChannels (
        const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int offset) noexcept;
    void playChunk (int numSamples, const juce::AudioIODeviceCallbackContext& context) noexcept;
    void foldChunk (int numSamples) noexcept;

    juce::AudioProcessor& processor;
    juce::AudioProcessorPlayer player;
    const juce::AudioChannelSet headphoneLayout;

    bool wantsHeadphones = false;
    juce::File sofaFile;
    vesk::dsp::SofaHrtf hrtf;
    vesk::dsp::HeadphoneRenderer renderer;
    juce::String headphoneError;

    // Fixed from start to stop.
    bool folding = false;
    bool running = false;
    int maxBlockSize = 0;
    int numActiveInputs = 0, numActiveOutputs = 0;
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
    juce::AudioBuffer<float> silence, spareOutputs, pluginBuffer;
    juce::MidiBuffer midi;

    std::atomic<bool> inputMuted{ true };
};
} // namespace tap
