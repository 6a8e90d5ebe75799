#include "helpers/ChildProcess.h"
#include "helpers/ScopedHome.h"
#include "tap/TapDelayProcessor.h"
#include "vesk/presets/PresetManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

#if defined(WENDREL_LV2_BUNDLE) && defined(WENDREL_LV2_URI)

namespace
{
using testing_helpers::ChildProcess;

constexpr const char* clientName = "wendrel";

/** Holds an exclusive lock on a file shared by every test process while it lives. JACK
    servers started at the same moment trip over each other's shared memory, so the tests of
    parallel processes take turns.
*/
class JackTurn
{
public:
    explicit JackTurn (int timeoutMs)
        : descriptor (open ("/tmp/wendrel-jack-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        while (descriptor >= 0 && !held && juce::Time::getMillisecondCounter() < deadline)
            if (!(held = flock (descriptor, LOCK_EX | LOCK_NB) == 0))
                juce::Thread::sleep (50);
    }

    ~JackTurn()
    {
        if (descriptor >= 0)
            close (descriptor); // releases the lock
    }

    bool isHeld() const noexcept { return held; }

private:
    int descriptor;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (JackTurn)
};
constexpr int routeDelayMs = 10;
constexpr float halfPower = 0.70710677f;

/** Runs the built LV2 bundle in jalv, Debian's command-line LV2 host, under a private JACK
    server with the dummy driver (48 kHz, 256-frame periods), fed by jack_metro and recorded
    with jack_rec. Every process is ended when the test ends, whatever happened.
*/
class JalvHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::StringArray missing;
        for (const auto* program :
             { "jalv", "jackd", "jack_wait", "jack_lsp", "jack_connect", "jack_metro", "jack_rec" })
            if (ChildProcess::findProgram (program) == juce::File())
                missing.add (program);

        if (!missing.isEmpty())
            GTEST_SKIP() << "needs jalv and jackd2 (scripts/setup.sh installs them); missing: "
                         << missing.joinIntoString (", ");

        folder = home.getFolder().getChildFile ("jalv-test");
        ASSERT_TRUE (folder.createDirectory().wasOk());

        deadline = juce::Time::getMillisecondCounter() + 50000;
        turn = std::make_unique<JackTurn> (20000);
        ASSERT_TRUE (turn->isHeld()) << "another test process kept the JACK servers busy";

        environment.set ("JACK_NO_START_SERVER", "1");
        environment.set ("JACK_NO_AUDIO_RESERVATION", "1");
        environment.set ("LV2_PATH", juce::File (WENDREL_LV2_BUNDLE).getParentDirectory().getFullPathName());
        environment.set ("HOME", home.getFolder().getFullPathName());

        ASSERT_TRUE (startServer()) << log ("jackd.log") << log ("tools.log");
    }

    /** Starts a JACK server of this process only; a server that does not answer (as after
        another one was killed without cleaning up) is replaced once by a fresh one.
    */
    bool startServer()
    {
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const auto server = "wendrel-test-" + juce::String (static_cast<int> (getpid())) + "-"
                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
            environment.set ("JACK_DEFAULT_SERVER", server);

            start (juce::StringArray{ "jackd",
                                      "-n",
                                      server,
                                      "--no-realtime",
                                      "--sync",
                                      "-d",
                                      "dummy",
                                      "-r",
                                      "48000",
                                      "-p",
                                      "256" },
                   "jackd.log");
            if (runTool ({ "jack_wait", "-w", "-t", "5" }, 6000) == 0)
                return true;

            processes.pop_back();
        }

        return false;
    }

    void TearDown() override
    {
        // Clients first, the server last, then the turn passes on.
        while (!processes.empty())
            processes.pop_back();

        turn.reset();
    }

    ChildProcess& start (const juce::StringArray& arguments, const char* logName, bool keepInputOpen = false)
    {
        processes.push_back (std::make_unique<ChildProcess> (
            ChildProcess::Options{ arguments, environment, folder.getChildFile (logName), keepInputOpen }));
        EXPECT_TRUE (processes.back()->started()) << arguments[0];
        return *processes.back();
    }

    /** A time-out of at most capMs that ends with the test's own deadline: however the
        steps go, the test is over within about a minute.
    */
    int remainingMs (int capMs) const
    {
        const auto now = juce::Time::getMillisecondCounter();
        return juce::jmin (capMs, now < deadline ? static_cast<int> (deadline - now) : 0);
    }

    int runTool (const juce::StringArray& arguments, int timeoutMs, const char* logName = "tools.log")
    {
        return ChildProcess::run ({ arguments, environment, folder.getChildFile (logName), false },
                                  remainingMs (timeoutMs))
            .value_or (-1);
    }

    juce::String log (const char* logName) const { return folder.getChildFile (logName).loadFileAsString(); }

    /** Starts jalv on the plug-in with its standard input held open (jalv ends at end of file). */
    ChildProcess& startJalv (const juce::StringArray& extraArguments)
    {
        juce::StringArray arguments{ "jalv", "-n", clientName, "-x" };
        arguments.addArray (extraArguments);
        return start (arguments, "jalv.log", true);
    }

    /** Waits until the server lists the plug-in's last audio port. */
    bool waitForPorts()
    {
        const auto portsDeadline =
            juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (remainingMs (15000));
        while (juce::Time::getMillisecondCounter() < portsDeadline)
        {
            folder.getChildFile ("ports.log").deleteFile();
            if (runTool ({ "jack_lsp" }, 5000, "ports.log") == 0
                && log ("ports.log").contains (juce::String (clientName) + ":audio_out_12"))
                return true;
            juce::Thread::sleep (100);
        }
        return false;
    }

    /** Ends jalv as a user would, by closing its input, and returns its exit code. */
    int stopJalv (ChildProcess& jalv) const
    {
        jalv.closeInput();
        return jalv.waitForExit (juce::jmax (1000, remainingMs (5000))).value_or (-1);
    }

    /** A state folder as jalv's -l option reads it: the plug-in's state string under its
        property, in the framework's own base64 form, as the LV2 wrapper stores it.
    */
    juce::File writeStateFolder()
    {
        juce::MemoryBlock state;
        {
            tap::TapDelayProcessor processor;
            auto& tree = processor.getTreeState();
            for (const auto& [id, value] : { std::pair{ "Tap-A-Input-0", 0.0f },
                                             std::pair{ "Tap-A-Input-Time-0", static_cast<float> (routeDelayMs) } })
                tree.getParameter (id)->setValueNotifyingHost (tree.getParameter (id)->convertTo0to1 (value));
            processor.getStateInformation (state);
        }

        const juce::String uri = WENDREL_LV2_URI;
        const auto stateFolder = folder.getChildFile ("state.lv2");
        stateFolder.createDirectory();
        stateFolder.getChildFile ("manifest.ttl")
            .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
                              "<state.ttl>\n\ta pset:Preset ;\n\tlv2:appliesTo <"
                              + uri + "> ;\n\trdfs:seeAlso <state.ttl> .\n");
        stateFolder.getChildFile ("state.ttl")
            .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                              "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <"
                              + uri + "> ;\n\tstate:state [\n\t\t<" + uri + ":StateString> \""
                              + state.toBase64Encoding() + "\"\n\t] .\n");
        return stateFolder;
    }

    /** Feeds jack_metro's beeps into the plug-in and records them with three outputs. */
    juce::AudioBuffer<float> record (double seconds)
    {
        start ({ "jack_metro", "-n", "metro", "-b", "240", "-f", "880", "-A", "0.5", "-D", "100" }, "metro.log");

        // jack_metro names its port after the tempo; the connection succeeds once it exists.
        const auto source = juce::String ("metro:240_bpm");
        const auto input = juce::String (clientName) + ":audio_in_1";
        auto connected = false;
        for (int attempt = 0; attempt < 50 && !connected && remainingMs (100) > 0; ++attempt)
            if (!(connected = runTool ({ "jack_connect", source, input }, 5000) == 0))
                juce::Thread::sleep (100);
        EXPECT_TRUE (connected) << log ("tools.log");

        const auto file = folder.getChildFile ("recorded.wav");
        const auto out = juce::String (clientName) + ":audio_out_";
        EXPECT_EQ (runTool ({ "jack_rec",
                              "-f",
                              file.getFullPathName(),
                              "-d",
                              juce::String (seconds),
                              "-b",
                              "24",
                              source,
                              out + "1",
                              out + "5",
                              out + "6" },
                            juce::roundToInt (seconds * 1000) + 5000,
                            "rec.log"),
                   0)
            << log ("rec.log");

        return readWav (file);
    }

    /** Records jack_metro's port and all twelve outputs while the beeps are connected to the
        plug-in's input, which is silent until then: channel 0 is the metronome, channel c its
        output c. The connection comes after the recording has started, at the start of a
        period of the server's.
    */
    juce::AudioBuffer<float> recordFromSilence (double seconds)
    {
        start ({ "jack_metro", "-n", "metro", "-b", "240", "-f", "880", "-A", "0.5", "-D", "100" }, "metro.log");
        const auto source = juce::String ("metro:240_bpm");
        if (!waitForPort (source))
            return {};

        const auto file = folder.getChildFile ("recorded.wav");
        juce::StringArray arguments{ "jack_rec", "-f",  file.getFullPathName(), "-d", juce::String (seconds), "-b",
                                     "24",       source };
        for (int c = 1; c <= 12; ++c)
            arguments.add (juce::String (clientName) + ":audio_out_" + juce::String (c));
        auto& rec = start (arguments, "rec.log");

        juce::Thread::sleep (500);
        EXPECT_EQ (runTool ({ "jack_connect", source, juce::String (clientName) + ":audio_in_1" }, 5000), 0)
            << log ("tools.log");
        EXPECT_EQ (rec.waitForExit (juce::roundToInt (seconds * 1000) + 5000), 0) << log ("rec.log");
        return readWav (file);
    }

    bool waitForPort (const juce::String& port)
    {
        for (int attempt = 0; attempt < 50 && remainingMs (100) > 0; ++attempt)
        {
            folder.getChildFile ("ports.log").deleteFile();
            if (runTool ({ "jack_lsp" }, 5000, "ports.log") == 0 && log ("ports.log").contains (port))
                return true;
            juce::Thread::sleep (100);
        }
        return false;
    }

    static juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::AudioBuffer<float> audio;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        if (reader != nullptr)
        {
            audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }
        return audio;
    }

    testing_helpers::ScopedHome home;
    std::unique_ptr<JackTurn> turn;
    juce::uint32 deadline = 0;
    juce::File folder;
    juce::StringPairArray environment;
    std::vector<std::unique_ptr<ChildProcess>> processes;
};

TEST_F (JalvHost, RunsTheBundleForAFewSecondsAndStopsCleanly)
{
    auto& jalv = startJalv ({ WENDREL_LV2_URI });
    ASSERT_TRUE (waitForPorts()) << log ("jalv.log");

    const auto ports = log ("ports.log");
    EXPECT_TRUE (ports.contains ("wendrel:audio_in_1"));
    EXPECT_FALSE (ports.contains ("wendrel:audio_in_2")) << "the LV2 build has one mono input";
    EXPECT_FALSE (ports.contains ("wendrel:audio_out_13")) << "and twelve outputs (7.1.4)";

    // A fresh instance has every route off: the beeps go in, nothing comes out.
    const auto audio = record (2.0);
    ASSERT_EQ (audio.getNumChannels(), 4);
    EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.4f) << "the beeps were recorded";
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ (audio.getMagnitude (c, 0, audio.getNumSamples()), 0.0f) << c;

    EXPECT_EQ (stopJalv (jalv), 0) << log ("jalv.log");
}

TEST_F (JalvHost, LoadsAStateWithARouteOnAndSoundsIt)
{
    auto& jalv = startJalv ({ "-l", writeStateFolder().getFullPathName() });
    ASSERT_TRUE (waitForPorts()) << log ("jalv.log");

    // Tap A sits in the middle of the room: the input reaches the side surrounds (outputs 5
    // and 6 in the port order) at half power, 10 ms late; the left front stays silent.
    const auto audio = record (2.0);
    ASSERT_EQ (audio.getNumChannels(), 4);
    const auto delay = routeDelayMs * 48;
    ASSERT_GT (audio.getNumSamples(), 48000);

    float worst = 0.0f;
    for (int i = delay; i < audio.getNumSamples(); ++i)
        for (int c = 2; c < 4; ++c)
            worst = juce::jmax (worst, std::abs (audio.getSample (c, i) - halfPower * audio.getSample (0, i - delay)));

    EXPECT_GT (audio.getMagnitude (2, 0, audio.getNumSamples()), 0.3f);
    EXPECT_LT (worst, 1.0e-4f);
    EXPECT_EQ (audio.getMagnitude (1, 0, audio.getNumSamples()), 0.0f);

    EXPECT_EQ (stopJalv (jalv), 0) << log ("jalv.log");
}
//==============================================================================================
const juce::File factoryFolder (WENDREL_FACTORY_PRESET_DIR);

/** A processor on which the preset bar has loaded a factory preset, prepared as jalv runs it. */
std::unique_ptr<tap::TapDelayProcessor> loadedByTheBar (const char* relativePath)
{
    auto processor = std::make_unique<tap::TapDelayProcessor>();
    processor->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (processor->getPresetManager().loadPresetFile (factoryFolder.getChildFile (relativePath)));
    return processor;
}

/** Runs the input through the processor in 256-sample blocks; channel c + 1 of the result is
    output c (channel 0 stays silent).
*/
juce::AudioBuffer<float> process (tap::TapDelayProcessor& processor, const juce::AudioBuffer<float>& input)
{
    const auto length = input.getNumSamples();
    juce::AudioBuffer<float> result (13, length);
    result.clear();
    juce::AudioBuffer<float> block (12, 256);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += 256)
    {
        const auto n = juce::jmin (256, length - start);
        block.clear();
        block.copyFrom (0, 0, input, 0, start, n);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 12, n);
        processor.processBlock (view, midi);
        for (int c = 0; c < 12; ++c)
            result.copyFrom (c + 1, start, view, c, 0, n);
    }
    return result;
}

int firstSoundingSample (const juce::AudioBuffer<float>& audio, int fromChannel)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = fromChannel; c < audio.getNumChannels(); ++c)
            if (audio.getSample (c, i) != 0.0f)
                return i;
    return -1;
}

/** Checks jalv's "presets" listing in its log: "URI (label)" per preset, the labels being the
    names the bar shows (the files' names), and no preset without a name.
*/
void expectTheBankListed (const juce::String& listing)
{
    const auto files = factoryFolder.findChildFiles (juce::File::findFiles, true, "*.tappreset");
    ASSERT_EQ (files.size(), 14);
    for (const auto& file : files)
        EXPECT_TRUE (listing.contains ("#factory-" + file.getParentDirectory().getFileName().toLowerCase() + "-"
                                       + file.getFileNameWithoutExtension().toLowerCase().replaceCharacter (' ', '-')
                                       + " (" + file.getFileNameWithoutExtension() + ")"))
            << file.getFileName() << "\n"
            << listing;
    EXPECT_FALSE (listing.contains (" ()")) << listing;
    EXPECT_FALSE (listing.contains (juce::String (WENDREL_LV2_URI) + ":preset1")) << listing;
}

// One jalv session for both, as the JACK servers of every test process take turns.
TEST_F (JalvHost, ListsTheBankAndABankPresetSoundsExactlyAsTheBarLoadsIt)
{
    auto& jalv = startJalv ({ WENDREL_LV2_URI });
    ASSERT_TRUE (waitForPorts()) << log ("jalv.log");
    // As a user does it: list the presets, then choose one (jalv applies only listed presets).
    ASSERT_TRUE (
        jalv.writeInput (juce::String ("presets\npreset ") + WENDREL_LV2_URI + "#factory-echoes-quarter-note-echo\n"));
    // jalv lists the controls once it has applied the preset (its output reaches the log a few
    // kilobytes at a time); then the routes glide to the preset's values on silence.
    const auto applied = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (remainingMs (20000));
    while (!log ("jalv.log").contains ("wendrel_Tap_") && juce::Time::getMillisecondCounter() < applied)
        juce::Thread::sleep (50);
    ASSERT_TRUE (log ("jalv.log").contains ("wendrel_Tap_")) << "jalv did not apply the preset";
    juce::Thread::sleep (500);

    const auto recorded = recordFromSilence (3.0);
    ASSERT_EQ (recorded.getNumChannels(), 13);
    ASSERT_GT (recorded.getNumSamples(), 96000);
    EXPECT_EQ (stopJalv (jalv), 0) << log ("jalv.log");
    expectTheBankListed (log ("jalv.log"));

    // The bar's load of the same file, given what jalv's input was: silence, then the beeps
    // from the connection on. The first echo tells when that was, as the preset's shortest
    // route is known from its impulse response.
    auto reference = loadedByTheBar ("Echoes/Quarter Note Echo.tappreset");
    juce::AudioBuffer<float> impulse (1, 48000);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    const auto shortest =
        firstSoundingSample (process (*loadedByTheBar ("Echoes/Quarter Note Echo.tappreset"), impulse), 1);
    const auto firstEcho = firstSoundingSample (recorded, 1);
    ASSERT_GT (shortest, 0);
    ASSERT_GT (firstEcho, shortest) << "no echo in the recording";

    juce::AudioBuffer<float> input (1, recorded.getNumSamples());
    input.clear();
    const auto connected = firstEcho - shortest;
    input.copyFrom (0, connected, recorded, 0, connected, recorded.getNumSamples() - connected);
    juce::AudioBuffer<float> settle (1, 48000);
    settle.clear();
    process (*reference, settle);
    const auto expected = process (*reference, input);

    // jack_rec's last period may end short in some channels: that one is left out.
    const auto compared = recorded.getNumSamples() - 256;
    float worst = 0.0f, loudest = 0.0f;
    int firstDifference = -1;
    for (int c = 1; c < 13; ++c)
    {
        loudest = juce::jmax (loudest, recorded.getMagnitude (c, 0, compared));
        for (int i = 0; i < compared; ++i)
        {
            const auto difference = std::abs (recorded.getSample (c, i) - expected.getSample (c, i));
            worst = juce::jmax (worst, difference);
            if (difference >= 1.0e-4f && (firstDifference < 0 || i < firstDifference))
                firstDifference = i;
        }
    }
    EXPECT_GT (loudest, 0.1f);
    EXPECT_LT (worst, 1.0e-4f) << "first at sample " << firstDifference << ", input from " << connected
                               << ", first echo at " << firstEcho;

    if (worst >= 1.0e-4f)
    {
        juce::AudioBuffer<float> both (26, recorded.getNumSamples());
        for (int c = 0; c < 13; ++c)
        {
            both.copyFrom (c, 0, recorded, c, 0, recorded.getNumSamples());
            both.copyFrom (13 + c, 0, expected, c, 0, recorded.getNumSamples());
        }
        const auto file = juce::File (WENDREL_TEST_OUTPUT_DIR).getChildFile ("jalv-bank-preset.wav");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 48000.0, 26, 32, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (both, 0, both.getNumSamples());
    }
}
} // namespace

#else

TEST (JalvHost, NeedsTheLv2Target)
{
    GTEST_SKIP() << "built without the LV2 plug-in target";
}

#endif
