#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace test
{
/** True when no sample of any channel is NaN or infinite. */
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int k = 0; k < buffer.getNumSamples(); ++k)
            if (!std::isfinite (buffer.getSample (c, k)))
                return false;
    return true;
}

/** Fills every channel with uniform noise of the given peak amplitude. */
inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude = 1.0f)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int k = 0; k < buffer.getNumSamples(); ++k)
            buffer.setSample (c, k, amplitude * (random.nextFloat() * 2.0f - 1.0f));
}

/** A number from the environment, or the fallback when it is unset or not a number: lets a
    long run of a test be asked for without changing the suite's default.
*/
inline double environmentNumber (const char* name, double fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return text.containsOnly ("0123456789.") && text.isNotEmpty() ? text.getDoubleValue() : fallback;
}
} // namespace test
