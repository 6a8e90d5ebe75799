/*
 * Tests PresetManager::mergeTree, which copies a source tree's properties onto a destination tree
 * and merges children down to a given depth. In these tests children pair up by their id value,
 * whatever their position or attribute order. A source child with no match is dropped, and the
 * destination never gains or loses children. The depth argument decides how many levels of
 * children are merged.
 */
#include "vesk/presets/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
// "id" is set first, so it is each entry's first property and the key the merge pairs on.
juce::ValueTree entry (const juce::String& id, const juce::var& value)
{
    juce::ValueTree e ("PARAM");
    e.setProperty ("id", id, nullptr);
    e.setProperty ("value", value, nullptr);
    return e;
}

TEST (MergeTree, MatchesChildrenByTheirFirstPropertyNotByPosition)
{
    juce::ValueTree destination ("Root");
    destination.appendChild (entry ("a", 1), nullptr);
    destination.appendChild (entry ("b", 2), nullptr);

    juce::ValueTree source ("Root");
    source.setProperty ("colour", "red", nullptr);
    source.appendChild (entry ("b", 20), nullptr);

    // A depth of 3 is more than the one level of children here.
    vesk::PresetManager::mergeTree (source, destination, 3);

    EXPECT_EQ (destination.getProperty ("colour").toString(), "red");
    ASSERT_EQ (destination.getNumChildren(), 2);
    EXPECT_EQ (destination.getChild (0).getProperty ("value"), juce::var (1));
    // Source b paired with the destination's second child although it is first in the source; a
    // stays 1.
    EXPECT_EQ (destination.getChild (1).getProperty ("value"), juce::var (20));
}

TEST (MergeTree, ChildWhoseKeyMatchesNothingIsIgnored)
{
    juce::ValueTree destination ("Root");
    destination.appendChild (entry ("a", 1), nullptr);

    juce::ValueTree source ("Root");
    // "zz" matches no id in the destination.
    source.appendChild (entry ("zz", 9), nullptr);

    vesk::PresetManager::mergeTree (source, destination, 3);

    ASSERT_EQ (destination.getNumChildren(), 1) << "neither merged into a sibling nor piled up";
    EXPECT_EQ (destination.getChild (0).getProperty ("id").toString(), "a");
    EXPECT_EQ (destination.getChild (0).getProperty ("value"), juce::var (1));
}

// XML attribute order carries no meaning: an entry written value-first still matches by id,
// never by the first state entry that happens to hold the same value.
TEST (MergeTree, EntriesMatchByIdWhateverTheirAttributeOrder)
{
    juce::ValueTree destination ("Root");
    destination.appendChild (entry ("a", 0), nullptr);
    destination.appendChild (entry ("b", 0), nullptr);

    juce::ValueTree source ("Root");
    // This entry lists value before id. Its value 0 equals a's value, so pairing by the first
    // attribute would wrongly write into a.
    source.appendChild (juce::ValueTree ("PARAM", { { "value", 0 }, { "id", "b" } }), nullptr);
    source.appendChild (juce::ValueTree ("PARAM", { { "value", 7 }, { "id", "a" } }), nullptr);

    vesk::PresetManager::mergeTree (source, destination, 3);

    ASSERT_EQ (destination.getNumChildren(), 2);
    EXPECT_EQ (destination.getChild (0).getProperty ("id").toString(), "a");
    EXPECT_EQ (destination.getChild (0).getProperty ("value"), juce::var (7));
    EXPECT_EQ (destination.getChild (1).getProperty ("id").toString(), "b");
    EXPECT_EQ (destination.getChild (1).getProperty ("value"), juce::var (0));
}

TEST (MergeTree, DepthLimitsHowFarDownEntriesAreMerged)
{
    juce::ValueTree destination ("Root");
    auto level1 = entry ("x", 0);
    auto level2 = entry ("y", 0);
    level1.appendChild (level2, nullptr);
    destination.appendChild (level1, nullptr);

    juce::ValueTree source ("Root");
    auto sourceLevel1 = entry ("x", 1);
    sourceLevel1.appendChild (entry ("y", 2), nullptr);
    source.appendChild (sourceLevel1, nullptr);

    // Depth -1 and depth 0 both leave the children untouched.
    vesk::PresetManager::mergeTree (source, destination, -1);
    vesk::PresetManager::mergeTree (source, destination, 0);
    EXPECT_EQ (level1.getProperty ("value"), juce::var (0)) << "depth 0 merges the root's own properties only";

    // Depth 1 reaches the first level of children but not the second.
    vesk::PresetManager::mergeTree (source, destination, 1);
    EXPECT_EQ (level1.getProperty ("value"), juce::var (1));
    EXPECT_EQ (level2.getProperty ("value"), juce::var (0));

    // Depth 2 reaches the second level, and the counts show that no children were added.
    vesk::PresetManager::mergeTree (source, destination, 2);
    EXPECT_EQ (level2.getProperty ("value"), juce::var (2));
    EXPECT_EQ (destination.getNumChildren(), 1);
    EXPECT_EQ (level1.getNumChildren(), 1);
}
} // namespace
