/*
 * Checks the action button on two levels. The static look() turns kind, colours and state flags
 * into plain values, so its rules are compared without creating a widget. The widget tests then
 * send real clicks and keys, count the runs of the callback, and expect the live look() to report
 * the same opacity and tap rules.
 */
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignAction.h"

#include "tests/app/ui/kit/KitTestSupport.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace tessary;

namespace {
// Expected and actual colours are resolved with these same traits, so the tests compare which
// palette entry was chosen and not a fixed colour value.
constexpr ThemeTraits kLight{};
// All four variants are equal, so the colour resolves to #336699 whichever variant the traits
// pick.
const DynamicColour kCustom = Theme::dynamicColour("#336699", "#336699", "#336699", "#336699");
} // namespace

TEST(MiniDesignAction, KindChoosesFillInkAndBorder)
{
    struct Case {
        MiniDesignActionKind kind;
        std::optional<DynamicColour> fill;
        QColor fillColour;
        QColor inkColour;
        bool border;
    };
    // Without a custom fill the kind decides everything. With one, only the fill changes: the
    // secondary row filled with #336699 still has the label ink and its border.
    const Case cases[] = {
        {MiniDesignActionKind::primary, std::nullopt, Palette::accent().resolved(kLight),
         Palette::onAccent().resolved(kLight), false},
        {MiniDesignActionKind::secondary, std::nullopt, Palette::surface().resolved(kLight),
         Palette::label().resolved(kLight), true},
        {MiniDesignActionKind::destructive, std::nullopt, Palette::surface().resolved(kLight),
         Palette::systemRed().resolved(kLight), false},
        // The border belongs to the kind alone.
        {MiniDesignActionKind::secondary, kCustom, QColor("#336699"), Palette::label().resolved(kLight), true},
        {MiniDesignActionKind::primary, kCustom, QColor("#336699"), Palette::onAccent().resolved(kLight), false},
    };
    for (const Case& c : cases) {
        const auto look = MiniDesignAction::look(c.kind, c.fill, std::nullopt, false, false, true, kLight);
        EXPECT_EQ(look.fill, c.fillColour);
        EXPECT_EQ(look.ink, c.inkColour);
        EXPECT_EQ(look.border, c.border);
    }
}

TEST(MiniDesignAction, BusyShowsSpinnerInInkButDimsOnlyWhenDisabled)
{
    // The symbol is asked for here as well, yet the spinner takes its place. Being busy blocks
    // taps but leaves the opacity at 1.0 while the action is enabled.
    const auto busy =
        MiniDesignAction::look(MiniDesignActionKind::primary, std::nullopt, std::nullopt, true, true, true, kLight);
    EXPECT_TRUE(busy.showsSpinner);
    EXPECT_FALSE(busy.showsSymbol);
    EXPECT_FALSE(busy.acceptsTaps);
    EXPECT_EQ(busy.opacity, 1.0);
    EXPECT_EQ(busy.ink, Palette::onAccent().resolved(kLight));

    // Busy and disabled at once: the spinner stays in the ink passed in, and the disabled flag
    // alone brings the opacity to 0.42.
    const auto custom =
        MiniDesignAction::look(MiniDesignActionKind::primary, std::nullopt, kCustom, true, false, false, kLight);
    EXPECT_EQ(custom.ink, QColor("#336699")); // the spinner takes the custom ink
    EXPECT_DOUBLE_EQ(custom.opacity, 0.42);

    const auto idle =
        MiniDesignAction::look(MiniDesignActionKind::secondary, std::nullopt, std::nullopt, false, true, true, kLight);
    EXPECT_TRUE(idle.showsSymbol);
    EXPECT_FALSE(idle.showsSpinner);
}

TEST(MiniDesignAction, TakesTapsOnlyWhenEnabledAndNotBusy)
{
    struct Case {
        bool busy;
        bool enabled;
        bool acceptsTaps;
        double opacity;
    };
    // All four combinations: taps need enabled and not busy, while opacity follows enabled only.
    // Busy but enabled therefore refuses taps at 1.0.
    const Case cases[] = {
        {false, true, true, 1.0},
        {true, true, false, 1.0},
        {false, false, false, 0.42},
        {true, false, false, 0.42},
    };
    for (const Case& c : cases) {
        const auto look = MiniDesignAction::look(MiniDesignActionKind::primary, std::nullopt, std::nullopt, c.busy,
                                                 false, c.enabled, kLight);
        EXPECT_EQ(look.acceptsTaps, c.acceptsTaps) << "busy " << c.busy << " enabled " << c.enabled;
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity) << "busy " << c.busy << " enabled " << c.enabled;
    }
}

TEST(MiniDesignAction, PressStyleRespectsReduceMotion)
{
    // Reduced motion removes the shrinking and the animation time, but a press must still be
    // visible, so the pressed opacity is 0.75 in both styles.
    const MiniDesignPressStyle normal{false};
    const MiniDesignPressStyle reduced{true};
    EXPECT_DOUBLE_EQ(normal.opacity(true), 0.75);
    EXPECT_DOUBLE_EQ(normal.scale(true), 0.985);
    EXPECT_EQ(normal.animationMs(), 120);
    EXPECT_DOUBLE_EQ(reduced.opacity(true), 0.75);
    EXPECT_DOUBLE_EQ(reduced.scale(true), 1.0);
    EXPECT_EQ(reduced.animationMs(), 0);
}

TEST(MiniDesignActionWidget, BarIsAtLeast52HighAndGrowsForWrappedTitles)
{
    MiniDesignAction short_(QStringLiteral("Save"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt,
                            std::nullopt, {});
    // A short title needs less than the floor, so the height is exactly 52; the long one below has
    // to wrap at 200 wide and must push the bar past it.
    EXPECT_EQ(short_.heightForWidth(320), 52);

    MiniDesignAction long_(QStringLiteral("Connect your calendar and let the assistant keep an eye on conflicts"),
                           QStringLiteral("calendar"), MiniDesignActionKind::secondary, false, std::nullopt,
                           std::nullopt, {});
    EXPECT_GT(long_.heightForWidth(200), 52);
}

TEST(MiniDesignActionWidget, BusyIgnoresTapsAndDisabledIgnoresThemToo)
{
    // The callback holds a reference to this counter, so it is declared before the action and
    // outlives it.
    int runs = 0;
    MiniDesignAction action(QStringLiteral("Send"), std::nullopt, MiniDesignActionKind::primary, true, std::nullopt,
                            std::nullopt, [&runs] { ++runs; });
    action.resize(300, 52);
    action.show();
    test::click(&action);
    EXPECT_EQ(runs, 0);
    EXPECT_DOUBLE_EQ(action.look().opacity, 1.0);

    // The same click on the same widget now runs the callback, which shows that only the busy
    // state held it back.
    action.setBusy(false);
    test::click(&action);
    EXPECT_EQ(runs, 1);

    action.setEnabled(false);
    test::click(&action);
    // Qt buttons trigger on the release of Space and not on its press, so both events are sent.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&action, &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&action, &spaceUp);
    // A call from code bypasses mouse and key events, so it needs its own check; the count is
    // still 1 after all three routes.
    action.click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(action.look().acceptsTaps);
    EXPECT_DOUBLE_EQ(action.look().opacity, 0.42);

    action.setEnabled(true);
    test::click(&action);
    EXPECT_EQ(runs, 2);
}
