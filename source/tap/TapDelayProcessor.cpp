#include "tap/TapDelayProcessor.h"

#include "tap/StateBlockCheck.h"
#include "tap/WendrelProduct.h"

#include "vesk/config/ParameterRegistry.h"
#include "vesk/dsp/SampleGuard.h"
#include "vesk/dsp/WeightedSum.h"
#include "vesk/presets/ParameterValues.h"

#include <cmath>

#include <utility>

namespace tap
{
namespace
{
    bool isAmbisonic (int type) noexcept
    {
        // ACN 0–3 and 4–35 as JUCE 7 numbers them; JUCE 8 adds ACN 36–63 at 72–99.
        return (type >= 24 && type <= 27) || (type >= 30 && type <= 61) || (type >= 72 && type <= 99);
    }

    bool isNamedSpeaker (int type) noexcept
    {
        return type > juce::AudioChannelSet::unknown && type < juce::AudioChannelSet::discreteChannel0;
    }

    template <typename Predicate>
    bool anyChannel (const juce::AudioChannelSet& set, Predicate predicate)
    {
        for (int i = 0; i < set.size(); ++i)
            if (predicate (static_cast<int> (set.getTypeOfChannel (i))))
                return true;

        return false;
    }

    template <size_t... index>
    TapDelayProcessor::TapArray makeTapArray (TapDelayProcessor& owner, std::index_sequence<index...>)
    {
        return { Tap (juce::String::charToString (static_cast<juce::juce_wchar> ('A' + index)), owner)... };
    }
} // namespace

TapDelayProcessor::TapArray TapDelayProcessor::makeTaps (TapDelayProcessor& owner)
{
    return makeTapArray (owner, std::make_index_sequence<numTaps>());
}

TapDelayProcessor::TapDelayProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::mono(), true)
                                .withOutput ("Output", juce::AudioChannelSet::create7point1point4(), true))
    , taps (makeTaps (*this))
    , treeState (*this, &undoManager, "Wendrel", createParameterLayout())
    // Every parameter in the registry: "Initialize" returns each to its default.
    , presetManager (treeState, getWendrelProductInfo(), "tappreset", vesk::config::makeParameterRegistry (*this))
{
    for (size_t k = 0; k < taps.size(); ++k)
        taps[k].colour =
            juce::Colour::fromHSV (static_cast<float> (k) / static_cast<float> (numTaps), 0.8333333f, 0.7058824f, 1.0f);
}

TapDelayProcessor::~TapDelayProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout TapDelayProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (auto& t : taps)
        layout.add (t.createParameters());

    return layout;
}

//==============================================================================================
const juce::String TapDelayProcessor::getName() const
{
    return "Wendrel";
}

void TapDelayProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const auto in = getChannelLayoutOfBus (true, 0);
    const auto out = getChannelLayoutOfBus (false, 0);

    // A host's block size of 0 or a rate that is not a positive number would leave the taps
    // without a work buffer or the rings without a valid length: take 1 in their place.
    const auto safeBlockSize = juce::jlimit (1, 1 << 20, maximumBlockSize);
    const auto ringRate = std::isfinite (sampleRate) && sampleRate > 0.0 ? juce::jmin (sampleRate, 1.0e6) : 1.0;

    spec.sampleRate = juce::jmax (ringRate, 1.0);
    spec.blockSize = safeBlockSize;
    spec.inputLayout = vesk::dsp::SpeakerLayout (in);
    spec.outputLayout = vesk::dsp::SpeakerLayout (out);
    preparedOutputLayout.publish (out);

    const auto length = static_cast<int> (ringRate * 3.0 + 2 * safeBlockSize);
    inputHistory.prepare (in.size(), length);

    for (auto& t : taps)
        t.prepare (spec);

    for (auto& cell : outputLevels)
        cell.store (0.0f);

    feedbackHistory.prepare (out.size(), length);
    silence.setSize (1, safeBlockSize);
    silence.clear();
    prepared = true;
}

void TapDelayProcessor::releaseResources() {}

void TapDelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    hostTempo.update (getPlayHead());

    // A host that processes before preparing gets silence: the rings have no storage yet.
    if (!prepared)
    {
        buffer.clear();
        return;
    }

    // Hosts may send more than the prepared block size: such a block runs as consecutive
    // chunks, exactly as if the host had sent them one by one.
    const auto total = buffer.getNumSamples();
    const auto chunkSize = juce::jmax (1, spec.blockSize);

    for (int start = 0; start < total; start += chunkSize)
    {
        // A view of up to 31 channels uses the buffer's own preallocated pointer space.
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(),
                                        buffer.getNumChannels(),
                                        start,
                                        juce::jmin (chunkSize, total - start));
        processChunk (chunk);
    }
}

void TapDelayProcessor::processChunk (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    // The host's buffer may be marked clear while holding samples written through raw
    // pointers: its flag is not trusted.
    pushPadded (inputHistory, buffer, numSamples, false);

    for (auto& t : taps)
        t.gather (numSamples, inputHistory.getNumChannels());

    buffer.clear();

    for (auto& t : taps)
        t.render (numSamples);

    panTaps (buffer);

    // The output feeds back: no NaN or infinity may stay in the feedback ring.
    if (!buffer.hasBeenCleared())
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            vesk::dsp::zeroNonFinite (buffer.getWritePointer (c), numSamples);

    raiseOutputLevels (buffer);
    pushPadded (feedbackHistory, buffer, numSamples, buffer.hasBeenCleared());
}

// Each output channel gathers every tap's share in tap order, in one pass over tiles of the
// channel: every sample sees the same additions in the same order as tap after tap adding
// its whole signal, without reading and writing the channel once per tap.
void TapDelayProcessor::panTaps (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    std::array<const float*, numTaps> sources{};
    std::array<float, numTaps> gains{};
    bool anyTap = false;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        int count = 0;

        for (auto& t : taps)
        {
            const auto* signal = t.getOutputSignal();
            if (signal == nullptr)
                continue;

            anyTap = true;
            const auto& panGains = t.getPanGains();
            if (c < static_cast<int> (panGains.size()) && panGains[(size_t) c] != 0.0f)
            {
                sources[(size_t) count] = signal;
                gains[(size_t) count++] = panGains[(size_t) c];
            }
        }

        if (count > 0)
            vesk::dsp::addWeightedSum (buffer.getWritePointer (c), sources.data(), gains.data(), count, numSamples);
    }

    // A tap that adds only zeros still counts, as it did when each tap added its own share.
    if (anyTap)
        buffer.setNotClear();
}

// A host may hand over fewer channels than the buses have (hosts should not, but some do):
// the missing channels count as silence, so every ring still moves on by the block.
void TapDelayProcessor::pushPadded (vesk::dsp::CircularBuffer& ring,
                                    const juce::AudioBuffer<float>& buffer,
                                    int numSamples,
                                    bool knownSilent) const noexcept
{
    std::array<const float*, maxOutputChannels> channels{};
    const auto numChannels = juce::jmin (ring.getNumChannels(), maxOutputChannels);

    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] = c < buffer.getNumChannels() ? buffer.getReadPointer (c) : silence.getReadPointer (0);

    ring.push (channels.data(), numChannels, numSamples, knownSilent);
}

void TapDelayProcessor::raiseOutputLevels (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    if (numChannels < 1 || numChannels > numLevelCells)
        return;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& cell = outputLevels[(size_t) c];
        // Finite: the output was cleaned before it is measured.
        const auto peak = vesk::dsp::peakMagnitude (buffer.getReadPointer (c), buffer.getNumSamples());
        // A store, not an exchange: the old value is not wanted, and an exchange would wait for
        // every pending store of the block to drain first.
        cell.store (juce::jmax (std::abs (cell.load()), peak), std::memory_order_release);
    }
}

double TapDelayProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool TapDelayProcessor::acceptsMidi() const
{
    return false;
}
bool TapDelayProcessor::producesMidi() const
{
    return false;
}
bool TapDelayProcessor::isMidiEffect() const
{
    return false;
}

bool TapDelayProcessor::hasEditor() const
{
    return true;
}
int TapDelayProcessor::getNumPrograms()
{
    return 1;
}
int TapDelayProcessor::getCurrentProgram()
{
    return 0;
}
void TapDelayProcessor::setCurrentProgram (int) {}
const juce::String TapDelayProcessor::getProgramName (int)
{
    // Hosts and validators list the one program by name; an empty name reads as a fault.
    return "Default";
}
void TapDelayProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================================
void TapDelayProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream stream (destData, false);
    // copyState() first writes pending parameter values into the tree, so a change made just
    // before the host saves is not lost.
    treeState.copyState().writeToStream (stream);
}

void TapDelayProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = readStateBlock (data, static_cast<size_t> (sizeInBytes));

    if (!tree.isValid())
        return;

    vesk::replaceUnusableValuesWithDefaults (tree, treeState);

    // The host may call from any thread while the value tree state's timer writes parameter
    // values into the tree on the message thread: the swap must take the lock that write
    // takes. replaceState also clears the undo history, whose steps point into the tree being
    // replaced and could no longer change anything.
    treeState.replaceState (tree);
    vesk::writeStateValuesToParameters (treeState);
}

//==============================================================================================
bool TapDelayProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return isLayoutAccepted (layouts.getMainInputChannelSet(), layouts.getMainOutputChannelSet());
}

bool TapDelayProcessor::isLayoutAccepted (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    using CS = juce::AudioChannelSet;

    return (in == CS::mono() || in == CS::stereo() || in == out) && out.size() <= maxOutputChannels
        && !anyChannel (out, isAmbisonic) && !out.isDisabled() && anyChannel (out, isNamedSpeaker) && out.size() >= 2
        && !anyChannel (out, [] (int t) { return t == CS::leftCentre || t == CS::rightCentre; });
}
} // namespace tap

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tap::TapDelayProcessor();
}
