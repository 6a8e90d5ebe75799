/*
 * Plays the plug-in on an audio device in one of two modes chosen at each start. The first passes
 * the device to a juce::AudioProcessorPlayer; the second, used when headphones are wanted and the
 * HRTF set loads, runs the plug-in at its default output layout and folds the result to two ears.
 * audioDeviceAboutToStart sizes pointer arrays and scratch buffers from the active channel counts.
 * The callback then cuts each device block into chunks no longer than the prepared size;
 * gatherChannels points each chunk at device or scratch memory, and playChunk or foldChunk
 * processes it.
 */
#include "app/StandalonePlayer.h"

#include <algorithm>

namespace tap
{
StandalonePlayer::StandalonePlayer (juce::AudioProcessor& processorToPlay)
    : processor (processorToPlay)
    , headphoneLayout (processorToPlay.getBus (false, 0) != nullptr
                           ? processorToPlay.getBus (false, 0)->getDefaultLayout()
                           : juce::AudioChannelSet::stereo())
{
}

StandalonePlayer::~StandalonePlayer()
{
    // Detaches the processor so the processor player no longer refers to it.
    player.setProcessor (nullptr);
}

void StandalonePlayer::setHeadphones (bool shouldFold, const juce::File& file)
{
    jassert (!running);
    wantsHeadphones = shouldFold;
    sofaFile = file;
}

//==============================================================================================
void StandalonePlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto sampleRate = device->getCurrentSampleRate();
    // At least 1, so the chunk loop in the callback always advances.
    maxBlockSize = std::max (1, device->getCurrentBufferSizeSamples());
    numActiveInputs = device->getActiveInputChannels().countNumberOfSetBits();
    numActiveOutputs = device->getActiveOutputChannels().countNumberOfSetBits();

    inputs.assign ((size_t) numActiveInputs, nullptr);
    // There are at least two output slots so the fold can always write both ears, even on a
    // one-channel device; the extra slot points into spareOutputs.
    outputs.assign ((size_t) std::max (numActiveOutputs, 2), nullptr);
    // One channel of zeros, maxBlockSize long, stands in for every missing or muted input in any
    // chunk.
    silence.setSize (1, maxBlockSize);
    silence.clear();
    spareOutputs.setSize ((int) outputs.size(), maxBlockSize);

    headphoneError.clear();
    // The processor player lets go of the processor before the mode is chosen, so it cannot be
    // running the plug-in while the fold prepares it.
    player.setProcessor (nullptr);
    // Folding is tried only when it is wanted. A failure leaves headphoneError set and falls
    // through to speaker mode.
    folding = wantsHeadphones && startFolding (sampleRate, maxBlockSize, numActiveInputs);

    if (!folding)
    {
        player.setProcessor (&processor);
        player.audioDeviceAboutToStart (device);
    }

    running = true;
}

void StandalonePlayer::audioDeviceStopped()
{
    // In fold mode the processor player was never started, so the plug-in is released directly.
    if (folding)
        processor.releaseResources();
    else
        player.audioDeviceStopped();

    running = false;
}

bool StandalonePlayer::startFolding (double sampleRate, int blockSize, int numDeviceInputs)
{
    // The set is reloaded only when none is loaded, the rate changed or the file differs;
    // otherwise the loaded set is reused.
    if (!hrtf.isLoaded() || hrtf.getSampleRate() != sampleRate || hrtf.getFile() != sofaFile)
    {
        vesk::dsp::SofaHrtf fresh;
        juce::String why;
        if (!fresh.load (sofaFile, sampleRate, why))
        {
            headphoneError = "cannot read the HRTF file '" + sofaFile.getFullPathName() + "': " + why;
            return false;
        }
        // The set is replaced only after a successful load, so a failed load keeps the previous
        // one.
        hrtf = std::move (fresh);
    }

    juce::AudioProcessor::BusesLayout layout;
    // Two or more device inputs give a stereo plug-in input; one or none gives mono.
    layout.inputBuses.add (numDeviceInputs >= 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono());
    layout.outputBuses.add (headphoneLayout);
    if (!processor.setBusesLayout (layout))
    {
        headphoneError = "the plug-in refused its " + headphoneLayout.getDescription() + " layout";
        return false;
    }

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // The plug-in processes in place, so the buffer needs the larger channel count: for example,
    // stereo in and 7.1.4 out need max(2, 12) = 12 channels.
    pluginBuffer.setSize (std::max (layout.inputBuses[0].size(), headphoneLayout.size()), blockSize);
    renderer.prepare (hrtf, vesk::dsp::SpeakerLayout (headphoneLayout), blockSize);
    return true;
}

//==============================================================================================
void StandalonePlayer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                         int numInputChannels,
                                                         float* const* outputChannelData,
                                                         int numOutputChannels,
                                                         int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    // Device channels the start did not announce stay silent.
    for (int o = running ? numActiveOutputs : 0; o < numOutputChannels; ++o)
        if (outputChannelData[o] != nullptr)
            std::fill_n (outputChannelData[o], numSamples, 0.0f);

    // Output channels have just been cleared, so a stopped player leaves silence.
    if (!running)
        return;

    for (int done = 0; done < numSamples;)
    {
        // For example, with maxBlockSize 512 a 700-sample callback becomes chunks of 512 and 188.
        const auto n = std::min (maxBlockSize, numSamples - done);
        // Pointers are re-aimed for each chunk, offset by the samples already done.
        gatherChannels (inputChannelData, numInputChannels, outputChannelData, numOutputChannels, done);

        if (folding)
            foldChunk (n);
        else
            playChunk (n, context);

        done += n;
    }
}

void StandalonePlayer::gatherChannels (
    const float* const* in, int numIn, float* const* out, int numOut, int offset) noexcept
{
    const auto muted = inputMuted.load (std::memory_order_relaxed);

    for (int i = 0; i < numActiveInputs; ++i)
        inputs[(size_t) i] = !muted && i < numIn && in[i] != nullptr ? in[i] + offset : silence.getReadPointer (0);

    for (int o = 0; o < (int) outputs.size(); ++o)
        outputs[(size_t) o] = o < numOut && o < numActiveOutputs && out[o] != nullptr
            ? out[o] + offset
            : spareOutputs.getWritePointer (o);
}

void StandalonePlayer::playChunk (int numSamples, const juce::AudioIODeviceCallbackContext& context) noexcept
{
    // Passes the channel counts announced at start rather than this callback's counts, so the
    // processor player sees the same channels every time.
    player.audioDeviceIOCallbackWithContext (inputs.data(),
                                             numActiveInputs,
                                             outputs.data(),
                                             numActiveOutputs,
                                             numSamples,
                                             context);
}

void StandalonePlayer::foldChunk (int numSamples) noexcept
{
    // Wraps pluginBuffer's memory at the chunk's length, so nothing is allocated.
    juce::AudioBuffer<float> block (pluginBuffer.getArrayOfWritePointers(), pluginBuffer.getNumChannels(), numSamples);
    // Cleared so plug-in channels that get no input start at zero.
    block.clear();

    const auto numPluginInputs = processor.getMainBusNumInputChannels();
    // c % numActiveInputs repeats the device inputs: one device input feeds both channels of a
    // stereo plug-in input. With no device inputs nothing is copied and the input stays silent.
    for (int c = 0; c < numPluginInputs && numActiveInputs > 0; ++c)
        block.copyFrom (c, 0, inputs[(size_t) (c % numActiveInputs)], numSamples);

    processor.processBlock (block, midi);
    // On a one-channel device the right ear lands in a spareOutputs row, and the next step mixes
    // it back.
    renderer.process (block.getArrayOfReadPointers(), outputs[0], outputs[1], numSamples);

    // A one-channel device gets both ears.
    if (numActiveOutputs == 1)
        for (int t = 0; t < numSamples; ++t)
            outputs[0][t] = 0.5f * (outputs[0][t] + outputs[1][t]);

    // Active outputs past the two ears are silenced.
    for (int o = 2; o < numActiveOutputs; ++o)
        std::fill_n (outputs[(size_t) o], numSamples, 0.0f);
}
} // namespace tap
