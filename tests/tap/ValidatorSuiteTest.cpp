// What hosts and plug-in validators do to a plug-in.

#include "helpers/AudioTestHelpers.h"
#include "helpers/GuiTestHelpers.h"
#include "tap/StemFormats.h"
#include "tap/TapDelayProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using tap::TapDelayProcessor;
using test::allFinite;
using test::fillNoise;

// Routes taps 0, 3, 6, 9, 12 and 15 (k steps by 3 while under 16). Each gets input 0 at −6 and a
// time of 40·k (0 up to 600), feedback 0 at −12, and a matrix send to the next tap. Tap 15 wraps
// to tap 0 through the modulo. The first three values are in the parameters' own units and pass
// through convertTo0to1; the matrix gain is set to a normalized 0.8 directly.
void routeSome (TapDelayProcessor& p)
{
    for (int k = 0; k < 16; k += 3)
    {
        auto& t = p.getTaps()[(size_t) k];
        t.inputs[0].gain->setValueNotifyingHost (t.inputs[0].gain->convertTo0to1 (-6.0f));
        t.inputs[0].time->setValueNotifyingHost (t.inputs[0].time->convertTo0to1 (40.0f * (float) k));
        t.feedback[0].gain->setValueNotifyingHost (t.feedback[0].gain->convertTo0to1 (-12.0f));
        t.matrix[(size_t) (k + 1) % 16].gain->setValueNotifyingHost (0.8f);
    }
}

// Each round creates eight processors and destroys them all when the vector leaves scope, so
// creation and teardown run back to back. Only each round's last instance has its parameter count
// checked against 1616.
TEST (Validator, ManyInstancesCreateAndDestroy)
{
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::unique_ptr<juce::AudioProcessor>> instances;
        for (int i = 0; i < 8; ++i)
            instances.emplace_back (std::make_unique<TapDelayProcessor>());
        EXPECT_EQ (instances.back()->getParameters().size(), 1616);
    }
}

// Runs every pairing of seven rates and five block sizes on one routed instance, preparing and
// releasing it each time. Each pairing processes max(2, 2048 / block) blocks: 2048 one-sample
// blocks, 4 blocks of 512, and 2 of 4096, where integer division gives 0. Even blocks are silent
// and odd ones are noise.
TEST (Validator, PreparesAtEveryRateAndBlockSize)
{
    TapDelayProcessor p;
    routeSome (p);
    juce::MidiBuffer midi;
    juce::Random random (3);

    for (const auto rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (const auto block : { 1, 7, 64, 512, 4096 })
        {
            p.prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (12, block);
            for (int i = 0; i < juce::jmax (2, 2048 / block); ++i)
            {
                if (i % 2 == 0)
                    buffer.clear();
                else
                    fillNoise (buffer, random);
                p.processBlock (buffer, midi);
                // The first non-finite sample stops the test and reports the rate and block size.
                ASSERT_TRUE (allFinite (buffer)) << rate << " Hz, " << block;
            }
            p.releaseResources();
        }
    }
}

// Tap A's input 0 is set to 0 in its own units. An impulse of 1 then goes in every block after
// each nonsense prepare: a zero block, a negative rate, a NaN rate and a negative block. The
// buffer is always 64 samples, whatever block was announced.
TEST (Validator, NonsensePrepareValuesStaySafe)
{
    // A block size of 0 once made every tap sum its input without end.
    TapDelayProcessor p;
    auto& a = p.getTaps()[0];
    a.inputs[0].gain->setValueNotifyingHost (a.inputs[0].gain->convertTo0to1 (0.0f));
    juce::MidiBuffer midi;

    for (const auto& [rate, block] : { std::pair{ 48000.0, 0 },
                                       std::pair{ -48000.0, 64 },
                                       std::pair{ std::nan (""), 64 },
                                       std::pair{ 48000.0, -5 } })
    {
        p.prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (12, 64);
        for (int i = 0; i < 200; ++i)
        {
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);
            p.processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer)) << rate << " " << block;
            // Channel 0 may never peak above the impulse's own height of 1, in any of the 200
            // blocks.
            ASSERT_LE (buffer.getMagnitude (0, 64), 1.0f) << rate << " " << block;
        }
    }
}

// A fresh instance takes each accepted stem pair as a single input bus and a single output bus,
// then is routed and fed 30 noise blocks. processBlock works in place, so the buffer has as many
// channels as the wider of the two sets.
TEST (Validator, EveryAcceptedLayoutProcesses)
{
    juce::MidiBuffer midi;
    juce::Random random (5);

    for (const auto& pair : tap::getAcceptedStemPairs())
    {
        TapDelayProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (pair.input.channelSet);
        layout.outputBuses.add (pair.output.channelSet);
        ASSERT_TRUE (p.setBusesLayout (layout)) << pair.input.name << " → " << pair.output.name;

        routeSome (p);
        p.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (juce::jmax (pair.input.channelSet.size(), pair.output.channelSet.size()), 256);
        for (int i = 0; i < 30; ++i)
        {
            fillNoise (buffer, random);
            p.processBlock (buffer, midi);
        }
        EXPECT_TRUE (allFinite (buffer)) << pair.output.name;
        // Channel 0 of the last block must carry signal for every pairing.
        EXPECT_GT (buffer.getMagnitude (0, 256), 0.0f) << pair.input.name << " → " << pair.output.name;
    }
}

// Saves a routed instance with tap index 2's x changed, restores the bytes into a fresh instance
// and saves again. Equal blocks show that the round trip neither drops nor adds state.
TEST (Validator, SavedStateRestoredAndSavedAgainIsIdentical)
{
    TapDelayProcessor a;
    routeSome (a);
    a.getTaps()[2].x->setValueNotifyingHost (0.3f);

    juce::MemoryBlock first, second;
    a.getStateInformation (first);

    TapDelayProcessor b;
    b.setStateInformation (first.getData(), (int) first.getSize());
    b.getStateInformation (second);
    EXPECT_EQ (first, second);
}

// Only the text must come back identical, not the value. Stepped or display-rounded parameters
// pass as long as their text reaches a fixed point after one parse.
TEST (Validator, EveryParameterRoundTripsThroughItsText)
{
    TapDelayProcessor p;
    for (auto* param : p.getParameters())
    {
        for (const auto v : { 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f })
        {
            const auto text = param->getText (v, 32);
            const auto parsed = param->getValueForText (text);
            ASSERT_GE (parsed, 0.0f) << param->getName (64);
            ASSERT_LE (parsed, 1.0f) << param->getName (64);
            ASSERT_EQ (param->getText (parsed, 32), text) << param->getName (64) << " at " << v;
        }
    }
}

TEST (Validator, HostResetToDefaultWorks)
{
    TapDelayProcessor p;
    for (auto* param : p.getParameters())
    {
        // Moves each parameter away first, so that setting the default is a real change that must
        // land exactly on it.
        param->setValueNotifyingHost (0.63f);
        param->setValueNotifyingHost (param->getDefaultValue());
        ASSERT_EQ (param->getValue(), param->getDefaultValue()) << param->getName (64);
        ASSERT_GE (param->getValue(), 0.0f);
        ASSERT_LE (param->getValue(), 1.0f);
    }
}

// Six times over, this opens and shows an editor, then processes eight noise blocks. The message
// loop runs after each block, so the editor's refreshes happen while audio runs.
TEST (Validator, ProcessesWhileTheEditorOpensAndCloses)
{
    TapDelayProcessor p;
    routeSome (p);
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (12, 512);
    juce::MidiBuffer midi;
    juce::Random random (7);

    for (int round = 0; round < 6; ++round)
    {
        // The test owns the editor through unique_ptr, and the processor must report it as active.
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (p.getActiveEditor(), editor.get());
        editor->setVisible (true);
        for (int i = 0; i < 8; ++i)
        {
            fillNoise (buffer, random);
            p.processBlock (buffer, midi);
            test::runMessageLoop(); // meters and views refresh from the processor
        }
        // The image is not checked; painting runs only to exercise the editor's paint code once
        // signal has flowed.
        [[maybe_unused]] const auto image = test::paintToImage (*editor);
        editor.reset();
        // Destroying the editor must clear the processor's active editor, and the one block after
        // each close must still be finite.
        EXPECT_EQ (p.getActiveEditor(), nullptr);

        fillNoise (buffer, random);
        p.processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer)) << "round " << round;
    }
}
} // namespace
