/*
 * Checks the splash shown while a mini app opens: its label, what it paints, the tint it takes
 * from a catalogue entry and when its icon moves. The rules for label, tint, frame and pulsing are
 * static functions fed with plain values; other cases build the widget and grab it or place it in
 * a window. The catalogue and the theme traits are shared by the whole process, so the cases that
 * change them put them back.
 */
#include "Tessary/features/launcher/ui/NativeMiniAppLaunchScreen.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

TEST(NativeMiniAppLaunchScreen, IsOneElementNamedAfterTheApp)
{
    // Names do not simply follow the id: connector-store reads Connect Store. An empty id gets the
    // general name App, so the label is complete even then.
    const struct {
        QString appID;
        QString label;
    } rows[] = {
        {QStringLiteral("quibb-calendar"), QStringLiteral("Opening Calendar")},
        {QStringLiteral("connector-store"), QStringLiteral("Opening Connect Store")},
        {QStringLiteral("custom-mcp"), QStringLiteral("Opening App")},
        {QString(), QStringLiteral("Opening App")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.appID.toStdString());
        EXPECT_EQ(NativeMiniAppLaunchScreen::accessibilityLabel(row.appID), row.label);
        NativeMiniAppLaunchScreen screen(row.appID);
        EXPECT_EQ(screen.accessibleName(), row.label);
        EXPECT_EQ(screen.objectName(), QStringLiteral("mini-app-launch-screen"));
    }
}

TEST(NativeMiniAppLaunchScreen, TheNameAndFooterShowOverTheBackground)
{
    NativeMiniAppLaunchScreen screen(QStringLiteral("connector-store"));
    screen.resize(400, 600);
    // grab renders the widget into a pixmap without putting a window on screen.
    const QImage image = screen.grab().toImage();
    // Text is the only ink in the middle of the light page (the washes keep to the corners): count it in the
    // name's band and the footer's.
    const auto inkIn = [&](int top, int bottom) {
        // Counts pixels with a grey value below 215 in the middle third, which is columns 133 to
        // 265 of a 400 pixel wide image.
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = image.width() / 3; x < 2 * image.width() / 3; ++x)
                dark += qGray(image.pixel(x, y)) < 215 ? 1 : 0;
        return dark;
    };
    // 0.44 of 600 is 264, so the name is looked for in rows 264 to 323 and the footer in rows 550
    // to 571. The counts asked for are low, so that they hold across fonts.
    const int nameTop = int(0.44 * 600);
    EXPECT_GT(inkIn(nameTop, nameTop + 60), 20) << "the app's name";
    EXPECT_GT(inkIn(600 - 50, 600 - 28), 5) << "the footer";
}

TEST(NativeMiniAppLaunchScreen, TheCatalogueNamesAndTintsTheApp)
{
    ConnectorPresentation gmail;
    gmail.name = QStringLiteral("Gmail (work)");
    gmail.light.background = {QStringLiteral("#112233"), QStringLiteral("#ffffff")};
    gmail.dark.background = {QStringLiteral("#445566")};
    // The lookup captures its own copy of the entry and answers with nothing for other ids.
    NativeMiniAppLaunchScreen::setCatalogue([gmail](const QString& id) -> std::optional<ConnectorPresentation> {
        return id == u"gmail" ? std::optional(gmail) : std::nullopt;
    });
    EXPECT_EQ(NativeMiniAppLaunchScreen::accessibilityLabel(QStringLiteral("gmail")),
              QStringLiteral("Opening Gmail (work)"));
    // Clears the shared lookup, so that later tests do not see this entry.
    NativeMiniAppLaunchScreen::setCatalogue({});

    const ThemeTraits light{};
    const ThemeTraits dark{true, false, false};
    const QColor ink = Palette::kitInk().resolved(light);
    ConnectorPresentation p;
    // White written either way gives the ink; another last colour gives itself; the launch tint wins.
    for (const char* white : {"#ffffff", "#FFFFFF"}) {
        p.light.background = {QStringLiteral("#123456"), QString::fromLatin1(white)};
        EXPECT_EQ(NativeMiniAppLaunchScreen::tint(p, light), ink) << white;
    }
    // White now comes first and the colour last. The last entry decides, so the tint is that
    // colour and not the ink.
    p.light.background = {QStringLiteral("#ffffff"), QStringLiteral("#123456")};
    EXPECT_EQ(NativeMiniAppLaunchScreen::tint(p, light), QColor(0x12, 0x34, 0x56));
    p.light.launch_tint = QStringLiteral("#abcdef");
    EXPECT_EQ(NativeMiniAppLaunchScreen::tint(p, light), QColor(0xab, 0xcd, 0xef));
    // The dark side has its own background and no launch tint. The light side's #abcdef must not
    // carry over to it.
    p.dark.background = {QStringLiteral("#654321")};
    EXPECT_EQ(NativeMiniAppLaunchScreen::tint(p, dark), QColor(0x65, 0x43, 0x21));
    EXPECT_EQ(NativeMiniAppLaunchScreen::tint(std::nullopt, light), ink);
}

TEST(NativeMiniAppLaunchScreen, FramesFollowTheClockUnlessMotionIsReduced)
{
    // The second argument asks for reduced motion. The icon is then at rest even at time zero:
    // full size, opaque and in place.
    const auto still = NativeMiniAppLaunchScreen::frame(0.0, true);
    EXPECT_EQ(still.iconScale, 1);
    EXPECT_EQ(still.iconOpacity, 1);
    EXPECT_EQ(still.iconDrop, 0);
    EXPECT_EQ(still.dotOpacity[0], 0.4);
    const auto first = NativeMiniAppLaunchScreen::frame(0.0, false);
    // The entrance starts small, transparent and 8 lower, and is complete by 0.6 seconds.
    EXPECT_DOUBLE_EQ(first.iconScale, 0.94);
    EXPECT_DOUBLE_EQ(first.iconOpacity, 0);
    EXPECT_DOUBLE_EQ(first.iconDrop, 8);
    const auto settled = NativeMiniAppLaunchScreen::frame(0.6, false);
    EXPECT_DOUBLE_EQ(settled.iconScale, 1);
    EXPECT_DOUBLE_EQ(settled.iconOpacity, 1);
    // Samples five seconds in steps of a tenth. The 1e-9 absorbs rounding where a dot reaches
    // either end of its range.
    for (double t = 0; t < 5; t += 0.1)
        for (double dot : NativeMiniAppLaunchScreen::frame(t, false).dotOpacity) {
            EXPECT_GE(dot, 0.23 - 1e-9);
            EXPECT_LE(dot, 0.51 + 1e-9);
        }
    // Thirty intervals must fill at least a second: 34 ms passes with 1020, while 33 ms would fail
    // with 990.
    EXPECT_GE(NativeMiniAppLaunchScreen::frameMs * 30, 1000) << "at most 30 frames a second";
}

TEST(NativeMiniAppLaunchScreen, PulsesOnlyInAnActiveWindowWithMotion)
{
    // Goes through all eight combinations; just one of them pulses, with motion allowed and the
    // window both visible and active.
    for (const bool reduceMotion : {false, true})
        for (const bool visible : {false, true})
            for (const bool active : {false, true})
                EXPECT_EQ(NativeMiniAppLaunchScreen::shouldPulse(reduceMotion, visible, active),
                          !reduceMotion && visible && active);
}

// A shown, active window holding a launch screen; the theme traits are restored afterwards.
struct LaunchWindow : ::testing::Test {
    // Read when the fixture is constructed, before open changes anything, so TearDown restores the
    // traits found at the start.
    ThemeTraits saved = Theme::traits();
    QWidget window;
    // The window is the parent and deletes the screen, so nothing here may delete it.
    NativeMiniAppLaunchScreen* screen = new NativeMiniAppLaunchScreen(QStringLiteral("calls"), &window);

    void TearDown() override { Theme::setTraits(saved); }
    void open(bool reduceMotion)
    {
        ThemeTraits traits = saved;
        traits.reduceMotion = reduceMotion;
        // The traits are set before the window is shown, so the screen first appears with the
        // motion setting under test.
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
    // Without an active window the icon is still whatever the motion setting, so the check below
    // would prove nothing.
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
    // Only the activation changes here, the window stays shown. Further down only the visibility
    // changes, so the two conditions are tested apart.
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(screen->isPulsing()) << "an inactive window keeps the icon still";
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(screen->isPulsing());
    // Hides the child alone, after pulsing has resumed, while its window remains open.
    screen->hide();
    EXPECT_FALSE(screen->isPulsing());
}

} // namespace
