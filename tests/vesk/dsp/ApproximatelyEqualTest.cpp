/*
 * Checks vesk::approximatelyEqual against a table of float pairs, with both argument orders, so
 * every verdict must also be symmetric. One epsilon above 1 counts as equal and 2.5e-7 does not.
 * Near -1000 the allowance scales with magnitude. A subnormal next to zero passes on absolute
 * tolerance, while 1e-30 does not. Infinities match only with the same sign, and NaN matches only
 * NaN.
 */
#include "vesk/dsp/ApproximatelyEqual.h"
#include "helpers/ParamNames.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
struct Case
{
    float a, b;
    bool equal;
};

// Prints each case as a short sentence, which also serves as its parameter name.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << test::shortest (c.a) << (c.equal ? " equals " : " differs from ") << test::shortest (c.b);
}

class ApproximatelyEqual : public ::testing::TestWithParam<Case>
{
};

TEST_P (ApproximatelyEqual, JudgesWithAbsoluteAndRelativeTolerance)
{
    const auto c = GetParam();
    EXPECT_EQ (vesk::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
    // Swapping the arguments must give the same verdict.
    EXPECT_EQ (vesk::approximatelyEqual (c.b, c.a), c.equal) << "symmetry";
}

constexpr auto inf = std::numeric_limits<float>::infinity();
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P (Cases,
                          ApproximatelyEqual,
                          ::testing::Values (Case{ 1.0f, 1.0f, true },
                                             Case{ 1.0f, 1.0f + 1.1920929e-7f, true },
                                             Case{ 1.0f, 1.0f + 2.5e-7f, false },
                                             // JUCE 7's version fails here: negative magnitudes
                                             Case{ -1000.0f, -1000.0f + 6.1e-5f, true },
                                             Case{ -1000.0f, -1000.1f, false },
                                             Case{ 0.0f, 1.0e-39f, true },
                                             Case{ 0.0f, 1.0e-30f, false },
                                             Case{ inf, inf, true },
                                             Case{ inf, -inf, false },
                                             Case{ inf, 3.0e38f, false },
                                             Case{ nan, nan, true },
                                             Case{ nan, 0.0f, false }),
                          test::NameFromPrintedParam());
} // namespace
