#include "vesk/dsp/LinearSmoother.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using vesk::dsp::LinearSmoother;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Advancing many smoothers side by side must land every one on exactly the bits that one
// call of getNextValue per step gives: ramps that outlast the steps, ramps that end within
// them (and snap to their target), smoothers at rest, and counts that fill no whole group.
TEST (LinearSmootherAdvance, EqualsStepByStepBitForBit)
{
    for (const auto numSteps : { 0, 1, 7, 512, 4800 })
    {
        for (const auto count : { 1, 5, 8, 13, 40 })
        {
            std::vector<LinearSmoother> batched ((size_t) count), stepped ((size_t) count);
            std::vector<LinearSmoother*> pointers;

            for (int i = 0; i < count; ++i)
            {
                for (auto* s : { &batched[(size_t) i], &stepped[(size_t) i] })
                {
                    s->reset (100 + 997 * i % 6000);
                    s->setCurrentAndTargetValue (0.1f * (float) i);
                    if (i % 4 != 3)
                        s->setTargetValue (9.6f + 0.37f * (float) i);
                    for (int k = 0; k < i % 3; ++k)
                        s->getNextValue();
                }
                pointers.push_back (&batched[(size_t) i]);
            }

            LinearSmoother::advance (pointers.data(), count, numSteps);

            for (int i = 0; i < count; ++i)
            {
                auto& s = stepped[(size_t) i];
                for (int k = 0; k < numSteps; ++k)
                    s.getNextValue();

                EXPECT_TRUE (sameBits (batched[(size_t) i].getCurrentValue(), s.getCurrentValue()))
                    << numSteps << " steps, smoother " << i << " of " << count;
                EXPECT_EQ (batched[(size_t) i].isSmoothing(), s.isSmoothing());
                EXPECT_TRUE (sameBits (batched[(size_t) i].getNextValue(), s.getNextValue()));
            }
        }
    }
}
} // namespace

// fill() hands out the values one call of getNextValue per step would: while the ramp outlasts
// the steps, when it ends within them (snapping to its target), and at rest.
TEST (LinearSmootherFill, EqualsStepByStepBitForBit)
{
    for (const auto rampLength : { 0, 1, 63, 64, 65, 4800 })
    {
        for (const auto numSteps : { 1, 7, 64, 512 })
        {
            LinearSmoother filled, stepped;
            for (auto* s : { &filled, &stepped })
            {
                s->reset (rampLength);
                s->setCurrentAndTargetValue (3.3f);
                s->setTargetValue (-7.1f);
            }

            // Several calls, so later ones start part way along the ramp.
            for (int call = 0; call < 3; ++call)
            {
                std::vector<float> values ((size_t) numSteps);
                filled.fill (values.data(), numSteps);

                for (int k = 0; k < numSteps; ++k)
                    ASSERT_TRUE (sameBits (values[(size_t) k], stepped.getNextValue()))
                        << "ramp " << rampLength << ", " << numSteps << " steps, call " << call << ", step " << k;
                EXPECT_EQ (filled.isSmoothing(), stepped.isSmoothing());
            }
        }
    }
}
