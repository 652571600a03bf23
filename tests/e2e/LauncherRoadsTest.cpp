// The launcher as a user meets it with every provider connected: each tile opens its app,
// the app shows its first screen, and closing it comes back to the launcher.
#include "tests/e2e/support/E2ERoad.h"

namespace tessary::e2e {
namespace {

class LauncherRoads : public Road { };

// What a screen says when it could not load, broke or was never built; none of them may show on a first open.
const QStringList failureTexts{QStringLiteral("Something went wrong"),
                               QStringLiteral("couldn’t load"),
                               QStringLiteral("Couldn’t load"),
                               QStringLiteral("HTTP 4"),
                               QStringLiteral("HTTP 5"),
                               QStringLiteral("This screen isn't available yet.")};

TEST_F(LauncherRoads, EveryAppOpensItsFirstScreenAndClosesBackToTheLauncher)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    connectEveryProvider();

    ASSERT_TRUE(app.click(Match::named(QStringLiteral("View"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Show Apps"), QStringLiteral("menu item"))));
    const Match grid = Match::named(QStringLiteral("Apps"), QStringLiteral("panel"));
    ASSERT_TRUE(app.waitFor(grid)) << app.dump().toStdString();
    // The launcher reads the connections when it shows; the connected apps join its tiles.
    QStringList tiles;
    ASSERT_TRUE(app.waitUntil(
        [&] {
            tiles = launcherTiles(app);
            return tiles.contains(QStringLiteral("Gmail")) && tiles.contains(QStringLiteral("Monday"));
        },
        60000))
        << tiles.join(u", ").toStdString() << "\n"
        << app.dump().toStdString();

    for (const QString& tile : tiles) {
        SCOPED_TRACE(tile.toStdString());
        ASSERT_TRUE(app.click(Match::button(tile))) << app.dump().toStdString();
        // Something covers the launcher: its tiles stop taking clicks.
        ASSERT_TRUE(app.waitUntil([&] {
            const auto shown = app.find(grid);
            return !shown || !shown->enabled;
        })) << app.dump().toStdString();
        settle(800);
        shot(QStringLiteral("launcher-") + tile);
        const QString shown = app.shownText();
        for (const QString& failure : failureTexts)
            EXPECT_FALSE(shown.contains(failure)) << shown.toStdString();
        ASSERT_TRUE(app.running()) << app.output().toStdString();
        if (app.find(Match::button(QStringLiteral("Close")).enabled()))
            ASSERT_TRUE(app.click(Match::button(QStringLiteral("Close"))));
        else
            desktop->key(QStringLiteral("Escape"));
        ASSERT_TRUE(app.waitUntil([&] {
            const auto back = app.find(grid);
            return back && back->enabled;
        })) << "closing came back to the launcher\n"
            << app.dump().toStdString();
    }
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
