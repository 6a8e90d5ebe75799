/*
 * Tests how the preset manager scans a factory and a user folder into a value tree and numbers the
 * presets it finds. Each test writes preset files through the fixture and builds a manager, whose
 * constructor runs the scan. It then checks the folder and preset nodes, the ids, and the lookups
 * by id, file and property. Ids start at 0 for the built-in Initialize entry. They run through the
 * factory's top files in listing order, then its subfolders, then the user folder. A manager
 * subclass deletes a folder in the middle of a scan, and the last test checks that the popup menu
 * built from the list mirrors the tree.
 */
#include "PresetFixture.h"
#include "vesk/presets/bar/PresetMenu.h"

#include <set>

namespace presets_test
{
namespace
{
    using PresetScan = PresetFixture;

    // Gathers the preset_id of the direct preset_data children in tree order, so subfolder nodes
    // such as factory_folder are skipped and nested presets are not reached.
    std::vector<juce::var> childIds (const juce::ValueTree& folder)
    {
        std::vector<juce::var> result;

        for (const auto& child : folder)
            if (child.hasType ("preset_data"))
                result.push_back (child.getProperty ("preset_id"));

        return result;
    }

    // With no factory folder on disk, the factory node still holds Initialize with id 0 and no
    // file path, so the first user id is 1.
    TEST_F (PresetScan, NoFactoryFolderAndEmptyUserFolderGiveOnlyInitialize)
    {
        auto& m = makeManager();

        EXPECT_TRUE (user.isDirectory()) << "the missing user folder is created";
        EXPECT_FALSE (factory.exists()) << "the factory folder is never created";

        const auto& list = m.getPresetList();
        ASSERT_EQ (list.getNumChildren(), 2);
        const auto factoryNode = list.getChild (0);
        EXPECT_EQ (factoryNode.getType().toString(), "factory_folder");
        EXPECT_EQ (factoryNode.getProperty ("preset_folder_name").toString(), "Factory");
        ASSERT_EQ (factoryNode.getNumChildren(), 1);
        EXPECT_EQ (factoryNode.getChild (0).getProperty ("preset_name").toString(), "Initialize");
        EXPECT_EQ (static_cast<int> (factoryNode.getChild (0).getProperty ("preset_id")), 0);
        EXPECT_FALSE (factoryNode.getChild (0).hasProperty ("preset_file_path"));

        const auto userNode = list.getChild (1);
        EXPECT_EQ (userNode.getType().toString(), "user_folder");
        EXPECT_EQ (userNode.getProperty ("preset_folder_name").toString(), "User");
        EXPECT_EQ (userNode.getNumChildren(), 0);

        EXPECT_EQ (m.getFirstUserPresetId(), 1);
        EXPECT_EQ (m.getUserPresetCount(), 0);
        // -1 means no preset is selected after construction, and the manager already reports its
        // state as dirty.
        EXPECT_EQ (m.getSelectedPresetId(), -1);
        EXPECT_TRUE (m.isPresetDirty());
        EXPECT_EQ (listener.listChanged, 0) << "construction tells nobody";
    }

    // The order in which a and b are listed is not fixed, so their ids are compared as a set {1,
    // 2}. Gamma in Sub follows both top files with 3, and Mine follows every factory preset with
    // 4.
    TEST_F (PresetScan, NumbersTopFilesThenSubfoldersThenUserFolder)
    {
        const auto a = writePreset (factory.getChildFile ("a.tappreset"), "Alpha");
        const auto b = writePreset (factory.getChildFile ("b.tappreset"), "Beta");
        const auto c = writePreset (factory.getChildFile ("Sub/c.tappreset"), "Gamma");
        const auto u = writePreset (user.getChildFile ("u.tappreset"), "Mine");
        // Truncated markup that cannot be read as a preset gets no node and uses no id, just like
        // the .xml file and the folder with no presets.
        factory.getChildFile ("broken.tappreset").replaceWithText ("<Wendrel preset_name=");
        writePreset (factory.getChildFile ("other.xml"), "Wrong extension");
        factory.getChildFile ("Empty").createDirectory();

        auto& m = makeManager();

        EXPECT_EQ ((std::set<int>{ idOfFile (a), idOfFile (b) }), (std::set<int>{ 1, 2 }));
        EXPECT_EQ (idOfFile (c), 3);
        EXPECT_EQ (idOfFile (u), 4);
        EXPECT_EQ (m.getFirstUserPresetId(), 4);
        EXPECT_EQ (m.getUserPresetCount(), 1);

        const auto factoryNode = m.getPresetList().getChild (0);
        ASSERT_EQ (factoryNode.getNumChildren(), 4) << "Initialize, two files, one subfolder; no node for Empty";
        EXPECT_EQ (childIds (factoryNode), (std::vector<juce::var>{ 0, 1, 2 })) << "ids follow the listing order";
        EXPECT_EQ (factoryNode.getChild (3).getType().toString(), "factory_folder");
        EXPECT_EQ (factoryNode.getChild (3).getProperty ("preset_folder_name").toString(), "Sub");
        EXPECT_EQ (m.findPresetNode ("preset_id", 3).getProperty ("preset_name").toString(), "Gamma");

        ASSERT_TRUE (m.getPresetFile (3).has_value());
        EXPECT_EQ (*m.getPresetFile (3), c);
        // Id 0 is Initialize, which has no file, and id 5 is one past the last id handed out (4),
        // so both return an empty optional.
        EXPECT_FALSE (m.getPresetFile (0).has_value()) << "Initialize has no file";
        EXPECT_FALSE (m.getPresetFile (5).has_value());
    }

    // The manager can be tracked through juce::WeakReference, which reads null once the fixture's
    // unique_ptr destroys it.
    TEST_F (PresetScan, WeakReferenceClearsWithTheManager)
    {
        juce::WeakReference<vesk::PresetManager> reference (&makeManager());
        ASSERT_NE (reference.get(), nullptr);

        manager->removeListener (&listener);
        manager.reset();
        EXPECT_EQ (reference.get(), nullptr);
    }

    // Adding b before the rescan pushes the user preset from 2 to 3. Only the call with
    // sendNotification counts a list change.
    TEST_F (PresetScan, RescanRenumbersAndNotifies)
    {
        writePreset (factory.getChildFile ("a.tappreset"), "Alpha");
        const auto u = writePreset (user.getChildFile ("u.tappreset"), "Mine");
        auto& m = makeManager();
        ASSERT_EQ (idOfFile (u), 2);

        writePreset (factory.getChildFile ("b.tappreset"), "Beta");
        m.updatePresetLists (juce::sendNotification);

        EXPECT_EQ (idOfFile (u), 3);
        EXPECT_EQ (m.getFirstUserPresetId(), 3);
        EXPECT_EQ (listener.listChanged, 1);

        m.updatePresetLists (juce::dontSendNotification);
        EXPECT_EQ (listener.listChanged, 1);
        EXPECT_EQ (m.getPresetList().getNumChildren(), 2) << "the old list is emptied first";
    }

    // "Vocal.Delays" is shown as "Vocal", the text before its last dot. The factory node holds
    // Initialize and this one subfolder node.
    TEST_F (PresetScan, DottedFolderShowsTextBeforeTheLastDot)
    {
        writePreset (factory.getChildFile ("Vocal.Delays/slap.tappreset"), "Slap");
        auto& m = makeManager();

        const auto factoryNode = m.getPresetList().getChild (0);
        ASSERT_EQ (factoryNode.getNumChildren(), 2);
        EXPECT_EQ (factoryNode.getChild (1).getProperty ("preset_folder_name").toString(), "Vocal");
    }

    // Files in factory/1/2/3 are scanned and get id 1, while a file one level lower is not listed
    // (-1). That leaves Initialize plus one preset, so user ids start at 2.
    TEST_F (PresetScan, ScansFilesThreeLevelsDownButNoDeeper)
    {
        const auto level3 = writePreset (factory.getChildFile ("1/2/3/three.tappreset"), "Three");
        const auto level4 = writePreset (factory.getChildFile ("1/2/3/4/four.tappreset"), "Four");
        auto& m = makeManager();

        EXPECT_EQ (idOfFile (level3), 1);
        EXPECT_EQ (idOfFile (level4), -1);
        EXPECT_EQ (m.getFirstUserPresetId(), 2);
    }

    // One bad-name case: label names the instance, and name is passed to writePreset, either as an
    // empty string or as std::nullopt.
    struct NameCase
    {
        const char* label;
        std::optional<juce::String> name;
    };

    // Lets gtest print the case by its label instead of dumping the struct's bytes.
    void PrintTo (const NameCase& c, std::ostream* os)
    {
        *os << c.label;
    }

    class PresetNameValidation : public PresetFixture, public ::testing::WithParamInterface<NameCase>
    {
    };

    // The file carries Tap-A-X = 0.5, but with no usable name it gets no id, it is not counted,
    // and loading it leaves Tap-A-X at 0.0.
    TEST_P (PresetNameValidation, PresetWithoutUsableNameIsNeitherListedNorApplied)
    {
        const auto file =
            writePreset (user.getChildFile ("nameless.tappreset"), GetParam().name, { { "Tap-A-X", "0.5" } });
        auto& m = makeManager();

        EXPECT_EQ (idOfFile (file), -1);
        EXPECT_EQ (m.getUserPresetCount(), 0);

        m.loadPresetFile (file);
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.0f);
    }

    // The instance names come from the labels, giving Names/PresetNameValidation.…/Empty and
    // …/Missing.
    INSTANTIATE_TEST_SUITE_P (Names,
                              PresetNameValidation,
                              ::testing::Values (NameCase{ "Empty", juce::String() },
                                                 NameCase{ "Missing", std::nullopt }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    //==========================================================================================
    /** Deletes a folder the first time validation sees a version text naming it, so that a
        folder vanishes after its parent was listed and before it is scanned.
    */
    class VanishingManager : public vesk::PresetManager
    {
    public:
        // Built from the processor's tree state and product info with the "tappreset" extension
        // and the given folders. parent is the folder under which the named subfolder gets
        // deleted.
        VanishingManager (tap::TapDelayProcessor& p, vesk::PresetFolders folders, juce::File parent)
            : vesk::PresetManager (p.getTreeState(), tap::getWendrelProductInfo(), "tappreset", {}, std::move (folders))
            , vanishParent (std::move (parent))
        {
        }

        // The constructor's scan ran before the hook could act; this one is the test.
        void scanWithHook()
        {
            // The override below acts only while this flag is set, so the constructor's own scan
            // deleted nothing.
            checkProductName = true;
            updatePresetLists (juce::dontSendNotification);
        }

        // Accepts every version. The first one starting with "vanish-" deletes the child of
        // vanishParent named by the rest, so "vanish-B" removes factory/B. vanished is mutable
        // because this method is const.
        bool isPresetVersionSupported (const juce::String& version) const override
        {
            if (checkProductName && !vanished && version.startsWith ("vanish-"))
            {
                vanished = true;
                vanishParent.getChildFile (version.fromFirstOccurrenceOf ("vanish-", false, false)).deleteRecursively();
            }

            return true;
        }

        mutable bool vanished = false;
        juce::File vanishParent;
    };

    // A's file names B and B's file names A, so exactly one subfolder preset survives. That gives
    // Initialize 0, top 1, InA or InB 2, and mine 3.
    TEST_F (PresetScan, SubfolderVanishingDuringTheScanCountsNoPresets)
    {
        // Whichever of A and B is listed first deletes the other before its scan.
        const auto top = writePreset (factory.getChildFile ("top.tappreset"), "Top");
        writePreset (factory.getChildFile ("A/a.tappreset"), "InA", {}, "Wendrel", "vanish-B");
        writePreset (factory.getChildFile ("B/b.tappreset"), "InB", {}, "Wendrel", "vanish-A");
        const auto mine = writePreset (user.getChildFile ("mine.tappreset"), "Mine");

        VanishingManager m (processor, { factory, user }, factory);
        m.scanWithHook();

        ASSERT_TRUE (m.vanished);
        EXPECT_EQ (m.getFirstUserPresetId(), 3) << "Initialize, top and one subfolder preset";
        EXPECT_EQ (m.findPresetNode ("preset_file_path", top.getFullPathName()).getProperty ("preset_id", -1),
                   juce::var (1));
        EXPECT_EQ (m.findPresetNode ("preset_file_path", mine.getFullPathName()).getProperty ("preset_id", -1),
                   juce::var (3));
        ASSERT_TRUE (m.getPresetFile (3).has_value());
        EXPECT_EQ (*m.getPresetFile (3), mine) << "the user's preset is not shadowed by a shifted id";
    }

    //==========================================================================================
    struct MenuItem
    {
        juce::String text;
        int itemId;
        int depth;
    };

    // Walks the menu depth-first, so each item comes just before its submenu's items at depth + 1,
    // giving the order in which the menu nests.
    void flattenMenu (const juce::PopupMenu& menu, int depth, std::vector<MenuItem>& out)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            out.push_back ({ item.text, item.itemID, depth });

            if (item.subMenu != nullptr)
                flattenMenu (*item.subMenu, depth + 1, out);
        }
    }

    // Folder entries carry item id 0, and each preset's item id is its preset id plus one:
    // Initialize 0→1, Alpha 1→2, Slap 2→3, Mine 3→4. "Vocal.Delays" appears as "Vocal" at depth 1
    // under Factory.
    TEST_F (PresetScan, MenuMirrorsTheListWithItemIdsOneAboveThePresetIds)
    {
        writePreset (factory.getChildFile ("a.tappreset"), "Alpha");
        writePreset (factory.getChildFile ("Vocal.Delays/s.tappreset"), "Slap");
        writePreset (user.getChildFile ("u.tappreset"), "Mine");
        auto& m = makeManager();

        juce::PopupMenu menu;
        vesk::addPresetsToMenu (menu, m.getPresetList());

        std::vector<MenuItem> items;
        flattenMenu (menu, 0, items);

        const std::vector<MenuItem> expected{ { "Factory", 0, 0 }, { "Initialize", 1, 1 }, { "Alpha", 2, 1 },
                                              { "Vocal", 0, 1 },   { "Slap", 3, 2 },       { "User", 0, 0 },
                                              { "Mine", 4, 1 } };
        ASSERT_EQ (items.size(), expected.size());

        // The fields are compared one by one, with the index streamed, so a failure names the
        // entry that differs.
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].text, expected[i].text) << i;
            EXPECT_EQ (items[i].itemId, expected[i].itemId) << i;
            EXPECT_EQ (items[i].depth, expected[i].depth) << i;
        }
    }
} // namespace
} // namespace presets_test
