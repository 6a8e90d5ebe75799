/*
 * Drives the offline renderer end to end. Each test writes inputs into its own temporary folder,
 * calls render with RenderOptions or runCommandLine with an argument list, and reads the output
 * back. It then compares each channel with an input channel shifted and scaled as the settings
 * imply. Hand-built RIFF byte strings give headers that no writer produces, so the refusal cases
 * can check that each bad input, state, preset, HRTF or output ends with one error line, the
 * expected exit code, an untouched target and no new file. Other tests cover channel order,
 * headphone folding, clamping warnings, progress, output links, long names and, where the program
 * path is defined, interruption by signals.
 */
#include "render/Renderer.h"
#include "helpers/ChildProcess.h"
#include "helpers/TemporaryFolder.h"
#include "render/CommandLine.h"
#include "render/WavChannelOrder.h"
#include "tap/TapDelayProcessor.h"
#include "vesk/dsp/HeadphoneRenderer.h"
#include "vesk/files/AtomicFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using CS = juce::AudioChannelSet;
using namespace tap::render;

// This is 1/√2, the gain each speaker gets for a source halfway between two speakers, so the two
// together carry the source's power.
constexpr float halfPower = 0.70710677f;

//==============================================================================================
// Hand-made WAV files, for headers that no writer produces.
std::string littleEndian (std::uint32_t value, int numBytes)
{
    // Writes the low numBytes bytes of value, least significant first, as RIFF fields are stored.
    // For example, 48000 (0xBB80) with 4 bytes gives 80 BB 00 00.
    std::string bytes;
    for (int i = 0; i < numBytes; ++i)
        bytes += static_cast<char> ((value >> (8 * i)) & 0xff);
    return bytes;
}

/** A chunk holding `body`, whose size field says `claimed` bytes when given. */
std::string chunk (const char* id, const std::string& body, std::int64_t claimed = -1)
{
    // A negative claimed means the body's true size is used. A larger claimed value lets a chunk
    // overstate its length. An odd-sized body gets one zero pad byte that the size field does not
    // count.
    const auto size = static_cast<std::uint32_t> (claimed >= 0 ? claimed : static_cast<std::int64_t> (body.size()));
    return std::string (id, 4) + littleEndian (size, 4) + body + (body.size() % 2 != 0 ? std::string (1, '\0') : "");
}

std::string formatChunk (std::uint32_t format, std::uint32_t channels, std::uint32_t bits = 16)
{
    // Bytes per frame, for example 2 for one 16-bit channel. The fields follow in fmt order:
    // format tag, channels, a fixed 48000 Hz rate, bytes per second, block align and bits per
    // sample.
    const auto frameBytes = channels * bits / 8;
    auto body = littleEndian (format, 2) + littleEndian (channels, 2) + littleEndian (48000, 4)
        + littleEndian (48000 * frameBytes, 4) + littleEndian (frameBytes, 2) + littleEndian (bits, 2);

    // The extensible form: valid bits, no speaker mask, and the PCM sub-format's identifier.
    if (format == 0xfffe)
        body += littleEndian (22, 2) + littleEndian (bits, 2) + littleEndian (0, 4) + littleEndian (1, 4)
            + littleEndian (0, 2) + littleEndian (0x10, 2) + std::string ("\x80\x00\x00\xaa\x00\x38\x9b\x71", 8);

    // A plain fmt body is 16 bytes, so this chunk is 24 bytes with its id and size field.
    return chunk ("fmt ", body);
}

std::string waveFile (const std::string& chunks)
{
    // The RIFF size counts the "WAVE" tag plus all chunks. For example, a mono fmt chunk (24
    // bytes) and a 64-byte data chunk (72 bytes) give 100, and the file is 108 bytes.
    return "RIFF" + littleEndian (static_cast<std::uint32_t> (4 + chunks.size()), 4) + "WAVE" + chunks;
}

bool writeBytes (const juce::File& file, const std::string& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size());
}

/** The names in a folder, hidden ones and links included. */
std::vector<juce::String> listing (const juce::File& folder)
{
    std::vector<juce::String> names;
    // std::filesystem returns every entry, dot files included, and lists a link under its own name
    // without following it. Sorting makes two listings comparable with ==.
    for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
        names.push_back (juce::String (entry.path().filename().string()));
    std::sort (names.begin(), names.end());
    return names;
}

/** A folder of its own for each test, with helpers to write inputs and read outputs. */
class RendererTest : public ::testing::Test
{
protected:
    // The temporary folder is created with the fixture, so a failure to create it stops the test
    // here.
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }

    /** Deterministic noise, a different sequence per channel. */
    static juce::AudioBuffer<float> noise (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // A fixed seed gives the same samples on every run. The generator continues from channel
        // to channel, so each channel gets a different stretch, with values in -0.5 to 0.5.
        juce::Random random (1234);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        return buffer;
    }

    juce::File writeInput (const juce::AudioBuffer<float>& audio,
                           double sampleRate,
                           const char* name = "in.wav",
                           CS layout = CS::disabled())
    {
        const auto file = folder.getChildFile (name);
        // Layouts the caller does not name come from the channel count: for example, the
        // 12-channel input below is written as 12 discrete channels.
        if (layout.isDisabled())
            layout = audio.getNumChannels() == 1 ? CS::mono()
                : audio.getNumChannels() == 2    ? CS::stereo()
                                                 : CS::discreteChannels (audio.getNumChannels());

        // The writer takes the stream only when it is created, so ownership is released only after
        // success; on failure the unique_ptr deletes the stream.
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, layout, 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        // The writer is destroyed on return, which completes the file's header before any test
        // reads it.
        return file;
    }

    struct WavFile
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::AudioBuffer<float> audio;
    };

    static WavFile readWav (const juce::File& file)
    {
        WavFile result;
        juce::WavAudioFormat wav;
        // Passing true makes the reader own the input stream. The reader is kept in the result so
        // tests can check header fields such as the rate and bit depth.
        result.reader.reset (wav.createReaderFor (file.createInputStream().release(), true));

        if (result.reader != nullptr)
        {
            const auto length = static_cast<int> (result.reader->lengthInSamples);
            result.audio.setSize (static_cast<int> (result.reader->numChannels), length);
            result.reader->read (result.audio.getArrayOfWritePointers(), result.audio.getNumChannels(), 0, length);
        }

        return result;
    }

    RenderOptions optionsFor (const juce::File& input, const char* layout, int bits = 32)
    {
        RenderOptions o;
        o.input = input;
        // Unless a test changes it, every render writes out.wav in the test's own folder.
        o.output = folder.getChildFile ("out.wav");
        o.layoutName = layout;
        o.bitDepth = bits;
        return o;
    }

    /** Largest difference between a file channel and source channel shifted by `delay` samples
        and scaled by `gain` (silence before the shift and after the source ends).
    */
    static float deviation (const juce::AudioBuffer<float>& out,
                            int channel,
                            const juce::AudioBuffer<float>& source,
                            int sourceChannel,
                            int delay,
                            float gain)
    {
        float worst = 0.0f;
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            // Output sample i is compared with source sample i - delay, and the expected value is
            // 0 outside the source, so the lead-in and the tail must be silent too. With delay
            // 480, out[480] is checked against gain × source[0].
            const auto k = i - delay;
            const auto expected =
                (k >= 0 && k < source.getNumSamples()) ? gain * source.getSample (sourceChannel, k) : 0.0f;
            worst = juce::jmax (worst, std::abs (out.getSample (channel, i) - expected));
        }
        return worst;
    }

    static float peakOf (const juce::AudioBuffer<float>& audio, int channel)
    {
        // getMagnitude is the largest absolute sample over the range given.
        return audio.getMagnitude (channel, 0, audio.getNumSamples());
    }

    testing_helpers::TemporaryFolder temporary{ "wendrel-render-test" };
    const juce::File folder = temporary.getFile();
};

//==============================================================================================
TEST_F (RendererTest, AnInputRouteAt0dBComesOutDelayedFromTheFirstSample)
{
    // 24000 samples at 48 kHz is 0.5 s. A 0.25 s tail adds 12000 samples, giving the 36000 checked
    // below.
    const auto input = noise (1, 24000);
    auto options = optionsFor (writeInput (input, 48000.0), "stereo");
    options.tailSeconds = 0.25;
    // Route 0 of tap A at 0 dB and 10 ms, panned fully left with X at -1.
    options.settings = { { "Tap-A-Input-0", 0.0f }, { "Tap-A-Input-Time-0", 10.0f }, { "Tap-A-X", -1.0f } };

    const auto result = render (options);
    ASSERT_FALSE (result.failed()) << result.error;

    const auto file = readWav (options.output);
    ASSERT_NE (file.reader, nullptr);
    EXPECT_EQ (file.reader->numChannels, 2u);
    EXPECT_EQ (file.reader->sampleRate, 48000.0);
    EXPECT_EQ (file.reader->bitsPerSample, 32u);
    EXPECT_TRUE (file.reader->usesFloatingPointData);
    EXPECT_EQ (file.reader->lengthInSamples, 24000 + 12000);

    // Hard left: all of tap A in L, 10 ms = 480 samples late, even during the route's glide.
    EXPECT_LT (deviation (file.audio, 0, input, 0, 480, 1.0f), 1.0e-6f);
    EXPECT_EQ (peakOf (file.audio, 1), 0.0f);

    ASSERT_EQ (result.peaks.size(), 2u);
    EXPECT_EQ (result.peaks[0].name, "L");
    // Peaks are listed per output channel and named after the speaker. L's peak equals the input's
    // because the route has unity gain.
    EXPECT_NEAR (result.peaks[0].peak, peakOf (input, 0), 1.0e-6f);
    EXPECT_EQ (result.peaks[1].peak, 0.0f);
}

TEST_F (RendererTest, A714RenderIsA12ChannelWavInMaskOrderAtTheInputRate)
{
    // 8820 samples at 44.1 kHz is 0.2 s. With no tail, the output is exactly as long as the input,
    // so the echo's last 882 samples fall beyond the end.
    const auto input = noise (1, 8820);
    // 24-bit output is integer PCM, so samples are quantised, unlike the 32-bit float files
    // elsewhere.
    auto options = optionsFor (writeInput (input, 44100.0), "7.1.4", 24);
    options.settings = { { "Tap-A-Input-0", 0.0f }, { "Tap-A-Input-Time-0", 20.0f } };

    const auto result = render (options);
    ASSERT_FALSE (result.failed()) << result.error;

    const auto file = readWav (options.output);
    ASSERT_NE (file.reader, nullptr);
    EXPECT_EQ (file.reader->numChannels, 12u);
    EXPECT_EQ (file.reader->sampleRate, 44100.0);
    EXPECT_EQ (file.reader->bitsPerSample, 24u);
    EXPECT_FALSE (file.reader->usesFloatingPointData);
    EXPECT_EQ (file.reader->lengthInSamples, 8820);
    EXPECT_EQ (file.reader->getChannelLayout().size(), 12);
    EXPECT_TRUE (file.reader->getChannelLayout().getChannelTypes().contains (CS::topRearRight));

    // A tap in the middle of the room sits between the side surrounds, which a WAV file
    // stores as its channels 7 and 8 (after the rear pair). 20 ms at 44.1 kHz: 882 samples.
    const auto quantum = 2.0f / 8388608.0f;
    // The tolerance is two 24-bit steps, each 1/2^23 of full scale, which allows for rounding on
    // writing and reading.
    for (int c = 0; c < 12; ++c)
    {
        // File channels 6 and 7 are the side pair. Each carries the tap at halfPower, and every
        // other channel must be exactly silent.
        if (c == 6 || c == 7)
            EXPECT_LT (deviation (file.audio, c, input, 0, 882, halfPower), quantum) << c;
        else
            EXPECT_EQ (peakOf (file.audio, c), 0.0f) << c;
    }

    // Peaks come in file order but carry the processor's speaker names: file channel 4 is the rear
    // Lrs and channel 6 the side Lss.
    EXPECT_EQ (result.peaks[6].name, "Lss");
    EXPECT_EQ (result.peaks[4].name, "Lrs");
}

// The binaural file is the multichannel render folded by the library's headphone renderer,
// with the default SOFA set at the input's rate.
TEST_F (RendererTest, HeadphonesWriteTheLayoutFoldedToTwoEars)
{
    const auto input = noise (1, 9000);
    auto options = optionsFor (writeInput (input, 44100.0), "7.1.4");
    options.tailSeconds = 0.1;
    // Tap B, quiet and raised by Z, gives the fold a second source. The same settings are rendered
    // twice, to speakers and then to ears.wav.
    options.settings = { { "Tap-A-Input-0", 0.0f }, { "Tap-A-Input-Time-0", 5.0f }, { "Tap-A-X", -1.0f },
                         { "Tap-A-Y", 0.0f },       { "Tap-B-Input-0", -20.0f },    { "Tap-B-Z", 1.0f } };
    ASSERT_FALSE (render (options).failed());
    const auto speakers = readWav (options.output);

    options.headphones = true;
    options.output = folder.getChildFile ("ears.wav");
    const auto result = render (options);
    ASSERT_FALSE (result.failed()) << result.error;
    const auto ears = readWav (options.output);
    ASSERT_NE (ears.reader, nullptr);
    EXPECT_EQ (ears.reader->numChannels, 2u);
    EXPECT_EQ (ears.reader->sampleRate, 44100.0);
    // Folding keeps the length, so both files hold the same number of samples.
    EXPECT_EQ (ears.reader->lengthInSamples, speakers.reader->lengthInSamples);
    ASSERT_EQ (result.peaks.size(), 2u);
    EXPECT_EQ (result.numChannels, 2);

    // The speaker file back in the processor's order, folded here.
    const auto order = WavChannelOrder::forLayout (CS::create7point1point4());
    juce::AudioBuffer<float> inProcessorOrder (12, speakers.audio.getNumSamples());
    // Undoes the WAV order: file channel f goes back to processor channel processorChannel[f], the
    // order in which the fold below receives its inputs.
    for (int f = 0; f < 12; ++f)
        inProcessorOrder
            .copyFrom (order.processorChannel[(size_t) f], 0, speakers.audio, f, 0, inProcessorOrder.getNumSamples());

    vesk::dsp::SofaHrtf hrtf;
    juce::String error;
    // Loaded at 44.1 kHz to match the input's rate.
    ASSERT_TRUE (hrtf.load (vesk::dsp::SofaHrtf::getDefaultFile(), 44100.0, error)) << error;
    vesk::dsp::HeadphoneRenderer fold;
    // The fold is prepared for 512-sample blocks, then given the whole length in one process call.
    fold.prepare (hrtf, vesk::dsp::SpeakerLayout (CS::create7point1point4()), 512);
    juce::AudioBuffer<float> expected (2, inProcessorOrder.getNumSamples());
    fold.process (inProcessorOrder.getArrayOfReadPointers(),
                  expected.getWritePointer (0),
                  expected.getWritePointer (1),
                  expected.getNumSamples());

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (peakOf (ears.audio, c), 0.01f);
        // Each ear matches the local fold sample for sample, with no added delay, to within 2e-5.
        EXPECT_LT (deviation (ears.audio, c, expected, c, 0, 1.0f), 2.0e-5f) << c;
        EXPECT_NEAR (result.peaks[(size_t) c].peak, peakOf (ears.audio, c), 1.0e-6f);
    }
    // Tap A at the far left: the left ear is the louder.
    EXPECT_GT (ears.audio.getRMSLevel (0, 0, ears.audio.getNumSamples()),
               2.0f * ears.audio.getRMSLevel (1, 0, ears.audio.getNumSamples()));
}

TEST_F (RendererTest, AMultichannelInputIsReadInTheOrderTheRendererWrites)
{
    // The input has the output's 12 channels in WAV order: file channel 6 is the left side
    // surround, processor input channel 4; processor channel 6 (top front left) is file
    // channel 8, which is silent.
    juce::AudioBuffer<float> input (12, 4800);
    // AudioBuffer's constructor leaves samples uninitialised, so the buffer is cleared before one
    // channel is filled.
    input.clear();
    input.copyFrom (6, 0, noise (1, 4800), 0, 0, 4800);
    const auto file = writeInput (input, 48000.0);

    // Route 4 reads processor input 4, which the reader fills from file channel 6, where the noise
    // is. Route 6 reads processor input 6, filled from the silent file channel 8. Each case
    // rewrites out.wav.
    for (const auto& [id, expectsSound] : { std::pair{ "Tap-A-Input-4", true }, std::pair{ "Tap-A-Input-6", false } })
    {
        auto options = optionsFor (file, "7.1.4");
        // X at -1 and Y at 1 put the tap at front left, so the whole route lands in L at unity.
        options.settings = { { id, 0.0f }, { "Tap-A-X", -1.0f }, { "Tap-A-Y", 1.0f } };

        const auto result = render (options);
        ASSERT_FALSE (result.failed()) << result.error;
        const auto out = readWav (options.output);
        if (expectsSound)
            EXPECT_LT (deviation (out.audio, 0, input, 6, 0, 1.0f), 1.0e-6f) << id;
        else
            EXPECT_EQ (peakOf (out.audio, 0), 0.0f) << id;
    }
}

TEST_F (RendererTest, AStereoInputFeedsEachChannelToItsOwnRoute)
{
    const auto input = noise (2, 4800);
    auto options = optionsFor (writeInput (input, 48000.0), "stereo");
    // Route 1 reads only input channel 1. X at 1 sends the tap to R alone, so L stays silent.
    options.settings = { { "Tap-A-Input-1", 0.0f }, { "Tap-A-X", 1.0f } };

    ASSERT_FALSE (render (options).failed());
    const auto out = readWav (options.output);
    EXPECT_LT (deviation (out.audio, 1, input, 1, 0, 1.0f), 1.0e-6f);
    EXPECT_EQ (peakOf (out.audio, 0), 0.0f);
}

TEST_F (RendererTest, ASavedStateIsLoadedAndSettingsComeAfterIt)
{
    juce::MemoryBlock state;
    {
        // This processor exists only to produce state bytes: route 0 of tap B at 0 dB and X at -1,
        // saved as a host would save them.
        tap::TapDelayProcessor processor;
        auto& tree = processor.getTreeState();
        for (const auto& [id, value] : { std::pair{ "Tap-B-Input-0", 0.0f }, std::pair{ "Tap-B-X", -1.0f } })
            tree.getParameter (id)->setValueNotifyingHost (tree.getParameter (id)->convertTo0to1 (value));
        processor.getStateInformation (state);
    }
    const auto stateFile = folder.getChildFile ("route.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    const auto input = noise (1, 4800);
    auto options = optionsFor (writeInput (input, 48000.0), "stereo");
    options.state = stateFile;

    // The state alone routes the input unchanged to L.
    ASSERT_FALSE (render (options).failed());
    EXPECT_LT (deviation (readWav (options.output).audio, 0, input, 0, 0, 1.0f), 1.0e-6f);

    // Settings are applied after the state. With -100 dB on the same route, L's peak is exactly 0,
    // not 100 dB down, so the route's lowest value silences it.
    options.settings = { { "Tap-B-Input-0", -100.0f } };
    ASSERT_FALSE (render (options).failed());
    EXPECT_EQ (peakOf (readWav (options.output).audio, 0), 0.0f);
}

TEST_F (RendererTest, AFactoryPresetShapesTheRender)
{
    const auto preset = juce::File (WENDREL_FACTORY_PRESET_DIR).getChildFile ("Echoes/Slapback.tappreset");
    ASSERT_TRUE (preset.existsAsFile());

    const auto input = noise (1, 4800);
    auto options = optionsFor (writeInput (input, 48000.0), "7.1.4");
    options.preset = preset;
    options.tailSeconds = 0.5;

    const auto result = render (options);
    ASSERT_FALSE (result.failed()) << result.error;

    // The slapback's echoes come back after 105 ms at the earliest: nothing before that.
    const auto file = readWav (options.output);
    ASSERT_NE (file.reader, nullptr);
    // early covers the first 4800 samples, 100 ms at 48 kHz, across all channels. later covers the
    // rest, including the 0.5 s tail.
    float early = 0.0f, later = 0.0f;
    for (int c = 0; c < file.audio.getNumChannels(); ++c)
    {
        early = juce::jmax (early, file.audio.getMagnitude (c, 0, 4800));
        later = juce::jmax (later, file.audio.getMagnitude (c, 4800, file.audio.getNumSamples() - 4800));
    }
    EXPECT_EQ (early, 0.0f);
    EXPECT_GT (later, 0.05f);
}

TEST_F (RendererTest, AValueOutsideTheRangeIsClampedWithAWarning)
{
    const auto input = noise (1, 4800);
    auto options = optionsFor (writeInput (input, 48000.0), "stereo");
    // Both values lie outside their ranges: 6 dB is above the route's top of 0, and -3 is below
    // X's -1. Each gets one warning, in settings order, and the render uses the clamped values, so
    // L carries the input at unity.
    options.settings = { { "Tap-A-Input-0", 6.0f }, { "Tap-A-X", -3.0f } };

    juce::StringArray warnings;
    RenderCallbacks callbacks;
    callbacks.warning = [&] (const juce::String& w) { warnings.add (w); };

    ASSERT_FALSE (render (options, callbacks).failed());
    ASSERT_EQ (warnings.size(), 2);
    EXPECT_TRUE (warnings[0].contains ("Tap-A-Input-0") && warnings[0].contains ("clamped to 0")) << warnings[0];
    EXPECT_TRUE (warnings[1].contains ("clamped to -1")) << warnings[1];
    EXPECT_LT (deviation (readWav (options.output).audio, 0, input, 0, 0, 1.0f), 1.0e-6f);
}

TEST_F (RendererTest, NoteValuesAreReadAtTheTempo)
{
    const auto input = noise (1, 4800);
    auto options = optionsFor (writeInput (input, 48000.0), "stereo");
    options.tailSeconds = 0.1;
    options.bpm = 137.5;
    // 1/32 at 137.5 BPM: 54.55 ms, 55 ms on the parameter's step, 2640 samples.
    options.settings = { { "Tap-A-Input-0", 0.0f }, { "Tap-A-Input-Time-0", 0.0f, "1/32" }, { "Tap-A-X", -1.0f } };

    juce::StringArray warnings;
    RenderCallbacks callbacks;
    callbacks.warning = [&] (const juce::String& w) { warnings.add (w); };

    const auto result = render (options, callbacks);
    ASSERT_FALSE (result.failed()) << result.error;
    // 55 ms lies within range, so rounding to the parameter's step produces no warning.
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("; ");
    EXPECT_LT (deviation (readWav (options.output).audio, 0, input, 0, 2640, 1.0f), 1.0e-6f);
}

TEST_F (RendererTest, ANoteValueTooLongIsClampedAndOneForAnotherParameterRefused)
{
    auto options = optionsFor (writeInput (noise (1, 480), 48000.0), "stereo");
    // At 60 BPM one bar lasts 4000 ms, above the feedback time's top of 3000. The value is
    // clamped, and the warning quotes the note, the milliseconds and the tempo.
    options.bpm = 60.0;
    options.settings = { { "Tap-B-Feedback-Time-1", 0.0f, "1 bar" } };

    juce::StringArray warnings;
    RenderCallbacks callbacks;
    callbacks.warning = [&] (const juce::String& w) { warnings.add (w); };

    ASSERT_FALSE (render (options, callbacks).failed());
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_EQ (warnings[0],
               "Tap-B-Feedback-Time-1 = 1 bar (4000.00 ms at 60 BPM) is outside 1 to 3000: clamped to 3000");

    // A note value on a gain parameter fails the whole render instead of producing a warning.
    options.settings = { { "Tap-A-Output", 0.0f, "1/4" } };
    const auto refused = render (options, callbacks);
    ASSERT_TRUE (refused.failed());
    EXPECT_TRUE (refused.error.contains ("note values are for time parameters only")) << refused.error;
}

TEST_F (RendererTest, OnlyLongRendersReportProgressUpToTheEnd)
{
    const auto input = writeInput (noise (1, 4800), 48000.0);

    // One tail lies below progressThresholdSeconds and one above it. The short render reports
    // nothing. The long one reports non-decreasing fractions, at most 101, ending at exactly 1.0.
    for (const auto tail : { 0.5, progressThresholdSeconds + 0.5 })
    {
        auto options = optionsFor (input, "stereo");
        options.tailSeconds = tail;

        std::vector<double> reports;
        RenderCallbacks callbacks;
        callbacks.progress = [&] (double fraction) { reports.push_back (fraction); };
        ASSERT_FALSE (render (options, callbacks).failed());

        if (tail < progressThresholdSeconds)
        {
            EXPECT_TRUE (reports.empty());
            continue;
        }

        ASSERT_FALSE (reports.empty());
        EXPECT_TRUE (std::is_sorted (reports.begin(), reports.end()));
        EXPECT_EQ (reports.back(), 1.0);
        EXPECT_LE (reports.size(), 101u);
    }
}

//==============================================================================================
/** One refused command line: the arguments (with the placeholders below), the exit code and a
    part of the error line. IN is a good mono input, OUT the target, which holds old bytes; DIR
    holds the files the fixture makes. Nothing in DIR changes, and nothing is added to it.
*/
struct BadRun
{
    const char* name;
    const char* arguments;
    int exitCode;
    const char* errorPart;
};

// Combines the folder fixture with one BadRun per generated test.
class RendererRefuses : public RendererTest, public ::testing::WithParamInterface<BadRun>
{
};

void PrintTo (const BadRun& b, std::ostream* os)
{
    *os << b.name;
}

// The case name becomes the generated test's name, so each must be unique and made only of
// letters, digits and underscores.
std::string caseName (const ::testing::TestParamInfo<BadRun>& p)
{
    return p.param.name;
}

TEST_P (RendererRefuses, WithOneErrorLineAndTheTargetUntouched)
{
    // Every fixture file is made in every case, whichever one the case uses, so the listing below
    // is the same before each run.
    writeInput (noise (1, 4800), 48000.0, "in.wav");
    writeInput (noise (3, 4800), 48000.0, "three.wav");
    // 400 samples at 4 kHz, a rate the renderer refuses.
    writeInput (noise (1, 400), 4000.0, "slow.wav");
    folder.getChildFile ("text.wav").replaceWithText ("not audio");
    folder.getChildFile ("zeros.state").replaceWithData (std::vector<char> (64, 0).data(), 64);
    // A tree that claims two billion properties.
    const char hugeCount[] = { 'W', 'e', 'n', 'd', 'r', 'e', 'l', 0, 4, -1, -1, -1, 0x7f };
    folder.getChildFile ("huge.state").replaceWithData (hugeCount, sizeof (hugeCount));
    const auto target = folder.getChildFile ("out.wav");
    // The target holds "old", so a refused run can be shown to leave it unchanged.
    ASSERT_TRUE (target.replaceWithText ("old"));

    // Headers that once took the framework's reader into undefined behaviour or a 4 GB
    // allocation, and others whose fault the error names.
    const auto sound = chunk ("data", std::string (64, '\0'));
    // An extensible header with 159 channels and a plain PCM header with 65535 channels; both must
    // be refused by their channel counts.
    ASSERT_TRUE (writeBytes (folder.getChildFile ("many.wav"), waveFile (formatChunk (0xfffe, 159) + sound)));
    ASSERT_TRUE (writeBytes (folder.getChildFile ("wide.wav"), waveFile (formatChunk (1, 65535) + sound)));
    // The bext size field claims 0xffffffff bytes while its body is 16. The file is 132 bytes: 12
    // of RIFF header, 24 of fmt, 24 of bext and 72 of data.
    ASSERT_TRUE (
        writeBytes (folder.getChildFile ("meta.wav"),
                    waveFile (formatChunk (1, 1) + chunk ("bext", std::string (16, 'x'), 0xffffffff) + sound)));
    // The stated end falls two bytes into a last format chunk, which the reader still takes.
    const auto statedEnd = waveFile (formatChunk (1, 1) + sound);
    // The first 110 bytes form a file whose RIFF size of 102 ends it just after "fm". After that
    // come "t " and the rest of a 65535-channel fmt chunk, whose id substr(4) drops.
    ASSERT_TRUE (writeBytes (folder.getChildFile ("straddling.wav"),
                             waveFile (formatChunk (1, 1) + sound + "fm").substr (0, statedEnd.size() + 2) + "t "
                                 + formatChunk (1, 65535).substr (4)));
    ASSERT_TRUE (writeBytes (folder.getChildFile ("nofmt.wav"), waveFile (chunk ("LIST", "INFO"))));
    ASSERT_TRUE (writeBytes (folder.getChildFile ("datafirst.wav"), waveFile (sound + formatChunk (1, 1))));
    // Format tag 2 at 4 bits, and tag 3 (floating point) at 64 bits.
    ASSERT_TRUE (writeBytes (folder.getChildFile ("adpcm.wav"), waveFile (formatChunk (2, 1, 4) + sound)));
    ASSERT_TRUE (writeBytes (folder.getChildFile ("double.wav"), waveFile (formatChunk (3, 1, 64) + sound)));
    ASSERT_TRUE (writeBytes (folder.getChildFile ("short.wav"), "RIFF"));
    // A named pipe and a link to in.wav. Both must still be a pipe and a link after the run,
    // checked with lstat below.
    ASSERT_EQ (mkfifo (folder.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink ("in.wav", folder.getChildFile ("link.wav").getFullPathName().toRawUTF8()), 0);
    // Taken after every fixture file exists; the run may neither add nor remove an entry.
    const auto before = listing (folder);

    // The line is split on spaces after the placeholders are replaced, so each path becomes one
    // argument only if it holds no space.
    auto line = juce::String (GetParam().arguments)
                    .replace ("IN", folder.getChildFile ("in.wav").getFullPathName())
                    .replace ("OUT", target.getFullPathName())
                    .replace ("DIR", folder.getFullPathName());

    std::ostringstream out, err;
    // runCommandLine writes normal output to out and error lines to err, and returns the exit
    // code.
    const auto code = runCommandLine (juce::StringArray::fromTokens (line, " ", ""), out, err);

    // Three cases expect 2, each an error that parseArguments itself gives in the option tests;
    // all the others expect 1.
    EXPECT_EQ (code, GetParam().exitCode);
    const auto errText = juce::String (err.str());
    EXPECT_TRUE (errText.startsWith ("wendrel-render: error: ")) << errText;
    const auto expected = juce::String (GetParam().errorPart).replace ("DIR", folder.getFullPathName());
    EXPECT_TRUE (errText.contains (expected)) << errText;
    // The only newline is the last character, so the error is exactly one line.
    EXPECT_EQ (errText.indexOfChar ('\n'), errText.length() - 1) << "one line: " << errText;
    EXPECT_TRUE (out.str().empty());

    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (listing (folder), before) << "no temporary file is left behind";

    // lstat examines the entry itself, not what a link leads to.
    struct stat info = {};
    EXPECT_EQ (lstat (folder.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    EXPECT_EQ (lstat (folder.getChildFile ("link.wav").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
}

// errorPart may contain DIR, which is replaced just as in the arguments. OutputLinksToTheInput
// shows that a link is matched to the input by where it leads.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    RendererRefuses,
    ::testing::Values (
        BadRun{ "MissingInput", "DIR/none.wav OUT", 1, "no such file" },
        BadRun{ "InputNotAudio", "DIR/text.wav OUT", 1, "not a WAV or AIFF file (no RIFF or FORM header)" },
        BadRun{ "InputOfFourBytes", "DIR/short.wav OUT", 1, "not a WAV or AIFF file (it has only 4 bytes)" },
        BadRun{ "InputFromAPipe", "DIR/pipe.wav OUT", 1, "pipe.wav': it is not a regular file" },
        BadRun{ "InputFromADevice", "/dev/zero OUT", 1, "'/dev/zero': it is not a regular file" },
        BadRun{
            "ExtensibleHeaderWith159Channels", "DIR/many.wav OUT", 1, "the fmt chunk claims 159 channels; at most" },
        BadRun{ "HeaderWith65535Channels", "DIR/wide.wav OUT", 1, "the fmt chunk claims 65535 channels; at most" },
        BadRun{ "FormatChunkAcrossTheStatedEnd",
                "DIR/straddling.wav OUT",
                1,
                "the fmt chunk claims 65535 channels; at most" },
        BadRun{ "MetadataChunkClaiming4GB",
                "DIR/meta.wav OUT",
                1,
                "the 'bext' chunk claims 4294967295 bytes but the file has 132" },
        BadRun{ "NoFormatChunk", "DIR/nofmt.wav OUT", 1, "the file has no fmt chunk" },
        BadRun{ "DataBeforeFormat", "DIR/datafirst.wav OUT", 1, "the data chunk comes before the fmt chunk" },
        BadRun{ "CompressedSamples", "DIR/adpcm.wav OUT", 1, "the samples are in format 0x0002" },
        BadRun{ "DoublePrecisionSamples", "DIR/double.wav OUT", 1, "claims 64-bit floating point samples" },
        BadRun{ "UnknownParameter", "--set Tap-Q-X=0 IN OUT", 1, "unknown parameter 'Tap-Q-X'" },
        BadRun{ "UnknownLayout", "--layout 7.1.5 IN OUT", 1, "unknown layout '7.1.5'" },
        BadRun{ "MonoOutput", "--layout mono IN OUT", 1, "unknown layout 'mono'" },
        BadRun{ "ChannelCountRefused", "--layout stereo DIR/three.wav OUT", 1, "the input has 3 channels" },
        BadRun{ "ChannelCountRefusedFor714", "DIR/three.wav OUT", 1, "mono, stereo or 12-channel input" },
        BadRun{ "InputRateTooLow", "--layout stereo DIR/slow.wav OUT", 1, "has a sample rate of 4000 Hz" },
        BadRun{ "MissingState", "--state DIR/none.state IN OUT", 1, "cannot read state file" },
        BadRun{ "StateOfZeros", "--state DIR/zeros.state IN OUT", 1, "holds no saved plug-in state" },
        BadRun{ "StateClaimingBillionsOfValues", "--state DIR/huge.state IN OUT", 1, "holds no saved plug-in state" },
        BadRun{ "MissingPreset", "--preset DIR/none.tappreset IN OUT", 1, "cannot read preset file" },
        BadRun{ "PresetNotXml", "--preset DIR/text.wav IN OUT", 1, "cannot read preset file" },
        BadRun{ "StateFromADevice", "--state /dev/zero IN OUT", 1, "is not a regular file" },
        BadRun{ "PresetFromADevice", "--preset /dev/zero IN OUT", 1, "is not a regular file" },
        BadRun{ "PresetThatIsAFolder", "--preset DIR IN OUT", 1, "is not a regular file" },
        BadRun{ "MissingOutputFolder", "IN DIR/none/out.wav", 1, "no folder" },
        BadRun{ "OutputIsAFolder", "IN DIR", 1, "it is a folder" },
        BadRun{ "OutputIsAPipe", "IN DIR/pipe.wav", 1, "it is not a regular file but a device, pipe or socket" },
        BadRun{ "OutputIsTheInput", "IN IN", 1, "it is the input 'DIR/in.wav'" },
        BadRun{ "OutputLinksToTheInput", "IN DIR/link.wav", 1, "it is the input 'DIR/in.wav'" },
        BadRun{ "OutputIsTheState", "--state DIR/zeros.state IN DIR/zeros.state", 1, "it is the state file" },
        BadRun{ "ValueNotANumber", "--set Tap-A-Output=loud IN OUT", 2, "is not a number" },
        BadRun{ "BitDepth", "--bits 16 IN OUT", 2, "--bits must be 24 or 32" },
        BadRun{ "MissingHrtf", "--headphones --hrtf DIR/none.sofa IN OUT", 1, "cannot read HRTF file 'DIR/none.sofa'" },
        BadRun{ "HrtfNotSofa", "--headphones --hrtf DIR/text.wav IN OUT", 1, "it is not a SOFA file" },
        BadRun{ "HrtfFromADevice", "--headphones --hrtf /dev/zero IN OUT", 1, "is not a regular file" },
        BadRun{ "HrtfThatIsAFolder", "--headphones --hrtf DIR IN OUT", 1, "is not a regular file" },
        BadRun{ "OutputIsTheHrtf", "--headphones --hrtf DIR/text.wav IN DIR/text.wav", 1, "it is the HRTF file" },
        BadRun{ "HrtfWithoutHeadphones", "--hrtf DIR/text.wav IN OUT", 2, "--hrtf needs --headphones" }),
    caseName);

TEST_F (RendererTest, AHeaderClaimingMoreThanTheFileHoldsRendersWhatIsThere)
{
    const auto input = writeInput (noise (1, 4800), 48000.0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (input.loadFileAsData (bytes));
    const auto* begin = static_cast<const char*> (bytes.getData());
    const std::string tag ("data");
    // Offset of the "data" tag; the chunk's size field is the 4 bytes after it.
    const auto dataChunk = std::search (begin, begin + bytes.getSize(), tag.begin(), tag.end()) - begin;
    ASSERT_LT (dataChunk, 256);
    const std::uint32_t claimed = 0x7fff0000; // half a billion float samples
    // 0x7fff0000 is 2147418112 bytes, and at 4 bytes per mono float frame that is 536854528
    // samples, the figure the warning quotes.
    bytes.copyFrom (&claimed, static_cast<int> (dataChunk) + 4, sizeof (claimed));
    ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

    auto options = optionsFor (input, "stereo");
    juce::StringArray warnings;
    RenderCallbacks callbacks;
    callbacks.warning = [&] (const juce::String& w) { warnings.add (w); };
    const auto result = render (options, callbacks);

    ASSERT_FALSE (result.failed()) << result.error;
    // The render keeps the 4800 samples the file really holds.
    EXPECT_GE (result.numSamples, 4800);
    EXPECT_LE (result.numSamples, 4800 + 64) << "the header's bytes count as frames it might hold, no more";
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].contains ("claims 536854528 samples")) << warnings[0];
}

TEST_F (RendererTest, AiffAndWavWithMetadataChunksAreRead)
{
    const auto audio = noise (2, 4800);
    // Broadcast-WAV and INFO metadata give the WAV file extra chunks before its audio; the AIFF is
    // written without metadata.
    juce::StringPairArray metadata = juce::WavAudioFormat::createBWAVMetadata ("a take", "wendrel", "ref", {}, 0, {});
    metadata.set (juce::WavAudioFormat::riffInfoArtist, "someone");

    for (const auto* name : { "in.aiff", "in.wav" })
    {
        const auto file = folder.getChildFile (name);
        std::unique_ptr<juce::AudioFormat> format;
        if (file.hasFileExtension ("aiff"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(),
                                     48000.0,
                                     CS::stereo(),
                                     24,
                                     file.hasFileExtension ("wav") ? metadata : juce::StringPairArray(),
                                     0));
        ASSERT_NE (writer, nullptr) << name;
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        // Destroying the writer completes the file before render reads it.
        writer.reset();

        auto options = optionsFor (file, "stereo");
        // Route 1 sends input channel 1 to R alone.
        options.settings = { { "Tap-A-Input-1", 0.0f }, { "Tap-A-X", 1.0f } };
        const auto result = render (options);
        ASSERT_FALSE (result.failed()) << name << ": " << result.error;
        EXPECT_LT (deviation (readWav (options.output).audio, 1, audio, 1, 0, 1.0f), 1.0e-6f) << name;
    }
}

TEST_F (RendererTest, AnOutputLinkStaysALinkAndTheFileItLeadsToIsReplaced)
{
    const auto elsewhere = folder.getChildFile ("takes");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto real = elsewhere.getChildFile ("take.wav");
    ASSERT_TRUE (real.replaceWithText ("old"));
    const auto link = folder.getChildFile ("out.wav");
    // A relative link target, resolved against the folder that holds the link.
    ASSERT_EQ (symlink ("takes/take.wav", link.getFullPathName().toRawUTF8()), 0);

    auto options = optionsFor (writeInput (noise (1, 4800), 48000.0), "stereo");
    ASSERT_FALSE (render (options).failed());

    struct stat info = {};
    ASSERT_EQ (lstat (link.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    const auto written = readWav (real);
    ASSERT_NE (written.reader, nullptr);
    EXPECT_EQ (written.reader->lengthInSamples, 4800);
    // The file is replaced inside takes with no temporary file left there, and out.wav in the test
    // folder is still a link.
    EXPECT_EQ (listing (elsewhere), std::vector<juce::String>{ "take.wav" });
    EXPECT_EQ (listing (folder), (std::vector<juce::String>{ "in.wav", "out.wav", "takes" }));
}

TEST_F (RendererTest, AnOutputNameOf250BytesRenders)
{
    // The temporary file's name is short, whatever the output's: a name near the system's
    // limit of 255 bytes still has room.
    const auto name = juce::String::repeatedString ("a", 246) + ".wav";
    auto options = optionsFor (writeInput (noise (1, 4800), 48000.0), "stereo");
    options.output = folder.getChildFile (name);

    const auto result = render (options);
    ASSERT_FALSE (result.failed()) << result.error;
    EXPECT_NE (readWav (options.output).reader, nullptr);
    EXPECT_EQ (listing (folder), (std::vector<juce::String>{ name, "in.wav" }));
}

#ifdef WENDREL_RENDER_PROGRAM
/** The renderer program ended by a signal half way through a long render. */
struct Interruption
{
    int signalNumber;
    // True only where the program cannot remove its temporary file before it ends.
    bool leavesItsFile; ///< a signal no program can catch
};

class RendererInterrupted : public RendererTest, public ::testing::WithParamInterface<Interruption>
{
};

TEST_P (RendererInterrupted, LeavesTheFolderAsItWas)
{
    writeInput (noise (1, 4800), 48000.0, "in.wav");
    const auto target = folder.getChildFile ("out.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));
    const auto before = listing (folder);

    testing_helpers::ChildProcess::Options run;
    // A one-hour tail makes the render long enough to interrupt mid-way. Arguments 5 and 6 are
    // replaced by full paths next.
    run.arguments = { WENDREL_RENDER_PROGRAM, "--layout", "stereo", "--tail", "3600", "in.wav", "out.wav" };
    run.arguments.set (5, folder.getChildFile ("in.wav").getFullPathName());
    run.arguments.set (6, target.getFullPathName());
    testing_helpers::ChildProcess renderer (run);
    ASSERT_TRUE (renderer.started());

    // Mid-render: once its temporary file holds a megabyte.
    const auto findTemporary = [this]
    {
        for (const auto& name : listing (folder))
            if (vesk::AtomicFileWriter::isTemporaryFileName (name))
                return folder.getChildFile (name);
        return juce::File();
    };
    juce::File partial;
    // Polls every 10 ms, up to 3000 times (about 30 s), until a temporary file holds at least a
    // million bytes.
    for (int wait = 0; wait < 3000 && (partial == juce::File() || partial.getSize() < 1000000); ++wait)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        partial = findTemporary();
    }
    ASSERT_GE (partial.getSize(), 1000000) << "the render did not get under way";

    ASSERT_TRUE (renderer.sendSignal (GetParam().signalNumber));
    // The expected exit code is 128 plus the signal number, for example 143 for SIGTERM (15).
    EXPECT_EQ (renderer.waitForExit (10000), 128 + GetParam().signalNumber);
    EXPECT_EQ (target.loadFileAsString(), "old");

    // Only with SIGKILL does the partial file remain. For the other signals the program must
    // remove it itself before exiting.
    if (GetParam().leavesItsFile)
    {
        EXPECT_TRUE (partial.existsAsFile());

        // The next render into the folder removes what the dead one left.
        auto options = optionsFor (folder.getChildFile ("in.wav"), "stereo");
        options.output = folder.getChildFile ("other.wav");
        ASSERT_FALSE (render (options).failed());
        // Deleting other.wav leaves only the starting files, so the listing below shows that the
        // stale temporary file is gone.
        ASSERT_TRUE (options.output.deleteFile());
    }

    EXPECT_EQ (listing (folder), before);
}

INSTANTIATE_TEST_SUITE_P (Signals,
                          RendererInterrupted,
                          ::testing::Values (Interruption{ SIGTERM, false },
                                             Interruption{ SIGINT, false },
                                             Interruption{ SIGHUP, false },
                                             Interruption{ SIGKILL, true }),
                          [] (const ::testing::TestParamInfo<Interruption>& p)
                          { return std::string (sigabbrev_np (p.param.signalNumber)); });
#endif

TEST (RendererCommandLine, AnArgumentThatIsNotUtf8IsRefusedByItsPosition)
{
    // Latin-1, an overlong zero and an overlong '/'.
    for (const auto* name : { "caf\xe9.wav",
                              "a\xc0\x80"
                              "b.wav",
                              "..\xe0\x80\xaf"
                              "etc" })
    {
        // Laid out as main receives it: the file name is argument 3, counting the program name as
        // 0.
        const char* argv[] = { "wendrel-render", "--layout", "stereo", name, "out.wav" };
        std::ostringstream out, err;

        EXPECT_EQ (runCommandLine (5, argv, out, err, false), 2) << name;
        EXPECT_EQ (err.str(), "wendrel-render: error: argument 3 is not UTF-8 text\n") << name;
        EXPECT_TRUE (out.str().empty());
    }
}

TEST_F (RendererTest, TheCommandLinePrintsPeaksAndWarnings)
{
    const auto audio = noise (1, 4800);
    const auto input = writeInput (audio, 48000.0);
    const auto output = folder.getChildFile ("out.wav");

    std::ostringstream out, err;
    const auto line = "--layout stereo --set Tap-A-Input-0=3 --set Tap-A-X=-1 " + input.getFullPathName() + " "
        + output.getFullPathName();
    // Exit code 0 on success. The clamp warning goes to err with a "warning:" prefix, and the
    // summary table goes to out.
    EXPECT_EQ (runCommandLine (juce::StringArray::fromTokens (line, " ", ""), out, err), 0);

    EXPECT_EQ (juce::String (err.str()),
               "wendrel-render: warning: Tap-A-Input-0 = 3 is outside -100 to 0: clamped to 0\n");

    // The expected peak in dB with two decimals, right-aligned in 8 columns as the table prints
    // it; the silent R channel shows -inf.
    const auto peak = juce::String (juce::Decibels::gainToDecibels (peakOf (audio, 0)), 2);
    const auto text = juce::String (out.str());
    EXPECT_TRUE (text.contains ("stereo, 2 channels, 48000 Hz, 24-bit")) << text;
    EXPECT_TRUE (text.contains ("   1 L    " + peak.paddedLeft (' ', 8))) << text;
    EXPECT_TRUE (text.contains ("   2 R        -inf")) << text;
}
} // namespace
