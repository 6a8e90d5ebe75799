/*
 * Tests the preset bar's save and delete when the user folder sits on a small tmpfs that is full
 * or read-only. SetUp mounts a 1 MiB tmpfs, or skips the test with the mount's reason when that
 * fails. It writes "Mine" there, builds the bar, loads Mine and changes a parameter so the box
 * shows "Mine*". Every failed save or delete must leave Mine's bytes, the folder's listing, the
 * selection and the shown text unchanged. It must also write a FAULT line to the error stream and
 * show a message that names the cause.
 */
#include "PresetBarFixture.h"
#include "helpers/ScopedTmpfs.h"
#include "helpers/TemporaryFolder.h"

namespace presets_test
{
namespace
{
    using testing_helpers::namesIn;
    using testing_helpers::ScopedTmpfs;

    /** The bar with its user folder on a small tmpfs, holding "Mine", which is selected and
        then modified: what a save over it or beside it must never damage.
    */
    class PresetBarOnDisk : public PresetBarFixture
    {
    protected:
        void SetUp() override
        {
            PresetBarFixture::SetUp();
            // Size is in bytes: 1024 * 1024 is 1 MiB.
            disk = std::make_unique<ScopedTmpfs> (root.getChildFile ("disk"), 1024 * 1024);

            if (!disk->isMounted())
                GTEST_SKIP() << disk->getReason();

            user = disk->getFolder().getChildFile ("user");
            mine = writePreset (user.getChildFile ("Mine.tappreset"), "Mine", { { "Tap-A-X", "-0.5" } });
            before = mine.loadFileAsString();
            makeBar();
            // Saves over an existing file are answered yes at once, so the failure comes from the
            // disk and not from a refused question.
            overwriteAnswer = true;
            ASSERT_TRUE (manager->loadPreset (idOfFile (mine)));
            // Mine was written with Tap-A-X = -0.5, so setting 0.25 makes the loaded preset
            // modified.
            setValue ("Tap-A-X", 0.25f);
            flushParameters();
        }

        void TearDown() override
        {
            // Unmounted before the fixture removes the folders, which would not empty a
            // read-only mount.
            bar.reset();
            disk.reset();
            PresetBarFixture::TearDown();
        }

        /** Mine as it was, nothing beside it, and the bar still showing it modified. */
        void expectNothingLost (const juce::String& what)
        {
            EXPECT_EQ (mine.loadFileAsString(), before) << what;
            EXPECT_EQ (namesIn (user), juce::StringArray ("Mine.tappreset")) << what;
            EXPECT_EQ (manager->getSelectedPresetId(), idOfFile (mine)) << what;
            EXPECT_EQ (shownText (box()), "Mine*") << what;
        }

        std::unique_ptr<ScopedTmpfs> disk;
        juce::File mine;
        juce::String before;
    };

    TEST_F (PresetBarOnDisk, FullDiskAtAnyPointOfTheWriteLosesNothingAndIsTold)
    {
        // The size of a preset file as written, to place the cut points in it.
        ASSERT_TRUE (bar->savePresetFile (user.getChildFile ("Probe")));
        const auto size = user.getChildFile ("Probe.tappreset").getSize();
        ASSERT_TRUE (user.getChildFile ("Probe.tappreset").deleteFile());
        // Restores what SetUp left, Mine loaded and modified, after the probe save.
        ASSERT_TRUE (manager->loadPreset (idOfFile (mine)));
        setValue ("Tap-A-X", 0.25f);
        flushParameters();

        // Rounds the file size up to whole pages, for example 9000 bytes with 4096-byte pages
        // gives 3. At least 4 keeps the three cut points distinct.
        const auto pages = (size + ScopedTmpfs::pageSize - 1) / ScopedTmpfs::pageSize;
        ASSERT_GE (pages, 4);

        struct Cut
        {
            const char* where;
            juce::int64 freePages;
        };

        // Each cut leaves fewer free pages than the file needs (0, pages / 2, pages - 1), so the
        // write fails at its first page, its middle or its last page.
        const Cut cuts[] = { { "first page", 0 }, { "middle", pages / 2 }, { "last page", pages - 1 } };

        for (const auto& cut : cuts)
        {
            // "Mine" replaces the existing file and "Echo" would create a new one; neither may
            // leave anything behind.
            for (const auto* typed : { "Mine", "Echo" })
            {
                const auto what = juce::String (cut.where) + ", saving " + typed;
                ASSERT_TRUE (disk->fillLeaving (cut.freePages * ScopedTmpfs::pageSize)) << what;
                CerrCapture capture;

                EXPECT_FALSE (bar->savePresetFile (user.getChildFile (typed))) << what;

                const auto target = user.getChildFile (juce::String (typed) + ".tappreset");
                EXPECT_EQ (capture.text(),
                           "FAULT!|Could not write fileToLoad file [" + target.getFullPathName() + "]!\n")
                    << what;
                EXPECT_EQ (shownMessage(), "Not saved: the disk is full") << what;
                expectNothingLost (what);
            }
        }

        // With the filler gone, the same save succeeds, changes Mine's contents and clears the
        // star.
        disk->removeFiller();
        EXPECT_TRUE (bar->savePresetFile (user.getChildFile ("Mine")));
        EXPECT_NE (mine.loadFileAsString(), before);
        EXPECT_EQ (shownText (box()), "Mine");
    }

    // On a read-only remount, saves under either name fail. Deleting Mine after confirming also
    // fails and keeps the selection and the enabled delete item.
    TEST_F (PresetBarOnDisk, ReadOnlyDiskRefusesSaveAndDeleteAndIsTold)
    {
        ASSERT_TRUE (disk->remountReadOnly());

        for (const auto* typed : { "Mine", "Echo" })
        {
            CerrCapture capture;
            EXPECT_FALSE (bar->savePresetFile (user.getChildFile (typed))) << typed;
            EXPECT_EQ (shownMessage(), "Not saved: the disk is read-only") << typed;
            EXPECT_FALSE (capture.text().empty()) << typed;
            expectNothingLost (typed);
        }

        ASSERT_TRUE (manager->loadPreset (idOfFile (mine)));
        bar->deletePreset();
        ASSERT_TRUE (isConfirming());
        CerrCapture capture;

        // Clicking the confirmation's yes button starts the delete.
        button ("psco_confirm_preset_del_yes").onClick();

        EXPECT_EQ (capture.text(), "FAULT!|Could not delete preset file [" + mine.getFullPathName() + "]!\n");
        EXPECT_EQ (shownMessage(), "Not deleted: the disk is read-only");
        EXPECT_EQ (mine.loadFileAsString(), before);
        EXPECT_EQ (manager->getSelectedPresetId(), idOfFile (mine)) << "the selection stays";
        EXPECT_EQ (shownText (box()), "Mine");
        EXPECT_TRUE (isDeleteEnabled());
    }
} // namespace
} // namespace presets_test
