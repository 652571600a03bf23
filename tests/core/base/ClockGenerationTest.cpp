#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace tessary {
namespace {

QCoro::Task<> sleepThenRecord(Clock& clock, std::chrono::milliseconds d, std::vector<int>* log, int tag)
{
    co_await clock.sleep(d);
    log->push_back(tag);
}

TEST(ManualClock, ResumesSleepersInDeadlineOrderOnlyWhenTimePasses)
{
    ManualClock clock;
    std::vector<int> log;
    auto a = sleepThenRecord(clock, 2000ms, &log, 2);
    auto b = sleepThenRecord(clock, 1000ms, &log, 1);
    auto c = sleepThenRecord(clock, 0ms, &log, 0);
    EXPECT_EQ(log, (std::vector<int>{0}));
    EXPECT_EQ(clock.pendingSleepers(), 2);

    clock.advance(999ms);
    EXPECT_EQ(log, (std::vector<int>{0}));
    clock.advance(1500ms);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(clock.monotonic(), 2499ms);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 1, 1), QTime(12, 0, 2, 499), QTimeZone::utc()));
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{2000ms, 1000ms, 0ms}));
}

QCoro::Task<> backoff(Clock& clock, int rounds)
{
    std::chrono::milliseconds d = 1s;
    for (int i = 0; i < rounds; ++i) {
        co_await clock.sleep(d);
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

TEST(GenerationGuard, StaleOnceAnyCapturedCounterMovesOrOwnerDies)
{
    auto owner = std::make_unique<QObject>();
    Generation chat, stream, other;
    GenerationGuard guard(owner.get(), {&chat, &stream});
    EXPECT_TRUE(guard.isCurrent());
    other.advance();
    EXPECT_TRUE(guard.isCurrent());
    EXPECT_EQ(stream.advance(), 1);
    EXPECT_FALSE(guard.isCurrent());
    EXPECT_EQ(guard.captured(stream), 0);

    GenerationGuard fresh(owner.get(), {&chat, &stream});
    EXPECT_TRUE(fresh);
    owner.reset();
    EXPECT_FALSE(fresh.isCurrent());
    EXPECT_FALSE(fresh.ownerAlive());
}

} // namespace
} // namespace tessary
