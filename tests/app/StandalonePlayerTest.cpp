/*
 * Tests the standalone player that sits between an audio device and the tap delay processor, and
 * the standalone host that keeps the headphone choice in a property set. FakeDevice reports some
 * channels active when it starts, and DeviceRun then drives the player's device callback block by
 * block with noise, passing whatever input count the test picks, and sums each output's energy.
 * Every player test follows one order: build the processor with tap A at the far left, unmute the
 * input, start the device, play, then stop. The headphone tests check that the bus layout changes
 * to 7.1.4 and back, and that an unreadable SOFA file leaves the fold off and names the file.
 */
#include "app/StandalonePlayer.h"
#include "app/StandaloneHost.h"
#include "helpers/AllocationCounter.h"
#include "tap/TapDelayProcessor.h"
#include "vesk/dsp/SofaHrtf.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using CS = juce::AudioChannelSet;
using tap::StandalonePlayer;
using tap::TapDelayProcessor;

// The only rate the fake device offers; together with blockSize it is also what the device reports
// as its current setting.
constexpr double sampleRate = 48000.0;
// The device's only buffer size and DeviceRun's default block length, so 40 blocks play 10240
// samples per output.
constexpr int blockSize = 256;

/** A device that reports some channels active, as a real one does when it starts, and is
    called back by the test with whatever channel counts it likes.
*/
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (int activeInputs, int activeOutputs)
        : juce::AudioIODevice ("Fake", "Fake")
    {
        // Sets bits 0 to activeInputs - 1, so FakeDevice (2, 2) reports inputs 0 and 1 active
        // whatever count the test later passes to the callback.
        inputs.setRange (0, activeInputs, true);
        outputs.setRange (0, activeOutputs, true);
    }

    juce::StringArray getOutputChannelNames() override { return names (outputs); }
    juce::StringArray getInputChannelNames() override { return names (inputs); }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    // Gives one name per set bit, "1", "2" and so on; the constructor sets only bits starting from
    // 0, so the count of names equals the count of active channels.
    static juce::StringArray names (const juce::BigInteger& bits)
    {
        juce::StringArray n;
        for (int i = 0; i < bits.countNumberOfSetBits(); ++i)
            n.add (juce::String (i + 1));
        return n;
    }

    juce::BigInteger inputs, outputs;
};

// Converts the plain value through the parameter's own range to 0..1 before setting it; the id
// must name an existing parameter, as the pointer is used without a check.
void set (TapDelayProcessor& p, const char* id, float value)
{
    auto* parameter = p.getTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A plug-in whose tap A takes the input at 0 dB and sits at the far left. */
std::unique_ptr<TapDelayProcessor> farLeftTap()
{
    auto p = std::make_unique<TapDelayProcessor>();
    // Input 0 feeds tap A at 0 dB, and X = -1 with Y = 0 puts the tap at the far left, which the
    // speaker test relies on to leave the right channel silent.
    set (*p, "Tap-A-Input-0", 0.0f);
    set (*p, "Tap-A-Input-Time-0", 1.0f);
    set (*p, "Tap-A-X", -1.0f);
    set (*p, "Tap-A-Y", 0.0f);
    return p;
}

/** Calls the player as a device would, with the input channels the device passes. The
    buffers are made first, so that play itself allocates nothing of its own.
*/
struct DeviceRun
{
    DeviceRun (int numInputsPassed, int numOutputs, int numBlocks, int blockLength = blockSize)
        : numIn (numInputsPassed)
        , numOut (numOutputs)
        , blocks (numBlocks)
        , length (blockLength)
        , outputs ((size_t) numOutputs, std::vector<float> ((size_t) (numBlocks * blockLength)))
        , input ((size_t) blockLength)
        // One more pointer than passed, which must never be read: an invalid one.
        , in ((size_t) numInputsPassed + 1, nullptr)
        , out ((size_t) numOutputs)
    {
    }

    // The fixed seed gives every run the same noise. Each block refills one shared input buffer
    // with values in -0.5..0.5, points every passed input at it, and points output o at the slice
    // starting at b * length, so block 3 of 256 writes samples 768 to 1023.
    DeviceRun& play (StandalonePlayer& player)
    {
        juce::Random random (5);
        for (int b = 0; b < blocks; ++b)
        {
            for (auto& v : input)
                v = random.nextFloat() - 0.5f;
            for (int i = 0; i < numIn; ++i)
                in[(size_t) i] = input.data();
            for (int o = 0; o < numOut; ++o)
                out[(size_t) o] = outputs[(size_t) o].data() + b * length;

            // With no inputs passed, the array itself is null, as a device with no inputs passes
            // it.
            player.audioDeviceIOCallbackWithContext (numIn > 0 ? in.data() : nullptr,
                                                     numIn,
                                                     out.data(),
                                                     numOut,
                                                     length,
                                                     {});
        }
        return *this;
    }

    int numIn, numOut, blocks, length;
    std::vector<std::vector<float>> outputs;
    std::vector<float> input;
    std::vector<const float*> in;
    std::vector<float*> out;

    // Sums the squares of every sample across all blocks of one output, and fails the test on any
    // sample that is not finite.
    double energy (int channel) const
    {
        double sum = 0.0;
        for (const auto v : outputs[(size_t) channel])
        {
            EXPECT_TRUE (std::isfinite (v));
            sum += (double) v * v;
        }
        return sum;
    }
};

//==============================================================================================
// ALSA opens two capture channels for a one-channel input bus and reports both active, but
// passes one; the framework's holder then read a second pointer past the device's array.
TEST (StandalonePlayer, ADeviceThatPassesFewerInputsThanItReportsIsPlayed)
{
    auto processor = farLeftTap();
    StandalonePlayer player (*processor);
    player.setInputMuted (false);
    FakeDevice device (2, 2);
    player.audioDeviceAboutToStart (&device);

    // All three counts play on one player after a single start, so the player must cope with the
    // passed count changing between blocks; with 0 passed only finiteness is checked.
    for (const auto passed : { 1, 0, 2 })
    {
        DeviceRun run (passed, 2, 40);
        run.play (player);
        const auto heard = run.energy (0);
        EXPECT_TRUE (passed == 0 || heard > 1.0) << passed << " inputs passed";
    }

    // Blocks longer than the device announced are cut to its size.
    DeviceRun longBlocks (1, 2, 10, 3 * blockSize + 7);
    // Each block is 3 * 256 + 7 = 775 samples, longer than the 256 the device announced.
    longBlocks.play (player);
    EXPECT_GT (longBlocks.energy (0), 1.0);
    player.audioDeviceStopped();
}

TEST (StandalonePlayer, OnSpeakersTheDeviceLayoutIsPlayedAsBefore)
{
    auto processor = farLeftTap();
    StandalonePlayer player (*processor);
    player.setInputMuted (false);
    // One input and two outputs give the processor a stereo output bus, which the next checks
    // expect.
    FakeDevice device (1, 2);
    player.audioDeviceAboutToStart (&device);

    EXPECT_FALSE (player.isFoldingToHeadphones());
    EXPECT_EQ (processor->getChannelLayoutOfBus (false, 0), CS::stereo());
    DeviceRun run (1, 2, 40);
    run.play (player);
    EXPECT_GT (run.energy (0), 1.0);
    EXPECT_EQ (run.energy (1), 0.0) << "a tap at the far left plays in the left speaker only";
    player.audioDeviceStopped();
}

TEST (StandalonePlayer, HeadphonesFoldThePluginLayoutIntoTheFirstTwoOutputs)
{
    auto processor = farLeftTap();
    StandalonePlayer player (*processor);
    player.setInputMuted (false);
    // Headphones are chosen before the device starts, since the layout is settled in
    // audioDeviceAboutToStart.
    player.setHeadphones (true, vesk::dsp::SofaHrtf::getDefaultFile());
    // Four outputs, yet the processor's bus becomes 7.1.4 (12 channels), folded into outputs 0 and
    // 1 only.
    FakeDevice device (1, 4);
    player.audioDeviceAboutToStart (&device);

    ASSERT_TRUE (player.isFoldingToHeadphones()) << player.getHeadphoneError();
    EXPECT_EQ (processor->getChannelLayoutOfBus (false, 0), CS::create7point1point4());

    DeviceRun run (1, 4, 40);
    {
        // DeviceRun made all its buffers beforehand, so any allocation counted here comes from the
        // player's callback; the check passes trivially where counting is unavailable.
        const testing_helpers::AllocationCounter counter;
        run.play (player);
        EXPECT_TRUE (!testing_helpers::AllocationCounter::isAvailable() || counter.count() == 0);
    }

    // Both ears hear the far-left tap, the left one louder; the other outputs stay silent.
    EXPECT_GT (run.energy (0), 4.0 * run.energy (1));
    EXPECT_GT (run.energy (1), 0.0);
    EXPECT_EQ (run.energy (2), 0.0);
    EXPECT_EQ (run.energy (3), 0.0);
    player.audioDeviceStopped();

    // Off again: the device's layout as before.
    player.setHeadphones (false, {});
    // Restarting after turning the fold off gives the processor the device's four outputs again.
    player.audioDeviceAboutToStart (&device);
    EXPECT_FALSE (player.isFoldingToHeadphones());
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 4);
    player.audioDeviceStopped();
}

TEST (StandalonePlayer, AnUnreadableSofaFileLeavesTheFoldOffWithTheReason)
{
    auto processor = farLeftTap();
    StandalonePlayer player (*processor);
    // A path that cannot exist, so loading fails and the error must name the file.
    player.setHeadphones (true, juce::File ("/nonexistent/set.sofa"));
    FakeDevice device (1, 2);
    player.audioDeviceAboutToStart (&device);

    EXPECT_FALSE (player.isFoldingToHeadphones());
    EXPECT_TRUE (player.getHeadphoneError().contains ("set.sofa")) << player.getHeadphoneError();
    EXPECT_EQ (processor->getChannelLayoutOfBus (false, 0), CS::stereo());
    player.audioDeviceStopped();
}

//==============================================================================================
TEST (StandaloneHost, RemembersTheHeadphoneChoiceOnlyWhenItCanFold)
{
    // The checks after the inner scope show what the first host left in the settings by the time
    // it was destroyed.
    juce::PropertySet settings;
    {
        tap::StandaloneHost host (settings, false);
        EXPECT_FALSE (host.isHeadphonesOn());
        EXPECT_EQ (host.setHeadphones (true), "");
        EXPECT_TRUE (host.isHeadphonesOn());
    }
    EXPECT_TRUE (settings.getBoolValue (tap::StandaloneHost::headphonesKey));
    EXPECT_TRUE (settings.getValue (tap::StandaloneHost::stateKey).isNotEmpty());

    // The second host reads the missing HRTF path from the settings: turning headphones off
    // succeeds with no error, while turning them on returns an error naming the path and leaves
    // them off.
    settings.setValue (tap::StandaloneHost::hrtfFileKey, "/nonexistent/set.sofa");
    tap::StandaloneHost host (settings, false);
    EXPECT_EQ (host.setHeadphones (false), "");
    const auto error = host.setHeadphones (true);
    EXPECT_TRUE (error.contains ("/nonexistent/set.sofa")) << error;
    EXPECT_FALSE (host.isHeadphonesOn());
}
} // namespace
