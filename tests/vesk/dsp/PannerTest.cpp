/*
 * Tests the one-dimensional panners from vesk/dsp/Panner.h. Xaxis places a value between its
 * members by a chosen law, and Yaxis groups a layout's speakers into Xaxis rows by y and passes
 * its settings down to them. Rows are filled with addMember, and bracket reports the two
 * neighbouring member indices with their weights, which addGains scales and adds into a
 * per-channel gain vector. Cases cover each law at a quarter and at half way, clamping of
 * out-of-range, infinite and NaN values, a row with no members, the centre-level split in an LCR
 * row, and how a layer orders its rows and which speakers it leaves out.
 */
#include "vesk/dsp/Panner.h"
#include "helpers/ParamNames.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace
{
using CS = juce::AudioChannelSet;
using vesk::dsp::SpeakerLayout;
using Row = vesk::dsp::Xaxis<float>;
using Layer = vesk::dsp::Yaxis<float>;

// Allowed error for weights computed in float.
constexpr float tolerance = 1.0e-6f;
constexpr float root2 = 0.70710678f; // sin (pi / 4), sqrt (0.5)

// Builds a channel set in the given order, for layouts no factory function makes.
CS setOf (std::initializer_list<CS::ChannelType> types)
{
    CS set;
    for (auto type : types)
        set.addChannel (type);
    return set;
}

// A row holding every speaker of the layout; addMember orders them by x, as the Xaxis test below
// checks.
Row rowOf (const SpeakerLayout& layout)
{
    Row row (layout);
    for (const auto& speaker : layout.speakers)
        row.addMember (speaker);
    return row;
}

// Stereo's members sit at x = -1 and 1, and LCR's at -1, 0 and 1.
const SpeakerLayout stereo{ CS::stereo() };
const SpeakerLayout lcr{ CS::createLCR() };

//==============================================================================================
struct LawCase
{
    int law;
    float t; // position between the two members, 0 at the left one
    // Expected weights of the lower and the higher member.
    float wLo, wHi;
};

void PrintTo (const LawCase& c, std::ostream* os)
{
    *os << "law " << c.law << " at " << test::shortest (c.t);
}

class PannerLaw : public ::testing::TestWithParam<LawCase>
{
};

TEST_P (PannerLaw, WeighsBothNeighbours)
{
    const auto c = GetParam();
    auto row = rowOf (stereo);
    row.setLaw (c.law);

    // Maps t onto stereo's span from -1 to 1; t = 0.25 gives x = -0.5.
    const auto b = row.bracket (-1.0f + 2.0f * c.t);

    EXPECT_EQ (b.lo, 0);
    EXPECT_EQ (b.hi, 1);
    EXPECT_NEAR (b.wLo, c.wLo, tolerance);
    EXPECT_NEAR (b.wHi, c.wHi, tolerance);
}

// The expected weights trace each law. Law 0 is linear (0.75, 0.25). Law 1 is cosine and sine (cos
// pi/8 = 0.9239). Law 2 is square root (sqrt 0.75 = 0.866). Law 3 is the mean of laws 0 and 1
// ((0.75 + 0.9239) / 2 = 0.8369). Law 4 is the mean of laws 0 and 2 ((0.75 + 0.866) / 2 = 0.808).
// Law 5 picks the nearest member and splits evenly at half. Law 9 gives law 0's weights.
INSTANTIATE_TEST_SUITE_P (Laws,
                          PannerLaw,
                          ::testing::Values (LawCase{ 0, 0.25f, 0.75f, 0.25f },
                                             LawCase{ 0, 0.5f, 0.5f, 0.5f },
                                             LawCase{ 1, 0.25f, 0.92387953f, 0.38268343f },
                                             LawCase{ 1, 0.5f, root2, root2 },
                                             LawCase{ 2, 0.25f, 0.8660254f, 0.5f },
                                             LawCase{ 2, 0.5f, root2, root2 },
                                             LawCase{ 3, 0.25f, 0.83693977f, 0.31634172f },
                                             LawCase{ 3, 0.5f, 0.60355339f, 0.60355339f },
                                             LawCase{ 4, 0.25f, 0.8080127f, 0.375f },
                                             LawCase{ 4, 0.5f, 0.60355339f, 0.60355339f },
                                             LawCase{ 5, 0.25f, 1.0f, 0.0f },
                                             LawCase{ 5, 0.5f, 0.5f, 0.5f },
                                             LawCase{ 5, 0.75f, 0.0f, 1.0f },
                                             LawCase{ 9, 0.25f, 0.75f, 0.25f }),
                          test::NameFromPrintedParam());

//==============================================================================================
struct BracketCase
{
    float v;
    // On or beyond an end member, lo and hi name that same member with weight 1.
    int lo, hi;
    float wLo, wHi;
};

void PrintTo (const BracketCase& c, std::ostream* os)
{
    *os << "value " << test::shortest (c.v);
}

class PannerBracket : public ::testing::TestWithParam<BracketCase>
{
};

TEST_P (PannerBracket, FindsTheMembersAroundAValue)
{
    const auto c = GetParam();
    const auto b = rowOf (lcr).bracket (c.v);

    EXPECT_EQ (b.lo, c.lo);
    EXPECT_EQ (b.hi, c.hi);
    EXPECT_NEAR (b.wLo, c.wLo, tolerance);
    EXPECT_NEAR (b.wHi, c.wHi, tolerance);
}

constexpr auto inf = std::numeric_limits<float>::infinity();
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

// With LCR at -1, 0 and 1, -0.5 falls between left and centre with equal-power weights of root2.
// Exactly 0 comes back as the higher member of the lower pair, with full weight. Values past
// either end, including the infinities, clamp to the end member.
INSTANTIATE_TEST_SUITE_P (Values,
                          PannerBracket,
                          ::testing::Values (BracketCase{ -2.0f, 0, 0, 1.0f, 0.0f },
                                             BracketCase{ -1.0f, 0, 0, 1.0f, 0.0f },
                                             BracketCase{ -0.5f, 0, 1, root2, root2 },
                                             BracketCase{ 0.0f, 0, 1, 0.0f, 1.0f },
                                             BracketCase{ 0.5f, 1, 2, root2, root2 },
                                             BracketCase{ 1.0f, 2, 2, 1.0f, 0.0f },
                                             BracketCase{ 5.0f, 2, 2, 1.0f, 0.0f },
                                             BracketCase{ inf, 2, 2, 1.0f, 0.0f },
                                             BracketCase{ -inf, 0, 0, 1.0f, 0.0f },
                                             // must stay inside the members, never NaN weights
                                             BracketCase{ nan, 0, 0, 1.0f, 0.0f }),
                          test::NameFromPrintedParam());

// A row with no members added reports index 0 and zero weights.
TEST (PannerBracket, OfNoMembersIsAllZero)
{
    const Row row (stereo);
    const auto b = row.bracket (0.3f);

    EXPECT_EQ (b.lo, 0);
    EXPECT_EQ (b.hi, 0);
    EXPECT_EQ (b.wLo, 0.0f);
    EXPECT_EQ (b.wHi, 0.0f);
}

//==============================================================================================
TEST (Xaxis, OrdersMembersByXAndFindsTheFrontCentre)
{
    Row row (lcr);
    // Added in reverse x order: right, centre, then left.
    for (auto type : { CS::right, CS::centre, CS::left })
        row.addMember (lcr.speakers[static_cast<size_t> (lcr.channelSet.getChannelIndexForType (type))]);

    EXPECT_EQ (row.getCoordinates(), (std::vector<float>{ -1.0f, 0.0f, 1.0f }));
    EXPECT_EQ (row.getMembers()[0].type, CS::left);
    EXPECT_EQ (row.getMembers()[2].type, CS::right);
    EXPECT_EQ (row.getCentreIndex(), 1);
    // Stereo has no front centre, so the index is -1.
    EXPECT_EQ (rowOf (stereo).getCentreIndex(), -1);
}

struct GainsCase
{
    const char* name;
    int law;
    // Share of its gain the centre keeps; the rest is spread to the outer members.
    float centreLevel;
    float x;
    float left, centre, right;
};

void PrintTo (const GainsCase& c, std::ostream* os)
{
    *os << c.name;
}

class XaxisGains : public ::testing::TestWithParam<GainsCase>
{
};

TEST_P (XaxisGains, OfAnLcrRow)
{
    const auto c = GetParam();
    auto row = rowOf (lcr);
    row.setLaw (c.law);
    row.setCentreLevel (c.centreLevel);

    std::vector<float> gains (3, 0.0f);
    // For centreLevelHalfLeft, law 1 first gives left and centre root2 each. The centre keeps
    // half, 0.35355, and the other half times root2, 0.25, goes to both outer speakers. Left is
    // then root2 + 0.25 = 0.95711 and right is 0.25.
    row.addGains (gains, c.x, 1.0f);

    const auto& set = lcr.channelSet;
    EXPECT_NEAR (gains[static_cast<size_t> (set.getChannelIndexForType (CS::left))], c.left, tolerance);
    EXPECT_NEAR (gains[static_cast<size_t> (set.getChannelIndexForType (CS::centre))], c.centre, tolerance);
    EXPECT_NEAR (gains[static_cast<size_t> (set.getChannelIndexForType (CS::right))], c.right, tolerance);
}

// With centre level 0.5 the centre's missing half, times the law's value at one half, goes to
// both outer speakers.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    XaxisGains,
    ::testing::Values (GainsCase{ "plainAtCentre", 1, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f },
                       GainsCase{ "plainHalfLeft", 1, 1.0f, -0.5f, root2, root2, 0.0f },
                       GainsCase{ "centreLevelAtCentre", 1, 0.5f, 0.0f, 0.35355339f, 0.5f, 0.35355339f },
                       GainsCase{ "centreLevelHalfLeft", 1, 0.5f, -0.5f, 0.95710678f, 0.35355339f, 0.25f },
                       GainsCase{ "centreLevelHalfRight", 1, 0.5f, 0.5f, 0.25f, 0.35355339f, 0.95710678f },
                       GainsCase{ "centreLevelAtLeft", 1, 0.5f, -1.0f, 1.0f, 0.0f, 0.0f },
                       GainsCase{ "centreLevelLinear", 0, 0.5f, 0.0f, 0.25f, 0.5f, 0.25f },
                       GainsCase{ "centreLevelLaw3", 3, 0.5f, 0.0f, 0.30177670f, 0.5f, 0.30177670f },
                       GainsCase{ "centreLevelNearest", 5, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (Xaxis, CentreLevelNeedsAFrontCentreInARowOfThree)
{
    auto row = rowOf (stereo);
    row.setCentreLevel (0.25f);

    std::vector<float> gains (2, 0.0f);
    // A stereo row has no centre index, so the centre level has no effect and 0 gets equal-power
    // weights of root2.
    row.addGains (gains, 0.0f, 1.0f);

    EXPECT_NEAR (gains[0], root2, tolerance);
    EXPECT_NEAR (gains[1], root2, tolerance);
}

TEST (Xaxis, AddsScaledGainsAndIgnoresNoWeight)
{
    const auto row = rowOf (stereo);
    std::vector<float> gains{ 0.25f, 0.25f };

    row.addGains (gains, -1.0f, 0.5f);
    row.addGains (gains, 1.0f, 0.0f);
    row.addGains (gains, 1.0f, -1.0f);

    // Left is 0.25 + 0.5 * 1 = 0.75; the zero and negative weights added nothing to right.
    EXPECT_FLOAT_EQ (gains[0], 0.75f);
    EXPECT_FLOAT_EQ (gains[1], 0.25f);

    std::vector<float> tooShort{ 0.0f };
    // A gain vector shorter than the row's channels is left unchanged.
    row.addGains (tooShort, 1.0f, 1.0f);
    EXPECT_EQ (tooShort, (std::vector<float>{ 0.0f }));
}

//==============================================================================================
int indexOf (const SpeakerLayout& layout, CS::ChannelType type)
{
    return layout.channelSet.getChannelIndexForType (type);
}

// Channel types in the row's member order.
std::vector<int> typesOf (const Row& row)
{
    std::vector<int> types;
    for (const auto& member : row.getMembers())
        types.push_back (member.type);
    return types;
}

TEST (Yaxis, BuildsOneRowPerMemberFromTheSpeakersAtItsYAndHeight)
{
    const SpeakerLayout layout{ CS::create7point1point4() };
    Layer layer (layout);
    for (auto type : { CS::left, CS::leftSurroundSide, CS::leftSurroundRear })
        layer.addMember (layout.speakers[static_cast<size_t> (indexOf (layout, type))]);

    // The three members lie at the rear, side and front y, so each starts its own row, sorted by
    // ascending y.
    ASSERT_EQ (layer.getRows().size(), 3u);
    EXPECT_EQ (layer.getCoordinates(), (std::vector<float>{ -1.0f, 0.0f, 1.0f }));
    EXPECT_EQ (typesOf (layer.getRows()[0]), (std::vector<int>{ CS::leftSurroundRear, CS::rightSurroundRear }));
    EXPECT_EQ (typesOf (layer.getRows()[1]), (std::vector<int>{ CS::leftSurroundSide, CS::rightSurroundSide }));
    // The LFE shares the centre's place and the top front speakers its y: neither joins.
    EXPECT_EQ (typesOf (layer.getRows()[2]), (std::vector<int>{ CS::left, CS::centre, CS::right }));
    EXPECT_EQ (layer.getRows()[2].getCentreIndex(), 1);
}

TEST (Yaxis, KeepsLfeChannelsOutOfRowsWithoutACentre)
{
    const SpeakerLayout layout{ setOf ({ CS::left, CS::right, CS::LFE, CS::LFE2 }) };
    Layer layer (layout);
    // A single member gives a single row; the LFE channels stay out because this row has no
    // centre.
    layer.addMember (layout.speakers[0]);

    ASSERT_EQ (layer.getRows().size(), 1u);
    EXPECT_EQ (typesOf (layer.getRows()[0]), (std::vector<int>{ CS::left, CS::right }));
}

TEST (Yaxis, KeepsTheFirstOfTwoSpeakersAtOnePlace)
{
    const SpeakerLayout layout{ setOf ({ CS::left, CS::right, CS::proximityLeft }) };
    Layer layer (layout);
    // Left comes first in the set, so it is kept and the other speaker at its place is left out.
    layer.addMember (layout.speakers[0]);

    EXPECT_EQ (typesOf (layer.getRows()[0]), (std::vector<int>{ CS::left, CS::right }));
}

TEST (Yaxis, PassesLawAndCentreLevelToEveryRow)
{
    const SpeakerLayout layout{ CS::create5point1() };
    Layer layer (layout);
    // The law is set before any member is added, and the centre level between the two addMember
    // calls. Both rows still end with 0.5, and a later setLaw reaches the existing rows.
    layer.setLaw (2);
    layer.addMember (layout.speakers[static_cast<size_t> (indexOf (layout, CS::left))]);
    layer.setCentreLevel (0.5f);
    layer.addMember (layout.speakers[static_cast<size_t> (indexOf (layout, CS::leftSurround))]);

    ASSERT_EQ (layer.getRows().size(), 2u);
    for (const auto& row : layer.getRows())
    {
        EXPECT_EQ (row.getLaw(), 2);
        EXPECT_EQ (row.getCentreLevel(), 0.5f);
    }

    layer.setLaw (4);
    for (const auto& row : layer.getRows())
        EXPECT_EQ (row.getLaw(), 4);
}
} // namespace
