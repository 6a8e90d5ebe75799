#pragma once

#include "tap/TapDelayProcessor.h"

#include <cstdint>
#include <functional>
#include <vector>

/** The routings the benchmark times and the engine's bit-identity test renders: each sets up a
    fresh processor and may automate it block by block.
*/
namespace engine_scenarios
{
using CS = juce::AudioChannelSet;

struct Scenario
{
    const char* name;
    CS in, out;
    std::function<int (tap::TapDelayProcessor&)> setUp;                // returns the active route count
    std::function<void (tap::TapDelayProcessor&, int block)> perBlock; // automation, may be empty
};

/** Sets a parameter to a value in its own units, as a host would. */
void set (juce::RangedAudioParameter* parameter, float value);

int noRouting (tap::TapDelayProcessor&);
/** 16 taps, each with one input, two matrix and one feedback route. */
int typicalRouting (tap::TapDelayProcessor&);
/** Every route of every tap at low gains. */
int fullRouting (tap::TapDelayProcessor&);
/** Every route of the typical routing moves its delay every block. */
void automateTimes (tap::TapDelayProcessor&, int block);
/** A stereo 16-line delay whose feedback loop gain is about 0.25: a patch that settles. */
int stereoDelay (tap::TapDelayProcessor&);

/** The benchmark's scenarios, in its numbering from 1. */
std::vector<Scenario> benchmarkScenarios();
} // namespace engine_scenarios
