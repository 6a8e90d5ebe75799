#pragma once

#include "vesk/dsp/ApproximatelyEqual.h"

namespace vesk::dsp
{
/** A value that walks linearly to its target in a fixed number of equal steps.

    It behaves like the framework's linear smoothed value, except that a new target
    approximately equal to the present one is ignored (JUCE 7 compares exactly). With a ramp
    length of 0 a new target becomes the current value at once.
*/
class LinearSmoother
{
public:
    /** Sets the ramp length and stops any ramp: the current value becomes the target. */
    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float newValue) noexcept
    {
        target = current = newValue;
        countdown = 0;
    }

    void setTargetValue (float newValue) noexcept
    {
        if (approximatelyEqual (newValue, target))
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }

        target = newValue;
        countdown = stepsToTarget;
        step = (target - current) / static_cast<float> (countdown);
    }

    /** Advances one step and returns the new current value (the target once the ramp ends). */
    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown > 0 ? current + step : target;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }

    /** Writes the next numSteps values into values[0 … numSteps − 1], exactly as numSteps
        calls of getNextValue() would return them.
    */
    void fill (float* values, int numSteps) noexcept
    {
        if (countdown > numSteps)
        {
            // The ramp goes on past these steps: each value is the last plus the step, a
            // chain of plain adds without the per-step test.
            auto value = current;
            for (int k = 0; k < numSteps; ++k)
                values[k] = value = value + step;
            current = value;
            countdown -= numSteps;
            return;
        }

        if (countdown <= 0)
        {
            for (int k = 0; k < numSteps; ++k)
                values[k] = target;
            return;
        }

        for (int k = 0; k < numSteps; ++k)
            values[k] = getNextValue();
    }

    /** Takes numSteps steps of every smoother, exactly as numSteps calls of getNextValue()
        would, several smoothers at a time: one smoother's steps depend on each other, but
        steps of different smoothers do not, so they can run side by side.
    */
    static void advance (LinearSmoother* const* smoothers, int count, int numSteps) noexcept
    {
        if (numSteps <= 0)
            return;

        constexpr int lanes = 8;
        float current[lanes], step[lanes];
        LinearSmoother* group[lanes];
        int grouped = 0;

        const auto flush = [&]
        {
            for (int k = 0; k < numSteps; ++k)
                for (int j = 0; j < lanes; ++j)
                    current[j] += step[j];

            for (int j = 0; j < grouped; ++j)
            {
                group[j]->current = current[j];
                group[j]->countdown -= numSteps;
            }
            grouped = 0;
        };

        for (int i = 0; i < count; ++i)
        {
            auto& s = *smoothers[i];

            // A ramp that ends within these steps snaps to its target on its last one.
            if (s.countdown <= numSteps)
            {
                for (int k = 0; k < numSteps && s.countdown > 0; ++k)
                    s.getNextValue();
                continue;
            }

            group[grouped] = &s;
            current[grouped] = s.current;
            step[grouped] = s.step;

            if (++grouped == lanes)
                flush();
        }

        if (grouped > 0)
        {
            // Idle lanes add zero to zero.
            for (int j = grouped; j < lanes; ++j)
                current[j] = step[j] = 0.0f;
            flush();
        }
    }
    float getTargetValue() const noexcept { return target; }
    float getCurrentValue() const noexcept { return current; }
    int getRampLength() const noexcept { return stepsToTarget; }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
};
} // namespace vesk::dsp
