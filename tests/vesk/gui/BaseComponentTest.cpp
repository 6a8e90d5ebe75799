/*
 * Tests that BaseComponent::setDefaultColour lets the look and feel governing the component win.
 * The colour is stored on the component only when no theme is set on it or its parent. Further
 * tests check the component's margin and that RefreshingComponent::cancelPendingRefresh clears
 * both the pending flag and the pending area.
 */
#include "vesk/gui/BaseComponent.h"
#include "helpers/ParamNames.h"
#include "vesk/gui/RefreshingComponent.h"

#include <gtest/gtest.h>

namespace
{
constexpr int colourId = 0x7001234;
const juce::Colour panelDefault{ 0xff112233 };
const juce::Colour themeColour{ 0xffaabbcc };

// A theme that supplies colourId.
struct Theme : juce::LookAndFeel_V4
{
    Theme() { setColour (colourId, themeColour); }
};

enum class ThemeAt
{
    none,
    component,
    parent
};

// gtest uses PrintTo for the parameter, and NameFromPrintedParam turns this text into the test
// name.
void PrintTo (ThemeAt at, std::ostream* os)
{
    *os << (at == ThemeAt::none            ? "no theme"
                : at == ThemeAt::component ? "theme on the component"
                                           : "theme on the parent");
}

class SetDefaultColour : public ::testing::TestWithParam<ThemeAt>
{
};

TEST_P (SetDefaultColour, LetsTheGoverningLookAndFeelWin)
{
    Theme theme;
    juce::Component parent;
    vesk::BaseComponent panel;
    // The parent's look and feel reaches panel through this parent-child link.
    parent.addChildComponent (panel);

    if (GetParam() == ThemeAt::component)
        panel.setLookAndFeel (&theme);
    else if (GetParam() == ThemeAt::parent)
        parent.setLookAndFeel (&theme);

    panel.setDefaultColour (colourId, panelDefault);

    const auto themed = GetParam() != ThemeAt::none;
    // The colour is specified on the panel only when no theme supplies it.
    EXPECT_EQ (panel.isColourSpecified (colourId), !themed);
    EXPECT_EQ (panel.findColour (colourId), themed ? themeColour : panelDefault);

    // Detaches the theme from both components before they go out of scope.
    panel.setLookAndFeel (nullptr);
    parent.setLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Themes,
                          SetDefaultColour,
                          ::testing::Values (ThemeAt::none, ThemeAt::component, ThemeAt::parent),
                          test::NameFromPrintedParam());

TEST (BaseComponent, HasTheLibraryMargin)
{
    vesk::BaseComponent panel;
    EXPECT_EQ (panel.margin, 5);
}

struct Refreshing : vesk::RefreshingComponent
{
    // A no-op: only the pending state is under test.
    void refresh (bool) override {}

    void raise()
    {
        // Sets the pending state directly, as a requested refresh would.
        refreshPending = true;
        pendingArea = { 1, 2, 3, 4 };
    }

    bool isPending() const { return refreshPending.load(); }
    juce::Rectangle<int> area() const { return pendingArea; }
};

TEST (RefreshingComponent, CancelClearsThePendingRefresh)
{
    Refreshing component;
    component.raise();
    component.cancelPendingRefresh();

    EXPECT_FALSE (component.isPending());
    EXPECT_TRUE (component.area().isEmpty());
    // The area must also be back at the origin, so that no stale position survives the cancel.
    EXPECT_EQ (component.area().getPosition(), juce::Point<int>());
}
} // namespace
