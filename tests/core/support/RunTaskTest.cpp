/*
 * Checks that runTask returns a task's value and rethrows its exception.
 */
#include "tests/support/RunTask.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QCoro::Task<int> failsAfterAWait()
{
    QTimer timer;
    // The short wait forces a suspension, so the exception is thrown after the event loop has
    // resumed the task.
    timer.start(1);
    co_await timer;
    throw std::runtime_error("boom");
}

QCoro::Task<int> answers()
{
    co_return 42;
}

TEST(RunTask, ReturnsTheValueAndRethrowsWhatTheTaskThrows)
{
    EXPECT_EQ(tessary::test::runTask(answers()), 42);
    EXPECT_THROW(tessary::test::runTask(failsAfterAWait()), std::runtime_error);
}

} // namespace
