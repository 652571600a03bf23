/*
 * Checks the time and staleness helpers that asynchronous code relies on. A manual clock moves
 * only when told to, so sleeps, backoff and notices are tested in exact milliseconds without
 * waiting; the system clock is tested with loose bounds. Sleeps can end early through a
 * cancellation token. A generation guard remembers counters and an owner, and turns stale when one
 * of those counters moves or the owner dies.
 */
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/base/TransientNotice.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace tessary {
namespace {

// The clock and the log are used by reference and pointer after a suspension, so both must outlive
// the coroutine.
QCoro::Task<> sleepThenRecord(Clock& clock, std::chrono::milliseconds d, std::vector<int>* log, int tag)
{
    co_await clock.sleep(d);
    log->push_back(tag);
}

TEST(ManualClock, ResumesSleepersInDeadlineOrderOnlyWhenTimePasses)
{
    ManualClock clock;
    std::vector<int> log;
    // A QCoro task starts at once and runs to its first suspension, so all three sleeps are
    // registered in this order before time moves. The longest comes first, to tell deadline order
    // from order of registration.
    auto a = sleepThenRecord(clock, 2000ms, &log, 2);
    auto b = sleepThenRecord(clock, 1000ms, &log, 1);
    auto c = sleepThenRecord(clock, 0ms, &log, 0);
    EXPECT_EQ(log, (std::vector<int>{0}));
    EXPECT_EQ(clock.pendingSleepers(), 2);

    clock.advance(999ms);
    EXPECT_EQ(log, (std::vector<int>{0}));
    // One step from 999 to 2499 ms passes both deadlines, 1000 and 2000, and must still wake the
    // earlier sleeper first.
    clock.advance(1500ms);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(clock.monotonic(), 2499ms);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 1, 1), QTime(12, 0, 2, 499), QTimeZone::utc()));
    // The clock records each requested duration in call order, including the zero sleep that never
    // waited.
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{2000ms, 1000ms, 0ms}));
}

QCoro::Task<> backoff(Clock& clock, int rounds)
{
    std::chrono::milliseconds d = 1s;
    for (int i = 0; i < rounds; ++i) {
        co_await clock.sleep(d);
        // Doubling 8 s would give 16 s, so the cap sets the fifth and sixth waits to 15 s; the six
        // together make 45 s.
        d = std::min<std::chrono::milliseconds>(d * 2, 15s);
    }
}

TEST(ManualClock, AutoAdvanceRunsWaitsInstantly)
{
    ManualClock clock;
    clock.setAutoAdvance(true);
    test::runTask(backoff(clock, 6));
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 15s, 15s}));
    EXPECT_EQ(clock.monotonic(), 45s);
}

TEST(SystemClock, MonotonicNeverGoesBackAndSleepWaits)
{
    Clock& clock = Clock::system();
    const auto before = clock.monotonic();
    test::runTask(clock.sleep(5ms));
    EXPECT_GE(clock.monotonic() - before, 5ms);
    EXPECT_EQ(clock.now().timeSpec(), Qt::UTC);
}

QCoro::Task<> sleepUnlessCancelled(Clock& clock, std::chrono::milliseconds d, CancellationToken cancel, bool* done)
{
    co_await clock.sleep(d, std::move(cancel));
    *done = true;
}

TEST(ManualClock, ACancelledSleepEndsAtOnceAndLeavesNoSleeper)
{
    ManualClock clock;
    CancellationToken cancel;
    bool cancelledDone = false, timedDone = false;
    auto a = sleepUnlessCancelled(clock, 20s, cancel, &cancelledDone);
    auto b = sleepUnlessCancelled(clock, 1s, CancellationToken(), &timedDone);
    EXPECT_EQ(clock.pendingSleepers(), 2);
    // Cancelling removes the sleeper at once but only queues its resumption, which is why the
    // count falls before the flag is set.
    cancel.cancel();
    EXPECT_FALSE(cancelledDone); // resumed from the event loop, not inside cancel()
    EXPECT_EQ(clock.pendingSleepers(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelledDone);
    EXPECT_EQ(clock.monotonic(), 0ms);
    clock.advance(1s);
    EXPECT_TRUE(timedDone);
    cancel.cancel(); // after the end: nothing to resume

    // With a token that is already cancelled the sleep never suspends, so the flag is set before
    // the call returns, with no event loop involved.
    bool already = false;
    auto c = sleepUnlessCancelled(clock, 5s, cancel, &already);
    EXPECT_TRUE(already);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(SystemClock, ACancelledSleepEndsLongBeforeItsTime)
{
    Clock& clock = Clock::system();
    CancellationToken cancel;
    QTimer::singleShot(10, [cancel] { cancel.cancel(); });
    const auto before = clock.monotonic();
    test::runTask(clock.sleep(60s, cancel));
    // The bound is far above the 10 ms timer, for slow machines, and far below the 60 s sleep, so
    // only a real early end passes.
    EXPECT_LT(clock.monotonic() - before, 5s);
    test::runTask(clock.sleep(5ms, CancellationToken()));
    EXPECT_GE(clock.monotonic() - before, 5ms);
}

TEST(GenerationGuard, StaleOnceAnyCapturedCounterMovesOrOwnerDies)
{
    auto owner = std::make_unique<QObject>();
    Generation chat, stream, other;
    GenerationGuard guard(owner.get(), {&chat, &stream});
    EXPECT_TRUE(guard.isCurrent());
    other.advance();
    EXPECT_TRUE(guard.isCurrent());
    // advance() returns the new number, while the guard still reports the one it captured, 0.
    EXPECT_EQ(stream.advance(), 1);
    EXPECT_FALSE(guard.isCurrent());
    EXPECT_EQ(guard.captured(stream), 0);

    GenerationGuard fresh(owner.get(), {&chat, &stream});
    EXPECT_TRUE(fresh);
    // No counter moves here: the owner's death alone makes the guard stale, and asking it
    // afterwards must not touch the dead object.
    owner.reset();
    EXPECT_FALSE(fresh.isCurrent());
    EXPECT_FALSE(fresh.ownerAlive());
}

// Eight seconds from the last showing, in numbers: shown at 7,999 ms, gone at 8,000 ms; shown again 5 s
// in, it lasts 8 s from then and ends once.
TEST(TransientNotice, LastsEightSecondsFromItsLastShowingAndEndsOnce)
{
    ManualClock clock;
    TransientNotice notice(clock);
    int ended = 0;
    QObject::connect(&notice, &TransientNotice::ended, [&] { ++ended; });

    notice.show();
    clock.advance(std::chrono::milliseconds(7999));
    EXPECT_TRUE(notice.shown());
    EXPECT_EQ(ended, 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(notice.shown());
    EXPECT_EQ(ended, 1);

    notice.show();
    clock.advance(std::chrono::milliseconds(5000));
    notice.show();
    // This step passes 8 s after the first showing, so a wait left over from that showing would
    // end the notice too early.
    clock.advance(std::chrono::milliseconds(7999));
    EXPECT_TRUE(notice.shown()) << "13 s after the first showing, 8 s less a millisecond after the second";
    EXPECT_EQ(ended, 1);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(notice.shown());
    EXPECT_EQ(ended, 2);
    clock.advance(std::chrono::milliseconds(60'000));
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(clock.pendingSleepers(), 0) << "nothing waits once it has ended";
}

} // namespace
} // namespace tessary
