/*
 * Exercises the preset bar's file actions on a fixture that builds a preset manager over a factory
 * folder and a user folder, writes preset files into them and makes the bar. Saving tests call
 * savePresetFile with the file a chooser would return, then check the folder contents, the written
 * XML, the message shown in the box's place, captured error output and the manager's selection.
 * Overwrite questions are recorded in questions and answered from overwriteAnswer; when that is
 * empty the answer callback is left in pendingAnswer to be called later. Opening tests call
 * openPresetFile, and deleting tests walk the two-step confirmation through answer, cancel and
 * timeout. The last tests run the bar after its manager is gone and with none at all.
 */
#include "PresetBarFixture.h"
#include "helpers/GuiTestHelpers.h"

#include <utility>

namespace presets_test
{
namespace
{
    //==========================================================================================
    // Saving

    class PresetBarSave : public PresetBarFixture
    {
    protected:
        // Every test here starts with one user preset, Mine, so a folder listing of one entry
        // means nothing new was written; the bar is made after the file so its list already holds
        // Mine.
        void SetUp() override
        {
            PresetBarFixture::SetUp();
            writePreset (user.getChildFile ("Mine.tappreset"), "Mine", { { "Tap-A-X", "-0.5" } });
            makeBar();
        }
    };

    // One row of the naming table: the text typed into the chooser, the file expected in the user
    // folder, and either the preset_name written into it or, for a refused row, the exact message
    // shown.
    struct NameCase
    {
        juce::String typed;
        juce::String fileName; // empty: refused
        juce::String presetNameOrMessage;
    };

    // A name with bytes outside ASCII, used to check that such text passes unchanged into both the
    // file name and the preset_name attribute.
    const auto accented = juce::String::fromUTF8 ("\xc3\xa9"
                                                  "cho \xe2\x80\x94 delay");

    // Rows run from accepted to refused. A trailing extension is dropped only when it is exactly
    // .tappreset, and surrounding spaces are trimmed after that, so "Echo .tappreset" ends as
    // Echo, "Echo. " as the refused "Echo." and " .tappreset" as empty. 240 'e' characters pass
    // while 246 do not, and 123 copies of a two-byte sequence, also 246 bytes, are refused as
    // well, so the limit does not count characters alone.
    const NameCase nameCases[] = {
        { "Echo", "Echo.tappreset", "Echo" },
        { "Echo.tappreset", "Echo.tappreset", "Echo" },
        { "Echo 1.5", "Echo 1.5.tappreset", "Echo 1.5" },
        { "Echo.txt", "Echo.txt.tappreset", "Echo.txt" },
        { "Echo.tappreset.txt", "Echo.tappreset.txt.tappreset", "Echo.tappreset.txt" },
        { "Echo..5", "Echo..5.tappreset", "Echo..5" },
        { "  Echo  ", "Echo.tappreset", "Echo" },
        { "Echo .tappreset", "Echo.tappreset", "Echo" },
        { juce::String::repeatedString ("e", 240),
          juce::String::repeatedString ("e", 240) + ".tappreset",
          juce::String::repeatedString ("e", 240) },
        { accented, accented + ".tappreset", accented },
        { "Echo.", {}, "Not saved: a name cannot end with a dot" },
        { "Echo. ", {}, "Not saved: a name cannot end with a dot" },
        { ".hidden", {}, "Not saved: a name cannot start with a dot" },
        { ".5s Slap", {}, "Not saved: a name cannot start with a dot" },
        { "..", {}, "Not saved: a name cannot start with a dot" },
        { ".tappreset", {}, "Not saved: the name is empty" },
        { " .tappreset", {}, "Not saved: the name is empty" },
        { juce::String::repeatedString ("e", 246), {}, "Not saved: the name is too long" },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 123),
          {},
          "Not saved: the name is too long" },
    };

    // The name is built from the whole typed text: nothing is cut at a dot, and a name that
    // would hide the file or lose what was typed is refused with a message.
    TEST_F (PresetBarSave, FileNameIsTheTypedNameWithTheExtensionAppended)
    {
        // Each row must leave the user folder holding only Mine, because the listing counts below
        // assume it; the accepting branch deletes its file and rescans at the end of the row.
        for (const auto& c : nameCases)
        {
            // Typed into a chooser: the text joined to the folder, as it gives it back.
            const auto chosen = juce::File (user.getFullPathName() + "/" + c.typed);
            // Made per row, so the error text checked on refusal comes from this save alone.
            CerrCapture capture;

            const auto saved = bar->savePresetFile (chosen);

            // Folders are listed as well as files, so a refused name that left a folder behind
            // would also raise the count.
            auto files = user.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
            files.sort();

            // An empty expected file name marks a refused row, whose third field is then the
            // message and not a preset name.
            if (c.fileName.isEmpty())
            {
                EXPECT_FALSE (saved) << c.typed;
                EXPECT_EQ (shownMessage(), c.presetNameOrMessage) << c.typed;
                EXPECT_EQ (files.size(), 1) << c.typed << ": only Mine";
                // Only the prefix is compared, so whatever follows the opening bracket is left
                // free.
                EXPECT_TRUE (juce::String (capture.text()).startsWith ("FAULT!|Preset name refused [")) << c.typed;
                continue;
            }

            const auto expected = user.getChildFile (c.fileName);
            EXPECT_TRUE (saved) << c.typed;
            EXPECT_EQ (shownMessage(), "") << c.typed;
            ASSERT_EQ (files.size(), 2) << c.typed;
            EXPECT_TRUE (files.contains (expected)) << c.typed;

            const auto xml = juce::parseXML (expected);
            ASSERT_NE (xml, nullptr) << c.typed;
            EXPECT_EQ (xml->getStringAttribute ("preset_name"), c.presetNameOrMessage) << c.typed;
            // The saved preset becomes the selection and, since it matches the parameters, is
            // shown without the modified mark.
            EXPECT_EQ (shownText (box()), c.presetNameOrMessage) << c.typed << ": selected, unmodified";
            EXPECT_TRUE (questions.isEmpty()) << c.typed;
            // Removing the file and rescanning lets the next row start from Mine alone.
            EXPECT_TRUE (expected.deleteFile());
            manager->updatePresetLists (juce::sendNotification);
        }
    }

    // The question always names the final file with its extension, whatever was typed, and only a
    // true answer writes.
    TEST_F (PresetBarSave, ReplacingIsAskedForTheFinalFileAndNeedsAYes)
    {
        const auto mine = user.getChildFile ("Mine.tappreset");
        const auto before = mine.loadFileAsString();
        // Changing a parameter makes a replaced file differ from the text kept in before.
        setValue ("Tap-A-X", 0.25f);

        struct Case
        {
            const char* typed;
            std::optional<bool> answer;
            bool replaced;
        };

        // "Mine" is asked about as "Mine.tappreset", the file that would be written.
        const Case cases[] = { { "Mine", false, false }, { "Mine.tappreset", false, false }, { "Mine", true, true } };

        for (const auto& c : cases)
        {
            // Cleared each round so exactly one question per save can be counted.
            questions.clear();
            overwriteAnswer = c.answer;

            EXPECT_EQ (bar->savePresetFile (user.getChildFile (c.typed)), c.replaced) << c.typed;

            ASSERT_EQ (questions.size(), 1) << c.typed;
            EXPECT_EQ (questions[0], mine) << c.typed;
            EXPECT_EQ (mine.loadFileAsString() != before, c.replaced) << c.typed;
        }

        // After the one replacing save the file holds the value set above, the bar still shows
        // Mine, and typing "Mine.tappreset" created no second file.
        const auto xml = juce::parseXML (mine);
        ASSERT_NE (xml, nullptr);
        EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "Tap-A-X")->getDoubleAttribute ("value"), 0.25);
        EXPECT_EQ (shownText (box()), "Mine");
        EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    }

    // Three steps: an answer given later, no asker at all, and an answer arriving after the bar is
    // destroyed.
    TEST_F (PresetBarSave, ALaterAnswerWritesThenAndNoAskerReplacesNothing)
    {
        const auto mine = user.getChildFile ("Mine.tappreset");
        const auto before = mine.loadFileAsString();
        setValue ("Tap-A-X", 0.25f);
        // With no answer prepared, the question is not answered at once; its callback waits in
        // pendingAnswer.
        overwriteAnswer.reset();

        EXPECT_FALSE (bar->savePresetFile (mine)) << "not written while the question is open";
        EXPECT_EQ (mine.loadFileAsString(), before);
        ASSERT_TRUE (pendingAnswer);

        // std::exchange empties pendingAnswer before the callback runs, so it is called once and
        // is no longer pending afterwards.
        std::exchange (pendingAnswer, nullptr) (true);
        EXPECT_NE (mine.loadFileAsString(), before);
        EXPECT_EQ (shownText (box()), "Mine");

        const auto replaced = mine.loadFileAsString();
        setValue ("Tap-A-X", 0.5f);
        // Without an asker an existing file cannot be confirmed, so the save is refused and the
        // replaced text stays.
        bar->askToOverwrite = nullptr;
        EXPECT_FALSE (bar->savePresetFile (mine));
        EXPECT_EQ (mine.loadFileAsString(), replaced);

        // A question answered after the bar is gone writes nothing.
        makeBar();
        overwriteAnswer.reset();
        bar->savePresetFile (mine);
        // The bar is destroyed while its question is open; the true answer given afterwards must
        // write nothing.
        bar.reset();
        std::exchange (pendingAnswer, nullptr) (true);
        EXPECT_EQ (mine.loadFileAsString(), replaced);
    }

    TEST_F (PresetBarSave, AFolderOrPipeOfThatNameIsRefusedWithoutAQuestion)
    {
        // A folder under the very name the typed Echo turns into, holding a file, so a save that
        // removed or replaced it would be seen.
        const auto folder = user.getChildFile ("Echo.tappreset");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("inside").replaceWithText ("kept"));
        CerrCapture capture;

        EXPECT_FALSE (bar->savePresetFile (user.getChildFile ("Echo")));

        // The folder is rejected before any overwrite question is asked.
        EXPECT_TRUE (questions.isEmpty());
        EXPECT_EQ (shownMessage(), "Not saved: it is a folder");
        EXPECT_EQ (capture.text(), "FAULT!|Could not write fileToLoad file [" + folder.getFullPathName() + "]!\n");
        EXPECT_EQ (folder.getChildFile ("inside").loadFileAsString(), "kept");
    }

    TEST_F (PresetBarSave, FileIsTheStateTreeWithTheThreePresetAttributes)
    {
        // Both values are set just before saving, so the file can show that pending values are
        // written first.
        setValue ("Tap-A-X", 0.25f);
        setValue ("Tap-C-Input-Time-0", 375.0f);
        const auto file = user.getChildFile ("Echo.tappreset");

        ASSERT_TRUE (bar->savePresetFile (file));

        const auto text = file.loadFileAsString();
        // Checks the exact serialisation: the XML declaration, CRLF line ends, a blank line and
        // two-space indentation of PARAM children.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Wendrel"));
        EXPECT_TRUE (text.contains ("\r\n  <PARAM id=\"Tap-A-Active\" value=\"1.0\"/>\r\n"));

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Wendrel");
        // The root carries exactly these three attributes, in this order.
        ASSERT_EQ (xml->getNumAttributes(), 3);
        EXPECT_EQ (xml->getAttributeName (0), "preset_version");
        EXPECT_EQ (xml->getAttributeValue (0), "0.2.0");
        EXPECT_EQ (xml->getAttributeName (1), "product_name");
        EXPECT_EQ (xml->getAttributeValue (1), "Wendrel");
        EXPECT_EQ (xml->getAttributeName (2), "preset_name");
        EXPECT_EQ (xml->getAttributeValue (2), "Echo");
        EXPECT_EQ (xml->getNumChildElements(), 1616);

        auto* x = xml->getChildByAttribute ("id", "Tap-A-X");
        auto* time = xml->getChildByAttribute ("id", "Tap-C-Input-Time-0");
        ASSERT_NE (x, nullptr);
        ASSERT_NE (time, nullptr);
        EXPECT_DOUBLE_EQ (x->getDoubleAttribute ("value"), 0.25) << "pending values are written before saving";
        EXPECT_DOUBLE_EQ (time->getDoubleAttribute ("value"), 375.0);
    }

    TEST_F (PresetBarSave, SavedPresetIsListedSelectedAndLoadsBack)
    {
        setValue ("Tap-B-Z", 0.75f);
        const auto file = user.getChildFile ("Echo.tappreset");
        ASSERT_TRUE (bar->savePresetFile (file));

        // Box item ids are preset ids plus one, so the new preset's item is echo + 1.
        const auto echo = idOfFile (file);
        ASSERT_GE (echo, manager->getFirstUserPresetId());
        EXPECT_EQ (manager->getSelectedPresetId(), echo);
        EXPECT_NE (findMenuItem (box(), echo + 1), nullptr);
        EXPECT_EQ (shownText (box()), "Echo") << "the file equals the parameters";
        // The saved preset is clean, which is also what lets delete be enabled.
        EXPECT_FALSE (manager->isPresetDirty());
        EXPECT_TRUE (isDeleteEnabled());

        // Moving the value away and reloading proves that the file, not the live state, holds
        // 0.75.
        setValue ("Tap-B-Z", 0.0f);
        ASSERT_TRUE (manager->loadPreset (echo));
        EXPECT_FLOAT_EQ (valueOf ("Tap-B-Z"), 0.75f);
        EXPECT_EQ (shownText (box()), "Echo");
    }

    TEST_F (PresetBarSave, SavingOutsideBothFoldersWritesButSelectsNothingNew)
    {
        const auto mine = idOfFile (user.getChildFile ("Mine.tappreset"));
        ASSERT_TRUE (manager->loadPreset (mine));
        // A folder beside the user and factory folders; files written here are not part of the
        // manager's lists.
        const auto elsewhere = root.getChildFile ("elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory().wasOk());

        ASSERT_TRUE (bar->savePresetFile (elsewhere.getChildFile ("Far")));

        EXPECT_TRUE (elsewhere.getChildFile ("Far.tappreset").existsAsFile());
        // The selection stays on Mine, and idOfFile gives the written file a negative id, meaning
        // it is not listed.
        EXPECT_EQ (manager->getSelectedPresetId(), mine);
        EXPECT_LT (idOfFile (elsewhere.getChildFile ("Far.tappreset")), 0);
    }

    TEST_F (PresetBarSave, FailedWriteIsReportedAndChangesNothing)
    {
        // The parent folders do not exist, so the write fails.
        const auto file = root.getChildFile ("missing/folder/Echo.tappreset");
        const auto itemsBefore = box().getNumItems();
        CerrCapture capture;

        EXPECT_FALSE (bar->savePresetFile (file));

        EXPECT_EQ (capture.text(), "FAULT!|Could not write fileToLoad file [" + file.getFullPathName() + "]!\n");
        EXPECT_EQ (shownMessage(), "Not saved: the folder does not exist");
        // The message takes the box's place, so the box is hidden while it shows.
        EXPECT_FALSE (box().isVisible());
        EXPECT_FALSE (file.exists());
        // No item is added for a file that was not written.
        EXPECT_EQ (box().getNumItems(), itemsBefore);
    }

    TEST_F (PresetBarSave, EmptyChoiceIsACancel)
    {
        int saves = 0;
        // Counting onSave shows that an empty file, as a chooser gives back on cancel, leads to no
        // save at all.
        bar->onSave = [&saves] { ++saves; };

        EXPECT_FALSE (bar->savePresetFile (juce::File()));

        EXPECT_EQ (saves, 0);
        EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false).size(), 1);
    }

    TEST_F (PresetBarSave, TwoBarsOnOneManagerBothSeeTheNewPreset)
    {
        // A second bar on the same manager does no saving itself and must follow the manager's
        // change notifications.
        vesk::PresetComponent other (manager.get());
        ASSERT_TRUE (bar->savePresetFile (user.getChildFile ("Echo")));

        auto& otherBox = *findChild<juce::ComboBox> (other, "psco_preset_list");
        EXPECT_EQ (otherBox.getNumItems(), box().getNumItems());
        EXPECT_EQ (shownText (otherBox), "Echo");
    }

    //==========================================================================================
    // Opening and external dialogs

    using PresetBarOpen = PresetBarSave;

    TEST_F (PresetBarOpen, ChosenFileIsLoadedAndSelectedWhenListed)
    {
        int opens = 0;
        bar->onOpen = [&opens] { ++opens; };

        // Mine lies in the user folder and is listed, so loading it also selects it.
        bar->openPresetFile (user.getChildFile ("Mine.tappreset"));

        EXPECT_EQ (opens, 1);
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), -0.5f);
        EXPECT_EQ (shownText (box()), "Mine");
    }

    TEST_F (PresetBarOpen, CancelledMissingOrFolderChoicesLoadNothing)
    {
        int opens = 0;
        bar->onOpen = [&opens] { ++opens; };

        bar->openPresetFile (juce::File());
        EXPECT_EQ (opens, 0) << "a cancel tells nobody";

        // A missing file and a folder both count as a choice, so onOpen is told each time, yet the
        // manager loads and selects nothing.
        bar->openPresetFile (user.getChildFile ("Gone.tappreset"));
        bar->openPresetFile (user);
        EXPECT_EQ (opens, 2);
        EXPECT_EQ (listener.loaded, 0);
        EXPECT_EQ (manager->getSelectedPresetId(), -1);
    }

    // A file that cannot be read or is no preset changes nothing, and the user is told.
    TEST_F (PresetBarOpen, AFileThatDoesNotLoadIsToldAndChangesNothing)
    {
        // Mine is loaded first, so the checks can see that a failed load leaves it in place.
        const auto mine = user.getChildFile ("Mine.tappreset");
        bar->openPresetFile (mine);
        ASSERT_EQ (shownText (box()), "Mine");
        const auto broken = user.getChildFile ("Broken.tappreset");
        // Truncated XML; the rescan lists it so it can also be chosen in the box.
        ASSERT_TRUE (broken.replaceWithText ("<Wendrel preset_name=\"Broken\"><PARAM"));
        manager->updatePresetLists (juce::sendNotification);

        CerrCapture errors;
        bar->openPresetFile (broken);
        EXPECT_TRUE (shownMessage().startsWith ("Not loaded")) << shownMessage();
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), -0.5f);

        // The second path is choosing the broken entry in the box, whose item id is one above its
        // preset id.
        box().setSelectedId (idOfFile (broken) + 1, juce::sendNotificationSync);
        EXPECT_TRUE (shownMessage().startsWith ("Not loaded")) << shownMessage();
        EXPECT_EQ (manager->getPresetFile (manager->getSelectedPresetId()), mine);
        EXPECT_EQ (box().getSelectedId(), idOfFile (mine) + 1) << "the box shows what is still loaded";
        EXPECT_FALSE (manager->isPresetDirty());
    }

    TEST_F (PresetBarOpen, ExternalDialogsOnlyTellTheOwner)
    {
        int opens = 0, saves = 0;
        bar->externalFileDialogs = true;
        bar->onOpen = [&opens] { ++opens; };
        bar->onSave = [&saves] { ++saves; };

        // With externalFileDialogs set, both calls only run the owner's callbacks; no chooser
        // opens and no file is written.
        bar->openPreset();
        bar->savePreset();

        EXPECT_EQ (opens, 1);
        EXPECT_EQ (saves, 1);
        EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false).size(), 1);
    }

    //==========================================================================================
    // Deleting

    class PresetBarDelete : public PresetBarFixture
    {
    protected:
        // One factory preset and one user preset; of these only Mine may be deleted.
        void SetUp() override
        {
            PresetBarFixture::SetUp();
            hallFile = writePreset (factory.getChildFile ("Hall.tappreset"), "Hall");
            mineFile = writePreset (user.getChildFile ("Mine.tappreset"), "Mine");
            makeBar();
        }

        // Kept so tests can look up ids and check whether the files still exist.
        juce::File hallFile, mineFile;
    };

    TEST_F (PresetBarDelete, FirstCallAsksSecondCallDeletes)
    {
        ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile)));
        int deletes = 0;
        bar->onDelete = [&deletes] { ++deletes; };

        // The first call only asks: the question takes the box's place and the file stays.
        bar->deletePreset();

        EXPECT_TRUE (isConfirming());
        EXPECT_FALSE (box().isVisible());
        EXPECT_TRUE (button ("psco_confirm_preset_del_yes").isVisible());
        EXPECT_TRUE (button ("psco_confirm_preset_del_no").isVisible());
        EXPECT_TRUE (mineFile.existsAsFile());

        // Yes acts as the second call, which is why onDelete counts two.
        button ("psco_confirm_preset_del_yes").onClick();

        EXPECT_FALSE (mineFile.exists());
        EXPECT_FALSE (isConfirming());
        EXPECT_TRUE (box().isVisible());
        // The deleted preset was the selection, so nothing is selected afterwards and the box
        // shows the nothing-selected text.
        EXPECT_EQ (manager->getSelectedPresetId(), -1);
        EXPECT_EQ (manager->getUserPresetCount(), 0);
        EXPECT_EQ (box().getNumItems(), 5) << "Initialize, Hall and the three actions";
        EXPECT_EQ (shownText (box()), "No preset");
        EXPECT_EQ (deletes, 2);
    }

    TEST_F (PresetBarDelete, InitializeAndFactoryPresetsAreNeverDeleted)
    {
        // Preset 0 is Initialize. Two calls in a row would delete if the first one had asked; here
        // neither asks.
        for (const auto presetId : { 0, idOfFile (hallFile) })
        {
            ASSERT_TRUE (manager->loadPreset (presetId));
            bar->deletePreset();
            bar->deletePreset();
            EXPECT_FALSE (isConfirming()) << presetId;
        }

        EXPECT_TRUE (hallFile.existsAsFile());
    }

    TEST_F (PresetBarDelete, AFileThatVanishedIsReportedAndTheQuestionEnds)
    {
        ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile)));
        bar->deletePreset();
        // The file vanishes while the question is open, so the confirming call finds nothing to
        // delete.
        ASSERT_TRUE (mineFile.deleteFile());
        CerrCapture capture;

        bar->deletePreset();

        EXPECT_EQ (capture.text(),
                   "FAULT!|Preset file to delete [" + mineFile.getFullPathName() + "] does not exist!\n");
        EXPECT_FALSE (isConfirming());
        EXPECT_EQ (shownMessage(), "Not deleted: the file is gone");
        EXPECT_EQ (manager->getUserPresetCount(), 0) << "the list no longer shows it";
    }

    TEST_F (PresetBarDelete, TheQuestionEndsWhenThePresetShownChanges)
    {
        const auto other = writePreset (user.getChildFile ("Other.tappreset"), "Other");
        manager->updatePresetLists (juce::sendNotification);

        // Each change alters what the bar shows, and the open question must end with it. In the
        // first entry the comma operator runs setValue and then flushParameters.
        const std::pair<const char*, std::function<void()>> changes[] = {
            { "modified", [this] { setValue ("Tap-C-Z", 0.75f), flushParameters(); } },
            { "another preset", [this, other] { ASSERT_TRUE (manager->loadPreset (idOfFile (other))); } },
            { "nothing selected", [this] { manager->setSelectedPresetIndex (-1, juce::sendNotification); } },
        };

        for (const auto& [what, change] : changes)
        {
            // Reloaded each round because the previous change left another selection or none.
            ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile))) << what;
            bar->deletePreset();
            ASSERT_TRUE (isConfirming()) << what;

            change();

            EXPECT_FALSE (isConfirming()) << what;
        }

        EXPECT_TRUE (mineFile.existsAsFile());
        EXPECT_TRUE (other.existsAsFile());
    }

    // The owner's code (or a rescan) may change the selection without a word; the answer
    // still deletes only the file the question was about.
    TEST_F (PresetBarDelete, TheAnswerDeletesOnlyTheFileThatWasShown)
    {
        const auto other = writePreset (user.getChildFile ("Other.tappreset"), "Other");
        manager->updatePresetLists (juce::sendNotification);
        ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile)));
        bar->deletePreset();
        // dontSendNotification changes the selection silently, so the bar still shows the question
        // about Mine.
        manager->setSelectedPresetIndex (idOfFile (other), juce::dontSendNotification);
        ASSERT_TRUE (isConfirming());

        // The answer compares the file it asked about with the current selection and refuses,
        // deleting neither file.
        button ("psco_confirm_preset_del_yes").onClick();

        EXPECT_TRUE (mineFile.existsAsFile());
        EXPECT_TRUE (other.existsAsFile());
        EXPECT_EQ (shownMessage(), "Not deleted: the preset shown has changed");
        EXPECT_EQ (manager->getSelectedPresetId(), idOfFile (other));
    }

    TEST_F (PresetBarDelete, NothingIsAskedForAModifiedPresetOrNoSelection)
    {
        ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile)));
        // A flushed change makes the preset modified, so deletePreset does not ask.
        setValue ("Tap-C-Z", 0.75f);
        flushParameters();
        bar->deletePreset();
        EXPECT_FALSE (isConfirming());

        manager->setSelectedPresetIndex (-1, juce::sendNotification);
        bar->deletePreset();
        EXPECT_FALSE (isConfirming());
        EXPECT_TRUE (mineFile.existsAsFile());
    }

    TEST_F (PresetBarDelete, CancelButtonAndAClickOnTheQuestionKeepTheFile)
    {
        ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile)));

        bar->deletePreset();
        button ("psco_confirm_preset_del_no").onClick();
        EXPECT_FALSE (isConfirming());

        bar->deletePreset();
        ASSERT_TRUE (isConfirming());
        // A mouse-up on the question label counts as a cancel and brings the box back.
        bar->getConfirmLabelMouse().mouseUp (test::makeMouseEvent (confirmLabel(), { 10.0f, 10.0f }));
        EXPECT_FALSE (isConfirming());
        EXPECT_TRUE (box().isVisible());

        EXPECT_TRUE (mineFile.existsAsFile());
        EXPECT_EQ (manager->getSelectedPresetId(), idOfFile (mineFile));
    }

    TEST_F (PresetBarDelete, OpenSaveAndTheBoxEndTheQuestion)
    {
        ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile)));
        // External dialogs make open and save only run callbacks, so no chooser is needed here.
        bar->externalFileDialogs = true;

        // choose (1) picks item 1, Initialize, in the box.
        const std::function<void()> actions[] = {
            [this] { bar->openPreset(); },
            [this] { bar->savePreset(); },
            [this] { choose (1); },
        };

        for (const auto& action : actions)
        {
            // Reloaded each round because choosing Initialize changed the selection.
            ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile)));
            bar->deletePreset();
            ASSERT_TRUE (isConfirming());
            action();
            EXPECT_FALSE (isConfirming());
        }

        EXPECT_TRUE (mineFile.existsAsFile());
    }

    // Runs the message loop for about eight seconds: the question's timeout is five. The
    // framework's timers may fire a few milliseconds early, so the checks leave some room.
    TEST_F (PresetBarDelete, QuestionGoesAwayFiveSecondsAfterItWasShown)
    {
        ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile)));
        const auto start = juce::Time::getMillisecondCounter();
        // Runs the message loop until ms milliseconds after start, and runs nothing if that moment
        // has already passed.
        auto runUntil = [start] (juce::uint32 ms)
        {
            const auto now = juce::Time::getMillisecondCounter() - start;
            if (now < ms)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (static_cast<int> (ms - now));
        };

        // A first question, answered at once; its timeout must not end the second one early.
        bar->deletePreset();
        button ("psco_confirm_preset_del_no").onClick();

        // The second question starts near 2.5 s, so it should end near 7.5 s, while the first
        // one's timeout falls near 5 s.
        runUntil (2500);
        const auto secondShown = juce::Time::getMillisecondCounter();
        bar->deletePreset();
        ASSERT_TRUE (isConfirming());

        // At 7 s the first timeout is past and the second one is not.
        runUntil (7000);
        EXPECT_TRUE (isConfirming()) << "the first question's timeout has passed; the second one stays";

        // Waits for the second question to end, with a 15 s cap so a timer that never fires fails
        // the test instead of hanging it.
        while (isConfirming() && juce::Time::getMillisecondCounter() - secondShown < 15000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        EXPECT_FALSE (isConfirming());
        // 4500 rather than 5000 leaves room for timers that fire early.
        EXPECT_GE (juce::Time::getMillisecondCounter() - secondShown, 4500u);
        EXPECT_TRUE (box().isVisible());
        EXPECT_TRUE (mineFile.existsAsFile());
    }

    //==========================================================================================
    // Without a manager

    TEST_F (PresetBarDelete, BarWhoseManagerIsGoneKeepsItsMenuAndIgnoresEveryAction)
    {
        ASSERT_TRUE (manager->loadPreset (idOfFile (mineFile)));
        const auto items = box().getNumItems();
        const auto text = shownText (box());
        manager->removeListener (&listener);
        // From here the bar has no manager, and every call below must change nothing but the box's
        // own text.
        manager.reset();

        bar->nextPreset();
        bar->previousPreset();
        bar->deletePreset();
        bar->deletePreset();
        bar->openPreset();
        bar->savePreset();
        bar->openPresetFile (mineFile);
        EXPECT_FALSE (bar->savePresetFile (user.getChildFile ("Echo")));
        // Item 2 is preset 1, Hall; choosing it only changes what the box shows.
        choose (2);
        bar->syncPresetList();
        bar->updatePresetDisplay();
        // Runs pending messages so any queued reaction would happen before the checks.
        test::runMessageLoop();

        EXPECT_EQ (box().getNumItems(), items);
        EXPECT_EQ (shownText (box()), "Hall") << "the box shows the item just chosen and nothing reacts";
        EXPECT_NE (text, shownText (box()));
        EXPECT_FALSE (isConfirming());
        EXPECT_TRUE (mineFile.existsAsFile());
        EXPECT_FALSE (user.getChildFile ("Echo.tappreset").exists());
        bar.reset();
    }

    TEST (PresetBarWithoutManager, ShowsAnEmptyBoxAndDoesNothing)
    {
        // Built with no manager from the start, rather than losing one later.
        vesk::PresetComponent bar (nullptr);
        bar.setSize (300, 40);
        auto& box = *findChild<juce::ComboBox> (bar, "psco_preset_list");

        bar.nextPreset();
        bar.deletePreset();

        EXPECT_EQ (box.getNumItems(), 0);
        EXPECT_EQ (shownText (box), "No preset");
        EXPECT_FALSE (findChild (bar, "psco_confirm_preset_del")->isVisible());
    }
} // namespace
} // namespace presets_test
