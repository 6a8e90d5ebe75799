/*
 * Tests how a preset manager applies presets: loading by list id or by file, Initialize as id 0,
 * refusing unknown ids and broken or foreign files, and keeping the dirty flag true to the
 * parameters. Each test writes preset files through the fixture, builds a manager over the
 * processor's tree state, changes values with setValue and reads them back with valueOf.
 * flushParameters runs before the dirty flag is read, because the value tree state writes
 * parameter changes into the tree later, on its timer. The listener's counters (loaded,
 * statusChanged, listChanged) show how many notifications each step sent.
 */
#include "PresetFixture.h"
#include "helpers/CerrCapture.h"
#include "helpers/GuiTestHelpers.h"
#include "helpers/ParamNames.h"
#include "vesk/config/ParameterRegistry.h"

namespace presets_test
{
namespace
{
    class PresetLoad : public PresetFixture
    {
    protected:
        // Echo is written before makeManager, so it is the only listed user preset and gets id 1.
        void SetUp() override
        {
            PresetFixture::SetUp();
            // Echo sets only Tap-A-X and Tap-B-Output; every other parameter is left as it was by
            // a load.
            echo = writePreset (user.getChildFile ("Echo.tappreset"),
                                "Echo",
                                { { "Tap-A-X", "0.25" }, { "Tap-B-Output", "-12" } });
            makeManager();
        }

        juce::File echo;
    };

    TEST_F (PresetLoad, LoadingAListedPresetAppliesSelectsAndClearsTheDirtyFlag)
    {
        // Tap-C-X is not in Echo, so its value must survive the load.
        setValue ("Tap-C-X", -0.5f);
        const auto id = idOfFile (echo);
        ASSERT_EQ (id, 1);

        EXPECT_TRUE (manager->loadPreset (id));

        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.25f);
        EXPECT_FLOAT_EQ (valueOf ("Tap-B-Output"), -12.0f);
        EXPECT_FLOAT_EQ (valueOf ("Tap-C-X"), -0.5f) << "a parameter the preset does not mention keeps its value";
        EXPECT_EQ (manager->getSelectedPresetId(), id);
        EXPECT_FALSE (manager->isPresetDirty());
        EXPECT_EQ (listener.loaded, 1);
        EXPECT_EQ (listener.statusChanged, 1) << "the dirty flag is cleared silently, the selection is told";
        EXPECT_FALSE (processor.getTreeState().state.hasProperty ("preset_name"))
            << "preset attributes stay out of the state";
    }

    // After a load a host reads the preset's values, even where it had written a raw value
    // between two steps that already read as the preset's step.
    TEST_F (PresetLoad, AHostsValueBetweenStepsGivesWayToThePresetsStep)
    {
        const auto steps = writePreset (user.getChildFile ("Steps.tappreset"),
                                        "Steps",
                                        { { "Tap-B-Active", "1" }, { "Tap-A-Input-Time-0", "300" } });
        auto* active = processor.getTreeState().getParameter ("Tap-B-Active");
        auto* time = processor.getTreeState().getParameter ("Tap-A-Input-Time-0");
        active->setValueNotifyingHost (0.826965f); // reads as "on"
        time->setValueNotifyingHost (0.10002f);    // 300.06 ms, reads as 300
        // Flushed so that the raw values are in the tree before the load compares it with the
        // preset.
        flushParameters();

        EXPECT_TRUE (manager->loadPresetFile (steps));

        // Exactly 1.0: the load writes the step itself, not the raw value that merely reads as
        // "on".
        EXPECT_EQ (active->getValue(), 1.0f);
        EXPECT_FLOAT_EQ (time->getValue(), time->convertTo0to1 (300.0f));
        EXPECT_FALSE (manager->isPresetDirty());
    }

    TEST_F (PresetLoad, FileFromOutsideBothFoldersIsAppliedWithoutChangingTheSelection)
    {
        // Echo is selected, then edited, so the outside load must clear a real dirty flag.
        ASSERT_TRUE (manager->loadPreset (1));
        setValue ("Tap-A-X", 0.75f);
        flushParameters();
        ASSERT_TRUE (manager->isPresetDirty());

        // The file lies in neither folder, so it has no id and the selection stays on Echo.
        const auto outside =
            writePreset (root.getChildFile ("elsewhere/Far.tappreset"), "Far", { { "Tap-A-X", "-0.25" } });
        manager->loadPresetFile (outside);

        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), -0.25f);
        EXPECT_FALSE (manager->isPresetDirty());
        EXPECT_EQ (manager->getSelectedPresetId(), 1);
    }

    TEST_F (PresetLoad, UnknownIdsAreRefusedAndChangeNothing)
    {
        ASSERT_TRUE (manager->loadPreset (1));
        setValue ("Tap-A-X", 0.75f);
        flushParameters();
        // A copy of the counters, to show that refused ids notify no one.
        const auto before = listener;

        // Only id 1 is a listed preset here, and 0 is Initialize, so every id in this set is
        // refused.
        for (const auto id : { -1, 2, 3, 1000 })
        {
            EXPECT_FALSE (manager->loadPreset (id)) << id;
            EXPECT_EQ (manager->getSelectedPresetId(), 1) << id;
            EXPECT_TRUE (manager->isPresetDirty()) << id;
            EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.75f) << id;
        }

        EXPECT_EQ (listener.statusChanged, before.statusChanged);
        EXPECT_EQ (listener.loaded, before.loaded);
    }

    TEST_F (PresetLoad, ListedFileThatWasDeletedIsRefused)
    {
        ASSERT_TRUE (echo.deleteFile());
        // Echo is still listed as id 1, but its file is gone: the load fails and the selection is
        // cleared.
        EXPECT_FALSE (manager->loadPreset (1));
        EXPECT_EQ (manager->getSelectedPresetId(), -1);
    }

    TEST_F (PresetLoad, InitializeWithAnEmptyRegistrySelectsWithoutResetting)
    {
        // The SetUp manager has an empty registry, so Initialize has nothing to reset.
        setValue ("Tap-A-X", 0.5f);

        EXPECT_TRUE (manager->loadPreset (0));

        EXPECT_EQ (manager->getSelectedPresetId(), 0);
        EXPECT_FALSE (manager->isPresetDirty());
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.5f);
        EXPECT_EQ (listener.statusChanged, 2) << "dirty flag, then selection";
    }

    TEST_F (PresetLoad, EditSetsTheDirtyFlagOnceAndNotifiesOnce)
    {
        ASSERT_TRUE (manager->loadPreset (1));
        const auto before = listener.statusChanged;

        setValue ("Tap-D-X", 0.5f);
        flushParameters();
        EXPECT_TRUE (manager->isPresetDirty());
        // The first edit sets the flag and notifies once.
        EXPECT_EQ (listener.statusChanged, before + 1);

        setValue ("Tap-D-X", -0.5f);
        setValue ("Tap-E-X", 0.5f);
        flushParameters();
        // Further edits while the preset is already dirty send nothing more.
        EXPECT_EQ (listener.statusChanged, before + 1);
    }

    TEST_F (PresetLoad, LoadingLeavesNoModifiedMarkWhenValuesAreSnappedOrRounded)
    {
        // 0.3 does not survive the parameter's normalisation exactly, -12.4 snaps to whole dB
        // and 5 lies outside the position range: the value tree state writes all three back.
        const auto odd = writePreset (user.getChildFile ("Odd.tappreset"),
                                      "Odd",
                                      { { "Tap-A-X", "0.3" }, { "Tap-B-Output", "-12.4" }, { "Tap-C-Y", "5" } });
        // Odd was written after the SetUp scan; this rescan gives it an id.
        manager->updatePresetLists (juce::dontSendNotification);
        ASSERT_TRUE (manager->loadPreset (idOfFile (odd)));

        // The flush lets the tree hold the snapped values, which must compare equal to the preset.
        flushParameters();

        EXPECT_FALSE (manager->isPresetDirty());
        EXPECT_FLOAT_EQ (valueOf ("Tap-B-Output"), -12.0f);
        // 5 is clipped to the top of the position range, 1.0.
        EXPECT_FLOAT_EQ (valueOf ("Tap-C-Y"), 1.0f);
    }

    // A host's restore replaces every value at once: the preset shown must not claim to be
    // what the parameters are unless they still equal it.
    TEST_F (PresetLoad, StateRestoreShowsThePresetModifiedUnlessTheValuesStillEqualIt)
    {
        ASSERT_TRUE (manager->loadPreset (1));
        const auto before = listener.statusChanged;
        // Copies the state, changes Tap-A-X, writes the copy to a block and hands it to
        // setStateInformation as a host would; the message loop then lets the manager react to the
        // restored tree.
        auto restoreWith = [this] (float x)
        {
            auto restored = processor.getTreeState().copyState();
            restored.getChildWithProperty ("id", "Tap-A-X").setProperty ("value", x, nullptr);
            juce::MemoryOutputStream block;
            restored.writeToStream (block);
            processor.setStateInformation (block.getData(), static_cast<int> (block.getDataSize()));
            test::runMessageLoop();
        };

        // 0.25 is Echo's own value, so the restore still equals the preset: no dirty flag and no
        // notification.
        restoreWith (0.25f);
        EXPECT_FALSE (manager->isPresetDirty()) << "the restored values still equal Echo";
        EXPECT_EQ (listener.statusChanged, before);

        restoreWith (-0.75f);
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), -0.75f);
        EXPECT_EQ (manager->getSelectedPresetId(), 1);
        EXPECT_TRUE (manager->isPresetDirty());
        EXPECT_EQ (listener.statusChanged, before + 1);

        // Echo is loaded again after the restore; an edit must still mark it dirty, which needs
        // the manager to watch the tree the restore put in place.
        ASSERT_TRUE (manager->loadPreset (1));
        setValue ("Tap-F-X", 0.5f);
        flushParameters();
        EXPECT_TRUE (manager->isPresetDirty()) << "the manager listens to the restored tree";
    }

    TEST_F (PresetLoad, StateRestoreAfterInitializeComparesWithTheDefaults)
    {
        // This registry is built from the processor's parameters, so Initialize resets and watches
        // all of them.
        auto& m = makeManager (vesk::config::makeParameterRegistry (processor));
        setValue ("Tap-A-X", 0.5f);
        ASSERT_TRUE (m.loadPreset (0));
        // A snapshot of the state as Initialize left it.
        const auto defaults = processor.getTreeState().copyState();

        juce::MemoryOutputStream block;
        defaults.writeToStream (block);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getDataSize()));
        test::runMessageLoop();
        EXPECT_FALSE (m.isPresetDirty());

        // createCopy gives a deep copy, so defaults stays as it was while one entry of the copy
        // changes.
        auto changed = defaults.createCopy();
        changed.getChildWithProperty ("id", "Tap-K-Z").setProperty ("value", 0.5, nullptr);
        juce::MemoryOutputStream changedBlock;
        changed.writeToStream (changedBlock);
        processor.setStateInformation (changedBlock.getData(), static_cast<int> (changedBlock.getDataSize()));
        test::runMessageLoop();
        EXPECT_TRUE (m.isPresetDirty());
    }

    //==========================================================================================
    // Entries for parameters this plug-in does not have neither overwrite an entry nor stay
    // in the state (where every later session and preset would carry them).
    TEST_F (PresetLoad, UnknownParameterEntriesAreIgnored)
    {
        // The first entry's id and value and the entry count are recorded to show that unknown
        // entries neither overwrite an entry nor add one.
        auto state = processor.getTreeState().state;
        const auto firstId = state.getChild (0).getProperty ("id").toString();
        const auto firstValue = valueOf (firstId);
        const auto entries = state.getNumChildren();

        // Tap-A-X plus 3001 unknown ids; the known one must apply all the same.
        std::vector<Param> params{ { "Tap-Z-Unknown", "0.7" }, { "Tap-A-X", "0.5" } };
        for (int i = 0; i < 3000; ++i)
            params.emplace_back ("Unknown-" + juce::String (i), "0");

        ASSERT_TRUE (
            manager->loadPresetFile (writePreset (root.getChildFile ("Foreign.tappreset"), "Foreign", params)));

        EXPECT_EQ (state.getChild (0).getProperty ("id").toString(), firstId);
        EXPECT_FLOAT_EQ (valueOf (firstId), firstValue);
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.5f);
        // The count is unchanged: no unknown entry was added to the state.
        EXPECT_EQ (state.getNumChildren(), entries);
        EXPECT_FALSE (state.getChildWithProperty ("id", "Tap-Z-Unknown").isValid());
    }

    // Written value first, as hand-edited or foreign XML may be: matched by id all the same.
    TEST_F (PresetLoad, EntriesMatchTheirParameterWhateverTheAttributeOrder)
    {
        // Set to its minimum here and moved again after the load, to show that the reordered
        // entries tied nothing to it.
        setValue ("Tap-A-Input-Time-0", 0.0f);
        const auto file = root.getChildFile ("Reordered.tappreset");
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<Wendrel preset_name=\"Reordered\">\n"
                                           "  <PARAM value=\"-100.0\" id=\"Tap-A-Output\"/>\n"
                                           "  <PARAM value=\"0\" id=\"Tap-P-Y\"/>\n</Wendrel>\n"));
        ASSERT_TRUE (manager->loadPresetFile (file));
        flushParameters();

        auto state = processor.getTreeState().state;
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-Output"), -100.0f);
        EXPECT_FLOAT_EQ (valueOf ("Tap-P-Y"), 0.0f);
        // Each id appears once in the state, so an entry written value first neither duplicates an
        // entry nor lands on a second one.
        for (const auto* id : { "Tap-A-Output", "Tap-A-Feedback-0", "Tap-P-Y", "Tap-A-Input-Time-0" })
        {
            int count = 0;
            for (const auto& entry : state)
                count += entry.getProperty ("id").toString() == id ? 1 : 0;
            EXPECT_EQ (count, 1) << id;
        }

        setValue ("Tap-A-Input-Time-0", 250.0f);
        flushParameters();
        EXPECT_FLOAT_EQ (valueOf ("Tap-P-Y"), 0.0f) << "no two parameters are tied together";
    }

    // A change the value tree state has not yet written into the tree must not survive a
    // reload of the preset it changed.
    TEST_F (PresetLoad, ReloadingRightAfterAChangeRestoresThePresetValue)
    {
        ASSERT_TRUE (manager->loadPreset (1));
        setValue ("Tap-A-X", -0.5f); // no flush: the timer has not run yet

        // The second load must overwrite the change still waiting for the timer.
        ASSERT_TRUE (manager->loadPreset (1));
        flushParameters();

        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.25f);
        EXPECT_FALSE (manager->isPresetDirty());
    }

    // A listed file that became unreadable or invalid: nothing changes and the caller learns it.
    TEST_F (PresetLoad, FailedLoadKeepsSelectionAndModifiedMark)
    {
        ASSERT_TRUE (manager->loadPreset (1));
        setValue ("Tap-A-X", 0.75f);
        flushParameters();
        ASSERT_TRUE (manager->isPresetDirty());

        // Second is written after Echo was loaded and edited, then listed by a quiet rescan.
        const auto second = writePreset (user.getChildFile ("Second.tappreset"), "Second", { { "Tap-A-X", "-1" } });
        manager->updatePresetLists (juce::dontSendNotification);
        const auto secondId = idOfFile (second);
        ASSERT_GT (secondId, 0);
        const auto echoId = idOfFile (echo);
        ASSERT_EQ (manager->getSelectedPresetId(), echoId) << "the selection stays on its file";
        const auto before = listener;

        // Three broken texts: an empty preset_name, text that is not XML, and a root that is never
        // closed.
        for (const auto* broken : { "<Wendrel preset_name=\"\"/>", "not xml at all", "<Wendrel preset_name=\"S\">" })
        {
            ASSERT_TRUE (second.replaceWithText (broken));
            testing_helpers::CerrCapture errors;
            EXPECT_FALSE (manager->loadPreset (secondId)) << broken;
            EXPECT_NE (errors.text().find ("FAULT!|"), std::string::npos) << broken;
            EXPECT_EQ (manager->getSelectedPresetId(), echoId) << broken;
            EXPECT_TRUE (manager->isPresetDirty()) << broken;
            EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.75f) << broken;
        }

        EXPECT_EQ (listener.statusChanged, before.statusChanged);
        EXPECT_EQ (listener.loaded, before.loaded);
    }

    // Each instance gets one text from the suite below through GetParam.
    class UnusableValue : public PresetFixture, public ::testing::WithParamInterface<const char*>
    {
    };

    // As in a saved state: a value that is not a finite number gives the parameter its default
    // rather than leaving whatever it had.
    TEST_P (UnusableValue, GivesTheParameterItsDefault)
    {
        // This fixture has no SetUp of its own, so each test makes its manager here.
        makeManager();
        setValue ("Tap-A-X", -0.5f);
        setValue ("Tap-A-Output", -30.0f);
        // Both unusable entries share the file with a usable Tap-B-X.
        const auto file =
            writePreset (root.getChildFile ("Bad.tappreset"),
                         "Bad",
                         { { "Tap-A-X", GetParam() }, { "Tap-A-Output", GetParam() }, { "Tap-B-X", "0.5" } });

        ASSERT_TRUE (manager->loadPresetFile (file));

        for (const auto* id : { "Tap-A-X", "Tap-A-Output" })
        {
            auto* parameter = processor.getTreeState().getParameter (id);
            // The default is stored normalised, so it is converted to plain units before the
            // comparison.
            EXPECT_FLOAT_EQ (valueOf (id), parameter->convertFrom0to1 (parameter->getDefaultValue())) << id;
        }
        EXPECT_FLOAT_EQ (valueOf ("Tap-B-X"), 0.5f) << "usable entries of the same preset apply";
    }

    // Empty and blank texts, nan and inf, overflowing exponents, trailing junk, doubled signs, a
    // bare exponent or dot, and hex: none of them gives a finite number in plain notation.
    INSTANTIATE_TEST_SUITE_P (
        Texts,
        UnusableValue,
        ::testing::Values (
            "abc", "", " ", "nan", "-nan", "inf", "-inf", "1e999", "-1e999", "0.5abc", "--1", "1e", ".", "0x10"),
        test::NameFromPrintedParam());

    TEST_F (PresetLoad, NumericTextsInPlainNotationApply)
    {
        // Accepted notations: surrounding spaces, a leading plus, no digit before the point, and
        // an exponent in either case.
        for (const auto& [text, expected] : std::vector<std::pair<const char*, float>>{ { "0.5", 0.5f },
                                                                                        { " -0.25 ", -0.25f },
                                                                                        { "+1", 1.0f },
                                                                                        { ".5", 0.5f },
                                                                                        { "-5e-1", -0.5f },
                                                                                        { "2.5E-1", 0.25f } })
        {
            // The same path is rewritten for each text; the loop checks only the value that
            // results.
            manager->loadPresetFile (
                writePreset (root.getChildFile ("Good.tappreset"), "Good", { { "Tap-A-X", text } }));
            EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), expected) << text;
        }
    }

    //==========================================================================================
    // The processor's own manager knows every parameter: Initialize is a whole reset, and any
    // edit after it shows as a modification.
    TEST_F (PresetFixture, InitializeResetsEveryParameterOfTheProcessor)
    {
        // The processor's own manager, not the fixture's, so Initialize covers every parameter the
        // processor has.
        auto& presets = processor.getPresetManager();
        // A fixed seed, so each run starts from the same values.
        juce::Random random (5);
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        ASSERT_TRUE (presets.loadPreset (0));
        flushParameters();

        // Exact equality: the reset writes each normalised default itself.
        for (auto* parameter : processor.getParameters())
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
        EXPECT_FALSE (presets.isPresetDirty());

        // An edit to a distant parameter shows that every parameter is watched after Initialize.
        setValue ("Tap-P-Feedback-Time-11", 100.0f);
        flushParameters();
        EXPECT_TRUE (presets.isPresetDirty());
    }

    TEST_F (PresetFixture, RegistryEntriesDriveInitializeAndItsDirtyTracking)
    {
        vesk::config::Registry registry;
        registry.add (vesk::config::makeControl ("Tap-A-X", "A X", "", "", "0"));
        registry.add (
            std::make_unique<vesk::config::Config> ("theme",
                                                    1,
                                                    2,
                                                    vesk::config::ControlInfo{ "Theme", "", "", "dark", 0, {} }));
        // Building the manager writes the registry's defaults into the state, as the theme check
        // shows.
        auto& m = makeManager (std::move (registry));

        EXPECT_EQ (processor.getTreeState().state.getProperty ("theme").toString(), "dark");

        setValue ("Tap-A-X", 0.5f);
        ASSERT_TRUE (m.loadPreset (0));
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), 0.0f) << "reset to its default";
        flushParameters();
        EXPECT_FALSE (m.isPresetDirty()) << "the reset itself is no edit";

        setValue ("Tap-B-X", 0.5f);
        flushParameters();
        // Tap-B-X is not in the registry, so changing it leaves the flag false.
        EXPECT_FALSE (m.isPresetDirty()) << "Initialize only watches its own entries";

        setValue ("Tap-A-X", 0.125f);
        flushParameters();
        EXPECT_TRUE (m.isPresetDirty());
    }
} // namespace
} // namespace presets_test
