#include "FuzzSupport.h"

#include "helpers/AudioTestHelpers.h"
#include "render/CommandLine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace fuzz
{
void initialiseFramework()
{
    // Started once and never shut down: the run ends in exit(), when the framework's own
    // statics may already be destroyed, and a shutdown then frees them a second time.
    [[maybe_unused]] static const bool started = (juce::initialiseJuce_GUI(), true);
}

tap::TapDelayProcessor& sharedProcessor()
{
    static auto processor = []
    {
        initialiseFramework();
        auto p = std::make_unique<tap::TapDelayProcessor>();
        auto layout = p->getBusesLayout();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::create7point1point4();
        p->setBusesLayout (layout);
        p->prepareToPlay (48000.0, 64);
        return p;
    }();
    return *processor;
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
    static juce::Random random (1);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        test::fillNoise (buffer, random);
        processor.processBlock (buffer, midi);
        require (test::allFinite (buffer), "output stays finite");
    }
}

std::optional<juce::String> toString (const std::uint8_t* data, std::size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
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
        juce::File folder =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("wendrel-fuzz", "");
    };
    static Folder scratch;
    return scratch.folder;
}
} // namespace fuzz
