// Measures the engine's cost in the scenarios a session will meet: 48 kHz, 512-sample blocks,
// one thread. Prints the real-time factor (seconds of audio per CPU second) and the CPU time
// per active route and sample.

#include "EngineScenarios.h"

#include <ctime>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>

namespace
{
using engine_scenarios::CS;
using engine_scenarios::Scenario;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

std::unique_ptr<tap::TapDelayProcessor> makeProcessor (const Scenario& s)
{
    auto processor = std::make_unique<tap::TapDelayProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (s.in);
    layout.outputBuses.add (s.out);
    processor->setBusesLayout (layout);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** Times blocks of noise through the scenario; with a lifetime in blocks, a new instance
    takes over after that many, so only the first blocks of instances are timed.
*/
void run (const Scenario& s, double audioSeconds, int lifetimeBlocks = 0)
{
    auto processor = makeProcessor (s);
    const auto routes = s.setUp (*processor);

    const auto numChannels = juce::jmax (s.in.size(), s.out.size());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    const auto numBlocks = static_cast<int> (audioSeconds * sampleRate / blockSize);

    double cpu = 0.0;
    for (int block = 0, age = 0; block < numBlocks; ++block, ++age)
    {
        if (lifetimeBlocks > 0 && age == lifetimeBlocks)
        {
            processor = makeProcessor (s);
            s.setUp (*processor);
            age = 0;
        }

        for (int c = 0; c < s.in.size(); ++c)
            for (int k = 0; k < blockSize; ++k)
                buffer.setSample (c, k, random.nextFloat() - 0.5f);

        if (s.perBlock)
            s.perBlock (*processor, age);

        const auto start = threadCpuSeconds();
        processor->processBlock (buffer, midi);
        cpu += threadCpuSeconds() - start;
    }

    const auto seconds = static_cast<double> (numBlocks * blockSize) / sampleRate;
    const auto samples = static_cast<double> (numBlocks) * blockSize;
    std::cout << std::left << std::setw (44) << s.name << std::right << std::fixed << std::setprecision (1)
              << std::setw (10) << seconds / cpu << "x real time";
    if (routes > 0)
        std::cout << std::setprecision (3) << std::setw (10) << 1.0e9 * cpu / (samples * routes) << " ns/route/sample"
                  << "  (" << routes << " routes)";
    std::cout << std::endl;
}
} // namespace

int main (int argc, char** argv)
{
    double audioSeconds = 60.0;
    int only = 0;
    bool list = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--list")
            list = true;
        if (i + 1 < argc && argument == "--seconds")
            audioSeconds = juce::jmax (1.0, juce::String (argv[i + 1]).getDoubleValue());
        if (i + 1 < argc && argument == "--only")
            only = juce::String (argv[i + 1]).getIntValue();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    auto scenarios = engine_scenarios::benchmarkScenarios();
    // The start-up transient: what a new instance costs in its first 200 ms, while the glides
    // it starts with are running.
    scenarios.push_back ({ "6 fresh instances, first 200 ms each",
                           CS::mono(),
                           CS::create7point1point4(),
                           engine_scenarios::noRouting,
                           {} });
    const auto startUpScenario = scenarios.size();
    const auto startUpBlocks = static_cast<int> (0.2 * sampleRate / blockSize);

    if (list)
    {
        for (size_t i = 0; i < scenarios.size(); ++i)
            std::cout << i + 1 << '\t' << scenarios[i].name << '\n';
        return 0;
    }

    std::cout << "Wendrel engine, 48 kHz, " << blockSize << "-sample blocks, " << audioSeconds
              << " s of audio per scenario\n";
    for (size_t i = 0; i < scenarios.size(); ++i)
        if (only == 0 || only == (int) i + 1)
            run (scenarios[i], audioSeconds, i + 1 == startUpScenario ? startUpBlocks : 0);
    return 0;
}
