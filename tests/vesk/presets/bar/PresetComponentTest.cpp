/*
 * Covers the preset bar's fixed parts and what the box shows: the name, texts and focus order of
 * each child, the top level of the menu, colour defaults and look-and-feel handling, the icon
 * SVGs, layout at several sizes, the text and ticked item in the box, stepping with the arrows,
 * and the message that takes the box's place for a while. Most tests use the shared fixture, which
 * makes a manager over factory and user folders and a bar on it; the suites differ only in the
 * preset files their SetUp writes. Layout runs as a parameterised suite whose rows give each
 * child's expected bounds.
 */
#include "PresetBarFixture.h"
#include "helpers/GuiTestHelpers.h"
#include "helpers/ParamNames.h"
#include "vesk/presets/bar/PresetIcons.h"

#include <functional>
#include <utility>
#include <vector>

namespace presets_test
{
namespace
{
    //==========================================================================================
    // Parts, texts and colours

    struct ControlCase
    {
        // Child component name looked up with findChild.
        const char* name;
        const char* title;
        const char* description;
        // Zero means no explicit focus order; only the confirm label has none.
        int focusOrder;
    };

    // The five interactive parts take focus orders 1 to 5 from left to right; the question label
    // takes none.
    const ControlCase barParts[] = {
        { "psco_preset_list", "Preset List", "List of all the presets.", 1 },
        { "psco_previous_preset", "Previous Preset", "Load the previous preset.", 2 },
        { "psco_next_preset", "Next Preset", "Load the next preset.", 3 },
        { "psco_confirm_preset_del_no", "Cancel Delete", "Cancel preset deletion.", 4 },
        { "psco_confirm_preset_del_yes", "Delete Preset", "Confirm preset deletion.", 5 },
        { "psco_confirm_preset_del", "Confirm Preset Deletion", "Are you sure you want to delete this preset?", 0 },
    };

    using PresetBarParts = PresetBarFixture;

    TEST_F (PresetBarParts, EveryPartCarriesItsNameTextsAndFocusOrder)
    {
        makeBar();

        for (const auto& c : barParts)
        {
            auto* part = findChild (*bar, c.name);
            ASSERT_NE (part, nullptr) << c.name;
            EXPECT_EQ (part->getTitle(), c.title) << c.name;
            EXPECT_EQ (part->getDescription(), c.description) << c.name;
            EXPECT_EQ (part->getHelpText(), c.description) << c.name;
            EXPECT_EQ (part->getExplicitFocusOrder(), c.focusOrder) << c.name;
        }

        // The bar itself carries the list's name and title.
        EXPECT_EQ (bar->getName(), "psco_preset_list");
        EXPECT_EQ (bar->getTitle(), "Preset List");
        EXPECT_TRUE (bar->isFocusContainer());
        EXPECT_FALSE (bar->isKeyboardFocusContainer());
        EXPECT_EQ (confirmLabel().getText(), "Sure?");
    }

    TEST_F (PresetBarParts, OnlyTheBoxAndTheArrowsShowAtFirst)
    {
        makeBar();

        EXPECT_TRUE (box().isVisible());
        EXPECT_TRUE (button ("psco_previous_preset").isVisible());
        EXPECT_TRUE (button ("psco_next_preset").isVisible());
        EXPECT_FALSE (confirmLabel().isVisible());
        EXPECT_FALSE (button ("psco_confirm_preset_del_yes").isVisible());
        EXPECT_FALSE (button ("psco_confirm_preset_del_no").isVisible());
    }

    TEST_F (PresetBarParts, MenuEndsWithTheThreeActionsUnderTheirControlIds)
    {
        makeBar();
        const auto& menu = *box().getRootMenu();
        juce::StringArray texts;
        juce::Array<int> ids;

        // Walks the root menu without descending into submenus, so only the top level is seen.
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.isSeparator ? juce::String ("--") : item.text);
            ids.add (item.itemID);
            // Every item with an id above 1 carries an icon, and no other item does.
            EXPECT_EQ (item.image != nullptr, item.itemID > 1) << item.text;
        }

        EXPECT_EQ (texts.joinIntoString ("|"), "Factory|User|--|Open Preset...|Save Preset...|Delete Preset...");
        EXPECT_EQ (ids[3], controlId ("psco_open_preset"));
        EXPECT_EQ (ids[4], controlId ("psco_save_preset"));
        EXPECT_EQ (ids[5], controlId ("psco_delete_preset"));

        // Initialize is not on the top level, so findMenuItem has to find it by its id, 1.
        const auto* initialize = findMenuItem (box(), 1);
        ASSERT_NE (initialize, nullptr);
        EXPECT_EQ (initialize->text, "Initialize");
    }

    TEST_F (PresetBarParts, OwnerCanReplaceTheMenu)
    {
        makeManager();
        int rebuilt = 0;
        // Made directly from the manager so both callbacks are in place before the sync below.
        bar = std::make_unique<vesk::PresetComponent> (manager.get());
        bar->onBuildMenu = [] (juce::PopupMenu& menu) { menu.addItem (7, "Only this"); };
        bar->onMenuRebuilt = [&rebuilt] { ++rebuilt; };

        bar->syncPresetList();

        // The owner's builder replaces the whole menu, actions included, and the rebuild callback
        // fires once.
        EXPECT_EQ (box().getNumItems(), 1);
        EXPECT_EQ (box().getItemText (0), "Only this");
        EXPECT_EQ (rebuilt, 1);
    }

    // A look-and-feel that sets only the bar colour, to check which colours come from it and which
    // keep their defaults.
    struct Theme : juce::LookAndFeel_V4
    {
        Theme() { setColour (vesk::PresetComponent::barColourId, juce::Colour (0xff102030)); }
    };

    TEST_F (PresetBarParts, ColoursHaveDefaults)
    {
        makeBar();
        // The box's background and popup colours default to the bar colour.
        EXPECT_EQ (bar->findColour (vesk::PresetComponent::barColourId), juce::Colour (0xff2f4f4f));
        EXPECT_EQ (bar->findColour (vesk::PresetComponent::spareColourId), juce::Colour (0xffc0c0c0));
        EXPECT_EQ (bar->findColour (vesk::PresetComponent::iconColourId), juce::Colour (0xffc0c0c0));
        EXPECT_EQ (box().findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff2f4f4f));
        EXPECT_EQ (box().findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff2f4f4f));
    }

    TEST_F (PresetBarParts, ALookAndFeelThatDefinesTheBarColourWins)
    {
        Theme theme;
        // The theme becomes the default before the bar exists, so the bar reads it when built.
        juce::LookAndFeel::setDefaultLookAndFeel (&theme);
        makeBar();
        const auto boxColour = box().findColour (juce::ComboBox::backgroundColourId);
        const auto iconColour = bar->findColour (vesk::PresetComponent::iconColourId);
        // The bar is destroyed and the default cleared before checking, since the theme is local
        // and nothing may still use it when the test ends.
        bar.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

        EXPECT_EQ (boxColour, juce::Colour (0xff102030));
        EXPECT_EQ (iconColour, juce::Colour (0xffc0c0c0)) << "colours the theme leaves out keep their defaults";
    }

    TEST_F (PresetBarParts, ALookAndFeelChangePassesTheBarColourToTheBox)
    {
        makeBar();
        // Setting the bar colour alone does not reach the box, which keeps the default.
        bar->setColour (vesk::PresetComponent::barColourId, juce::Colour (0xff405060));
        EXPECT_EQ (box().findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff2f4f4f));

        juce::LookAndFeel_V4 other;
        // A look-and-feel change makes the bar pass its current bar colour on to the box's
        // background and popup.
        bar->setLookAndFeel (&other);

        EXPECT_EQ (box().findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff405060));
        EXPECT_EQ (box().findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff405060));
        // Cleared before other goes out of scope.
        bar->setLookAndFeel (nullptr);
    }

    //==========================================================================================
    // Icons

    TEST (PresetIcons, EveryIconIsBlackSvgThatFillsItsViewBox)
    {
        using vesk::PresetIcon;

        // Each of the eight icons is parsed from its SVG text and drawn centred into a transparent
        // 64 by 64 image.
        for (const auto icon : { PresetIcon::checkMark,
                                 PresetIcon::prohibitionSign,
                                 PresetIcon::roundedCross,
                                 PresetIcon::wasteBin,
                                 PresetIcon::triangleLeft,
                                 PresetIcon::triangleRight,
                                 PresetIcon::openedFolder,
                                 PresetIcon::floppyDisk })
        {
            const auto xml = juce::parseXML (vesk::getPresetIconSvg (icon));
            ASSERT_NE (xml, nullptr) << static_cast<int> (icon);
            auto drawable = juce::Drawable::createFromSVG (*xml);
            ASSERT_NE (drawable, nullptr) << static_cast<int> (icon);

            // Drawn into a square, an icon covers a good part of it and uses no other colour.
            juce::Image image (juce::Image::ARGB, 64, 64, true);
            {
                juce::Graphics g (image);
                drawable->drawWithin (g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
            }

            int covered = 0;
            for (int y = 0; y < 64; ++y)
            {
                for (int x = 0; x < 64; ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    // Only fully opaque pixels count and each must be pure black; edge pixels with
                    // partial alpha are skipped.
                    if (pixel.getAlpha() == 255)
                    {
                        ++covered;
                        EXPECT_EQ (pixel.getARGB(), 0xff000000u) << static_cast<int> (icon);
                    }
                }
            }

            // 64 * 64 / 10 is 409, so each icon must cover more than 409 pixels, about a tenth of
            // the square.
            EXPECT_GT (covered, 64 * 64 / 10) << static_cast<int> (icon);
        }
    }

    TEST_F (PresetBarParts, ArrowsAreDrawnInTheIconColour)
    {
        makeBar();
        // The whole bar is painted; button bounds are relative to the bar, so they index the same
        // image.
        const auto image = test::paintToImage (*bar);
        const auto silver = juce::Colour (0xffc0c0c0);

        // Counts pixels exactly equal to the icon colour in an area; blended edge pixels do not
        // count.
        auto countSilver = [&image, silver] (juce::Rectangle<int> area)
        {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    n += image.getPixelAt (x, y) == silver ? 1 : 0;
            return n;
        };

        EXPECT_GT (countSilver (button ("psco_previous_preset").getBounds()), 20);
        EXPECT_GT (countSilver (button ("psco_next_preset").getBounds()), 20);
    }

    //==========================================================================================
    // Layout

    struct LayoutCase
    {
        int width, height;
        // Expected bounds of the arrows, the box and the two confirmation buttons for one bar
        // size.
        juce::Rectangle<int> previous, next, box, no, yes;
    };

    // Prints a case as its size, which test::NameFromPrintedParam also uses to name each instance.
    void PrintTo (const LayoutCase& c, std::ostream* os)

    {
        *os << c.width << "x" << c.height;
    }

    // Worked out by hand from the layout rules, margin 5.
    const LayoutCase layouts[] = {
        { 300, 40, { 0, 0, 20, 40 }, { 280, 0, 20, 40 }, { 20, 5, 260, 30 }, { 25, 5, 30, 30 }, { 245, 5, 30, 30 } },
        { 401, 31, { 0, 0, 15, 31 }, { 386, 0, 15, 31 }, { 15, 5, 371, 21 }, { 20, 5, 21, 21 }, { 360, 5, 21, 21 } },
        // Narrower than the arrows want: the previous arrow takes everything.
        { 12, 40, { 0, 0, 12, 40 }, { 12, 0, 0, 40 }, { 12, 5, 0, 30 }, { 17, 5, 0, 30 }, { 7, 5, 0, 30 } },
        // A middle too short for two square buttons: the cancel button takes what there is.
        { 100, 40, { 0, 0, 20, 40 }, { 80, 0, 20, 40 }, { 20, 5, 60, 30 }, { 25, 5, 30, 30 }, { 55, 5, 20, 30 } },
        // Lower than two margins: the middle has no height.
        { 200, 8, { 0, 0, 4, 8 }, { 196, 0, 4, 8 }, { 4, 5, 192, 0 }, { 9, 5, 0, 0 }, { 191, 5, 0, 0 } },
    };

    // With odd sizes, 401 by 31, the arrow width rounds down: 31 / 2 gives 15, the box is 31 - 10
    // = 21 high, and delete sits at 386 - 5 - 21 = 360.
    class PresetBarLayout : public PresetBarFixture, public ::testing::WithParamInterface<LayoutCase>
    {
    };

    // Traced for 300 by 40: each arrow is half the height wide, 20, at either end; the box spans
    // 20 to 280 with a margin of 5 above and below, so 260 by 30; cancel is a 30 square 5 in from
    // the box's left, at 25, and delete ends 5 before the box's right, at 275 - 30 = 245. At 100
    // by 40 the middle from 25 to 75 holds 50, so cancel keeps 30 and delete gets 20 at 55.
    TEST_P (PresetBarLayout, PlacesArrowsBoxAndConfirmationButtons)
    {
        const auto& c = GetParam();
        makeBar();
        bar->setSize (c.width, c.height);

        EXPECT_EQ (button ("psco_previous_preset").getBounds(), c.previous);
        EXPECT_EQ (button ("psco_next_preset").getBounds(), c.next);
        EXPECT_EQ (box().getBounds(), c.box);
        // The question label and the message sit exactly where the box is, since each takes its
        // place when shown.
        EXPECT_EQ (confirmLabel().getBounds(), c.box);
        EXPECT_EQ (messageLabel().getBounds(), c.box);
        EXPECT_EQ (button ("psco_confirm_preset_del_no").getBounds(), c.no);
        EXPECT_EQ (button ("psco_confirm_preset_del_yes").getBounds(), c.yes);
    }

    INSTANTIATE_TEST_SUITE_P (Sizes, PresetBarLayout, ::testing::ValuesIn (layouts), test::NameFromPrintedParam());

    TEST_F (PresetBarParts, AnEmptySizeMovesNothing)
    {
        makeBar();
        const auto before = box().getBounds();
        // A zero width is skipped by the layout, so every child stays where it was.
        bar->setSize (0, 40);
        EXPECT_EQ (box().getBounds(), before);
    }

    //==========================================================================================
    // What the box shows

    class PresetBarDisplay : public PresetBarFixture
    {
    protected:
        void SetUp() override
        {
            PresetBarFixture::SetUp();
            // Hall and Mine set Tap-A-X to different values, so which one loaded can be read from
            // it.
            writePreset (factory.getChildFile ("Hall.tappreset"), "Hall", { { "Tap-A-X", "0.5" } });
            writePreset (user.getChildFile ("Mine.tappreset"), "Mine", { { "Tap-A-X", "-0.5" } });
            makeBar();
            hall = idOfFile (factory.getChildFile ("Hall.tappreset"));
            mine = idOfFile (user.getChildFile ("Mine.tappreset"));
        }

        // Ids of the two presets, looked up once the bar exists; -1 until then.
        int hall = -1, mine = -1;
    };

    TEST_F (PresetBarDisplay, FreshInstanceShowsNoPresetMarkedAsModified)
    {
        // With no preset loaded the state counts as modified, so it is marked and no item is
        // ticked; a clean state with nothing selected shows an unmarked text instead.
        EXPECT_EQ (shownText (box()), "No Preset*");
        EXPECT_EQ (box().getSelectedId(), 0);
        EXPECT_FALSE (isDeleteEnabled());
    }

    TEST_F (PresetBarDisplay, SelectedPresetIsTickedUntilAParameterChanges)
    {
        ASSERT_TRUE (manager->loadPreset (hall));
        EXPECT_EQ (shownText (box()), "Hall");
        // Item ids are preset ids plus one.
        EXPECT_EQ (box().getSelectedId(), hall + 1);

        setValue ("Tap-B-Y", 0.25f);
        flushParameters();

        EXPECT_EQ (shownText (box()), "Hall*");
        EXPECT_EQ (box().getSelectedId(), 0) << "no item is ticked while modified";

        // Preset 0 is Initialize, whose item id is 1.
        ASSERT_TRUE (manager->loadPreset (0));
        EXPECT_EQ (shownText (box()), "Initialize");
        EXPECT_EQ (box().getSelectedId(), 1);
    }

    TEST_F (PresetBarDisplay, UnmodifiedStateWithoutSelectionShowsTheNothingSelectedText)
    {
        ASSERT_TRUE (manager->loadPreset (mine));
        manager->setSelectedPresetIndex (-1, juce::sendNotification);
        EXPECT_EQ (shownText (box()), "No preset");
    }

    TEST_F (PresetBarDisplay, DeleteIsEnabledOnlyForAnUnmodifiedUserPreset)
    {
        struct Case
        {
            const char* what;
            int presetId;
            bool modify;
            bool enabled;
        };

        // Only the unmodified user preset enables delete; Initialize and factory presets never do.
        const Case cases[] = {
            { "Initialize", 0, false, false },
            { "factory preset", hall, false, false },
            { "user preset", mine, false, true },
            { "modified user preset", mine, true, false },
        };

        for (const auto& c : cases)
        {
            ASSERT_TRUE (manager->loadPreset (c.presetId)) << c.what;

            if (c.modify)
            {
                setValue ("Tap-C-Z", 0.75f);
                flushParameters();
            }

            EXPECT_EQ (isDeleteEnabled(), c.enabled) << c.what;
        }

        manager->setSelectedPresetIndex (-1, juce::sendNotification);
        EXPECT_FALSE (isDeleteEnabled()) << "nothing selected";
    }

    TEST_F (PresetBarDisplay, ChoosingAPresetInTheBoxLoadsIt)
    {
        choose (mine + 1);

        EXPECT_EQ (manager->getSelectedPresetId(), mine);
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), -0.5f);
        EXPECT_EQ (shownText (box()), "Mine");
    }

    TEST_F (PresetBarDisplay, ChoosingTheSelectedPresetReloadsItOnlyWhileModified)
    {
        choose (mine + 1);
        const auto loadsBefore = listener.loaded;

        // Choosing the selected, unmodified preset again loads nothing.
        choose (mine + 1);
        EXPECT_EQ (listener.loaded, loadsBefore) << "an unmodified selection is no change";

        setValue ("Tap-A-X", 0.9f);
        flushParameters();
        choose (mine + 1);

        // While modified, the same choice reloads and brings back the file's value.
        EXPECT_EQ (listener.loaded, loadsBefore + 1);
        EXPECT_FLOAT_EQ (valueOf ("Tap-A-X"), -0.5f);
        EXPECT_FALSE (manager->isPresetDirty());
        EXPECT_EQ (shownText (box()), "Mine") << "the reloaded preset is no longer marked";
    }

    TEST_F (PresetBarDisplay, ChoosingAnActionItemOnlyRestoresTheDisplay)
    {
        choose (mine + 1);
        const auto loadsBefore = listener.loaded;

        // Each action item is chosen through the box; the box goes back to Mine and nothing is
        // loaded or deleted.
        for (const auto* action : { "psco_open_preset", "psco_save_preset", "psco_delete_preset" })
        {
            choose (controlId (action));
            EXPECT_EQ (shownText (box()), "Mine") << action;
            EXPECT_EQ (box().getSelectedId(), mine + 1) << action;
        }

        EXPECT_EQ (listener.loaded, loadsBefore);
        EXPECT_TRUE (user.getChildFile ("Mine.tappreset").existsAsFile());
        EXPECT_FALSE (isConfirming()) << "choosing the item alone does not act; its menu action does";
    }

    TEST_F (PresetBarDisplay, MenuFollowsARescanOfTheManager)
    {
        // Written after the bar exists, so the menu does not hold it until the manager rescans and
        // notifies.
        writePreset (user.getChildFile ("Later.tappreset"), "Later");
        EXPECT_EQ (box().getNumItems(), 6) << "Initialize, Hall, Mine and the three actions";

        manager->updatePresetLists (juce::sendNotification);

        EXPECT_EQ (box().getNumItems(), 7);
    }

    //==========================================================================================
    // Previous and next

    class PresetBarStepping : public PresetBarFixture
    {
    protected:
        void SetUp() override
        {
            PresetBarFixture::SetUp();
            // Entries 0 … 4: Initialize, two factory and two user presets.
            writePreset (factory.getChildFile ("F1.tappreset"), "F1");
            writePreset (factory.getChildFile ("F2.tappreset"), "F2");
            writePreset (user.getChildFile ("U1.tappreset"), "U1");
            writePreset (user.getChildFile ("U2.tappreset"), "U2");
            makeBar();
            // Guards the ids the cases rely on: the last entry, U2, has id 4.
            ASSERT_EQ (manager->getFirstUserPresetId() + manager->getUserPresetCount(), 5);
        }
    };

    TEST_F (PresetBarStepping, BothDirectionsWrapAroundOverEveryEntry)
    {
        struct Case
        {
            int from;
            bool next;
            int to;
        };

        // Stepping wraps: next from 4 goes to 0 and previous from 0 to 4; with nothing selected,
        // next starts at 0 and previous at 4.
        const Case cases[] = {
            { 3, true, 4 },  { 4, true, 0 },  { 0, true, 1 },  { 0, false, 4 },
            { 4, false, 3 }, { 1, false, 0 }, { -1, true, 0 }, { -1, false, 4 },
        };

        for (const auto& c : cases)
        {
            if (c.from >= 0)
                ASSERT_TRUE (manager->loadPreset (c.from));
            else
                manager->setSelectedPresetIndex (-1, juce::dontSendNotification);

            if (c.next)
                bar->nextPreset();
            else
                bar->previousPreset();

            EXPECT_EQ (manager->getSelectedPresetId(), c.to) << c.from << (c.next ? " next" : " previous");
            EXPECT_FALSE (manager->isPresetDirty());
        }
    }

    // Files that vanished since the scan: the manager cannot load their entries, and the
    // arrows go on past them in the same direction.
    TEST_F (PresetBarStepping, EntriesWhoseFileVanishedArePassedOver)
    {
        struct Case
        {
            std::vector<int> gone;
            int from;
            bool next;
            int to;
        };

        // With entry 3 moved away, next from 2 reaches 4; with 3 and 4 gone, next from 2 wraps to
        // 0. When every entry but Initialize is gone the selection lands on 0 in both directions,
        // even starting from no selection.
        const Case cases[] = {
            { { 3 }, 2, true, 4 },           { { 3 }, 4, false, 2 },
            { { 3, 4 }, 2, true, 0 },        { { 3, 4 }, 0, false, 2 },
            { { 1 }, 0, true, 2 },           { { 1, 2, 3, 4 }, 0, true, 0 },
            { { 1, 2, 3, 4 }, 0, false, 0 }, { { 1, 2, 3, 4 }, -1, false, 0 },
        };

        for (const auto& c : cases)
        {
            // Each moved file and where it went, so it can be put back and the next case sees all
            // five files.
            std::vector<std::pair<juce::File, juce::File>> moved;

            for (const auto presetId : c.gone)
            {
                const auto file = manager->getPresetFile (presetId);
                ASSERT_TRUE (file.has_value());
                // Parked outside both folders, so the manager's list still has the entry but
                // cannot load it.
                const auto away = root.getChildFile (juce::String (presetId) + ".away");
                ASSERT_TRUE (file->moveFileTo (away));
                moved.emplace_back (*file, away);
            }

            if (c.from >= 0)
                ASSERT_TRUE (manager->loadPreset (c.from));
            else
                manager->setSelectedPresetIndex (-1, juce::dontSendNotification);

            if (c.next)
                bar->nextPreset();
            else
                bar->previousPreset();

            EXPECT_EQ (manager->getSelectedPresetId(), c.to) << c.gone.size() << " gone, from " << c.from;
            EXPECT_FALSE (manager->isPresetDirty());

            for (const auto& [file, away] : moved)
                ASSERT_TRUE (away.moveFileTo (file));
        }
    }

    TEST_F (PresetBarStepping, ArrowButtonsStepAndTellTheOwner)
    {
        int previous = 0, next = 0;
        bar->onPrevious = [&previous] { ++previous; };
        bar->onNext = [&next] { ++next; };
        ASSERT_TRUE (manager->loadPreset (2));

        // From 2, next reaches 3, and two previous steps then reach 1; each click runs its
        // callback once.
        button ("psco_next_preset").onClick();
        EXPECT_EQ (manager->getSelectedPresetId(), 3);
        button ("psco_previous_preset").onClick();
        button ("psco_previous_preset").onClick();
        EXPECT_EQ (manager->getSelectedPresetId(), 1);

        EXPECT_EQ (next, 1);
        EXPECT_EQ (previous, 2);
    }

    //==========================================================================================
    // Messages

    using PresetBarMessage = PresetBarStepping;

    TEST_F (PresetBarMessage, TakesTheBoxsPlaceUntilClickedOrAnActionBringsTheBoxBack)
    {
        ASSERT_TRUE (manager->loadPreset (4));
        // Three ways to end a message: a mouse-up on it, a step, and showConfirmation with false.
        const std::function<void()> endings[] = {
            [this] {
                bar->getMessageMouse().mouseUp (test::makeMouseEvent (messageLabel(), { 5.0f, 5.0f }));
            },
            [this] { bar->nextPreset(); },
            [this] { bar->showConfirmation (false); },
        };

        for (const auto& end : endings)
        {
            bar->showMessage ("Not saved: the disk is full");
            EXPECT_EQ (shownMessage(), "Not saved: the disk is full");
            EXPECT_FALSE (box().isVisible());

            end();

            EXPECT_EQ (shownMessage(), "");
            EXPECT_TRUE (box().isVisible());
        }

        // The question and a message never show together; the later one wins.
        ASSERT_TRUE (manager->loadPreset (4));
        // A message shown before the question is replaced by it, and one shown after ends the
        // question and hides the box again.
        bar->showMessage ("Not deleted: permission denied");
        bar->deletePreset();
        EXPECT_TRUE (isConfirming());
        EXPECT_EQ (shownMessage(), "");
        bar->showMessage ("Not deleted: permission denied");
        EXPECT_FALSE (isConfirming());
        EXPECT_FALSE (box().isVisible());
    }

    TEST_F (PresetBarMessage, GoesAwayByItselfAfterFourSeconds)
    {
        const auto shown = juce::Time::getMillisecondCounter();
        bar->showMessage ("Not saved: the disk is full");

        // Polls in 50 ms steps with a 10 s cap; the check of at least 3500 ms leaves room for
        // timers that fire early.
        while (shownMessage().isNotEmpty() && juce::Time::getMillisecondCounter() - shown < 10000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        EXPECT_EQ (shownMessage(), "");
        EXPECT_GE (juce::Time::getMillisecondCounter() - shown, 3500u);
        EXPECT_TRUE (box().isVisible());
    }

    TEST_F (PresetBarStepping, SteppingEndsAConfirmation)
    {
        ASSERT_TRUE (manager->loadPreset (4));
        bar->deletePreset();
        ASSERT_TRUE (isConfirming());

        // A step changes the preset shown, which ends the open question and brings the box back.
        bar->nextPreset();

        EXPECT_FALSE (isConfirming());
        EXPECT_TRUE (box().isVisible());
    }
} // namespace
} // namespace presets_test
