// Saved-state blocks whose counts would make the framework's reader loop or allocate without
// end are refused; real states, also cut short, pass.

#include "tap/StateBlockCheck.h"
#include "helpers/ParamNames.h"
#include "tap/TapDelayProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using tap::isValueTreeDataWithinBounds;

/** A block written byte by byte in the framework's binary value tree format. */
struct Block
{
    Block& text (const char* s)
    {
        out.writeString (s);
        return *this;
    }
    Block& count (int n)
    {
        out.writeCompressedInt (n);
        return *this;
    }
    Block& bytes (std::initializer_list<int> values)
    {
        for (auto v : values)
            out.writeByte (static_cast<char> (v));
        return *this;
    }
    juce::MemoryBlock block() const { return out.getMemoryBlock(); }

    juce::MemoryOutputStream out;
};

juce::MemoryBlock savedState()
{
    tap::TapDelayProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock nested (int depth)
{
    Block b;
    for (int i = 0; i < depth; ++i)
        b.text ("N").count (0).count (1);
    return b.text ("N").count (0).count (0).block();
}

struct BlockCase
{
    const char* name;
    std::function<juce::MemoryBlock()> make;
    bool passes;
};

void PrintTo (const BlockCase& c, std::ostream* os)

{
    *os << c.name << (c.passes ? " (passes)" : " (refused)");
}

class StateBlockCheck : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P (StateBlockCheck, RefusesCountsBeyondTheBlock)
{
    const auto block = GetParam().make();
    EXPECT_EQ (isValueTreeDataWithinBounds (block.getData(), block.getSize()), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    StateBlockCheck,
    ::testing::Values (
        BlockCase{ "a saved state", savedState, true },
        BlockCase{ "a saved state cut in half",
                   []
                   {
                       auto b = savedState();
                       b.setSize (b.getSize() / 2);
                       return b;
                   },
                   true },
        BlockCase{ "zeros", [] { return juce::MemoryBlock (64, true); }, true },
        BlockCase{
            "two billion properties", [] { return Block().text ("Wendrel").count (0x7fffffff).block(); }, false },
        BlockCase{ "two billion children",
                   [] { return Block().text ("Wendrel").count (0).count (0x7fffffff).block(); },
                   false },
        BlockCase{
            "a two gigabyte value",
            [] { return Block().text ("Wendrel").count (1).text ("blob").count (0x7fffffff).bytes ({ 8 }).block(); },
            false },
        BlockCase{ "an array of two billion items",
                   [] {
                       return Block()
                           .text ("Wendrel")
                           .count (1)
                           .text ("list")
                           .count (6)
                           .bytes ({ 7 })
                           .count (0x7fffffff)
                           .block();
                   },
                   false },
        BlockCase{ "a count of minus two to the 31st",
                   [] {
                       return Block().text ("Wendrel").bytes ({ 0x84, 0, 0, 0, 0x80 }).block();
                   },
                   false },
        BlockCase{
            "a negative child count", [] { return Block().text ("Wendrel").count (0).count (-5).block(); }, true },
        BlockCase{ "trees nested 8 deep", [] { return nested (8); }, true },
        BlockCase{ "trees nested 40 deep", [] { return nested (40); }, false }),
    [] (const auto& testCase)
    { return juce::String (testCase.param.name).replaceCharacters (" ", "_").toStdString(); });

TEST (StatePersistence, BlockClaimingBillionsOfPropertiesIsIgnored)
{
    tap::TapDelayProcessor p;
    auto* x = p.getTreeState().getParameter ("Tap-D-X");
    x->setValueNotifyingHost (x->convertTo0to1 (0.5f));

    const auto block = Block().text ("Wendrel").count (0x7fffffff).block();
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_FLOAT_EQ (x->convertFrom0to1 (x->getValue()), 0.5f);
    EXPECT_EQ (p.getTreeState().state.getNumChildren(), 1616);
}
} // namespace
