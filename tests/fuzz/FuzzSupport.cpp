/*
 * Holds what the fuzz targets share: the framework started once, one processor built on first use
 * with a 7.1.4 output and prepared at 48 kHz in blocks of 64, and a snapshot of its parameter
 * values so restoreKnownValues resets only those an input changed. require aborts with a message
 * so that libFuzzer reports a broken promise as a crash, and the range and processing checks build
 * on it. Scratch files live in one temporary folder made on first use and deleted when statics are
 * destroyed.
 */
#include "FuzzSupport.h"

#include "helpers/AudioTestHelpers.h"
#include "render/CommandLine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz
{
void initialiseFramework()
{
    // Started once and never shut down: the run ends in exit(), when the framework's own
    // statics may already be destroyed, and a shutdown then frees them a second time.
    [[maybe_unused]] static const bool started = (juce::initialiseJuce_GUI(), true);
}

namespace
{
    struct Shared
    {
        std::unique_ptr<tap::TapDelayProcessor> processor;
        std::vector<float> knownValues; ///< every parameter's value once it was prepared
    };

    Shared& shared()
    {
        // A local static, so the lambda runs once on first call; knownValues follows the order of
        // getParameters, which restoreKnownValues matches by index.
        static Shared instance = []
        {
            initialiseFramework();
            Shared s;
            s.processor = std::make_unique<tap::TapDelayProcessor>();
            auto layout = s.processor->getBusesLayout();
            // The layout is set before prepareToPlay so the processor is prepared for the
            // 12-channel output.
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::create7point1point4();
            s.processor->setBusesLayout (layout);
            s.processor->prepareToPlay (48000.0, 64);

            for (auto* parameter : s.processor->getParameters())
                s.knownValues.push_back (parameter->getValue());

            return s;
        }();
        return instance;
    }
} // namespace

tap::TapDelayProcessor& sharedProcessor()
{
    return *shared().processor;
}

void restoreKnownValues()
{
    const auto& known = shared().knownValues;
    const auto& parameters = sharedProcessor().getParameters();

    // Index i is the same parameter in both lists; a parameter already at its known value is
    // skipped, so it is not notified.
    for (size_t i = 0; i < known.size(); ++i)
        if (auto* parameter = parameters[static_cast<int> (i)]; parameter->getValue() != known[i])
            parameter->setValueNotifyingHost (known[i]);
}

bool writeScratchFile (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    // O_TRUNC drops the previous input's bytes, so a shorter input leaves no old tail in the file.
    const auto fd = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    // An empty input skips the write; a short write counts as failure, and the descriptor is
    // closed in either case.
    const auto written = size == 0 || write (fd, data, size) == static_cast<ssize_t> (size);
    return close (fd) == 0 && written;
}

void require (bool condition, const char* promise)
{
    if (condition)
        return;
    std::fprintf (stderr, "broken promise: %s\n", promise);
    std::abort();
}

void requireParametersInRange (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto v = parameter->getValue();
        require (std::isfinite (v) && v >= 0.0f && v <= 1.0f, "normalised values stay in 0..1");
    }
}

void requireFiniteProcessing (juce::AudioProcessor& processor)
{
    constexpr int maxChannels = 16;

    // Made once: the same noise every time, so that a finding reproduces from its input.
    static const auto noise = []
    {
        juce::Random random (1);
        juce::AudioBuffer<float> block (maxChannels, 64);
        test::fillNoise (block, random);
        return block;
    }();
    static juce::AudioBuffer<float> buffer (maxChannels, 64);
    static juce::MidiBuffer midi;

    const auto numChannels = juce::jmin (maxChannels, processor.getTotalNumOutputChannels());
    // Wraps the static buffer's channel pointers, so no audio memory is allocated per call; a
    // 7.1.4 processor receives the first 12 of the 16 noise channels.
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, 64);
    for (int c = 0; c < numChannels; ++c)
        block.copyFrom (c, 0, noise, c, 0, 64);

    processor.processBlock (block, midi);
    require (test::allFinite (block), "output stays finite");
}

std::optional<juce::String> toString (const std::uint8_t* data, std::size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    // Input holding a zero byte or bytes that are not UTF-8 gives nothing, so targets return early
    // instead of reading text the conversion would alter.
    if (bytes.find ('\0') != std::string::npos || !tap::render::isUtf8Text (bytes.c_str(), bytes.size()))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes.c_str(), static_cast<int> (bytes.size()));
}

const juce::File& scratchFolder()
{
    struct Folder
    {
        Folder() { folder.createDirectory(); }
        ~Folder() { folder.deleteRecursively(); }
        // getNonexistentChildFile picks a name not yet used in the temporary directory, so each
        // run gets a folder of its own.
        juce::File folder =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("wendrel-fuzz", "");
    };
    static Folder scratch;
    return scratch.folder;
}
} // namespace fuzz
