#include "tap/Tap.h"

#include "tap/ParameterText.h"
#include "tap/TapDelayProcessor.h"
#include "vesk/dsp/SampleGuard.h"

#include <cmath>
#include <functional>

namespace tap
{
namespace
{
    using Group = juce::AudioProcessorParameterGroup;
    using TextFromValue = juce::String (*) (float, int);
    using ValueFromText = float (*) (const juce::String&);

    struct FloatSpec
    {
        float start, end, step, defaultValue;
        TextFromValue toText;
        ValueFromText fromText;
    };

    // Routes at or below this level are not processed (unless still gliding).
    constexpr float skipLevel = -99.1f;

    float gainFromDecibels (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
    }

    float samplesFromMilliseconds (float milliseconds, double sampleRate) noexcept
    {
        return static_cast<float> (static_cast<double> (milliseconds * 0.001f) * sampleRate);
    }

    constexpr FloatSpec positionSpec{ -1.0f, 1.0f, 0.0f, 0.0f, text::percentFromValue, text::percentToValue };
    constexpr FloatSpec heightSpec{ 0.0f, 1.0f, 0.0f, 0.0f, text::percentFromValue, text::percentToValue };
    constexpr FloatSpec levelSpec{ -100.0f, 0.0f, 1.0f, 0.0f, text::decibelFromValue, text::decibelToValue };
    constexpr FloatSpec routeGainSpec{ -100.0f, 0.0f, 1.0f, -100.0f, text::decibelFromValue, text::decibelToValue };
    constexpr FloatSpec inputTimeSpec{ 0.0f, 3000.0f, 1.0f, 0.0f, text::timeFromValue, text::timeToValue };
    // Declared below the range start on purpose: a fresh value reads 0.2 until first set,
    // while a host's reset gives the range start (1 ms).
    constexpr FloatSpec routeTimeSpec{ 1.0f, 3000.0f, 1.0f, 0.2f, text::timeFromValue, text::timeToValue };

    using TextToValue = std::function<float (const juce::String&)>;

    /** The one routine that creates every float parameter. fromText, when given, replaces
        the FloatSpec's text-to-value function.
    */
    void addFloat (const juce::String& prefix,
                   Group& group,
                   const juce::String& suffix,
                   juce::AudioParameterFloat*& handle,
                   const FloatSpec& s,
                   TextToValue fromText = {})
    {
        if (!fromText)
            fromText = s.fromText;

        auto attributes =
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (s.toText).withValueFromStringFunction (
                std::move (fromText));

        auto parameter =
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ prefix + "-" + suffix, 1 },
                                                         prefix + " " + suffix,
                                                         juce::NormalisableRange<float> (s.start, s.end, s.step, 1.0f),
                                                         s.defaultValue,
                                                         attributes);
        handle = parameter.get();
        group.addChild (std::move (parameter));
    }

    void addRoute (const juce::String& prefix,
                   Group& group,
                   TapRoute& route,
                   const juce::String& gainSuffix,
                   const juce::String& timeSuffix,
                   const FloatSpec& timeSpec,
                   const vesk::dsp::CircularBuffer& source,
                   const HostTempo& tempo)
    {
        addFloat (prefix, group, gainSuffix, route.gain, routeGainSpec);
        // Note values are read at the tempo of the moment the text is entered.
        addFloat (prefix,
                  group,
                  timeSuffix,
                  route.time,
                  timeSpec,
                  [&tempo] (const juce::String& text) { return text::timeToValue (text, tempo.read()); });
        // A new reader is at rest: ramp length 0 until the first prepare.
        route.reader = std::make_unique<vesk::dsp::DelayReader> (source);
    }
} // namespace

Tap::Tap (const juce::String& tapName, TapDelayProcessor& owner)
    : name (tapName)
    , processor (owner)
{
}

std::unique_ptr<juce::AudioProcessorParameterGroup> Tap::createParameters()
{
    const auto prefix = "Tap-" + name;
    auto group = std::make_unique<Group> (name, "Tap " + name, "|");

    auto activeParameter = std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ prefix + "-Active", 1 },
                                                                       prefix + " Active",
                                                                       true);
    active = activeParameter.get();
    group->addChild (std::move (activeParameter));

    addFloat (prefix, *group, "X", x, positionSpec);
    addFloat (prefix, *group, "Y", y, positionSpec);
    addFloat (prefix, *group, "Z", z, heightSpec);
    addFloat (prefix, *group, "Output", output, levelSpec);

    for (int i = 0; i < numInputRoutes; ++i)
        addRoute (prefix,
                  *group,
                  inputs[(size_t) i],
                  "Input-" + juce::String (i),
                  "Input-Time-" + juce::String (i),
                  inputTimeSpec,
                  processor.getInputHistory(),
                  processor.getHostTempo());

    auto matrixGroup = std::make_unique<Group> ("matrix-" + name, "Tap " + name + " Matrix", "|");
    matrix.reserve (numMatrixRoutes);

    for (auto& source : processor.getTaps())
    {
        matrix.emplace_back();
        addRoute (prefix,
                  *matrixGroup,
                  matrix.back(),
                  "Input-from-" + source.name,
                  "Time-from-" + source.name,
                  routeTimeSpec,
                  source.getHistory(),
                  processor.getHostTempo());
    }

    group->addChild (std::move (matrixGroup));

    for (int i = 0; i < numFeedbackRoutes; ++i)
        addRoute (prefix,
                  *group,
                  feedback[(size_t) i],
                  "Feedback-" + juce::String (i),
                  "Feedback-Time-" + juce::String (i),
                  routeTimeSpec,
                  processor.getFeedbackHistory(),
                  processor.getHostTempo());

    return group;
}

void Tap::prepare (const vesk::dsp::ProcessingSpec& newSpec)
{
    spec = newSpec;

    if (workBuffer.getNumChannels() != 1 || workBuffer.getNumSamples() != spec.blockSize)
        workBuffer.setSize (1, spec.blockSize, false, false, false);
    workBuffer.clear();

    history.prepare (1, static_cast<int> (spec.sampleRate * 3.0 + 2 * spec.blockSize));

    panner.prepare (spec.outputLayout);

    const auto rampLength = static_cast<int> (std::floor (0.1 * spec.sampleRate));
    auto setRamp = [rampLength] (TapRoute& r)
    {
        r.reader->setRampLength (rampLength);
        // The rate may have changed: every value is converted afresh.
        r.lastGain = r.lastTime = std::numeric_limits<float>::quiet_NaN();
    };

    std::for_each (inputs.begin(), inputs.end(), setRamp);
    std::for_each (matrix.begin(), matrix.end(), setRamp);
    std::for_each (feedback.begin(), feedback.end(), setRamp);
}
} // namespace tap

namespace tap
{
//==============================================================================================
bool Tap::isRouteSkipped (const TapRoute& route) noexcept
{
    return !(route.gain->get() > skipLevel) && !route.reader->isRamping();
}

void Tap::updateRoute (TapRoute& route) const noexcept
{
    // Handing the reader the same target again changes nothing, so an unchanged value is not
    // converted (NaN never equals itself, so a first value always is).
    if (const auto time = route.time->get(); !(time == route.lastTime))
    {
        route.lastTime = time;
        route.reader->setDelay (samplesFromMilliseconds (time, spec.sampleRate));
    }

    if (const auto gain = route.gain->get(); !(gain == route.lastGain))
    {
        route.lastGain = gain;
        route.reader->setGain (gainFromDecibels (gain));
    }
}

void Tap::gather (int numSamples, int numInputChannels) noexcept
{
    // The work buffer stays marked clear until a route adds to it, so render can skip a
    // silent tap's panning without changing the result.
    workBuffer.clear();

    if (!isActive())
        return;

    // Steady routes are summed in one pass over the work buffer (addRingSum); a ramping route
    // ends the run, so every sample still sees the routes' additions in route order.
    float* destination = nullptr;
    std::array<vesk::dsp::RingRead, numInputRoutes + numMatrixRoutes + numFeedbackRoutes> steady;
    int numSteady = 0;
    auto addSteadyRun = [&]
    {
        if (numSteady > 0)
            vesk::dsp::addRingSum (destination, steady.data(), numSteady, numSamples);
        numSteady = 0;
    };
    auto addRoute = [&] (TapRoute& route, int channel)
    {
        if (destination == nullptr)
            destination = workBuffer.getWritePointer (0);

        if (!route.reader->isRamping())
        {
            if (const auto read = route.reader->steadyRead (channel, numSamples); read.ring != nullptr)
                steady[(size_t) numSteady++] = read;
            return;
        }

        addSteadyRun();
        route.reader->process (channel, destination, numSamples);
    };

    // Tap histories and the output are finite before they are recorded, so a reader at a
    // steady gain of exactly 0 would add only zeros: its delay moves on without reading.
    // Input routes always read, as the input may hold NaN, which times 0 is not 0.
    std::array<vesk::dsp::DelayReader*, numMatrixRoutes + numFeedbackRoutes> silentReaders;
    int numSilent = 0;
    auto addOrAdvance = [&] (TapRoute& route, int channel)
    {
        if (route.reader->addsNothing())
            silentReaders[(size_t) numSilent++] = route.reader.get();
        else
            addRoute (route, channel);
    };

    // Input and feedback routes test before taking new targets, so turning one down stops it
    // at once; matrix routes take their targets first and glide to silence.
    for (int i = 0; i < juce::jmin (numInputChannels, numInputRoutes); ++i)
    {
        auto& route = inputs[(size_t) i];
        if (isRouteSkipped (route))
            continue;
        updateRoute (route);
        addRoute (route, i);
    }

    for (auto& route : matrix)
    {
        updateRoute (route);
        if (isRouteSkipped (route))
            continue;
        addOrAdvance (route, 0);
    }

    const auto numFeedback = juce::jmin (processor.getFeedbackHistory().getNumChannels(), numFeedbackRoutes);
    for (int j = 0; j < numFeedback; ++j)
    {
        auto& route = feedback[(size_t) j];
        if (isRouteSkipped (route))
            continue;
        updateRoute (route);
        addOrAdvance (route, j);
    }

    addSteadyRun();
    vesk::dsp::DelayReader::advanceWithoutReading (silentReaders.data(), numSilent, numSamples);
}

void Tap::render (int numSamples) noexcept
{
    const auto silent = workBuffer.hasBeenCleared();
    contributes = false;

    if (!silent)
        vesk::dsp::zeroNonFinite (workBuffer.getWritePointer (0), numSamples);

    history.push (workBuffer, numSamples);

    if (!isActive())
    {
        level.store (0.0f, std::memory_order_release);
        return;
    }

    const auto peak =
        silent ? 0.0f : juce::jmin (1.0f, vesk::dsp::peakMagnitude (workBuffer.getReadPointer (0), numSamples));
    // Only this thread writes the level, so a plain release store will do: an exchange would
    // also wait for the ring's just written block to leave the store buffer.
    const auto stored = level.load (std::memory_order_relaxed);
    level.store (stored < peak ? peak : 0.995f * stored, std::memory_order_release);

    panner.setPosition (x->get(), y->get(), z->get(), false);

    if (silent)
    {
        // Scaling and panning silence adds nothing; only the gain ramp's end point moves on.
        lastOutputGain = gainFromDecibels (output->get());
        return;
    }

    applyOutputGain (workBuffer.getWritePointer (0), numSamples);
    contributes = true;
}

void Tap::applyOutputGain (float* work, int numSamples) noexcept
{
    const auto target = gainFromDecibels (output->get());

    if (target == lastOutputGain)
    {
        if (target != 1.0f)
            juce::FloatVectorOperations::multiply (work, target, numSamples);
        return;
    }

    // The first sample takes the old gain; the new one is reached at the next block's start.
    const auto step = (target - lastOutputGain) / static_cast<float> (numSamples);
    for (int k = 0; k < numSamples; ++k)
        work[k] *= lastOutputGain + static_cast<float> (k) * step;

    lastOutputGain = target;
}
} // namespace tap
