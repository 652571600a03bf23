/*
 * Drives a drawer that slides in from the leading edge with synthetic mouse and key events, and
 * checks its geometry, progress and open flag. The fixture builds a fresh 400 by 600 window for
 * each test, in which the drawer is 340 wide. A gesture starts with press, which picks the widget
 * that also receives the later moves and the release, while time for flings comes from a manual
 * clock. The open flag is checked right after a release, but resting geometry only after settle
 * has let the animation finish. Theme traits are global, so they are reset on both sides of each
 * test.
 */
#include "Tessary/ui/navigation/InteractiveLeadingDrawer.h"
#include "Tessary/ui/style/Theme.h"
#include "TessaryCore/base/ManualClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tessary;
using namespace std::chrono_literals;

namespace {

class Drawer : public ::testing::Test {
protected:
    void SetUp() override
    {
        Theme::setTraits({});
        drawer = std::make_unique<InteractiveLeadingDrawer>(nullptr, clock);
        content = new QPushButton(QStringLiteral("chat"));
        list = new QWidget;
        drawer->setContent(content);
        drawer->setDrawer(list);
        drawer->resize(400, 600);
        drawer->show();
        // A fatal failure here makes the test body be skipped, so no gesture is sent to a window
        // that is not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(drawer.get()));
    }
    void TearDown() override { Theme::setTraits({}); }

    // The widget under a point of the container, where a real pointer would press.
    QWidget* under(QPoint at) const
    {
        // childAt gives null where no child covers the point, and skips children that are
        // transparent for mouse events, so the answer changes as the drawer opens and closes.
        QWidget* w = drawer->childAt(at);
        return w ? w : drawer.get();
    }
    void press(QPoint at)
    {
        // Kept for the whole gesture, as Qt keeps sending a drag to the widget that was pressed
        // even when the pointer leaves it. move and release therefore need a press before them.
        pressed = under(at);
        QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFrom(drawer.get(), at));
    }
    void move(QPoint at, std::chrono::milliseconds after = 0ms)
    {
        // The clock moves before the event is sent, so the event is seen at the later time. With
        // the default of 0ms no time passes between events.
        clock.advance(after);
        QTest::mouseMove(pressed, pressed->mapFrom(drawer.get(), at));
    }
    void release(QPoint at, std::chrono::milliseconds after = 0ms)
    {
        clock.advance(after);
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->mapFrom(drawer.get(), at));
    }
    void settle()
    {
        // Runs the event loop for up to two seconds of real time; the manual clock is not advanced
        // here.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !drawer->animating(); }, 2000)) << "the drawer never settled";
    }

    // Declared before the drawer that is given it, so it is destroyed after the drawer.
    ManualClock clock;
    std::unique_ptr<InteractiveLeadingDrawer> drawer;
    QPushButton* content = nullptr;
    QWidget* list = nullptr;
    QWidget* pressed = nullptr;
};

TEST_F(Drawer, WidthFollowsTheContainerUpToItsLimit)
{
    // The width grows with the container and then stops: 400 gives 340, while 600 at the same
    // ratio would be 510 and is held at 380.
    EXPECT_DOUBLE_EQ(InteractiveLeadingDrawer::drawerWidthFor(400), 340);
    EXPECT_DOUBLE_EQ(InteractiveLeadingDrawer::drawerWidthFor(600), 380);
    EXPECT_EQ(drawer->drawerGeometry(), QRect(-340, 0, 340, 600)) << "closed: past the leading edge";
    EXPECT_FALSE(drawer->presented());
}

TEST_F(Drawer, FollowsADragFromTheEdgeAndSettlesByPosition)
{
    QSignalSpy changes(drawer.get(), &InteractiveLeadingDrawer::openChanged);
    int clicks = 0;
    QObject::connect(content, &QPushButton::clicked, [&] { ++clicks; });
    press({5, 300});
    // The pointer has gone 60 - 5 = 55 points, so 55 of 340 show and the left side is at -340 + 55
    // = -285.
    move({60, 303});
    EXPECT_TRUE(drawer->dragging());
    EXPECT_NEAR(drawer->progress(), 55.0 / 340, 1e-9);
    EXPECT_EQ(drawer->drawerGeometry().x(), -285);
    // 175 - 5 = 170, exactly half of 340. Opening needs more than half, so the release here
    // closes.
    move({175, 300});
    EXPECT_NEAR(drawer->progress(), 0.5, 1e-9);
    EXPECT_FALSE(drawer->isOpen()) << "the flag changes only on release";
    EXPECT_EQ(changes.count(), 0);
    release({175, 300});
    EXPECT_FALSE(drawer->isOpen()) << "exactly half showing closes";
    EXPECT_EQ(clicks, 0) << "the button under the pointer saw no click";

    // 248 of 340 points is about 0.73, past half, so this release opens and gives the single
    // openChanged.
    press({2, 300});
    move({250, 300});
    release({250, 300});
    EXPECT_TRUE(drawer->isOpen());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    settle();
    EXPECT_EQ(drawer->drawerGeometry(), QRect(0, 0, 340, 600));
    EXPECT_DOUBLE_EQ(drawer->scrimAlpha(), 0.3);
    EXPECT_TRUE(drawer->presented());
    EXPECT_TRUE(content->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(Drawer, OnlyAHorizontalDragFromTheEdgeZoneOpens)
{
    // A press 40 points in is outside the edge zone, so even 160 points of level travel cannot
    // open the drawer.
    press({40, 300});
    move({200, 300});
    EXPECT_EQ(drawer->drag().phase, LeadingDrawerDrag::Phase::rejected);
    release({200, 300});
    EXPECT_FALSE(drawer->isOpen());

    press({10, 100});
    move({18, 130}); // more vertical: rejected for the whole gesture
    move({300, 130});
    release({300, 130});
    EXPECT_FALSE(drawer->isOpen());
}

TEST_F(Drawer, FlingsDecideByDirection)
{
    // 40 of 340 points is far below half, so position alone would close; only the speed of the
    // last move opens it.
    press({5, 300});
    move({20, 300}, 10ms);
    move({45, 300}, 10ms); // 2500 points a second away from the edge, 40 points showing
    release({45, 300});
    EXPECT_TRUE(drawer->isOpen());
    settle();

    // Open: a drag towards the edge starting anywhere, here over the drawer, closes it.
    press({300, 300});
    // 70 points back leaves 270 of 340 showing, about 0.79, which by position would stay open. The
    // last 30 points in 10 ms make 3000 points a second towards the edge.
    move({260, 300}, 10ms);
    move({230, 300}, 10ms);
    release({230, 300});
    EXPECT_FALSE(drawer->isOpen()) << "a fling towards the edge closes with most of the drawer showing";
}

TEST_F(Drawer, ScrimClickKeyboardAndOutsideChanges)
{
    QSignalSpy changes(drawer.get(), &InteractiveLeadingDrawer::openChanged);
    drawer->setOpen(true);
    EXPECT_TRUE(drawer->animating());
    settle();
    // The open drawer ends at 340, so a point at 380 lies on the scrim.
    QTest::mouseClick(under({380, 300}), Qt::LeftButton);
    EXPECT_FALSE(drawer->isOpen());

    drawer->setToggleShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Qt matches a shortcut only in the active window, so the key click below depends on this
    // wait.
    drawer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(drawer.get()));
    content->setFocus();
    QTest::keyClick(content, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(drawer->isOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(drawer->isOpen());
    // One change each for setOpen, the scrim click, the shortcut and Escape: a change made by code
    // is announced like one made by the user.
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(Drawer, BusyAndCanOpenHoldTheDrawer)
{
    drawer->setCanOpen(false);
    press({5, 300});
    move({250, 300});
    release({250, 300});
    EXPECT_FALSE(drawer->isOpen());

    // setCanOpen(false) holds back the gesture only; setOpen still opens the drawer.
    drawer->setOpen(true);
    settle();
    // A drag already tracking freezes at the committed state when the drawer turns busy.
    press({300, 300});
    // 200 points back leaves 140 of 340, about 0.41. Were the drag still counted at release, the
    // drawer would close.
    move({100, 300});
    EXPECT_TRUE(drawer->dragging());
    drawer->setBusy(true);
    EXPECT_FALSE(drawer->dragging());
    EXPECT_DOUBLE_EQ(drawer->progress(), 1.0);
    release({100, 300});
    EXPECT_TRUE(drawer->isOpen());
    QTest::mouseClick(under({380, 300}), Qt::LeftButton);
    EXPECT_TRUE(drawer->isOpen()) << "a busy drawer ignores the scrim";

    drawer->setBusy(false);
    drawer->setCanOpen(false);
    press({300, 300});
    move({50, 300});
    release({50, 300});
    EXPECT_FALSE(drawer->isOpen()) << "closing is always allowed";
}

TEST_F(Drawer, ACancelledGestureReturnsToTheCommittedState)
{
    press({5, 300});
    move({200, 300});
    // 195 of 340 points is past half, so a release would have opened. After the cancel the drag is
    // back to its default value, and the late release below changes nothing.
    drawer->cancelGesture();
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_EQ(drawer->drag(), LeadingDrawerDrag{});
    settle();
    EXPECT_DOUBLE_EQ(drawer->progress(), 0.0);
    release({200, 300});
    EXPECT_FALSE(drawer->isOpen());
}

TEST_F(Drawer, RightToLeftMirrorsAndReducedMotionFades)
{
    drawer->setLayoutDirection(Qt::RightToLeft);
    // The leading edge is now the right one, 5 points away. Moving to 150 shows 245 points: the
    // open position is 400 - 340 = 60, and the 95 points still hidden push the drawer to 155.
    press({395, 300});
    move({150, 300});
    EXPECT_TRUE(drawer->dragging());
    EXPECT_EQ(drawer->drawerGeometry().x(), 60 + (340 - 245));
    release({150, 300});
    EXPECT_TRUE(drawer->isOpen());
    settle();
    EXPECT_EQ(drawer->drawerGeometry(), QRect(60, 0, 340, 600));

    drawer->setOpen(false);
    settle();
    drawer->setLayoutDirection(Qt::LeftToRight);
    Theme::setTraits({.reduceMotion = true});
    // Progress goes to opacity instead of position: 85 of 340 is 0.25, below half, so the release
    // closes.
    press({5, 300});
    move({90, 300});
    EXPECT_EQ(drawer->drawerGeometry().x(), 0) << "with reduced motion the drawer does not slide";
    EXPECT_NEAR(drawer->drawerOpacity(), 85.0 / 340, 1e-9);
    release({90, 300});
    EXPECT_FALSE(drawer->isOpen());
}

} // namespace
