/*
 * Builds the benchmark's routings. Each set-up function writes parameter values into a processor's
 * taps through set and returns the route count the benchmark divides by, and automateTimes
 * rewrites the typical routing's delay times on every block. benchmarkScenarios packs these
 * functions with their bus layouts into Scenario records. The set-up functions index taps 0 to 15
 * and each tap's inputs, matrix and feedback arrays directly, so the processor must hold that many
 * of each.
 */
#include "EngineScenarios.h"

#include <cmath>

namespace engine_scenarios
{
void set (juce::RangedAudioParameter* parameter, float value)
{
    // setValueNotifyingHost takes a normalised value, so the value is first mapped from the
    // parameter's own units to 0..1.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

int typicalRouting (tap::TapDelayProcessor& p)
{
    for (int k = 0; k < 16; ++k)
    {
        auto& t = p.getTaps()[(size_t) k];
        set (t.inputs[0].gain, -3.0f);
        // The delays step with the tap: for example, tap 3 reads its input at 20 + 37 × 3 = 131.
        set (t.inputs[0].time, 20.0f + 37.0f * (float) k);
        // (k + 1) % 16 sends tap 15 to tap 0, so these routes form a ring. The (k + 5) % 16 routes
        // form a second ring, offset by five.
        set (t.matrix[(size_t) ((k + 1) % 16)].gain, -9.0f);
        set (t.matrix[(size_t) ((k + 1) % 16)].time, 50.0f + 41.0f * (float) k);
        set (t.matrix[(size_t) ((k + 5) % 16)].gain, -12.0f);
        set (t.matrix[(size_t) ((k + 5) % 16)].time, 80.0f + 53.0f * (float) k);
        // k % 12 folds taps 12 to 15 back onto feedback 0 to 3, so those four feedback routes are
        // each set by two taps, and the later tap wins.
        set (t.feedback[(size_t) (k % 12)].gain, -15.0f);
        set (t.feedback[(size_t) (k % 12)].time, 110.0f + 61.0f * (float) k);
        // sin and cos of k place the taps around a circle, k radians apart, while z cycles through
        // 0, 1/3, 2/3 and 1.
        set (t.x, std::sin ((float) k));
        set (t.y, std::cos ((float) k));
        set (t.z, (float) (k % 4) / 3.0f);
    }
    // 16 taps × 4 routes (1 input, 2 matrix, 1 feedback) = 64.
    return 16 * 4;
}

int fullRouting (tap::TapDelayProcessor& p)
{
    int routes = 0;
    // The feedback count follows the output bus: with 7.1.4 it is 12, so the count is 16 × (1 + 16
    // + 12) = 464 routes.
    const auto numOutputs = p.getChannelLayoutOfBus (false, 0).size();
    for (int k = 0; k < 16; ++k)
    {
        auto& t = p.getTaps()[(size_t) k];
        set (t.inputs[0].gain, -20.0f);
        set (t.inputs[0].time, 10.0f + (float) k);
        ++routes;
        for (int m = 0; m < 16; ++m, ++routes)
        {
            set (t.matrix[(size_t) m].gain, -40.0f);
            // m × 16 + k runs from 0 to 255 over all taps, so every matrix route gets its own
            // delay, from 5 to 260.
            set (t.matrix[(size_t) m].time, 5.0f + (float) (m * 16 + k));
        }
        for (int j = 0; j < numOutputs; ++j, ++routes)
        {
            set (t.feedback[(size_t) j].gain, -40.0f);
            set (t.feedback[(size_t) j].time, 7.0f + (float) (j * 16 + k));
        }
    }
    return routes;
}

void automateTimes (tap::TapDelayProcessor& p, int block)
{
    // Every route's delay moves every block, so every reader keeps ramping.
    const auto wobble = (block % 2 == 0) ? 0.0f : 3.0f;
    for (int k = 0; k < 16; ++k)
    {
        auto& t = p.getTaps()[(size_t) k];
        set (t.inputs[0].time, 20.0f + 37.0f * (float) k + wobble);
        set (t.matrix[(size_t) ((k + 1) % 16)].time, 50.0f + 41.0f * (float) k + wobble);
        set (t.matrix[(size_t) ((k + 5) % 16)].time, 80.0f + 53.0f * (float) k + wobble);
        set (t.feedback[(size_t) (k % 12)].time, 110.0f + 61.0f * (float) k + wobble);
    }
}

int stereoDelay (tap::TapDelayProcessor& p)
{
    for (int k = 0; k < 16; ++k)
    {
        auto& t = p.getTaps()[(size_t) k];
        // Even taps take input 0 and feed back on 0, panned fully to x = -1. Odd taps use 1 and
        // pan to x = 1.
        set (t.inputs[(size_t) (k % 2)].gain, -3.0f);
        set (t.inputs[(size_t) (k % 2)].time, 30.0f + 45.0f * (float) k);
        set (t.feedback[(size_t) (k % 2)].gain, -30.0f);
        set (t.feedback[(size_t) (k % 2)].time, 60.0f + 70.0f * (float) k);
        set (t.x, k % 2 == 0 ? -1.0f : 1.0f);
    }
    // 16 taps × 2 routes (input and feedback) = 32.
    return 32;
}

int noRouting (tap::TapDelayProcessor&)
{
    // A zero count makes the benchmark skip its per-route figure.
    return 0;
}

std::vector<Scenario> benchmarkScenarios()
{
    return {
        { "1 fresh instance (nothing routed)", CS::mono(), CS::create7point1point4(), noRouting, {} },
        { "2 typical: 16 taps x (1 in, 2 matrix, 1 fb)", CS::mono(), CS::create7point1point4(), typicalRouting, {} },
        { "3 full: every route of every tap", CS::mono(), CS::create7point1point4(), fullRouting, {} },
        { "4 automation: scenario 2, times moving",
          CS::mono(),
          CS::create7point1point4(),
          typicalRouting,
          automateTimes },
        { "5 stereo 16-line delay (stereo in and out)", CS::stereo(), CS::stereo(), stereoDelay, {} },
    };
}
} // namespace engine_scenarios
