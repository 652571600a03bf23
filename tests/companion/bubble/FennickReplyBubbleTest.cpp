/*
 * Checks where the reply bubble sits beside the companion, how long it stays and what a click on
 * it does. `place` is tested alone with plain rectangles, and the rest goes through a real panel
 * anchored to a widget that stands in for the companion. The fixture's `wait` moves the manual
 * clock and then processes events, so the eight seconds pass at once.
 */
#include "QuibbCompanion/bubble/FennickReplyBubble.h"

#include "TessaryCore/base/ManualClock.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;
using namespace std::chrono_literals;

namespace {

struct BubbleFixture : ::testing::Test {
    ManualClock clock;
    FennickReplyBubble bubble{clock};
    QWidget anchor;
    int opened = 0;

    void SetUp() override
    {
        anchor.setFixedSize(240, 176);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Half of 240 by 176, which centres the anchor on the screen and leaves space above it.
        anchor.move(screen.center() - QPoint(120, 88));
        anchor.show();
    }
    void show(const QString& id, const QString& text)
    {
        bubble.show(id, text, &anchor, [this] { ++opened; });
    }
    // The panel may not exist yet, so it is checked before its visibility.
    bool showing() const { return bubble.panel() && bubble.panel()->isVisible(); }
    void wait(std::chrono::milliseconds by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(FennickReplyBubble, SitsAboveTheCompanionUnlessThereIsNoRoomAndPointsAtIt)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize bubble(300, 156);
    // In the first row the anchor's middle is 620, so a bubble 300 wide starts at 470, and its top
    // is 400 - 156 = 244. With the anchor at y = 100 it goes below, at 100 + 176 = 276. Near the
    // right edge it is held at 1280 - 300 = 980, and the tail makes up the difference between the
    // middles, 1215 - 1130 = 85.
    const struct {
        QRect anchor;
        QPoint origin;
        bool below;
        double tail;
    } cases[] = {
        {{500, 400, 240, 176}, {470, 244}, false, 0},
        {{500, 100, 240, 176}, {470, 276}, true, 0}, // less than the bubble's height above it
        {{500, 156, 240, 176}, {470, 0}, false, 0}, // exactly enough room
        {{0, 400, 240, 176}, {0, 244}, false, -30}, // the left edge: the tail leans toward the companion
        {{1150, 400, 130, 176}, {980, 244}, false, 85},
        {{-200, 400, 240, 176}, {0, 244}, false, -120}, // mostly off screen: the tail stops at 120
        {{500, 700, 240, 176}, {470, 544}, false, 0},
    };
    for (const auto& c : cases) {
        const auto placed = FennickReplyBubble::place(screen, c.anchor, bubble);
        EXPECT_EQ(placed.origin, c.origin) << c.anchor.x() << "," << c.anchor.y();
        EXPECT_EQ(placed.below, c.below) << c.anchor.x() << "," << c.anchor.y();
        EXPECT_EQ(placed.tailOffset, c.tail) << c.anchor.x() << "," << c.anchor.y();
    }
}

TEST_F(BubbleFixture, ShowsTheFirst240CharactersForEightSecondsAndOpensOnAClick)
{
    show("r1", QString(300, 'a'));
    ASSERT_TRUE(showing());
    // Only a reply's first showing is cut to 240. The second call below has the same id and keeps
    // all 300.
    EXPECT_EQ(bubble.model().text().size(), 240);
    EXPECT_LE(bubble.view()->lines().size(), ReplyBubbleView::maximumLines);
    EXPECT_TRUE(bubble.view()->lines().last().endsWith(QChar(0x2026)));
    EXPECT_EQ(bubble.panel()->pos(), FennickReplyBubble::place(QGuiApplication::primaryScreen()->availableGeometry(),
                                                               anchor.frameGeometry(), bubble.panel()->size())
                                         .origin);
    // The same reply again, while it shows, is updated in full.
    show("r1", QString(300, 'b'));
    EXPECT_EQ(bubble.model().text(), QString(300, 'b'));

    QTest::mouseClick(bubble.view(), Qt::LeftButton, {}, bubble.view()->card().center().toPoint());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(bubble.view()->accessibleDescription(), QStringLiteral("Open chat"));

    // The click neither closed the bubble nor used up time, so the full eight seconds are still
    // ahead.
    wait(7999ms);
    EXPECT_TRUE(showing());
    wait(1ms);
    EXPECT_FALSE(showing());
    EXPECT_TRUE(bubble.model().text().isEmpty());
    show("r1", "again");
    EXPECT_FALSE(showing()) << "a reply that ran out does not come back";
    // Dismissing forgets the id that ran out, even though nothing is on screen.
    bubble.dismiss();
    show("r1", "again");
    EXPECT_TRUE(showing()) << "after a dismissal it may";
}

TEST_F(BubbleFixture, ANewReplyRestartsTheTimeAndTheBubbleFollowsTheCompanion)
{
    show("r1", "first");
    wait(5s);
    show("r2", "second");
    // Twelve seconds after the first reply but seven after the second, so a timer left over from
    // "r1" would already have closed the bubble.
    wait(7s);
    EXPECT_TRUE(showing()) << "eight seconds from the second reply";
    EXPECT_EQ(bubble.model().text(), QStringLiteral("second"));
    wait(1s);
    EXPECT_FALSE(showing());

    show("r3", "third");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Only 10 pixels remain above the anchor. The bubble moves below on the anchor's move alone,
    // without another `show`.
    anchor.move(screen.left() + 40, screen.top() + 10);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bubble.model().below()) << "no room above any more";
    EXPECT_EQ(bubble.panel()->pos(),
              FennickReplyBubble::place(screen, anchor.frameGeometry(), bubble.panel()->size()).origin);
}
