#pragma once

#include "tap/HostTempo.h"
#include "tap/Tap.h"
#include "vesk/dsp/CircularBuffer.h"
#include "vesk/dsp/PublishedChannelSet.h"
#include "vesk/dsp/SpeakerLayout.h"
#include "vesk/presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace vesk
{
class Scene;
}

namespace tap
{
/** The plug-in instance: sixteen delay taps, their 1616 parameters, the signal histories the
    taps read from and the output level cells the editor's meters take.

    Construction, state and the editor belong to the message thread; prepareToPlay and
    processBlock to the audio thread, which allocates and locks nothing.
*/
class TapDelayProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numTaps = 16;
    static constexpr int numLevelCells = 32;
    static constexpr int maxOutputChannels = 16;

    TapDelayProcessor();
    ~TapDelayProcessor() override;

    //==========================================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The bus rules as a plain function of the main input and output channel sets. */
    static bool isLayoutAccepted (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out);

    //==========================================================================================
    using TapArray = std::array<Tap, numTaps>;
    using LevelCells = std::array<std::atomic<float>, numLevelCells>;

    TapArray& getTaps() noexcept { return taps; }
    const TapArray& getTaps() const noexcept { return taps; }
    juce::AudioProcessorValueTreeState& getTreeState() noexcept { return treeState; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    /** The set-up of the last prepare: for the audio thread, or while nothing prepares. */
    const vesk::dsp::ProcessingSpec& getSpec() const noexcept { return spec; }
    /** The output layout of the last prepare (empty before the first), safe to read on any
        thread while a host prepares on another.
    */
    juce::AudioChannelSet getPreparedOutputLayout() const { return preparedOutputLayout.read(); }
    LevelCells& getOutputLevels() noexcept { return outputLevels; }
    vesk::PresetManager& getPresetManager() noexcept { return presetManager; }
    /** The room the open editors share, empty until the editor layer makes it (TapScene::of):
        the processor holds it without knowing its type, which the pointer's deleter does.
        Message thread only.
    */
    std::shared_ptr<vesk::Scene>& getSceneSlot() noexcept { return scene; }
    /** The host's tempo and signature as of the last block (120 BPM in 4/4 before any). */
    const HostTempo& getHostTempo() const noexcept { return hostTempo; }
    HostTempo& getHostTempo() noexcept { return hostTempo; }
    const vesk::dsp::CircularBuffer& getInputHistory() const noexcept { return inputHistory; }
    const vesk::dsp::CircularBuffer& getFeedbackHistory() const noexcept { return feedbackHistory; }

private:
    static TapArray makeTaps (TapDelayProcessor& owner);
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void processChunk (juce::AudioBuffer<float>& buffer) noexcept;
    void panTaps (juce::AudioBuffer<float>& buffer) noexcept;
    void pushPadded (vesk::dsp::CircularBuffer& ring,
                     const juce::AudioBuffer<float>& buffer,
                     int numSamples,
                     bool knownSilent) const noexcept;
    void raiseOutputLevels (const juce::AudioBuffer<float>& buffer) noexcept;

    // Declaration order is construction order: the taps' routes read the histories, the
    // value tree state takes the taps' parameters, whose time texts read the tempo.
    HostTempo hostTempo;
    vesk::dsp::CircularBuffer inputHistory;
    vesk::dsp::CircularBuffer feedbackHistory;
    TapArray taps;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState treeState;
    vesk::dsp::ProcessingSpec spec;
    // What the editor reads of spec, published by prepare.
    vesk::dsp::PublishedChannelSet<maxOutputChannels> preparedOutputLayout;
    LevelCells outputLevels{};
    // Stands in for channels a host leaves out of the buffer; sized by prepare.
    juce::AudioBuffer<float> silence;
    bool prepared = false;
    vesk::PresetManager presetManager;
    // Last, so destroyed first: the scene reads the taps and the value tree state.
    std::shared_ptr<vesk::Scene> scene;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapDelayProcessor)
};
} // namespace tap
