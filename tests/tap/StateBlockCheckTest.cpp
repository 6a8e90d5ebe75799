// Saved-state blocks whose counts would make the framework's reader loop or allocate without
// end are refused; real states, also cut short, pass. Texts that are not well-formed UTF-8 are
// mended before the reader sees them.

#include "tap/StateBlockCheck.h"
#include "helpers/ParamNames.h"
#include "tap/TapDelayProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
using tap::isValueTreeDataWithinBounds;

/** A block written byte by byte in the framework's binary value tree format. */
struct Block
{
    // Writes the string through the stream's writeString, which encodes it as UTF-8 and ends it
    // with a zero byte. That is the form the format uses for type and property names, and it only
    // fits text that a juce::String can hold.
    Block& text (const char* s)
    {
        out.writeString (s);
        return *this;
    }
    /** A zero-terminated name, byte for byte. */
    Block& name (const std::string& s)
    {
        // Nothing here goes through juce::String, so malformed UTF-8 reaches the block exactly as
        // given. text() could not write such bytes.
        out.write (s.data(), s.size());
        out.writeByte (0);
        return *this;
    }
    /** A text value, byte for byte, as the framework's variant encoding writes one. */
    Block& textValue (const std::string& s)
    {
        // The length counts the marker byte written next plus the text's bytes, and no terminating
        // zero follows. For "ab" the length written is 3.
        out.writeCompressedInt (static_cast<int> (s.size()) + 1);
        out.writeByte (5);
        out.write (s.data(), s.size());
        return *this;
    }
    // Uses the stream's compressed form: a leading byte gives the number of value bytes and
    // carries the sign in its top bit, then those bytes follow. A count of 0x7fffffff takes one
    // leading byte and four value bytes.
    Block& count (int n)
    {
        out.writeCompressedInt (n);
        return *this;
    }
    // Raw bytes, for markers and encodings that the other builders do not produce; each int is cut
    // to a char.
    Block& bytes (std::initializer_list<int> values)
    {
        for (auto v : values)
            out.writeByte (static_cast<char> (v));
        return *this;
    }
    /** A number value, as the framework's variant encoding writes one. */
    Block& number (double d)
    {
        // The length 9 counts one marker byte and the eight bytes of the double written after it.
        // The double goes out unchanged, so a NaN reaches the block as a NaN.
        out.writeCompressedInt (9);
        out.writeByte (4);
        out.writeDouble (d);
        return *this;
    }
    juce::MemoryBlock block() const { return out.getMemoryBlock(); }

    // Every builder appends to this one stream in call order, so the order of calls is the order
    // of the format's fields.
    juce::MemoryOutputStream out;
};

// A fresh processor's own state, the everyday block the check has to let through.
juce::MemoryBlock savedState()
{
    tap::TapDelayProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Wraps depth trees, each holding exactly one child, around an innermost tree with no children. So
// nested(8) gives nine levels and nested(40) gives 41, and each level writes the type "N", zero
// properties and its child count.
juce::MemoryBlock nested (int depth)
{
    Block b;
    for (int i = 0; i < depth; ++i)
        b.text ("N").count (0).count (1);
    return b.text ("N").count (0).count (0).block();
}

// One block to check: a name for printing, a maker run when the test runs, and whether
// isValueTreeDataWithinBounds should accept it.
struct BlockCase
{
    const char* name;
    std::function<juce::MemoryBlock()> make;
    bool passes;
};

// Lets gtest print a case by its name and expected verdict instead of dumping the struct's bytes.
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
    // Only the verdict is compared; the block is never parsed into a tree here.
    EXPECT_EQ (isValueTreeDataWithinBounds (block.getData(), block.getSize()), GetParam().passes);
}

// The hand-built cases end at most a byte after the count under test, so any large count points
// far past the block's end. Trees nested 8 deep (nine levels) pass and 40 deep (41 levels) are
// refused, so the depth limit lies between the two.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    StateBlockCheck,
    ::testing::Values (
        BlockCase{ "a saved state", savedState, true },
        BlockCase{ "a saved state cut in half",
                   []
                   {
                       auto b = savedState();
                       // A truncated real state must still pass: its counts are those of a real
                       // tree, and only its tail is gone.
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
                       // The property's length 6 covers the marker byte 7 plus the five bytes of
                       // the compressed count 0x7fffffff. The value is therefore framed correctly,
                       // and only the item count it announces is out of bounds.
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
                       // Written by hand as the property count. The leading byte 0x84 asks for
                       // four value bytes and, by its top bit, a negative sign, and the four bytes
                       // hold 0x80000000 little-endian.
                       return Block().text ("Wendrel").bytes ({ 0x84, 0, 0, 0, 0x80 }).block();
                   },
                   false },
        BlockCase{
            "a negative child count", [] { return Block().text ("Wendrel").count (0).count (-5).block(); }, true },
        BlockCase{ "trees nested 8 deep", [] { return nested (8); }, true },
        BlockCase{ "trees nested 40 deep", [] { return nested (40); }, false }),
    [] (const auto& testCase)
    { return juce::String (testCase.param.name).replaceCharacters (" ", "_").toStdString(); });

/** Bytes that are not well-formed UTF-8 and what is read in their place. */
struct TextCase
{
    const char* name;
    // Raw bytes written into names and values through name() and textValue(), never through
    // juce::String.
    std::string bytes;
    // What reading gives back: each byte of a malformed sequence becomes one question mark, so a
    // two-byte overlong zero reads as two of them, and well-formed bytes are kept as they are.
    std::string read;
};

void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class StateBlockTexts : public ::testing::TestWithParam<TextCase>
{
};

// The framework steps over a malformed sequence by its lead byte alone: a text ending in one
// (" \xcd" reads as a space and a carriage return) is trimmed past its end. Under the address
// sanitizer the unmended text fails at the trim that the restore's value cleaning does.
TEST_P (StateBlockTexts, AreMendedWhereverTheyStand)
{
    const auto& c = GetParam();
    // The same bytes stand in four places: the preset_name value, a child's type, that child's
    // property name, and its value. The letter after each name puts a well-formed byte straight
    // after the bad ones, and that byte must survive.
    const auto block = Block()
                           .text ("Wendrel")
                           .count (1)
                           .name ("preset_name")
                           .textValue (c.bytes)
                           .count (1)
                           .name (c.bytes + "T")
                           .count (1)
                           .name (c.bytes + "p")
                           .textValue (c.bytes)
                           .count (0)
                           .block();

    // readStateBlock mends the text while it reads, and the tree it returns is checked field by
    // field below.
    const auto tree = tap::readStateBlock (block.getData(), block.getSize());

    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree["preset_name"].toString().toStdString(), c.read);
    // Names are compared with their suffix letter, so a letter swallowed by a bad lead byte, or a
    // bad byte left in a name, fails here.
    const auto child = tree.getChild (0);
    EXPECT_EQ (child.getType().toString().toStdString(), c.read + "T");
    EXPECT_EQ (child.getPropertyName (0).toString().toStdString(), c.read + "p");
    EXPECT_EQ (child.getProperty (child.getPropertyName (0)).toString().toStdString(), c.read);
}

// The cases cover lone lead bytes, stray continuations, overlong forms, a surrogate half, a value
// past the Unicode range, a sequence cut short and single-byte Latin-1, each read with one
// question mark per bad byte. The last case shows that well-formed multibyte text passes
// unchanged.
INSTANTIATE_TEST_SUITE_P (Table,
                          StateBlockTexts,
                          ::testing::Values (TextCase{ "a lone lead byte", "\xcd", "?" },
                                             TextCase{ "a space and a lone lead byte", " \xcd", " ?" },
                                             TextCase{ "a lead byte before a letter", "\xcdx", "?x" },
                                             TextCase{ "a stray continuation byte", "a\x80", "a?" },
                                             TextCase{ "an overlong zero", "\xc0\x80", "??" },
                                             TextCase{ "an overlong slash", "\xe0\x80\xaf", "???" },
                                             TextCase{ "a surrogate half", "\xed\xa0\x80", "???" },
                                             TextCase{ "a code point above U+10FFFF", "\xf4\x90\x80\x80", "????" },
                                             TextCase{ "a four-byte sequence cut short", "\xf0\x9f\x8e", "???" },
                                             TextCase{ "Latin-1",
                                                       "\xc9"
                                                       "cho",
                                                       "?cho" },
                                             TextCase{ "well-formed text",
                                                       "\xc3\xa9"
                                                       "cho \xe2\x80\x94 \xf0\x9f\x8e\xb5",
                                                       "\xc3\xa9"
                                                       "cho \xe2\x80\x94 \xf0\x9f\x8e\xb5" }),
                          [] (const auto& testCase) {
                              // Spaces, hyphens and plus signs become underscores, because gtest
                              // names take only letters, digits and underscores.
                              return juce::String (testCase.param.name).replaceCharacters (" -+", "___").toStdString();
                          });

TEST (StatePersistence, ADamagedTextLosesOnlyItsBadBytes)
{
    tap::TapDelayProcessor p;
    auto* x = p.getTreeState().getParameter ("Tap-D-X");
    auto* y = p.getTreeState().getParameter ("Tap-D-Y");
    // X is moved off its default first, so the check below shows that the damaged value reset it
    // rather than leaving it alone.
    x->setValueNotifyingHost (x->convertTo0to1 (0.5f));

    // Unlike the table above, these bad bytes go through a full restore. X's value is only a space
    // and a lone lead byte, which after mending reads as a space and a question mark, and so is no
    // number.
    const auto block = Block()
                           .text ("Wendrel")
                           .count (1)
                           .name ("preset_name")
                           .textValue ("Echo \xcd")
                           .count (2)
                           .text ("PARAM")
                           .count (2)
                           .text ("id")
                           .textValue ("Tap-D-X")
                           .text ("value")
                           .textValue (" \xcd")
                           .count (0)
                           .text ("PARAM")
                           .count (2)
                           .text ("id")
                           .textValue ("Tap-D-Y")
                           .text ("value")
                           .textValue ("-0.25")
                           .count (0)
                           .block();
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (x->getValue(), x->getDefaultValue()) << "a text that is no number gives the default";
    EXPECT_FLOAT_EQ (y->convertFrom0to1 (y->getValue()), -0.25f) << "the rest of the block applies";
    // The preset name keeps its good bytes, and its one bad byte becomes a question mark.
    EXPECT_EQ (p.getTreeState().state["preset_name"].toString(), "Echo ?");
}

// The framework prints a NaN through an undefined conversion to int, and prints every id it
// compares with a parameter's (the sanitizer suite fails there when the NaN stays).
TEST (StatePersistence, ANumberThatIsNotANumberReadsAsInfinity)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The first entry's id and the second entry's value are NaN doubles written bit for bit. A
    // value of 0.5 sits beside the NaN id to show that the rest of that entry survives.
    const auto block = Block()
                           .text ("Wendrel")
                           .count (0)
                           .count (2)
                           .text ("PARAM")
                           .count (2)
                           .text ("id")
                           .number (nan)
                           .text ("value")
                           .number (0.5)
                           .count (0)
                           .text ("PARAM")
                           .count (2)
                           .text ("id")
                           .textValue ("Tap-D-X")
                           .text ("value")
                           .number (nan)
                           .count (0)
                           .block();

    const auto tree = tap::readStateBlock (block.getData(), block.getSize());
    ASSERT_EQ (tree.getNumChildren(), 2);
    // The NaN id reads as infinity, so printing it gives "inf" and no NaN ever reaches the
    // printing.
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "inf");
    EXPECT_EQ (static_cast<double> (tree.getChild (0)["value"]), 0.5);
    EXPECT_TRUE (std::isinf (static_cast<double> (tree.getChild (1)["value"])));

    tap::TapDelayProcessor p;
    auto* x = p.getTreeState().getParameter ("Tap-D-X");
    // A raw normalised 0.75 moves X away from its default. The NaN value reads as infinity, which
    // is not finite, so X must get its default back.
    x->setValueNotifyingHost (0.75f);
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (x->getValue(), x->getDefaultValue());
}

TEST (StatePersistence, BlockClaimingBillionsOfPropertiesIsIgnored)
{
    tap::TapDelayProcessor p;
    auto* x = p.getTreeState().getParameter ("Tap-D-X");
    x->setValueNotifyingHost (x->convertTo0to1 (0.5f));

    // The block claims 0x7fffffff properties right after the root type and stops there; it has to
    // be refused as a whole.
    const auto block = Block().text ("Wendrel").count (0x7fffffff).block();
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_FLOAT_EQ (x->convertFrom0to1 (x->getValue()), 0.5f);
    // Refusal leaves everything as it was: X keeps 0.5, and the tree keeps the same 1616 children
    // that a fresh state has.
    EXPECT_EQ (p.getTreeState().state.getNumChildren(), 1616);
}
} // namespace
