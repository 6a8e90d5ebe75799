#include "helpers/ScopedHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#if defined(WENDREL_VST3_BUNDLE) && defined(WENDREL_LV2_BUNDLE) && defined(WENDREL_LV2_URI)

namespace
{
using CS = juce::AudioChannelSet;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int routeDelaySamples = 480; // 10 ms
constexpr float halfPower = 0.70710677f;

/** The 101 parameter names of each of the 16 taps, sorted. */
juce::StringArray expectedParameterNames()
{
    juce::StringArray names;
    for (char tap = 'A'; tap <= 'P'; ++tap)
    {
        const auto prefix = juce::String ("Tap-") + tap + " ";
        names.addArray ({ prefix + "Active", prefix + "X", prefix + "Y", prefix + "Z", prefix + "Output" });

        for (int i = 0; i < 16; ++i)
        {
            const auto source = juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i));
            names.addArray ({ prefix + "Input-" + juce::String (i),
                              prefix + "Input-Time-" + juce::String (i),
                              prefix + "Input-from-" + source,
                              prefix + "Time-from-" + source,
                              prefix + "Feedback-" + juce::String (i),
                              prefix + "Feedback-Time-" + juce::String (i) });
        }
    }
    names.sort (false);
    return names;
}

/** Loads the built plug-in through one of the framework's hosting formats, inside a
    temporary HOME whose ~/.lv2 holds only the built bundle.
*/
class HostedPlugin : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (home.linkLv2Bundle (juce::File (WENDREL_LV2_BUNDLE)));

        // The LV2 format scans its search path when it is created, so HOME is set first.
        if (isVst3())
            formats.addFormat (new juce::VST3PluginFormat());
        else
            formats.addFormat (new juce::LV2PluginFormat());
    }

    static bool isVst3() { return juce::String (GetParam()) == "VST3"; }

    juce::AudioPluginFormat& format() { return *formats.getFormat (0); }

    std::unique_ptr<juce::PluginDescription> findDescription()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        juce::String identifier = WENDREL_VST3_BUNDLE;

        // The LV2 format has already loaded every bundle on its default path, ~/.lv2 included.
        if (!isVst3())
            identifier = WENDREL_LV2_URI;

        format().findAllTypesForFile (found, identifier);
        EXPECT_EQ (found.size(), 1);
        return found.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*found[0]);
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description)
    {
        juce::String error;
        auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (1024) == name)
                return p;

        return nullptr;
    }

    /** The plug-in's own parameters: all but the bypass control a VST3 wrapper adds. */
    static std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
    {
        std::vector<juce::AudioProcessorParameter*> own;
        for (auto* p : instance.getParameters())
            if (p != instance.getBypassParameter())
                own.push_back (p);

        return own;
    }

    /** Routes input 0 of tap A at 0 dB with a delay of 10 ms (time range 0 to 3000 ms). */
    static void routeInputToTapA (juce::AudioPluginInstance& instance)
    {
        auto* gain = findParameter (instance, "Tap-A Input-0");
        auto* time = findParameter (instance, "Tap-A Input-Time-0");
        ASSERT_NE (gain, nullptr);
        ASSERT_NE (time, nullptr);
        gain->setValueNotifyingHost (1.0f);
        time->setValueNotifyingHost (static_cast<float> (routeDelaySamples) / 48.0f / 3000.0f);
    }

    /** Feeds noise into input 0 for a while and returns the whole output. */
    static juce::AudioBuffer<float> run (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& input)
    {
        const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        const auto total = input.getNumSamples();
        juce::AudioBuffer<float> output (numChannels, total);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        instance.prepareToPlay (sampleRate, blockSize);
        for (int start = 0; start + blockSize <= total; start += blockSize)
        {
            block.clear();
            block.copyFrom (0, 0, input, 0, start, blockSize);
            instance.processBlock (block, midi);

            for (int c = 0; c < numChannels; ++c)
                output.copyFrom (c, start, block, c, 0, blockSize);
        }
        instance.releaseResources();

        return output;
    }

    static juce::AudioBuffer<float> noise (int numSamples)
    {
        juce::AudioBuffer<float> buffer (1, numSamples);
        juce::Random random (99);
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (0, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    /** Largest deviation of output channel c from gain × the input 10 ms earlier, over the
        samples after the route's 100 ms glide (and the block a parameter change may wait for).
    */
    static float deviationAfterGlide (const juce::AudioBuffer<float>& output,
                                      int c,
                                      const juce::AudioBuffer<float>& input,
                                      float gain)
    {
        float worst = 0.0f;
        for (int i = 4800 + routeDelaySamples + 2 * blockSize; i < output.getNumSamples() - blockSize; ++i)
            worst = juce::jmax (worst,
                                std::abs (output.getSample (c, i) - gain * input.getSample (0, i - routeDelaySamples)));
        return worst;
    }

    /** Checks that the input reaches exactly the two side surrounds, where tap A sits by
        default (the middle of the room), and nothing else.
    */
    static void expectInputInTheSideSurrounds (juce::AudioPluginInstance& instance)
    {
        auto input = noise (blockSize * 40);
        const auto output = run (instance, input);
        const auto layout = instance.getChannelLayoutOfBus (false, 0);

        for (int c = 0; c < output.getNumChannels(); ++c)
        {
            const auto type = layout.getTypeOfChannel (c);
            if (type == CS::leftSurroundSide || type == CS::rightSurroundSide)
                EXPECT_LT (deviationAfterGlide (output, c, input, halfPower), 1.0e-5f) << c;
            else
                EXPECT_EQ (output.getMagnitude (c, 0, output.getNumSamples()), 0.0f) << c;
        }
    }

    testing_helpers::ScopedHome home;
    juce::AudioPluginFormatManager formats;
};

TEST_P (HostedPlugin, IsWendrelVersion020With1616Parameters)
{
    const auto description = findDescription();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Wendrel");
    EXPECT_EQ (description->manufacturerName, "Quentara Audio");

    if (isVst3())
        EXPECT_EQ (description->version, "0.2.0");
    else // the framework's LV2 host reads no version; the bundle states it
        EXPECT_TRUE (juce::File (WENDREL_LV2_BUNDLE)
                         .getChildFile ("dsp.ttl")
                         .loadFileAsString()
                         .contains ("doap:revision \"0.2.0\""));

    const auto instance = createInstance (*description);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Wendrel");

    // LV2 declares its parameters as a set, so only the names are compared, not the order.
    juce::StringArray names;
    for (auto* p : ownParameters (*instance))
        names.add (p->getName (1024));
    names.sort (false);
    EXPECT_EQ (names, expectedParameterNames());
    EXPECT_LE (instance->getParameters().size() - names.size(), 1) << "at most a bypass";

    EXPECT_EQ (instance->getChannelLayoutOfBus (true, 0).size(), 1);
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0).size(), 12);
}

TEST_P (HostedPlugin, AnInputRouteSetThroughTheHostReachesTheOutput)
{
    const auto description = findDescription();
    ASSERT_NE (description, nullptr);
    const auto instance = createInstance (*description);
    ASSERT_NE (instance, nullptr);

    routeInputToTapA (*instance);
    expectInputInTheSideSurrounds (*instance);
}

TEST_P (HostedPlugin, TheStateRoundTripsThroughTheHostedInstance)
{
    const auto description = findDescription();
    ASSERT_NE (description, nullptr);

    juce::MemoryBlock state;
    {
        const auto source = createInstance (*description);
        ASSERT_NE (source, nullptr);
        routeInputToTapA (*source);
        auto input = noise (blockSize * 2); // lets the parameter changes reach the processor
        run (*source, input);
        source->getStateInformation (state);
    }
    ASSERT_GT (state.getSize(), 0u);

    const auto restored = createInstance (*description);
    ASSERT_NE (restored, nullptr);
    auto* gain = findParameter (*restored, "Tap-A Input-0");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getValue(), 0.0f) << "a fresh instance has the route off";

    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    expectInputInTheSideSurrounds (*restored);

    // The framework's LV2 host learns the restored values from the plug-in's messages while
    // it runs, so the host's view is checked after processing.
    EXPECT_NEAR (gain->getValue(), 1.0f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*restored, "Tap-A Input-Time-0")->getValue(), 10.0f / 3000.0f, 1.0e-6f);
}

// Whatever a host wrote before, a restore leaves it reading what the state holds: the values
// a fresh instance reads after the same restore, and exactly 0 or 1 on every switch. Raw
// values between steps (a switch at 0.83) are what a host's automation or a validator writes.
TEST_P (HostedPlugin, ARestoreLeavesTheHostReadingTheRestoredValues)
{
    if (!isVst3())
        GTEST_SKIP() << "through the framework's LV2 host, some parameters still read values the host wrote "
                        "before the restore; which side keeps them is not settled yet";

    const auto description = findDescription();
    ASSERT_NE (description, nullptr);
    const auto used = createInstance (*description);
    const auto fresh = createInstance (*description);
    ASSERT_NE (used, nullptr);
    ASSERT_NE (fresh, nullptr);

    juce::Random random (2026);
    const auto randomise = [&random] (juce::AudioPluginInstance& instance)
    {
        for (auto* p : ownParameters (instance))
            p->setValueNotifyingHost (random.nextFloat());
    };
    // Blocks let the framework's LV2 host pass the writes on and learn the plug-in's answers.
    auto input = noise (blockSize * 2);

    randomise (*used);
    run (*used, input);
    juce::MemoryBlock state;
    used->getStateInformation (state);

    randomise (*used);
    run (*used, input);
    used->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    run (*used, input);
    fresh->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    run (*fresh, input);

    const auto afterUse = ownParameters (*used);
    const auto afterFresh = ownParameters (*fresh);
    ASSERT_EQ (afterUse.size(), afterFresh.size());
    int differing = 0;

    for (size_t i = 0; i < afterUse.size(); ++i)
    {
        const auto name = afterUse[i]->getName (64);
        const auto value = afterUse[i]->getValue();

        if (std::abs (value - afterFresh[i]->getValue()) > 1.0e-6f && ++differing <= 5)
        {
            ADD_FAILURE() << name << " reads " << value << " where a fresh instance reads "
                          << afterFresh[i]->getValue();
        }

        if (name.endsWith (" Active"))
        {
            EXPECT_TRUE (value == 0.0f || value == 1.0f) << name << " reads " << value;
        }
    }

    EXPECT_EQ (differing, 0) << "parameters reading another value than the state holds";
}

// A host restores state from its own thread (a project load, a preset recall) while the
// plug-in's private message thread writes parameter values into the same state tree on its
// timer. Parameters keep changing, so every timer tick has values to write.
TEST_P (HostedPlugin, RestoringStateFromAHostThreadWhileParametersChangeIsSafe)
{
    const auto description = findDescription();
    ASSERT_NE (description, nullptr);
    const auto instance = createInstance (*description);
    ASSERT_NE (instance, nullptr);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    const auto parameters = ownParameters (*instance);
    ASSERT_FALSE (parameters.empty());

    std::atomic<bool> running{ true };
    std::thread automation (
        [&]
        {
            juce::Random random (7);
            while (running.load())
                parameters[(size_t) random.nextInt ((int) parameters.size())]->setValueNotifyingHost (
                    random.nextFloat());
        });

    std::atomic<int> restorations{ 0 };
    std::atomic<bool> hostDone{ false };
    std::thread host (
        [&]
        {
            while (running.load())
            {
                instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                ++restorations;
            }
            hostDone = true;
        });

    // The host's own message thread keeps running, as in a real host: the framework's VST3
    // host takes its lock for every restore.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (3000);
    running = false;
    while (!hostDone.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    host.join();
    automation.join();

    EXPECT_GT (restorations.load(), 100);
    juce::MemoryBlock after;
    instance->getStateInformation (after);
    EXPECT_GT (after.getSize(), 0u);
}

TEST_P (HostedPlugin, TheProgramsAreNamed)
{
    if (isVst3())
        GTEST_SKIP() << "the framework's VST3 host sees programs only through a program parameter, "
                        "which a plug-in with one program does not have";

    const auto description = findDescription();
    ASSERT_NE (description, nullptr);
    const auto instance = createInstance (*description);
    ASSERT_NE (instance, nullptr);

    // The framework's LV2 host lists the bundle's presets as programs: the factory bank, with
    // the names the preset bar shows, and no program without a name.
    juce::StringArray names, expected;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        names.add (instance->getProgramName (i));
    for (const auto& file :
         juce::File (WENDREL_FACTORY_PRESET_DIR).findChildFiles (juce::File::findFiles, true, "*.tappreset"))
        expected.add (file.getFileNameWithoutExtension());
    names.sort (false);
    expected.sort (false);
    EXPECT_EQ (names, expected);
}

std::string formatName (const ::testing::TestParamInfo<const char*>& p)
{
    return p.param;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values ("VST3", "LV2"), formatName);
} // namespace

#else

TEST (HostedPlugin, NeedsThePluginTargets)
{
    GTEST_SKIP() << "built without the VST3 and LV2 plug-in targets";
}

#endif
