// Measures the engine's cost in the scenarios a session will meet: 48 kHz, 512-sample blocks,
// one thread. Prints the real-time factor (seconds of audio per CPU second) and the CPU time
// per active route and sample. The last scenario times the headphone fold of a 7.1.4 output
// alone, against scenario 2 when both ran.
//
// Every scenario but the start-up one first runs untimed for the warm-up (3 s of audio by
// default): the glides a new instance starts with settle within 100 ms, and after 3 s every
// ring holds signal, so what is timed is the steady state a session spends its time in.

#include "EngineScenarios.h"
#include "vesk/dsp/HeadphoneRenderer.h"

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
// The longest delay a route reads: after it, every reader reads signal.
constexpr double defaultWarmUpSeconds = 3.0;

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

int blocksFor (double audioSeconds)
{
    return static_cast<int> (audioSeconds * sampleRate / blockSize);
}

/** Times blocks of noise through the scenario after warmUpSeconds of untimed ones; with a
    lifetime in blocks, a new instance takes over after that many, so only the first blocks of
    instances are timed (and nothing warms up).
*/
double run (const Scenario& s, double audioSeconds, double warmUpSeconds, int lifetimeBlocks = 0)
{
    auto processor = makeProcessor (s);
    const auto routes = s.setUp (*processor);

    const auto numChannels = juce::jmax (s.in.size(), s.out.size());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    const auto numBlocks = blocksFor (audioSeconds);
    const auto warmUpBlocks = lifetimeBlocks > 0 ? 0 : blocksFor (warmUpSeconds);

    double cpu = 0.0;
    for (int block = -warmUpBlocks, age = 0; block < numBlocks; ++block, ++age)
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
        if (block >= 0)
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
    return seconds / cpu;
}

constexpr const char* headphoneScenario = "headphones: a 7.1.4 output folded to 2 ears";

/** Times the headphone renderer alone on 12 channels of noise, with the default SOFA set. */
double runHeadphones (double audioSeconds, double warmUpSeconds)
{
    vesk::dsp::SofaHrtf hrtf;
    juce::String error;
    if (!hrtf.load (vesk::dsp::SofaHrtf::getDefaultFile(), sampleRate, error))
    {
        std::cout << headphoneScenario << ": no SOFA set (" << error << ")" << std::endl;
        return 0.0;
    }

    const auto layout = CS::create7point1point4();
    vesk::dsp::HeadphoneRenderer renderer;
    renderer.prepare (hrtf, vesk::dsp::SpeakerLayout (layout), blockSize);

    juce::AudioBuffer<float> speakers (layout.size(), blockSize), ears (2, blockSize);
    juce::Random random (7);
    const auto numBlocks = blocksFor (audioSeconds);

    double cpu = 0.0;
    for (int block = -blocksFor (warmUpSeconds); block < numBlocks; ++block)
    {
        for (int c = 0; c < layout.size(); ++c)
            for (int k = 0; k < blockSize; ++k)
                speakers.setSample (c, k, random.nextFloat() - 0.5f);

        const auto start = threadCpuSeconds();
        renderer.process (speakers.getArrayOfReadPointers(),
                          ears.getWritePointer (0),
                          ears.getWritePointer (1),
                          blockSize);
        if (block >= 0)
            cpu += threadCpuSeconds() - start;
    }

    const auto seconds = static_cast<double> (numBlocks * blockSize) / sampleRate;
    return seconds / cpu;
}
} // namespace

int main (int argc, char** argv)
{
    double audioSeconds = 60.0;
    double warmUpSeconds = defaultWarmUpSeconds;
    int only = 0;
    bool list = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--list")
            list = true;
        if (i + 1 < argc && argument == "--seconds")
            audioSeconds = juce::jmax (1.0, juce::String (argv[i + 1]).getDoubleValue());
        if (i + 1 < argc && argument == "--warm-up")
            warmUpSeconds = juce::jmax (0.0, juce::String (argv[i + 1]).getDoubleValue());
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

    const auto headphones = static_cast<int> (scenarios.size()) + 1;

    if (list)
    {
        for (size_t i = 0; i < scenarios.size(); ++i)
            std::cout << i + 1 << '\t' << scenarios[i].name << '\n';
        std::cout << headphones << '\t' << headphoneScenario << '\n';
        return 0;
    }

    std::cout << "Wendrel engine, 48 kHz, " << blockSize << "-sample blocks, " << audioSeconds
              << " s of audio per scenario after " << warmUpSeconds << " s of warm-up\n";
    double typical = 0.0;
    for (size_t i = 0; i < scenarios.size(); ++i)
        if (only == 0 || only == (int) i + 1)
        {
            const auto factor =
                run (scenarios[i], audioSeconds, warmUpSeconds, i + 1 == startUpScenario ? startUpBlocks : 0);
            if (i == 1)
                typical = factor;
        }

    if (only == 0 || only == headphones)
    {
        const auto factor = runHeadphones (audioSeconds, warmUpSeconds);
        std::cout << std::left << std::setw (44) << (std::to_string (headphones) + " " + headphoneScenario)
                  << std::right << std::fixed << std::setprecision (1) << std::setw (10) << factor << "x real time";
        if (typical > 0.0 && factor > 0.0)
            std::cout << "  (costs " << std::setprecision (2) << typical / factor << " times scenario 2)";
        std::cout << std::endl;
    }
    return 0;
}
