/*
 * Tests the splash shown while a mini app opens: its accessible name, its single-widget structure
 * and the conditions under which its icon pulses. The pulse rule is first checked as a plain
 * function, then on a real window whose activation and visibility change. The window tests alter
 * the global theme traits and put them back afterwards.
 */
#include "Tessary/features/launcher/ui/NativeMiniAppLaunchScreen.h"
#include "Tessary/ui/style/Theme.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

TEST(NativeMiniAppLaunchScreen, IsOneElementNamedAfterTheApp)
{
    const struct {
        QString appID;
        QString label;
    } rows[] = {
        {QStringLiteral("quibb-calendar"), QStringLiteral("Opening Calendar")},
        {QStringLiteral("connector-store"), QStringLiteral("Opening Connect Store")},
        {QStringLiteral("custom-mcp"), QStringLiteral("Opening app")},
        {QString(), QStringLiteral("Opening app")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.appID.toStdString());
        EXPECT_EQ(NativeMiniAppLaunchScreen::accessibilityLabel(row.appID), row.label);
        NativeMiniAppLaunchScreen screen(row.appID);
        EXPECT_EQ(screen.accessibleName(), row.label);
        EXPECT_EQ(screen.objectName(), QStringLiteral("mini-app-launch-screen"));
        // Having no child widgets keeps the splash a single element for assistive tools.
        EXPECT_TRUE(screen.findChildren<QWidget*>().isEmpty());
    }
}

TEST(NativeMiniAppLaunchScreen, PulsesOnlyInAnActiveWindowWithMotion)
{
    // Of the eight combinations only one pulses: motion allowed, visible and active.
    for (const bool reduceMotion : {false, true})
        for (const bool visible : {false, true})
            for (const bool active : {false, true})
                EXPECT_EQ(NativeMiniAppLaunchScreen::shouldPulse(reduceMotion, visible, active),
                          !reduceMotion && visible && active);
}

// A shown, active window holding a launch screen; the theme traits are restored afterwards.
struct LaunchWindow : ::testing::Test {
    ThemeTraits saved = Theme::traits();
    QWidget window;
    // The window is the parent and deletes the screen, so the raw pointer needs no cleanup here.
    NativeMiniAppLaunchScreen* screen = new NativeMiniAppLaunchScreen(QStringLiteral("calls"), &window);

    // Runs after a skipped or failed test too, so changed traits do not leak into the next one.
    void TearDown() override { Theme::setTraits(saved); }
    void open(bool reduceMotion)
    {
        ThemeTraits traits = saved;
        traits.reduceMotion = reduceMotion;
        // The traits are set before the window is shown, so the screen first appears with the
        // wanted motion setting.
        Theme::setTraits(traits);
        window.resize(400, 300);
        screen->setGeometry(window.rect());
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

TEST_F(LaunchWindow, ReduceMotionKeepsTheIconStill)
{
    open(true);
    // Without activation the icon would be still for another reason, and the test would prove
    // nothing about reduced motion.
    if (!screen->isActiveWindow())
        GTEST_SKIP() << "the platform does not activate windows";
    EXPECT_FALSE(screen->isPulsing());
    // Rendering the still splash works without the animation.
    EXPECT_FALSE(screen->grab().isNull());
}

TEST_F(LaunchWindow, PulsesWhileShownAndStopsWhenHidden)
{
    open(false);
    if (!screen->isActiveWindow())
        GTEST_SKIP() << "the platform does not activate windows";
    EXPECT_TRUE(screen->isPulsing());
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(screen->isPulsing()) << "an inactive window keeps the icon still";
    // Reactivating starts the pulse again, so the stop that follows can only come from hiding the
    // screen.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(screen->isPulsing());
    screen->hide();
    EXPECT_FALSE(screen->isPulsing());
}

} // namespace
