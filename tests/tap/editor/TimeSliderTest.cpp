/*
 * Tests the note-value menu, which turns note names into milliseconds from a tempo and time
 * signature, and the feedback time fields that use it. The NoteMenu tests build the menu directly
 * from a MusicalTime and the input time range. The TimeFields fixture publishes a host tempo
 * through the processor, opens tab 3 of the tap details and reaches one strip's time bar or
 * slider. It then calls chooseNote with popup result ids, where each id is the choice index plus
 * one and 0 means the menu was dismissed. The tests check parameter values, undo steps and the
 * tempo painted in the tab bar.
 */
#include "EditorTestHelpers.h"
#include "tap/editor/NoteMenu.h"
#include "tap/editor/TapRoutePages.h"

#include <gtest/gtest.h>

namespace
{
using tap::MusicalTime;
using tap::NoteMenu;

// The 1 ms step rounds every note value to whole milliseconds. The 3000 ms end is the longest
// value that still counts as fitting.
const juce::NormalisableRange<float> inputTimeRange (0.0f, 3000.0f, 1.0f);

// Returns the first choice with the given name. If no choice has that name, it records a non-fatal
// failure and returns the first choice so the test can go on, which needs a non-empty menu.
const NoteMenu::Choice& choiceNamed (const NoteMenu& menu, const juce::String& name)
{
    for (const auto& choice : menu.getChoices())
        if (choice.name == name)
            return choice;

    ADD_FAILURE() << "no choice " << name;
    return menu.getChoices().front();
}

TEST (NoteMenu, OffersEighteenNoteValuesAtTheTempo)
{
    const NoteMenu menu (MusicalTime{ 120.0, 4, 4 }, inputTimeRange);
    ASSERT_EQ (menu.getChoices().size(), 18u);

    juce::StringArray names;
    for (const auto& choice : menu.getChoices())
        names.add (choice.name);
    EXPECT_EQ (names.joinIntoString (" "),
               "1/1 1/2 1/4 1/8 1/16 1/32 1/1. 1/2. 1/4. 1/8. 1/16. 1/32. 1/1t 1/2t 1/4t 1/8t 1/16t 1/32t");

    // At 120 BPM a quarter note is 60000 / 120 = 500 ms, so a dotted eighth is 250 × 1.5 = 375 ms.
    // A dotted whole is 2000 × 1.5 = 3000 ms, exactly the range end, which still fits.
    EXPECT_FLOAT_EQ (choiceNamed (menu, "1/4").milliseconds, 500.0f);
    EXPECT_FLOAT_EQ (choiceNamed (menu, "1/8.").milliseconds, 375.0f);
    EXPECT_FLOAT_EQ (choiceNamed (menu, "1/32t").milliseconds, 42.0f); // 41.67, to the step
    EXPECT_FLOAT_EQ (choiceNamed (menu, "1/1.").milliseconds, 3000.0f);
    EXPECT_TRUE (choiceNamed (menu, "1/1.").fitsRange);
}

TEST (NoteMenu, DisablesNotesLongerThanTheRange)
{
    // At 60 BPM a quarter note lasts 1000 ms, so a whole note is 4000 ms and a half-note triplet
    // is 2000 × 4 / 3.
    const NoteMenu menu (MusicalTime{ 60.0, 4, 4 }, inputTimeRange);
    EXPECT_FALSE (choiceNamed (menu, "1/1").fitsRange);  // 4000 ms
    EXPECT_FALSE (choiceNamed (menu, "1/1.").fitsRange); // 6000 ms
    EXPECT_TRUE (choiceNamed (menu, "1/2.").fitsRange);  // 3000 ms, the range's end
    EXPECT_TRUE (choiceNamed (menu, "1/2").fitsRange);   // 2000 ms
    EXPECT_TRUE (choiceNamed (menu, "1/1t").fitsRange);  // 2666.67 ms

    // The menu itself: a heading with the tempo, milliseconds beside every name.
    const auto popup = menu.createMenu();
    // The iterator walks the top-level items in order: the heading first, then the choices in
    // getChoices order.
    juce::PopupMenu::MenuItemIterator items (popup);
    ASSERT_TRUE (items.next());
    EXPECT_TRUE (items.getItem().isSectionHeader);
    EXPECT_EQ (items.getItem().text, "Note values at 60 BPM 4/4");
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "1/1");
    // The shown milliseconds are held to the range: the whole note is 4000 ms at this tempo but
    // reads 3000 ms while disabled.
    EXPECT_EQ (items.getItem().shortcutKeyDescription, "3000 ms");
    EXPECT_FALSE (items.getItem().isEnabled);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "1/2");
    EXPECT_EQ (items.getItem().shortcutKeyDescription, "2000 ms");
    EXPECT_TRUE (items.getItem().isEnabled);
}

TEST (NoteMenu, DescribesTheTempoWithoutNeedlessDecimals)
{
    EXPECT_EQ (NoteMenu::describe (MusicalTime{}), "120 BPM 4/4");
    EXPECT_EQ (NoteMenu::describe (MusicalTime{ 137.5, 6, 8 }), "137.5 BPM 6/8");
    EXPECT_EQ (NoteMenu::describe (MusicalTime{ 100.0, 3, 4 }), "100 BPM 3/4");
    // The tempo is rounded to at most two decimals, and a whole tempo shows no decimal point.
    EXPECT_EQ (NoteMenu::describe (MusicalTime{ 133.333333, 4, 4 }), "133.33 BPM 4/4");
}

//==============================================================================================
class TimeFields : public test::EditorFixture
{
protected:
    // Switches the details to tab 3 before fetching its content, then returns the strip at the
    // index, which must lie within the page's strips.
    tap::TapMixerItem& feedbackStrip (int index)
    {
        auto& details = editor->getTapDetails();
        details.setCurrentTabIndex (3);
        auto* page = dynamic_cast<tap::TapRoutePage*> (details.getTabContentComponent (3));
        return *page->getStrips()[static_cast<size_t> (index)];
    }

    // Turns a choice name into the popup result id chooseNote expects: the index plus one, or 0
    // when no choice has that name.
    static int resultFor (const NoteMenu& menu, const juce::String& name)
    {
        for (size_t i = 0; i < menu.getChoices().size(); ++i)
            if (menu.getChoices()[i].name == name)
                return static_cast<int> (i) + 1;
        return 0;
    }
};

TEST_F (TimeFields, AChosenNoteSetsTheTimeAtTheHostTempoAsOneUndoStep)
{
    // At 137.5 BPM a quarter note lasts 436.36 ms, an eighth 218.18 ms and a dotted eighth 327.27
    // ms, stored as 327 by the 1 ms step.
    processor.getHostTempo().publish (137.5, 6, 8);
    auto* time = processor.getTaps()[0].feedback[2].time;
    auto& bar = feedbackStrip (2).getTimeBar();
    time->setValueNotifyingHost (time->convertTo0to1 (100.0f));

    // Flushing and then clearing the history leaves the note choice as the only undoable change
    // counted below.
    flushParameters();
    processor.getUndoManager().clearUndoHistory();
    const auto before = time->get();

    const auto menu = bar.getNoteMenu();
    bar.chooseNote (menu, resultFor (menu, "1/8."));
    EXPECT_FLOAT_EQ (time->get(), 327.0f); // 327.27 at 137.5 BPM

    // The vertical slider offers the same menu; a dismissed menu (0) changes nothing.
    auto& slider = feedbackStrip (2).getTimeSlider();
    slider.chooseNote (slider.getNoteMenu(), 0);
    EXPECT_FLOAT_EQ (time->get(), 327.0f);

    // Lets the bar pick up the parameter's new value before its displayed value is read.
    flushParameters();
    EXPECT_DOUBLE_EQ (bar.getValue(), 327.0);
    EXPECT_EQ (processor.getUndoManager().getUndoDescriptions().size(), 1);
    ASSERT_TRUE (processor.getUndoManager().undo());
    EXPECT_FLOAT_EQ (time->get(), before);
}

TEST_F (TimeFields, DisabledChoicesChangeNothing)
{
    processor.getHostTempo().publish (60.0, 4, 4);
    auto* time = processor.getTaps()[0].feedback[0].time;
    auto& bar = feedbackStrip (0).getTimeBar();
    const auto before = time->get();

    const auto menu = bar.getNoteMenu();
    bar.chooseNote (menu, resultFor (menu, "1/1")); // 4000 ms, beyond the range
    EXPECT_FLOAT_EQ (time->get(), before);
}

TEST_F (TimeFields, TypedNoteValuesUseTheHostTempo)
{
    processor.getHostTempo().publish (90.0, 4, 4);
    auto& bar = feedbackStrip (1).getTimeBar();
    // At 90 BPM a quarter note lasts 666.67 ms and a 4/4 bar four times that, 2666.67 ms, both
    // rounded to the step. Plain millisecond text is taken as it stands.
    EXPECT_DOUBLE_EQ (bar.getValueFromText ("1/4"), 667.0); // 666.67
    EXPECT_DOUBLE_EQ (bar.getValueFromText ("1 bar"), 2667.0);
    EXPECT_DOUBLE_EQ (bar.getValueFromText ("250ms"), 250.0);
}

TEST_F (TimeFields, TheDetailsShowTheTempoOfTheLastBlockAfterAFrame)
{
    auto& details = editor->getTapDetails();
    EXPECT_EQ (details.getShownTempo(), MusicalTime{});

    processor.getHostTempo().publish (137.5, 6, 8);
    // A published tempo reaches the details only after a frame step; before it they show the
    // default MusicalTime.
    editor->frameStep();
    EXPECT_EQ (details.getShownTempo(), (MusicalTime{ 137.5, 6, 8 }));

    // Written in the tab bar, left of the badge, clear of the tabs.
    const auto area = details.getTempoArea();
    // Keeps the rightmost 75 pixels of the details free for the badge.
    EXPECT_LE (area.getRight(), details.getWidth() - 75);
    auto* lastTab = details.getTabbedButtonBar().getTabButton (3);
    EXPECT_GE (area.getX(), lastTab->getRight());
    EXPECT_GE (area.getWidth(), 50);

    const auto image = test::paintToImage (details);
    int lit = 0;
    // Counts pixels brighter than one half inside the tempo area; more than 20 shows that text was
    // drawn there.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            lit += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (lit, 20);
    test::writePng (image, "tap-details-tempo");
}
} // namespace
