// Files in a preset folder that must neither crash, hang nor slow down the plug-in: deep
// nesting, huge files, FIFOs, links to devices and link loops. And the selection, which must
// stay on the file it names when a rescan renumbers the list.

#include "PresetFixture.h"
#include "helpers/CerrCapture.h"
#include "helpers/ScopedHome.h"
#include "vesk/presets/PresetXml.h"

#include <sys/stat.h>

namespace presets_test
{
namespace
{
    juce::String deepDocument (int depth)
    {
        juce::String text ("<?xml version=\"1.0\"?>\n<Wendrel preset_name=\"Deep\">");
        text.preallocateBytes (static_cast<size_t> (depth) * 8);
        for (int i = 0; i < depth; ++i)
            text << "<a>";
        for (int i = 0; i < depth; ++i)
            text << "</a>";
        return text + "</Wendrel>";
    }

    void makeFifo (const juce::File& file)
    {
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
    }

    class PresetFileSafety : public PresetFixture
    {
    protected:
        /** One of each kind of file that once crashed, hung or blew up the scan. */
        void fillUserFolderWithHostileFiles()
        {
            ASSERT_TRUE (user.createDirectory().wasOk());
            ASSERT_TRUE (user.getChildFile ("Deep.tappreset").replaceWithText (deepDocument (60000)));
            makeFifo (user.getChildFile ("Fifo.tappreset"));
            ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (user.getChildFile ("Zero.tappreset"), true));

            juce::FileOutputStream big (user.getChildFile ("Big.tappreset"));
            ASSERT_TRUE (big.openedOk());
            big << "<?xml version=\"1.0\"?><Wendrel preset_name=\"Big\"><!--";
            juce::HeapBlock<char> chunk (1 << 20, true);
            std::memset (chunk.get(), 'x', 1 << 20);
            for (int i = 0; i < 5; ++i)
                big.write (chunk.get(), 1 << 20);
            big << "--></Wendrel>";
        }
    };

    // The scan reads only each file's root element, so the deep file's body never reaches the
    // reader there: it is listed, and refused when loaded (below).
    TEST_F (PresetFileSafety, HostileFilesAreSkippedWithAFaultLineAndGoodOnesListed)
    {
        fillUserFolderWithHostileFiles();
        const auto good = writePreset (user.getChildFile ("Good.tappreset"), "Good", { { "Tap-A-X", "0.5" } });

        testing_helpers::CerrCapture errors;
        makeManager();

        EXPECT_GT (idOfFile (good), 0);
        EXPECT_EQ (manager->getUserPresetCount(), 2) << "Good and Deep";
        for (const auto* name : { "Fifo", "Zero", "Big" })
            EXPECT_NE (errors.text().find (std::string (name) + ".tappreset]"), std::string::npos) << name;
    }

    TEST_F (PresetFileSafety, LoadingAHostileFileFailsAndChangesNothing)
    {
        fillUserFolderWithHostileFiles();
        makeManager();
        setValue ("Tap-A-X", 0.75f);

        for (const auto* name : { "Deep", "Fifo", "Zero", "Big" })
        {
            testing_helpers::CerrCapture errors;
            EXPECT_FALSE (manager->loadPresetFile (user.getChildFile (juce::String (name) + ".tappreset"))) << name;
            EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.75f) << name;
        }
    }

    TEST_F (PresetFileSafety, ProcessorConstructionSurvivesHostileFactoryFiles)
    {
        // The processor scans the folders of its home; the deep file goes where it looks.
        testing_helpers::ScopedHome home;
        const auto factoryFolder = vesk::getDefaultPresetFolders (tap::getWendrelProductInfo()).factory;
        ASSERT_TRUE (factoryFolder.createDirectory().wasOk());
        const auto deep = factoryFolder.getChildFile ("Deep.tappreset");
        ASSERT_TRUE (deep.replaceWithText (deepDocument (60000)));

        testing_helpers::CerrCapture errors;
        tap::TapDelayProcessor another;
        auto& presets = another.getPresetManager();
        const auto id = static_cast<int> (
            presets.findPresetNode ("preset_file_path", deep.getFullPathName()).getProperty ("preset_id", -1));
        ASSERT_GT (id, 0);
        EXPECT_FALSE (presets.loadPreset (id));
        EXPECT_NE (errors.text().find ("Deep.tappreset] holds elements nested too deeply"), std::string::npos);
    }

    TEST_F (PresetFileSafety, FolderLinksAreFollowedOnce)
    {
        for (int i = 0; i < 5; ++i)
            writePreset (user.getChildFile ("P" + juce::String (i) + ".tappreset"), "P" + juce::String (i));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE (user.createSymbolicLink (user.getChildFile ("loop" + juce::String (i)), true));

        const auto elsewhere = root.getChildFile ("elsewhere");
        writePreset (elsewhere.getChildFile ("Linked.tappreset"), "Linked");
        ASSERT_TRUE (elsewhere.createSymbolicLink (user.getChildFile ("linked"), true));

        makeManager();

        EXPECT_EQ (manager->getUserPresetCount(), 6) << "five presets, and the linked folder's one";
    }

    // The list needs only the root's attributes: a file with a broken body is listed, and
    // refused, with a fault line, when it is loaded.
    TEST_F (PresetFileSafety, ScanReadsTheRootOnlyAndLoadReadsTheWhole)
    {
        const auto file = user.getChildFile ("Broken.tappreset");
        user.createDirectory();
        ASSERT_TRUE (file.replaceWithText ("<Wendrel preset_name=\"Broken\"><PARAM id=\"Tap-A-X\" value=\"0.5\">"));

        makeManager();
        const auto id = idOfFile (file);
        ASSERT_GT (id, 0);

        testing_helpers::CerrCapture errors;
        EXPECT_FALSE (manager->loadPreset (id));
        EXPECT_NE (errors.text().find ("Broken.tappreset"), std::string::npos);
    }

    //==========================================================================================
    // Another instance saved a preset that sorts before the selected one, and this one
    // rescans: the selection must stay on its file, and Delete must hit that file.
    TEST_F (PresetFileSafety, SelectionFollowsItsFileAcrossARescan)
    {
        const auto mine = writePreset (user.getChildFile ("Mine.tappreset"), "Mine", { { "Tap-A-X", "0.5" } });
        makeManager();
        ASSERT_TRUE (manager->loadPreset (idOfFile (mine)));

        for (int i = 0; i < 6; ++i)
            writePreset (user.getChildFile ("Another" + juce::String (i) + ".tappreset"), "Another");
        manager->updatePresetLists (juce::sendNotification);

        EXPECT_EQ (manager->getSelectedPresetId(), idOfFile (mine));
        EXPECT_EQ (manager->getPresetFile (manager->getSelectedPresetId()), mine);
        EXPECT_FALSE (manager->isPresetDirty());

        ASSERT_TRUE (mine.deleteFile());
        manager->updatePresetLists (juce::sendNotification);
        EXPECT_EQ (manager->getSelectedPresetId(), -1) << "a file that is gone is selected no more";
    }
} // namespace
} // namespace presets_test
