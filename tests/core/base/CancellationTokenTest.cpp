/*
 * Checks that copies of a cancellation token share one state, so cancelling either runs the
 * callbacks registered through the other, in order and once.
 */
#include "TessaryCore/base/CancellationToken.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace tessary {
namespace {

TEST(CancellationToken, CallbacksRunOnceAndThoseAddedLateRunAtOnceWhileRemovedOnesNeverRun)
{
    CancellationToken token;
    const CancellationToken copy = token;
    std::vector<QString> ran;
    token.onCancel([&ran] { ran.push_back(QStringLiteral("kept")); });
    const quint64 removed = token.onCancel([&ran] { ran.push_back(QStringLiteral("removed")); });
    // A callback may take back another one while cancellation runs them.
    token.onCancel([&ran, token, removed] {
        // The outer code has already taken this callback out, so this removal finds nothing and
        // must do no harm.
        ran.push_back(QStringLiteral("remover"));
        token.removeCallback(removed);
    });
    token.removeCallback(removed);
    EXPECT_FALSE(copy.isCancelled());

    copy.cancel();
    copy.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(ran, (std::vector<QString>{"kept", "remover"}));

    // The id 0 tells the caller that the callback has already run and was not stored.
    EXPECT_EQ(token.onCancel([&ran] { ran.push_back(QStringLiteral("late")); }), 0u);
    EXPECT_EQ(ran.back(), QStringLiteral("late"));
}

} // namespace
} // namespace tessary
