/*
 * Drives the companion's floating panel the way the bridge and a user would: state and reply
 * messages are fed in, mouse, menu and accessibility input is simulated, and the outcome is read
 * from the panel, the saved settings and the messages written back. Steps within a test build on
 * the state left by the steps before them. The last two tests need no plugin, as the URL filter
 * and the on-screen placement are static functions of the interaction view.
 */
#include "QuibbCompanion/panel/FennickInteractionView.h"
#include "tests/companion/CompanionFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTest>

using namespace tessary;
using Fixture = tessary::test::CompanionFixture;

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Presses at the centre of the panel, moves by `by` with the button held, and releases.
void pressAndMove(QWidget* view, QPoint by)
{
    const QPoint centre = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, centre);
    // The move is built by hand: no button changes, but the left one is listed as held, which is
    // how Qt marks a drag. Its global position is computed while the panel still stands where it
    // was pressed.
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + by), QPointF(view->mapToGlobal(centre) + by), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre + by);
}

} // namespace

TEST_F(Fixture, TheFirstVisibleUpdateMakesThePanelWhichRemembersItsPlace)
{
    // The two booleans that end a state update are completed, then visible; here nothing is to be
    // seen yet.
    feed(FennickLineProtocol::stateUpdate("blink", "idle", "", "75F06F", "Quibb", false, false));
    EXPECT_EQ(plugin->panel(), nullptr) << "not made before it is to be seen";
    showCompanion();
    QWidget* panel = plugin->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), QSize(240, 176));
    const QRect area = screenArea();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. On an area of 1920 by
    // 1080 at the origin this gives (1660, 884): the panel spans 1660 to 1899 and 884 to 1059,
    // with 20 free to the right and below.
    EXPECT_EQ(panel->pos(), QPoint(area.right() + 1 - 260, area.bottom() + 1 - 20 - 176)) << "bottom right by default";
    EXPECT_EQ(settings->value("QuibbDesktopCompanion").toRect(), QRect(panel->pos(), panel->size()));
    EXPECT_EQ(panel->accessibleName(), QStringLiteral("Quibb desktop companion"));
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // Hidden, then shown again: the same panel.
    feed(FennickLineProtocol::stateUpdate("blink", "idle", "", "75F06F", "Ada", false, false));
    EXPECT_FALSE(panel->isVisible());
    feed(FennickLineProtocol::stateUpdate("blink", "idle", "", "75F06F", "Ada", false, true));
    EXPECT_EQ(plugin->panel(), panel);
    EXPECT_EQ(panel->accessibleName(), QStringLiteral("Quibb desktop companion")) << "named once";

    // A later run starts where the user left it.
    settings->setValue("QuibbDesktopCompanion", QRect(area.topLeft() + QPoint(30, 40), QSize(240, 176)));
    FennickPlugin later(clock, settings.get(), false);
    later.update("blink", "idle", "", "75F06F", "Quibb", false, true);
    EXPECT_EQ(later.panel()->pos(), area.topLeft() + QPoint(30, 40));
}

TEST_F(Fixture, RepliesShowOnlyWhileOneIsReadyAndThePanelIsUp)
{
    showCompanion(false);
    feed(FennickLineProtocol::reply("r1", "Hello"));
    EXPECT_FALSE(plugin->replyBubble().replyID()) << "no finished reply waits";
    showCompanion(true);
    feed(FennickLineProtocol::reply("r1", "Hello"));
    EXPECT_TRUE(plugin->replyBubble().panel()->isVisible());
    showCompanion(false);
    EXPECT_FALSE(plugin->replyBubble().panel()->isVisible()) << "no longer completed";
    showCompanion(true);
    feed(FennickLineProtocol::reply("r2", "Again"));
    // Completed stays true here, so the hidden panel is the one reason for the bubble to go.
    feed(FennickLineProtocol::stateUpdate("blink", "idle", "", "75F06F", "Quibb", true, false));
    EXPECT_FALSE(plugin->replyBubble().panel()->isVisible()) << "hidden with the panel";
    feed(FennickLineProtocol::reply("r3", "Later"));
    showCompanion(true);
    // r2 may still be held, so the check rules out r3 and does not ask for an empty id.
    EXPECT_NE(plugin->replyBubble().replyID(), std::optional<QString>("r3")) << "never kept for later";
}

TEST_F(Fixture, AClickOpensTheChatAndADragMovesThePanel)
{
    showCompanion(true);
    feed(FennickLineProtocol::reply("r1", "Hello"));
    auto* view = plugin->interaction();
    const QPoint start = plugin->panel()->pos();

    // Straight-line travel is about 3.6 here and 5 in the next drag, while the sum of both axes is
    // 5 in each, so a sum could not tell the click from the move.
    pressAndMove(view, QPoint(3, 2)); // four points of travel at most: a click
    EXPECT_EQ(written, (QList<QJsonObject>{{{"action", "open"}}}));
    EXPECT_FALSE(plugin->model().state().completed);
    EXPECT_EQ(plugin->model().state().tappedAt, clock.now()) << "the bounce starts";
    EXPECT_FALSE(plugin->replyBubble().panel()->isVisible());
    EXPECT_EQ(plugin->panel()->pos(), start);

    pressAndMove(view, QPoint(-5, 0)); // five: a move
    EXPECT_EQ(written.size(), 1) << "a move opens nothing";
    EXPECT_EQ(plugin->panel()->pos(), start - QPoint(5, 0));
    EXPECT_EQ(settings->value("QuibbDesktopCompanion").toRect().topLeft(), start - QPoint(5, 0));
    EXPECT_FALSE(plugin->model().state().dragging);
    EXPECT_FALSE(plugin->model().state().pressed);

    // Dragged partly off the screen, it comes back inside on release.
    pressAndMove(view, QPoint(400, 0));
    // The default place leaves 20 points free at the right and the last drag added 5, so without
    // the pull back the right edge would end 375 past the screen's.
    EXPECT_EQ(plugin->panel()->frameGeometry().right(), screenArea().right());
}

TEST_F(Fixture, TheMenuAndTheAccessiblePressDoWhatAClickDoes)
{
    showCompanion();
    feed(FennickLineProtocol::stateUpdate("blink", "idle", "", "75F06F", "Ada", false, true));
    auto* view = plugin->interaction();
    QMenu* menu = view->makeMenu();
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open Ada")) << "the latest name";
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Hide desktop companion"));
    // Triggered in reverse, so the order of the messages written, hide before open, ties each one
    // to its action.
    actions[1]->trigger();
    actions[0]->trigger();
    delete menu;

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    // The accessible name still says Quibb though the state says Ada; the menu text above does
    // follow the name.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Open Quibb chat"));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(written, (QList<QJsonObject>{{{"action", "hide"}}, {{"action", "open"}}, {{"action", "open"}}}));
}

TEST(FennickInteractionView, DropsCarryFilesAndWebLinksOnly)
{
    QMimeData data;
    // QUrl lower-cases the scheme as it parses, so HTTPS passes as https. The relative path has no
    // scheme to accept.
    data.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl("HTTPS://example.com/x"), QUrl("http://example.com/y"),
                  QUrl("mailto:a@example.com"), QUrl("javascript:alert(1)"), QUrl("relative/path")});
    EXPECT_EQ(
        FennickInteractionView::urls(&data),
        (QList<QUrl>{QUrl::fromLocalFile("/tmp/a.txt"), QUrl("HTTPS://example.com/x"), QUrl("http://example.com/y")}));
    QMimeData text;
    text.setText("https://example.com/just-text");
    EXPECT_TRUE(FennickInteractionView::urls(&text).isEmpty()) << "plain text is no link";
}

TEST(FennickInteractionView, ThePanelIsPulledOntoTheScreenThatHoldsMostOfIt)
{
    const QRect left(0, 0, 1000, 800);
    const QRect right(1000, 100, 800, 600);
    // The screen that shares the largest area wins, and the frame is then pushed inside it. For
    // (900, 650) the left screen holds 100 x 150 = 15000 and the right 140 x 50 = 7000, so x
    // becomes 1000 - 240 = 760 and y 800 - 176 = 624. At (950, 500) it is 8800 against 33440, so x
    // moves to 1000 and y stays.
    const struct {
        QRect frame;
        QList<QRect> screens;
        QPoint kept;
    } cases[] = {
        {{100, 100, 240, 176}, {left, right}, {100, 100}},   {{-50, -20, 240, 176}, {left, right}, {0, 0}},
        {{900, 650, 240, 176}, {left, right}, {760, 624}}, // more of it on the left
        {{950, 500, 240, 176}, {left, right}, {1000, 500}}, // more of it on the right
        {{5000, 5000, 240, 176}, {left, right}, {760, 624}}, // on neither: the first
        {{5000, 5000, 240, 176}, {}, {5000, 5000}}, // no screens: left where it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(FennickInteractionView::keptOnScreen(c.frame, c.screens), c.kept)
            << c.frame.x() << "," << c.frame.y();
}
