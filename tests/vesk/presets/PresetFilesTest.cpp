// What saving and deleting a preset do on disk, without a bar: the file a chosen name leads
// to, what a written preset holds, and what the manager shows afterwards.

#include "vesk/presets/PresetFiles.h"
#include "PresetFixture.h"
#include "helpers/CerrCapture.h"
#include "helpers/ScopedTmpfs.h"
#include "helpers/TemporaryFolder.h"

#include <sys/stat.h>

#include <memory>

namespace presets_test
{
namespace
{
    using testing_helpers::CerrCapture;
    using testing_helpers::namesIn;
    using testing_helpers::ScopedTmpfs;

    // Builds the exact text a refused name must leave on the error stream; it carries only the
    // chosen file's name, not its folder, so for a typed ".hidden" the line names ".hidden".
    juce::String nameRefusedLine (const juce::File& chosen, const juce::String& refusal)
    {
        return "FAULT!|Preset name refused [" + chosen.getFileName() + "]: " + refusal + "!\n";
    }

    // The fault line for a file that cannot be written carries the full path; targetFor also
    // writes it when it refuses a folder, a pipe, a missing folder or a relative path.
    juce::String notWrittenLine (const juce::File& file)
    {
        return "FAULT!|Could not write fileToLoad file [" + file.getFullPathName() + "]!\n";
    }

    /** A manager on temporary folders whose user folder holds "Mine". */
    class PresetFilesTest : public PresetFixture
    {
    protected:
        // Mine is written after the base setup but before any manager exists, so each test's first
        // scan lists it; the tests build the manager themselves, since some pass a registry.
        void SetUp() override
        {
            PresetFixture::SetUp();
            // Mine's Tap-A-X of -0.5 lets a test see whether a load or a write touched its values.
            mine = writePreset (user.getChildFile ("Mine.tappreset"), "Mine", { { "Tap-A-X", "-0.5" } });
        }

        juce::File mine;
    };

    //==========================================================================================
    // The file a name leads to

    // The whole typed text is the name: nothing is cut at a dot, and a name that would hide
    // the file, lose what was typed or not fit the file system is refused.
    TEST_F (PresetFilesTest, ChosenNameGivesTheFileWithTheExtensionOrARefusal)
    {
        vesk::PresetFiles files (makeManager());

        struct Case
        {
            juce::String typed;
            juce::String fileName; // empty: refused
            juce::String refusal;
        };

        // Cases traced through the rules: " Echo .tappreset" is trimmed to "Echo" and gets the
        // extension back, while "Echo.txt" keeps its dot and gains one. 245 letters plus
        // ".tappreset" make 255 characters and pass; 246 make 256 and are refused.
        const Case cases[] = {
            { "Echo", "Echo.tappreset", {} },
            { "Echo 1.5", "Echo 1.5.tappreset", {} },
            { "Echo.tappreset", "Echo.tappreset", {} },
            { " Echo .tappreset", "Echo.tappreset", {} },
            { "Echo.txt", "Echo.txt.tappreset", {} },
            { juce::String::repeatedString ("e", 245), juce::String::repeatedString ("e", 245) + ".tappreset", {} },
            { "  ", {}, "the name is empty" },
            { ".tappreset", {}, "the name is empty" },
            { ".hidden", {}, "a name cannot start with a dot" },
            { "Echo.", {}, "a name cannot end with a dot" },
            { "Echo. .tappreset", {}, "a name cannot end with a dot" },
            { juce::String::repeatedString ("e", 246), {}, "the name is too long" },
        };

        for (const auto& c : cases)
        {
            // The path is joined as text so that the chosen file's name is the typed text, spaces
            // and dots included.
            const auto chosen = juce::File (user.getFullPathName() + "/" + c.typed);
            // A fresh capture for each case, so each case's stream text is compared on its own.
            CerrCapture capture;

            const auto target = files.targetFor (chosen);

            EXPECT_EQ (target.refusal, c.refusal) << c.typed;
            EXPECT_EQ (target.file, c.fileName.isEmpty() ? juce::File() : user.getChildFile (c.fileName)) << c.typed;
            // No typed name here leads to Mine, so no target already exists.
            EXPECT_FALSE (target.exists) << c.typed;
            // An accepted name writes nothing to the stream; a refusal writes exactly one line.
            EXPECT_EQ (juce::String (capture.text()),
                       c.refusal.isEmpty() ? juce::String() : nameRefusedLine (chosen, c.refusal))
                << c.typed;
        }

        // Even accepted names leave nothing behind: targetFor creates no file.
        EXPECT_EQ (namesIn (user), juce::StringArray ("Mine.tappreset")) << "a target is only looked at";
    }

    // What is there already is either replaced (a file, or a link that leads nowhere) or
    // refused before anyone is asked to replace it.
    TEST_F (PresetFilesTest, WhatIsThereAlreadyIsReplacedOrRefused)
    {
        vesk::PresetFiles files (makeManager());
        const auto folder = user.getChildFile ("Folder.tappreset");
        const auto pipe = user.getChildFile ("Pipe.tappreset");
        const auto dangling = user.getChildFile ("Dangling.tappreset");
        const auto missing = root.getChildFile ("missing/Echo.tappreset");
        // createFileWithoutCheckingPath keeps "Echo" relative, which is what makes targetFor
        // refuse it.
        const auto relative = juce::File::createFileWithoutCheckingPath ("Echo");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
        // The link's target "nowhere" does not exist; such a link still counts as existing and is
        // replaced like a file.
        ASSERT_TRUE (juce::File::createSymbolicLink (dangling, "nowhere", false));

        struct Case
        {
            juce::File chosen;
            juce::File file; // none: refused
            juce::String refusal;
            // True when the target is already there and a write would replace it.
            bool exists;
            // The file the expected fault line names; a default File means the case writes no
            // fault.
            juce::File faultFor;
        };

        // "Mine" typed without its extension leads to the existing Mine.tappreset. "Folder" and
        // "Pipe" gain the extension too, so the refusals and their fault lines name the .tappreset
        // paths.
        const Case cases[] = {
            { user.getChildFile ("Mine"), mine, {}, true, {} },
            { dangling, dangling, {}, true, {} },
            { user.getChildFile ("Folder"), {}, "it is a folder", false, folder },
            { user.getChildFile ("Pipe"), {}, "it is not a regular file but a device, pipe or socket", false, pipe },
            { missing, {}, "the folder does not exist", false, missing },
            { relative, {}, "it has no full path", false, relative },
        };

        for (const auto& c : cases)
        {
            const auto what = c.chosen.getFullPathName();
            CerrCapture capture;

            const auto target = files.targetFor (c.chosen);

            EXPECT_EQ (target.file, c.file) << what;
            EXPECT_EQ (target.refusal, c.refusal) << what;
            EXPECT_EQ (target.exists, c.exists) << what;
            EXPECT_EQ (juce::String (capture.text()),
                       c.faultFor == juce::File() ? juce::String() : notWrittenLine (c.faultFor))
                << what;
        }

        // Refusing a target in a missing folder does not create that folder.
        EXPECT_FALSE (missing.getParentDirectory().exists());
        // The folder, the pipe and the dangling link are left in place, beside Mine.
        EXPECT_EQ (
            namesIn (user),
            juce::StringArray ({ "Dangling.tappreset", "Folder.tappreset", "Mine.tappreset", "Pipe.tappreset" }));
    }

    //==========================================================================================
    // Writing

    TEST_F (PresetFilesTest, WrittenPresetHoldsTheStateAndIsShownSaved)
    {
        // The registry passed to makeManager decides which state properties a written preset
        // keeps.
        vesk::config::Registry registry;
        registry.add (
            std::make_unique<vesk::config::Config> ("theme",
                                                    1,
                                                    2,
                                                    vesk::config::ControlInfo{ "Theme", "", "", "dark", 0, {} }));
        registry.add (vesk::config::makeControl ("zoom", "Zoom", "", "", "1"));
        vesk::PresetFiles files (makeManager (std::move (registry)));

        // A handle to the tree state's live ValueTree, so the properties set here are what the
        // write sees.
        auto state = processor.getTreeState().state;
        state.setProperty ("theme", "light", nullptr);
        state.setProperty ("zoom", "2", nullptr);
        // editor_width is in no registry: it must stay out of the file yet stay in the state.
        state.setProperty ("editor_width", 800, nullptr);
        setValue ("Tap-A-X", 0.25f); // pending: the write takes it all the same
        const auto echo = user.getChildFile ("Echo 1.5.tappreset");
        // A rise in this counter after the write shows that the lists were rescanned.
        const auto listsBefore = listener.listChanged;

        // An empty result means success; otherwise write returns the reason.
        ASSERT_EQ (files.write (echo), "");

        const auto xml = juce::parseXML (echo);
        ASSERT_NE (xml, nullptr);
        // Of the four attributes, theme is the only state property, so zoom, though set, is not
        // among them.
        EXPECT_EQ (xml->getNumAttributes(), 4) << "only the state property and the three preset attributes";
        EXPECT_EQ (xml->getStringAttribute ("theme"), "light");
        EXPECT_EQ (xml->getStringAttribute ("preset_version"), "0.2.0");
        EXPECT_EQ (xml->getStringAttribute ("product_name"), "Wendrel");
        // The preset name is the file name without the extension, dot and all: "Echo 1.5".
        EXPECT_EQ (xml->getStringAttribute ("preset_name"), "Echo 1.5");
        ASSERT_NE (xml->getChildByAttribute ("id", "Tap-A-X"), nullptr);
        EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "Tap-A-X")->getDoubleAttribute ("value"), 0.25);
        EXPECT_EQ (state.getProperty ("editor_width"), juce::var (800)) << "the live state keeps everything";

        EXPECT_GT (listener.listChanged, listsBefore) << "rescanned";
        EXPECT_EQ (manager->getSelectedPresetId(), idOfFile (echo));
        EXPECT_GE (idOfFile (echo), manager->getFirstUserPresetId());
        EXPECT_FALSE (manager->isPresetDirty());

        // It is a preset this manager loads.
        state.setProperty ("theme", "dark", nullptr);
        // Both values are moved away from what was written, so the load below must visibly restore
        // them.
        setValue ("Tap-A-X", 0.0f);
        ASSERT_TRUE (manager->loadPreset (idOfFile (echo)));
        EXPECT_EQ (state.getProperty ("theme").toString(), "light");
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.25f);
    }

    /** "Mine" loaded and modified, then its user folder made read-only: on a read-only tmpfs
        where mounting is allowed (permission bits stop no root), otherwise by taking the
        folder's write permission away.
    */
    class PresetFilesReadOnly : public PresetFixture
    {
    protected:
        void SetUp() override
        {
            PresetFixture::SetUp();
            // A 256 KiB tmpfs under the root; if it cannot be mounted, user stays the fixture's
            // own folder.
            disk = std::make_unique<ScopedTmpfs> (root.getChildFile ("disk"), 256 * 1024);

            if (disk->isMounted())
                user = disk->getFolder().getChildFile ("user");

            // Mine is written and loaded while the folder is still writable, so it is listed and
            // selected before the folder turns read-only.
            mine = writePreset (user.getChildFile ("Mine.tappreset"), "Mine", { { "Tap-A-X", "-0.5" } });
            // The file's text, kept so the tests can show a failed write left it untouched.
            before = mine.loadFileAsString();
            makeManager();
            ASSERT_TRUE (manager->loadPreset (idOfFile (mine)));
            setValue ("Tap-A-X", 0.25f);
            // The edit is flushed so the preset is already dirty before any failing call.
            flushParameters();

            // 0555 leaves read and search permission for everyone but write permission for no one.
            ASSERT_TRUE (disk->isMounted() ? disk->remountReadOnly() : setUserFolderMode (0555));
            // The exact reason write and remove must return in each setup.
            reason = disk->isMounted() ? "the disk is read-only" : "permission denied";

            // If a file can still be created, for instance by root without a tmpfs, the refusal
            // cannot be tested and the test is skipped.
            if (user.getChildFile ("probe").create().wasOk())
                GTEST_SKIP() << "this user writes into a folder without write permission";
        }

        void TearDown() override
        {
            // Writable again, and unmounted, before the fixture removes the folders.
            if (disk != nullptr && !disk->isMounted())
                setUserFolderMode (0755);

            // Resetting the disk unmounts it before the base TearDown removes the root.
            disk.reset();
            PresetFixture::TearDown();
        }

        // chmod returns 0 on success.
        bool setUserFolderMode (mode_t mode) const { return ::chmod (user.getFullPathName().toRawUTF8(), mode) == 0; }

        /** Mine as it was, nothing beside it, still selected and modified, and no rescan. */
        void expectNothingChanged (const juce::String& what, int listsBefore)
        {
            EXPECT_EQ (mine.loadFileAsString(), before) << what;
            EXPECT_EQ (namesIn (user), juce::StringArray ("Mine.tappreset")) << what;
            EXPECT_EQ (manager->getSelectedPresetId(), idOfFile (mine)) << what;
            EXPECT_TRUE (manager->isPresetDirty()) << what;
            // An unchanged counter means no rescan happened.
            EXPECT_EQ (listener.listChanged, listsBefore) << what;
        }

        std::unique_ptr<ScopedTmpfs> disk;
        juce::File mine;
        juce::String before;
        juce::String reason;
    };

    TEST_F (PresetFilesReadOnly, WriteAndRemoveFailWithTheReasonAndChangeNothing)
    {
        vesk::PresetFiles files (*manager);
        const auto listsBefore = listener.listChanged;

        // Replacing an existing file and creating a new one fail alike, each with a fault line
        // naming its own file.
        for (const auto& file : { mine, user.getChildFile ("Echo.tappreset") })
        {
            CerrCapture capture;
            EXPECT_EQ (files.write (file), reason) << file.getFileName();
            EXPECT_EQ (juce::String (capture.text()), notWrittenLine (file)) << file.getFileName();
            expectNothingChanged ("writing " + file.getFileName(), listsBefore);
        }

        CerrCapture capture;
        // remove returns the same reason, but its fault line differs from write's.
        EXPECT_EQ (files.remove (mine), reason);
        EXPECT_EQ (juce::String (capture.text()),
                   "FAULT!|Could not delete preset file [" + mine.getFullPathName() + "]!\n");
        expectNothingChanged ("removing Mine", listsBefore);
    }

    //==========================================================================================
    // Removing

    // Gone either way, so the list no longer shows it and nothing is selected; a file that
    // vanished before is reported all the same.
    TEST_F (PresetFilesTest, RemovedPresetLeavesTheListAndTheSelection)
    {
        // Other is written before the manager, so it is listed; it shows that remove takes away
        // only its own file.
        const auto other = writePreset (user.getChildFile ("Other.tappreset"), "Other");
        vesk::PresetFiles files (makeManager());

        struct Case
        {
            const char* what;
            bool vanishedBefore;
            juce::String reason;
            juce::String fault;
        };

        const Case cases[] = {
            { "present", false, {}, {} },
            { "vanished",
              true,
              "the file is gone",
              "FAULT!|Preset file to delete [" + mine.getFullPathName() + "] does not exist!\n" },
        };

        for (const auto& c : cases)
        {
            // Mine is written anew in each case, because the case before it removed the file; the
            // rescan lists it again before it is loaded.
            writePreset (mine, "Mine");
            manager->updatePresetLists (juce::sendNotification);
            ASSERT_TRUE (manager->loadPreset (idOfFile (mine))) << c.what;

            if (c.vanishedBefore)
            {
                // The file goes behind the manager's back, so remove finds nothing to delete.
                ASSERT_TRUE (mine.deleteFile());
            }

            const auto listsBefore = listener.listChanged;
            CerrCapture capture;

            // An empty result means the file was deleted; a file that was already gone gives "the
            // file is gone".
            EXPECT_EQ (files.remove (mine), c.reason) << c.what;

            EXPECT_EQ (juce::String (capture.text()), c.fault) << c.what;
            EXPECT_FALSE (mine.exists()) << c.what;
            // The lists are rescanned even when the file had vanished beforehand.
            EXPECT_GT (listener.listChanged, listsBefore) << c.what;
            // A negative id means the file is no longer listed.
            EXPECT_LT (idOfFile (mine), 0) << c.what;
            EXPECT_EQ (manager->getSelectedPresetId(), -1) << c.what;
            EXPECT_GE (idOfFile (other), manager->getFirstUserPresetId()) << c.what << ": the other one stays";
        }
    }
} // namespace
} // namespace presets_test
