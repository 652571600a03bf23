/*
 * Drives the start-up cover's state by hand: the clock stands still at 1000, so no test waits for
 * real time. Each case changes fields of `in`, sends them through apply() and reads the phase and
 * the pending wake that result. Where a timer would fire, elapse() hands the pending wake's
 * generation back instead. The last test stands apart from that state and checks the avatar's
 * frame calculation alone.
 */
#include "Tessary/app/QuibbStartupPresentation.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

struct PresentationFixture : ::testing::Test {
    qint64 now = 1000;
    QuibbStartupPresentation cover{[this] { return now; }};
    QuibbStartupPresentation::Inputs in;

    void SetUp() override
    {
        in.token = QStringLiteral("tok");
        in.hasCompletedOnboarding = true;
        in.accessAllowed = std::nullopt;
        in.assistantAppearanceKnown = true;
    }
    void apply() { cover.update(in); }
    // The assertion leaves this function before an absent wake is dereferenced.
    void elapse()
    {
        ASSERT_TRUE(cover.pendingWake());
        cover.wake(cover.pendingWake()->generation);
    }
};

} // namespace

TEST_F(PresentationFixture, WaitsThenDocksAndFinishesForTheSession)
{
    apply();
    EXPECT_TRUE(cover.isVisible());
    EXPECT_TRUE(cover.hidesContent());
    // This first wake is the slow-hint timer: 5000 ms of waiting, after which showSlowHint() turns
    // true.
    EXPECT_EQ(cover.pendingWake()->milliseconds, 5000);

    in.accessAllowed = true;
    in.hasPresentedHistory = true;
    apply();
    EXPECT_TRUE(cover.docking());
    EXPECT_FALSE(cover.hidesContent());
    EXPECT_EQ(cover.dockingStartedAt(), 1000);
    // Docking replaces the 5000 ms wait with its own 450 ms one, so the hint can no longer come
    // up.
    EXPECT_EQ(cover.pendingWake()->milliseconds, 450);
    EXPECT_FALSE(cover.showSlowHint());
    elapse();
    EXPECT_TRUE(cover.finished());
    EXPECT_FALSE(cover.isVisible());

    // History reloading later does not bring the cover back.
    in.hasPresentedHistory = false;
    apply();
    EXPECT_FALSE(cover.isVisible());

    // A new session runs it again.
    in.token = QStringLiteral("other");
    apply();
    EXPECT_TRUE(cover.isVisible());
    EXPECT_FALSE(cover.finished());
}

TEST_F(PresentationFixture, SlowOpeningShowsTheHintAndAKeyChangeRestartsTheWait)
{
    apply();
    // Kept before the wake is used up, to be replayed after the key change as a timer that fires
    // late.
    const auto first = cover.pendingWake()->generation;
    elapse();
    EXPECT_TRUE(cover.showSlowHint());

    // A stale wake does nothing after a restart.
    in.token = QStringLiteral("tok-2");
    apply();
    EXPECT_FALSE(cover.showSlowHint());
    cover.wake(first);
    EXPECT_FALSE(cover.showSlowHint());
}

TEST_F(PresentationFixture, IneligibleStatesShowNoCover)
{
    const auto check = [&](auto change) {
        SetUp();
        change();
        apply();
        EXPECT_FALSE(cover.isVisible());
    };
    check([&] { in.mainChatSelected = false; });
    check([&] { in.liveVoiceRequestToken = QStringLiteral("tok"); });
    check([&] { in.liveVoiceIdle = false; });
    check([&] { in.hasCompletedOnboarding = false; });
    check([&] { in.hasPresentedHistory = true; });
    check([&] { in.accessAllowed = false; });
    check([&] { in.accessError = QStringLiteral("x"); });
    check([&] { in.storeErrorMessage = QStringLiteral("x"); });
}

TEST_F(PresentationFixture, AccessDeniedWhileWaitingRemovesTheCoverAtOnce)
{
    apply();
    in.accessAllowed = false;
    apply();
    // Unlike the arrival of history, a refusal skips docking: no cover and no wake are left
    // behind.
    EXPECT_FALSE(cover.isVisible());
    EXPECT_FALSE(cover.presented());
    EXPECT_FALSE(cover.pendingWake());
}

TEST_F(PresentationFixture, ReduceMotionDocksInAFifthOfASecond)
{
    in.reduceMotion = true;
    apply();
    in.hasPresentedHistory = true;
    apply();
    EXPECT_EQ(cover.pendingWake()->milliseconds, 200);
}

TEST(QuibbStartupAvatar, BobScaleAndPath)
{
    const QPointF origin(500, 430), dest(500, 48);
    // With no docking time the avatar rests near its origin. At 0.8 the bob is 6, and since y
    // grows downwards the centre is drawn at 430 - 6 = 424.
    const auto resting = QuibbStartupAvatar::frame(0.8, std::nullopt, false, true, origin, dest);
    EXPECT_NEAR(resting.bob, 6, 1e-9);
    EXPECT_DOUBLE_EQ(resting.scale, 1.55);
    EXPECT_NEAR(resting.centre.y(), 430 - 6, 1e-9);

    // 0.45 is the whole 450 ms dock in seconds, so the flight has ended: scale back to 1, no bob
    // left, and the centre exactly on the destination.
    const auto docked = QuibbStartupAvatar::frame(0.8, 0.45, false, true, origin, dest);
    EXPECT_DOUBLE_EQ(docked.scale, 1.0);
    EXPECT_NEAR(docked.bob, 0, 1e-9);
    EXPECT_EQ(docked.centre, dest);

    // With the third argument true the avatar stays at its origin even 0.3 into docking, and does
    // not bob.
    const auto still = QuibbStartupAvatar::frame(0.8, 0.3, true, true, origin, dest);
    EXPECT_EQ(still.bob, 0);
    EXPECT_EQ(still.centre, origin);
    EXPECT_EQ(QuibbStartupAvatar::frame(0.8, std::nullopt, false, false, origin, dest).bob, 0);
}
