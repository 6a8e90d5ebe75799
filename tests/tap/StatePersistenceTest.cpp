/*
 * Checks that a TapDelayProcessor's parameter state survives saving and restoring. A block from
 * getStateInformation restores into another instance, and values between steps or out of range
 * come back snapped and clamped. Missing and non-finite values give defaults, damaged blocks
 * change nothing, and unknown entries and a foreign root type are kept. Every restore goes through
 * setStateInformation, either with a saved block or with a ValueTree that restore() writes out in
 * binary form first. Values in these trees are in each parameter's own units, which valueOf reads
 * back.
 */
#include "helpers/ParamNames.h"
#include "tap/TapDelayProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tap::TapDelayProcessor;

juce::MemoryBlock save (TapDelayProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Writes the tree in the framework's binary tree form and hands the bytes to setStateInformation,
// so a hand-built tree takes the same path as a saved block.
void restore (TapDelayProcessor& p, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    p.setStateInformation (out.getData(), (int) out.getDataSize());
}

// Builds a root of the given type with one PARAM child per entry, each holding id and value
// properties. An id need not name a real parameter.
juce::ValueTree paramTree (const char* rootType, std::initializer_list<std::pair<const char*, double>> entries)
{
    juce::ValueTree root (rootType);
    for (const auto& [id, value] : entries)
        root.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    return root;
}

float valueOf (TapDelayProcessor& p, const juce::String& id)
{
    // Converts the normalised value back to the parameter's own units, such as milliseconds or dB,
    // so tests can compare against the numbers stored in the trees.
    return p.getTreeState().getParameter (id)->convertFrom0to1 (p.getTreeState().getParameter (id)->getValue());
}

// A host may write any raw value; what it reads after a restore is what the state holds.
TEST (StatePersistence, ARestoreWritesValuesBetweenStepsToTheStep)
{
    struct Case
    {
        const char* id;
        float hostWrites;
    };
    const Case cases[] = {
        { "Tap-B-Active", 0.826965f },      // a switch: "on" while the host reads 0.83
        { "Tap-B-Active", 0.3f },           // "off"
        { "Tap-A-Input-Time-0", 0.10002f }, // 300.06 ms, between two of its 1 ms steps
    };

    for (const auto& c : cases)
    {
        TapDelayProcessor p;
        auto* parameter = p.getTreeState().getParameter (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        parameter->setValueNotifyingHost (c.hostWrites);
        const auto state = save (p);
        // Snapping a value the host wrote: 0.10002 × 3000 ms gives 300.06 ms, the nearest 1 ms
        // step is 300 ms, and so the expected normalised value is 0.1.
        const auto expected = parameter->convertTo0to1 (parameter->convertFrom0to1 (c.hostWrites));

        p.setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_FLOAT_EQ (parameter->getValue(), expected) << c.id << " written " << c.hostWrites;
        EXPECT_NE (parameter->getValue(), c.hostWrites) << c.id << ": the case must fall between steps";
    }
}

TEST (StatePersistence, FreshStateRoundTripsIntoAnotherInstance)
{
    TapDelayProcessor a, b;
    const auto block = save (a);

    ASSERT_GE (block.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (block.getData()), 7), "Wendrel");
    // The block begins with the root type "Wendrel" and its terminating zero, as the binary tree
    // layout writes it.
    EXPECT_EQ (static_cast<const char*> (block.getData())[7], 0);

    b.setStateInformation (block.getData(), (int) block.getSize());
    // A fresh block restores to 1616 children; later tests compare against this count.
    EXPECT_EQ (b.getTreeState().state.getNumChildren(), 1616);
    for (auto* param : b.getParameters())
        EXPECT_EQ (param->getValue(), param->getDefaultValue()) << param->getName (50);

    EXPECT_EQ (save (a), save (a)) << "saving twice without a change gives the same block";
}

TEST (StatePersistence, ParameterSetJustBeforeASaveIsInTheBlock)
{
    TapDelayProcessor a, b;
    auto* x = a.getTreeState().getParameter ("Tap-C-X");
    x->setValueNotifyingHost (x->convertTo0to1 (0.75f));

    // No message loop runs between the change and the save.
    const auto block = save (a);
    b.setStateInformation (block.getData(), (int) block.getSize());
    // b sees 0.75 only if the save picks up the value set just now, rather than one left for a
    // later update.
    EXPECT_FLOAT_EQ (valueOf (b, "Tap-C-X"), 0.75f);
}

TEST (StatePersistence, InvalidDataIsIgnored)
{
    TapDelayProcessor p;
    auto* y = p.getTreeState().getParameter ("Tap-A-Y");
    y->setValueNotifyingHost (y->convertTo0to1 (0.5f));
    const auto before = save (p);

    p.setStateInformation (nullptr, 0);
    const char zeros[64] = {};
    p.setStateInformation (zeros, sizeof (zeros));
    // Null data, 64 zero bytes and a zero size each leave the state untouched. The zeros pass the
    // block bounds check, yet restoring them still changes nothing.
    p.setStateInformation (zeros, 0);

    // Comparing whole saved blocks shows that not a single value moved.
    EXPECT_EQ (save (p), before);
    EXPECT_FLOAT_EQ (valueOf (p, "Tap-A-Y"), 0.5f);
}

TEST (StatePersistence, PartialTreeSetsItsValueAndDefaultsTheRest)
{
    TapDelayProcessor p;
    auto* out = p.getTreeState().getParameter ("Tap-D-Output");
    out->setValueNotifyingHost (out->convertTo0to1 (-20.0f));

    restore (p, paramTree ("Wendrel", { { "Tap-B-X", 0.5 } }));

    EXPECT_FLOAT_EQ (valueOf (p, "Tap-B-X"), 0.5f);
    // Tap-D-Output was at −20 dB. Because it is absent from the tree, it returns to 0 instead of
    // keeping its old value.
    EXPECT_FLOAT_EQ (valueOf (p, "Tap-D-Output"), 0.0f);
    // Entries missing from the restored tree are filled back in, so the count matches a fresh
    // state.
    EXPECT_EQ (p.getTreeState().state.getNumChildren(), 1616);
}

TEST (StatePersistence, ForeignRootIsAppliedAndUnknownChildrenAreKept)
{
    TapDelayProcessor p;
    auto tree = paramTree ("SomethingElse", { { "Tap-A-Z", 0.25 }, { "Tap-Q-X", 0.9 } });
    // Tap-Q-X names no parameter, and EXTRA is no PARAM entry. Both must survive into the next
    // save, and so must the foreign root type.
    tree.appendChild (juce::ValueTree ("EXTRA", { { "note", "kept" } }), nullptr);
    restore (p, tree);

    EXPECT_FLOAT_EQ (valueOf (p, "Tap-A-Z"), 0.25f);

    const auto reread = juce::ValueTree::readFromData (save (p).getData(), save (p).getSize());
    EXPECT_EQ (reread.getType().toString(), "SomethingElse");
    EXPECT_TRUE (reread.getChildWithName ("EXTRA").isValid());
    EXPECT_TRUE (reread.getChildWithProperty ("id", "Tap-Q-X").isValid());
}

struct ClampCase
{
    const char* id;
    double stored;
    float restored;
};

void PrintTo (const ClampCase& c, std::ostream* os)

{
    *os << c.id << " " << test::shortest (c.stored) << " restores as " << test::shortest (c.restored);
}

class StateClamping : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P (StateClamping, ValuesAreClampedAndSnapped)
{
    const auto c = GetParam();
    TapDelayProcessor p;
    restore (p, paramTree ("Wendrel", { { c.id, c.stored } }));
    EXPECT_FLOAT_EQ (valueOf (p, c.id), c.restored) << c.id;
}

// Stored values are clamped to the range and snapped to a step. So 5000 ms becomes 3000, −150 dB
// becomes −100, 250.4 ms snaps to 250, and a switch stored at 0.4 or 0.6 lands on the nearer of
// off and on.
INSTANTIATE_TEST_SUITE_P (Cases,
                          StateClamping,
                          ::testing::Values (ClampCase{ "Tap-A-Input-Time-0", 5000.0, 3000.0f },
                                             ClampCase{ "Tap-A-Output", -150.0, -100.0f },
                                             ClampCase{ "Tap-A-Active", 0.4, 0.0f },
                                             ClampCase{ "Tap-A-Active", 0.6, 1.0f },
                                             ClampCase{ "Tap-E-Time-from-B", 250.4, 250.0f }),
                          test::NameFromPrintedParam());

// A damaged or foreign state must not open a route that was off: every value that is not a
// finite number gives its parameter the default, as a missing entry does.
TEST (StatePersistence, ValueThatIsNotAFiniteNumberRestoresTheDefault)
{
    // Eleven values: NaN, infinite, empty, missing, or text that parses only in part or not at
    // all. Each is tried on four parameters of different kinds.
    const juce::var stored[] = { juce::var (std::nan ("")), juce::var ("nan"),     juce::var ("-nan dB"),
                                 juce::var ("abc"),         juce::var (""),        juce::var(),
                                 juce::var (HUGE_VAL),      juce::var (-HUGE_VAL), juce::var ("inf"),
                                 juce::var ("1e999"),       juce::var ("0.5abc") };

    for (const auto* id : { "Tap-C-X", "Tap-C-Input-0", "Tap-C-Input-Time-0", "Tap-C-Output" })
    {
        for (const auto& value : stored)
        {
            TapDelayProcessor p;
            auto* parameter = p.getTreeState().getParameter (id);
            // A raw 0.75 moves the parameter away from its default, so the default check below
            // means something.
            parameter->setValueNotifyingHost (0.75f);

            juce::ValueTree tree ("Wendrel");
            juce::ValueTree entry ("PARAM", { { "id", id } });
            // A void var leaves the value property out entirely, and that must behave like the
            // other bad values.
            if (!value.isVoid())
                entry.setProperty ("value", value, nullptr);
            tree.appendChild (entry, nullptr);
            restore (p, tree);

            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id << " = " << value.toString();
            const auto block = save (p);
            const auto saved = juce::ValueTree::readFromData (block.getData(), block.getSize());
            const auto child = saved.getChildWithProperty ("id", id);
            // Whatever was read, the next save must hold a finite number for this entry.
            EXPECT_TRUE (std::isfinite (static_cast<double> (child.getProperty ("value")))) << value.toString();
        }
    }
}

TEST (StatePersistence, NumbersWrittenAsTextStillRestore)
{
    TapDelayProcessor p;
    juce::ValueTree tree ("Wendrel");
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "Tap-C-X" }, { "value", " -0.25 " } }), nullptr);
    // Surrounding spaces and an exponent are accepted, unlike the trailing letters of "0.5abc" in
    // the test above.
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "Tap-C-Output" }, { "value", "-1.2e1" } }), nullptr);
    restore (p, tree);

    EXPECT_FLOAT_EQ (valueOf (p, "Tap-C-X"), -0.25f);
    EXPECT_FLOAT_EQ (valueOf (p, "Tap-C-Output"), -12.0f);
}

// The restore replaces the tree under the value tree state's lock, which clears the undo
// history: its steps point into the tree that was replaced, so undoing them changed nothing.
TEST (StatePersistence, RestoreEndsAnUndoHistoryThatCouldNoLongerUndoAnything)
{
    TapDelayProcessor p;
    auto& undo = p.getUndoManager();
    undo.beginNewTransaction();
    auto entry = p.getTreeState().state.getChildWithProperty ("id", "Tap-B-X");
    // The change goes through the undo manager directly on the state tree, so there is something
    // to undo before the restore.
    entry.setProperty ("value", 0.25, &undo);
    ASSERT_TRUE (undo.canUndo());

    restore (p, paramTree ("Wendrel", { { "Tap-B-X", 0.5 } }));
    // After the restore the history is empty, while the restored value still applies.
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FLOAT_EQ (valueOf (p, "Tap-B-X"), 0.5f);
}
} // namespace
