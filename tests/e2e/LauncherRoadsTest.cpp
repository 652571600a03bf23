// The launcher as a user meets it with every provider connected: each tile opens its app,
// the app shows its first screen, and closing it comes back to the launcher. By the keys alone, at both
// window sizes: Tab reaches the tiles, the arrows walk them with the ring and a screen reader following,
// Return opens one.
#include "tests/e2e/support/E2ERoad.h"

#include <QColor>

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

// The ring round a tile's icon: the accent above the icon, in the tile's top margin, and on both sides of
// it, between the tile's edges and the icon's light edge (the icon stands 6 below the tile's top, at least
// 72 square).
bool ringOnTile(const QImage& screen, const QRect& tile)
{
    const auto inked = [&](QPoint from, QPoint step, int count) {
        for (int i = 0; i < count; ++i, from += step)
            if (screen.rect().contains(from) && nearRingInk(screen.pixel(from)))
                return true;
        return false;
    };
    const int middle = tile.top() + 6 + 36;
    const int side = tile.center().x() - 30 - tile.left();
    return inked({tile.center().x(), tile.top()}, {0, 1}, 6) && inked({tile.left() + 1, middle}, {1, 0}, side)
           && inked({tile.right() - 1, middle}, {-1, 0}, side);
}

class LauncherKeysRoads : public WideWindowRoad {
protected:
    // What has the keys now, by its role and name; empty when nothing has.
    static QString keysOn(App& app)
    {
        for (const Element& e : app.elements())
            if (e.focused && e.role != u"frame" && e.role != u"panel")
                return e.role + u' ' + e.name;
        return {};
    }
    // The tile of the launcher that has the keys, if one has.
    static std::optional<Element> tileWithKeys(App& app)
    {
        const std::vector<Element> all = app.elements();
        for (const Element& e : all)
            if (e.focused && e.role == u"push button" && e.parent >= 0 && all[size_t(e.parent)].name == u"Apps")
                return e;
        return std::nullopt;
    }
    // Presses the key and waits until the application tells a screen reader where the keys stand: the tile
    // that has them then, which is the one it told of.
    std::optional<Element> press(App& app, const QString& key)
    {
        const qsizetype told = app.heardFocus().size();
        desktop->key(key);
        if (!app.waitUntil([&] { return app.heardFocus().size() > told; })) {
            ADD_FAILURE() << key.toStdString() << ": nothing told of the keys";
            return std::nullopt;
        }
        const auto now = tileWithKeys(app);
        if (now)
            EXPECT_EQ(app.heardFocus().last(), now->name);
        return now;
    }
    bool ringShows(App& app, const Element& tile, bool shown)
    {
        return app.waitUntil([&] { return ringOnTile(desktop->screenshot(), tile.rect) == shown; });
    }

    // Ctrl+2, Tab to the tiles, the arrows down the grid, up again and along to Files; Return opens it and
    // Escape comes back.
    void walkTheTiles(const char* size)
    {
        App& app = launch();
        ASSERT_TRUE(signIn(app));
        app.hearFocus();
        desktop->key(QStringLiteral("ctrl+2"));
        ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Apps"), QStringLiteral("panel"))))
            << app.dump().toStdString();
        ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Files")))) << app.dump().toStdString();

        // Tab, one stop at a time, until the keys reach the tiles: the first tile.
        std::optional<Element> tile;
        for (int tabs = 0; tabs < 8 && !tile; ++tabs) {
            const QString before = keysOn(app);
            desktop->key(QStringLiteral("Tab"));
            ASSERT_TRUE(app.waitUntil([&] { return keysOn(app) != before; })) << app.dump().toStdString();
            tile = tileWithKeys(app);
        }
        ASSERT_TRUE(tile) << app.dump().toStdString();
        EXPECT_EQ(tile->name, QStringLiteral("Scheduled"));
        EXPECT_TRUE(app.waitUntil([&] { return app.heardFocus().value(app.heardFocus().size() - 1) == tile->name; }))
            << "a screen reader hears of the tile: " << app.heardFocus().join(u", ").toStdString();
        EXPECT_TRUE(ringShows(app, *tile, true)) << "Tab shows where the keys went";
        shot(QStringLiteral("tiles-first-%1").arg(QString::fromLatin1(size)));

        // Down the first column to its last row, which comes into view.
        const Element first = *tile;
        for (int rows = 0; rows < 6; ++rows) {
            const auto below = press(app, QStringLiteral("Down"));
            ASSERT_TRUE(below) << app.dump().toStdString();
            if (below->name == tile->name)
                break;
            EXPECT_EQ(below->rect.left(), first.rect.left()) << below->name.toStdString();
            EXPECT_GT(below->rect.top(), tile->rect.top());
            tile = below;
        }
        ASSERT_NE(tile->name, first.name) << "Down moved nothing";
        const auto frame = app.find(Match::named({}, QStringLiteral("frame")));
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->rect.contains(tile->rect)) << "the tile with the keys is in view";
        EXPECT_TRUE(ringShows(app, *tile, true));
        shot(QStringLiteral("tiles-down-%1").arg(QString::fromLatin1(size)));
        for (int rows = 0; rows < 6 && tile && tile->name != first.name; ++rows)
            tile = press(app, QStringLiteral("Up"));
        ASSERT_TRUE(tile && tile->name == first.name) << app.dump().toStdString();

        // Along the grid as it reads, to Files.
        for (int steps = 0; steps < 13 && tile && tile->name != u"Files"; ++steps)
            tile = press(app, QStringLiteral("Right"));
        ASSERT_TRUE(tile && tile->name == u"Files") << app.dump().toStdString();
        EXPECT_TRUE(ringShows(app, *tile, true));
        EXPECT_TRUE(ringShows(app, first, false)) << "the ring went with the keys";
        shot(QStringLiteral("tiles-files-%1").arg(QString::fromLatin1(size)));

        desktop->key(QStringLiteral("Return"));
        ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Notes.txt"), QStringLiteral("push button"))))
            << "Return opened Files\n"
            << app.dump().toStdString();
        shot(QStringLiteral("tiles-opened-%1").arg(QString::fromLatin1(size)));
        desktop->key(QStringLiteral("Escape"));
        ASSERT_TRUE(app.waitGone(Match::containing(QStringLiteral("Notes.txt"), QStringLiteral("push button"))));
        EXPECT_TRUE(app.waitUntil([&] {
            const auto back = app.find(Match::button(QStringLiteral("Files")).enabled());
            return back.has_value();
        })) << "Escape came back to the tiles\n"
            << app.dump().toStdString();
    }
};

class LauncherKeysRoadsSmall : public LauncherKeysRoads {
protected:
    QSize screenSize() const override { return {800, 600}; }
};

TEST_F(LauncherKeysRoads, TheKeysAloneOpenAnAppFromTheTiles)
{
    walkTheTiles("wide");
}

TEST_F(LauncherKeysRoadsSmall, TheKeysAloneOpenAnAppFromTheTiles)
{
    walkTheTiles("small");
}

} // namespace
} // namespace tessary::e2e
