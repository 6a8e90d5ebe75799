// Everything a host may do at once: an audio thread with blocks of 1 to 4 times the prepared
// size, a second thread automating random parameters as fast as it can, and the message
// thread saving and restoring the state, loading presets and opening and closing the editor.
// Run it longer with WENDREL_STRESS_SECONDS; under a display (Xvfb) the editor goes on the
// desktop as a real window.

#include "helpers/AudioTestHelpers.h"
#include "helpers/GuiTestHelpers.h"
#include "tap/TapDelayProcessor.h"
#include "tap/editor/TapDelayEditor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace
{
using tap::TapDelayProcessor;

constexpr int preparedBlock = 256;

juce::MemoryBlock save (TapDelayProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (TapDelayProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

/** A thread that runs its owner's loop until stopped; the last member of its owner, so that it
    starts once everything the loop uses exists.
*/
class LoopThread
{
public:
    template <typename Loop>
    explicit LoopThread (Loop loop)
        : thread ([this, loop] { loop (keepGoing); })
    {
    }

    ~LoopThread() { stop(); }

    void stop()
    {
        keepGoing = false;
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> keepGoing{ true };
    std::thread thread;
};

/** The host's audio thread: varying block sizes into one buffer allocated up front. */
struct AudioThread
{
    explicit AudioThread (TapDelayProcessor& p)
        : processor (p)
    {
    }

    void run (const std::atomic<bool>& keepGoing)
    {
        juce::AudioBuffer<float> storage (
            juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
            4 * preparedBlock);
        juce::MidiBuffer midi;
        juce::Random random (11);
        while (keepGoing)
        {
            const auto size = 1 + random.nextInt (4 * preparedBlock);
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), storage.getNumChannels(), size);
            test::fillNoise (block, random, 0.5f);
            processor.processBlock (block, midi);
            if (!test::allFinite (block))
                ++nonFiniteBlocks;
            ++blocks;
        }
    }

    TapDelayProcessor& processor;
    std::atomic<int> blocks{ 0 }, nonFiniteBlocks{ 0 };
    LoopThread thread{ [this] (const std::atomic<bool>& keepGoing) { run (keepGoing); } };
};

/** A control surface automating random parameters through the parameter objects. */
struct AutomationThread
{
    explicit AutomationThread (TapDelayProcessor& p)
        : parameters (p.getParameters())
    {
    }

    void run (const std::atomic<bool>& keepGoing)
    {
        juce::Random random (12);
        while (keepGoing)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();
            ++changes;
        }
    }

    const juce::Array<juce::AudioProcessorParameter*>& parameters;
    std::atomic<int> changes{ 0 };
    LoopThread thread{ [this] (const std::atomic<bool>& keepGoing) { run (keepGoing); } };
};

/** The message thread's share: one randomly chosen host action. */
struct MessageThreadActions
{
    explicit MessageThreadActions (TapDelayProcessor& p)
        : processor (p)
    {
        presets = juce::File (WENDREL_FACTORY_PRESET_DIR).findChildFiles (juce::File::findFiles, true, "*.tappreset");
    }

    void runOne()
    {
        switch (random.nextInt (4))
        {
            case 0: restore (processor, save (processor)); break;
            case 1: processor.getPresetManager().loadPresetFile (presets[random.nextInt (presets.size())]); break;
            case 2: openAndCloseEditor(); break;
            default: test::runMessageLoop(); break;
        }
        ++actions;
    }

    void openAndCloseEditor()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        test::runMessageLoop();
        [[maybe_unused]] const auto image = test::paintToImage (*editor);
        test::runMessageLoop();
    }

    TapDelayProcessor& processor;
    juce::Array<juce::File> presets;
    juce::Random random{ 13 };
    int actions = 0;
};

TEST (Stress, AudioAutomationAndMessageThreadTogether)
{
    const auto seconds = test::environmentNumber ("WENDREL_STRESS_SECONDS", 3.0);
    TapDelayProcessor p;
    p.prepareToPlay (48000.0, preparedBlock);
    MessageThreadActions host (p);
    ASSERT_FALSE (host.presets.isEmpty());

    AudioThread audio (p);
    AutomationThread automation (p);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto end = start + 1000.0 * seconds;
    juce::MemoryBlock restored;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        host.runOne();
        if (restored.isEmpty() && juce::Time::getMillisecondCounterHiRes() > (start + end) / 2.0)
            restored = save (p); // mid-run, with automation in full flight
    }

    // The last restore, once nothing else writes parameters: the state must be what was restored.
    automation.thread.stop();
    test::runMessageLoop();
    restore (p, restored);
    test::runMessageLoop();
    const auto afterRestore = save (p);
    audio.thread.stop();

    EXPECT_EQ (afterRestore, restored);
    EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_GT (automation.changes.load(), 0);
    std::cout << "[ stress   ] " << seconds << " s: " << audio.blocks.load() << " blocks, " << automation.changes.load()
              << " parameter changes, " << host.actions << " host actions\n";
}
} // namespace

namespace
{
/** A host that restores the state from a thread of its own, as hosts do when they load a
    project or recall a setting, while the message thread runs the value tree state's timer.
*/
struct HostRestoreThread
{
    HostRestoreThread (TapDelayProcessor& p, juce::MemoryBlock block)
        : processor (p)
        , state (std::move (block))
    {
    }

    void run (const std::atomic<bool>& keepGoing)
    {
        while (keepGoing)
        {
            restore (processor, state);
            ++restorations;
        }
    }

    TapDelayProcessor& processor;
    const juce::MemoryBlock state;
    std::atomic<int> restorations{ 0 };
    LoopThread thread{ [this] (const std::atomic<bool>& keepGoing) { run (keepGoing); } };
};

TEST (Stress, RestoreFromAHostThreadWhileTheTimerWritesTheState)
{
    const auto seconds = juce::jmin (2.0, test::environmentNumber ("WENDREL_STRESS_SECONDS", 2.0));
    TapDelayProcessor p;
    p.prepareToPlay (48000.0, preparedBlock);
    const auto original = save (p);

    AudioThread audio (p);
    AutomationThread automation (p);
    HostRestoreThread host (p, original);

    // The message thread: the value tree state's timer and the preset manager's updates. On a
    // loaded machine (or under ThreadSanitizer) restorations come slowly: the run lasts until
    // enough of them overlapped the timer, within a generous bound.
    constexpr int enoughRestorations = 11;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto end = start + 1000.0 * seconds, limit = start + 60000.0;
    while (juce::Time::getMillisecondCounterHiRes() < limit
           && (juce::Time::getMillisecondCounterHiRes() < end || host.restorations.load() < enoughRestorations))
        test::runMessageLoop();

    host.thread.stop();
    automation.thread.stop();
    audio.thread.stop();
    test::runMessageLoop();
    restore (p, original);
    test::runMessageLoop();

    EXPECT_EQ (save (p), original);
    EXPECT_GE (host.restorations.load(), enoughRestorations);
    EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);
}
} // namespace

namespace
{
/** A host that switches the output between two layouts and prepares again from a thread of
    its own, as hosts do when the user picks another speaker set-up, while the message thread
    steps the open editor's frames.
*/
TEST (Stress, PrepareOnAHostThreadWhileTheEditorStepsFrames)
{
    using CS = juce::AudioChannelSet;
    const std::array<CS, 2> layouts{ CS::stereo(), CS::create7point1point4() };
    const auto seconds = juce::jmin (1.0, test::environmentNumber ("WENDREL_STRESS_SECONDS", 1.0));

    TapDelayProcessor p;
    p.prepareToPlay (48000.0, preparedBlock);
    tap::TapDelayEditor editor (p);
    std::atomic<int> prepares{ 0 };
    int frames = 0, unknownFormats = 0;

    {
        LoopThread host (
            [&] (const std::atomic<bool>& keepGoing)
            {
                for (size_t i = 0; keepGoing; ++i)
                {
                    juce::AudioProcessor::BusesLayout layout;
                    layout.inputBuses.add (CS::mono());
                    layout.outputBuses.add (layouts[i % layouts.size()]);
                    p.setBusesLayout (layout);
                    p.prepareToPlay (48000.0, preparedBlock);
                    ++prepares;
                }
            });

        const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;
        while (juce::Time::getMillisecondCounterHiRes() < end || prepares.load() < 4)
        {
            editor.frameStep();
            const auto& shown = editor.getMeters().getChannelFormat();
            if (shown != layouts[0] && shown != layouts[1])
                ++unknownFormats;
            ++frames;
        }
    }

    // Once the host is done, the next frame shows what it prepared last.
    editor.frameStep();
    EXPECT_EQ (editor.getMeters().getChannelFormat(), p.getChannelLayoutOfBus (false, 0));
    EXPECT_EQ (editor.getMeters().getNumChannels(), p.getChannelLayoutOfBus (false, 0).size());
    EXPECT_EQ (unknownFormats, 0);
    EXPECT_GT (frames, 0);
}
} // namespace
