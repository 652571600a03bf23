// The launcher's tiles by the keyboard: one stop of the Tab order, walked with the arrows, opened with
// Return and Space as a click opens them, marked with the kit's ring only when the keys came by the keyboard.
#include "Tessary/features/connections/NativeLauncherModel.h"
#include "Tessary/features/connections/ui/NativeLauncherView.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitFocusRing.h"
#include "tests/connections/ConnectionsFixture.h"
#include "tests/support/RecordingAnalytics.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace tessary::test {
namespace {

class LauncherKeys : public ConnectionsFixture {
protected:
    void SetUp() override
    {
        ConnectionsFixture::SetUp();
        current = token;
        saved = Theme::traits();
        Theme::setTraits({.reduceMotion = true}); // a press leaves no fading shade between two shots
    }
    void TearDown() override
    {
        Theme::setTraits(saved);
        ConnectionsFixture::TearDown();
    }

    // The launcher on screen and active, its tiles loaded.
    std::unique_ptr<NativeLauncherView> show(int width, int height = 700)
    {
        auto view =
            std::make_unique<NativeLauncherView>(new NativeLauncherModel(*store, [this] { return current; }), artwork,
                                                 [this](const NativeConnectorDestination& d) { opened.push_back(d); });
        view->resize(width, height);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        EXPECT_TRUE(waitUntil([&] {
            const auto& tiles = view->grid()->tiles();
            return !store->loading() && !tiles.empty() && !tiles[0].placeholder;
        }));
        return view;
    }
    static int indexOf(NativeLauncherGrid* grid, const QString& name)
    {
        const auto& tiles = grid->tiles();
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    // The arrows, left or right, until the keys stand on the tile.
    static void walkTo(NativeLauncherGrid* grid, int index)
    {
        for (int steps = 0; grid->currentTile() != index && steps < 64; ++steps)
            QTest::keyClick(grid, grid->currentTile() < index ? Qt::Key_Right : Qt::Key_Left);
    }
    static bool tileFocused(NativeLauncherGrid* grid, int index)
    {
        QAccessibleInterface* tile = grid->accessibleTile(index);
        return tile && tile->state().focused;
    }

    std::optional<QString> current;
    ThemeTraits saved;
    ConnectorArtworkCache artwork;
    std::vector<NativeConnectorDestination> opened;
};

// Tab comes from the search to the first tile; the arrows walk the grid as it reads, a shorter last row
// taking Down on its last tile, and scroll the tile with the keys into view; assistive technologies read
// it as the one focused; Tab goes on and Shift+Tab comes back to the same tile.
TEST_F(LauncherKeys, TheArrowsWalkTheGridAsItReads)
{
    runTask(custom->create(QStringLiteral("https://open.notes.example/mcp"), QStringLiteral("Notes"), token));
    runTask(store->customMCP().refresh(token));
    auto view = show(500, 320); // the page scrolls
    NativeLauncherGrid* grid = view->grid();
    auto* page = view->findChild<QScrollArea*>();
    ASSERT_TRUE(page);
    const auto inView = [&](int index) {
        const QRect frame = grid->tiles()[size_t(index)].frame;
        return page->viewport()->rect().contains(QRect(grid->mapTo(page->viewport(), frame.topLeft()), frame.size()));
    };
    const auto& tiles = grid->tiles();
    ASSERT_TRUE(waitUntil([&] { return tiles.size() == 14u; })) << "the built-in apps and one server";
    ASSERT_EQ(tiles[3].frame.top(), tiles[0].frame.top()) << "four to a row";
    ASSERT_GT(tiles[4].frame.top(), tiles[0].frame.top());

    view->searchField()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(view->searchField(), Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentTile(), 0);
    EXPECT_TRUE(KitFocusRing::shows(grid));

    const struct {
        Qt::Key key;
        int to;
    } steps[] = {{Qt::Key_Right, 1},  {Qt::Key_Down, 5},   {Qt::Key_Left, 4},  {Qt::Key_Up, 0},     {Qt::Key_Left, 0},
                 {Qt::Key_Up, 0},     {Qt::Key_Down, 4},   {Qt::Key_Down, 8},  {Qt::Key_Right, 9},  {Qt::Key_Right, 10},
                 {Qt::Key_Right, 11}, {Qt::Key_Right, 12}, {Qt::Key_Up, 8},    {Qt::Key_Right, 9},  {Qt::Key_Right, 10},
                 {Qt::Key_Right, 11}, {Qt::Key_Down, 13},  {Qt::Key_Down, 13}, {Qt::Key_Right, 13}, {Qt::Key_Up, 9}};
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(grid, step.key);
        ASSERT_EQ(grid->currentTile(), step.to);
        EXPECT_TRUE(tileFocused(grid, step.to));
        EXPECT_FALSE(tileFocused(grid, step.to == 0 ? 1 : 0));
        EXPECT_TRUE(inView(step.to));
    }

    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus()) << "Tab goes on past the tiles";
    EXPECT_FALSE(tileFocused(grid, 9));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentTile(), 9);
    EXPECT_TRUE(KitFocusRing::shows(grid));
}

// Return, Enter and Space open the tile with the keys as a click opens it: the same destination, the same
// analytics, none for a custom server; the menu key opens the tile's own menu there.
TEST_F(LauncherKeys, TheKeysOpenATileAsAClickDoes)
{
    module().setConnection(user, QStringLiteral("notion"), QJsonObject{{"status", "connected"}});
    runTask(custom->create(QStringLiteral("https://open.notes.example/mcp"), QStringLiteral("Notes"), token));
    runTask(store->refresh(token));
    runTask(store->customMCP().refresh(token));
    RecordedAnalytics analytics;
    auto view = show(900);
    NativeLauncherGrid* grid = view->grid();
    const auto custom = store->customMCP().connections();
    ASSERT_EQ(custom.size(), 1u);

    const struct {
        const char* tile;
        Qt::Key key;
        NativeConnectorDestination destination;
        const char* recorded; // the destination analytics records, none when empty
    } cases[] = {
        {"Files", Qt::Key_Return, NativeConnectorDestination::feature(QStringLiteral("files")), "files"},
        {"Connect Store", Qt::Key_Space, NativeConnectorDestination::store(), "connector-store"},
        {"Notion", Qt::Key_Enter, NativeConnectorDestination::feature(QStringLiteral("notion")), "notion"},
        {"Notes", Qt::Key_Return, NativeConnectorDestination::customMCP(custom[0].id, false), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        const int index = indexOf(grid, QString::fromUtf8(c.tile));
        ASSERT_GE(index, 0);
        // By the keys.
        view->searchField()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(view->searchField(), Qt::Key_Tab);
        ASSERT_TRUE(grid->hasFocus());
        walkTo(grid, index);
        ASSERT_EQ(grid->currentTile(), index);
        opened.clear();
        analytics.sink().calls.clear();
        analytics.sink().properties.clear();
        QTest::keyClick(grid, c.key);
        ASSERT_EQ(opened, std::vector<NativeConnectorDestination>{c.destination});
        const QStringList byKeys = analytics.sink().calls;
        const auto keyed = analytics.sink().lastCapture(QStringLiteral("mini_app_opened"));

        // By a click.
        opened.clear();
        analytics.sink().calls.clear();
        analytics.sink().properties.clear();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->tiles()[size_t(index)].frame.center());
        ASSERT_EQ(opened, std::vector<NativeConnectorDestination>{c.destination});
        EXPECT_EQ(analytics.sink().calls, byKeys);
        EXPECT_EQ(analytics.sink().lastCapture(QStringLiteral("mini_app_opened")), keyed);
        if (*c.recorded)
            EXPECT_EQ(keyed.at(QStringLiteral("destination")),
                      AnalyticsJSONValue::fromString(QString::fromUtf8(c.recorded)));
        else
            EXPECT_TRUE(byKeys.isEmpty());
    }

    // A held key opens once.
    view->searchField()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(view->searchField(), Qt::Key_Tab);
    opened.clear();
    QTest::keyPress(grid, Qt::Key_Return);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(grid, &repeat);
    QTest::keyRelease(grid, Qt::Key_Return);
    EXPECT_EQ(opened.size(), 1u) << "the repeat opens nothing";

    // The menu key: the menu of the tile with the keys, at the tile, as the platform sends it.
    QSignalSpy menus(grid, &NativeLauncherGrid::contextRequested);
    walkTo(grid, indexOf(grid, QStringLiteral("Notion")));
    const QPoint at = grid->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, grid->mapToGlobal(at));
    QApplication::sendEvent(grid, &menuKey);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0][0].toString(), QStringLiteral("notion"));
    EXPECT_TRUE(grid->tiles()[size_t(grid->currentTile())].frame.contains(grid->mapFromGlobal(menus[0][1].toPoint())));
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
}

// Where the tile's icon stands in the grid.
QRect iconOf(NativeLauncherGrid* grid, int index)
{
    const QRect frame = grid->tiles()[size_t(index)].frame;
    const int side = grid->iconSide();
    return QRect(frame.center().x() - side / 2, frame.top() + 6, side, side);
}

// Whether the ring stands round the icon: pixels change just outside the middle of each of its sides, and
// none further out than the ring's room.
::testing::AssertionResult ringRound(const QImage& plain, const QImage& now, QRect icon)
{
    const int room = KitFocusRing::room + 1;
    const QRect outer = icon.adjusted(-room, -room, room, room);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (!outer.contains(x, y) && plain.pixel(x, y) != now.pixel(x, y))
                return ::testing::AssertionFailure() << "changed at " << x << "," << y << " beyond the ring's room";
    const QPoint c = icon.center();
    const struct {
        QPoint edge;
        QPoint out;
    } sides[] = {{{c.x(), icon.top()}, {0, -1}},
                 {{c.x(), icon.bottom()}, {0, 1}},
                 {{icon.left(), c.y()}, {-1, 0}},
                 {{icon.right(), c.y()}, {1, 0}}};
    for (const auto& side : sides) {
        bool marked = false;
        for (int step = 1; step <= room && !marked; ++step) {
            const QPoint p = side.edge + side.out * step;
            marked = plain.pixel(p) != now.pixel(p);
        }
        if (!marked)
            return ::testing::AssertionFailure() << "no mark beside " << side.edge.x() << "," << side.edge.y();
    }
    return ::testing::AssertionSuccess();
}

// Nothing changed outside the icon (a click's hover and press shades stay inside it).
bool nothingRound(const QImage& plain, const QImage& now, QRect icon)
{
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (!icon.contains(x, y) && plain.pixel(x, y) != now.pixel(x, y))
                return false;
    return true;
}

// The ring stands round the icon of the tile with the keys, at both sizes of tile; a click gives the keys
// without it until the arrows move them; it goes with the keys.
TEST_F(LauncherKeys, TheTileWithTheKeysShowsTheRingAndAClickShowsNone)
{
    for (const int width : {900, 360}) {
        SCOPED_TRACE(width);
        auto view = show(width);
        NativeLauncherGrid* grid = view->grid();
        ASSERT_EQ(grid->iconSide(), width < 400 ? 72 : 80);
        const auto pixels = [&] { return grid->grab().toImage(); };
        view->searchField()->setFocus(Qt::MouseFocusReason);
        const QImage plain = pixels();

        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->tiles()[2].frame.center());
        ASSERT_TRUE(grid->hasFocus());
        ASSERT_EQ(grid->currentTile(), 2);
        EXPECT_TRUE(nothingRound(plain, pixels(), iconOf(grid, 2))) << "a click shows no ring";
        QTest::keyClick(grid, Qt::Key_Right);
        EXPECT_TRUE(ringRound(plain, pixels(), iconOf(grid, 3))) << "the arrows show where the keys went";

        view->searchField()->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(pixels(), plain) << "the ring goes with the keys";
        QTest::keyClick(view->searchField(), Qt::Key_Tab);
        EXPECT_TRUE(ringRound(plain, pixels(), iconOf(grid, 3))) << "Tab comes back to the same tile";
    }
}

// A search that hides the tile with the keys moves them to the nearest tile that stays, after it, else
// before it; a grid with nothing to open is no stop of the Tab order, and one emptied while it has the
// keys gives them back to the search.
TEST_F(LauncherKeys, TheKeysStayOnATileThroughSearchesAndLeaveAnEmptyGrid)
{
    auto view = show(900);
    NativeLauncherGrid* grid = view->grid();
    QLineEdit* search = view->searchField();
    const auto nameWithKeys = [&] { return grid->tiles()[size_t(grid->currentTile())].name; };

    // Tab from the search: over its clear button while it shows, then the tiles.
    const auto tabToTiles = [&] {
        QTest::keyClick(search, Qt::Key_Tab);
        if (!search->text().isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Clear search"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    };
    const struct {
        const char* search;
        const char* keys;
    } cases[] = {
        {"i", "Files"}, // it stays
        {"tr", "Trips"}, // it goes: the nearest after it that stays
        {"", "Trips"},   {"em", "Email"}, // none after it stays: the nearest before it
        {"", "Email"},
    };
    search->setFocus(Qt::MouseFocusReason);
    tabToTiles();
    ASSERT_TRUE(grid->hasFocus());
    walkTo(grid, indexOf(grid, QStringLiteral("Files")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        search->setFocus(Qt::MouseFocusReason);
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Delete);
        QTest::keyClicks(search, QString::fromUtf8(c.search));
        ASSERT_TRUE(waitUntil([&] { return grid->tiles().size() == view->model().visibleConnectors().size(); }));
        tabToTiles();
        ASSERT_TRUE(grid->hasFocus());
        EXPECT_EQ(nameWithKeys(), QString::fromUtf8(c.keys));
    }

    search->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(search, QStringLiteral("zzz"));
    ASSERT_TRUE(waitUntil([&] { return grid->tiles().empty(); }));
    tabToTiles();
    EXPECT_FALSE(grid->hasFocus()) << "no tile to stand on";
    search->clear();
    ASSERT_TRUE(waitUntil([&] { return !grid->tiles().empty(); }));

    // The account's store starts over while the tiles have the keys: placeholders only.
    search->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(search, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    store->reset();
    ASSERT_TRUE(waitUntil([&] { return !grid->tiles().empty() && grid->tiles()[0].placeholder; }));
    EXPECT_TRUE(search->hasFocus());
}

} // namespace
} // namespace tessary::test
