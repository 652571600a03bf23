/*
 * Checks how a coroutine takes the answer of a call that may no longer be wanted when it arrives.
 * A guard is built before the call goes out and captures the owner, its generation, the account
 * token and a cancellation token. The held client keeps each call pending until the test answers
 * it, so the test can change one of these in between. The answer then shows its value or failure
 * only if the guard still holds, while ownership of the generation is asked separately for
 * cleaning up.
 */
#include "TessaryCore/base/Completion.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "tests/support/HeldClient.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>

namespace tessary {
namespace {

// A store in the usual shape: each load takes a new generation, shows loading, and applies its
// answer only while it is wanted; the loading flag is cleared by the load that still owns it.
class ListStore : public QObject {
public:
    // The token is passed as a function because it is read again when the answer arrives, to
    // compare it with the one at the start.
    ListStore(HeldClient& client, std::function<QString()> token) : client_(client), token_(std::move(token)) { }

    QCoro::Task<> load(CancellationToken cancel = {})
    {
        // Advancing comes first, so older loads turn stale and the guard below captures this
        // load's own number.
        generation_.advance();
        loading = true;
        auto guard = GenerationGuard(this, {&generation_}).account(token_).cancelledBy(std::move(cancel));
        auto request = client_.fetch();
        auto answer = co_await guardedAwait(std::move(guard), std::move(request));
        // This looks at the generation, not at account or cancellation: a load dropped for those
        // reasons still clears its flag, but one replaced by a newer load does not. Naming the
        // counter through a pointer to member reads nothing from a store that may be gone.
        if (answer.owns(&ListStore::generation_))
            loading = false;
        // A stale answer never counts as failed, so an old request can't raise an error here.
        if (answer.failed()) {
            error = true;
            co_return;
        }
        // No check of its own: reading a stale answer ends the load.
        value = *answer;
        ++applied;
    }
    // Saving does not advance the generation, so it leaves a running load valid, though a load
    // started meanwhile makes the save stale.
    QCoro::Task<> save()
    {
        auto guard = GenerationGuard(this, {&generation_}).account(token_);
        auto request = client_.send();
        auto answer = co_await guardedAwait(std::move(guard), std::move(request));
        if (!answer)
            co_return;
        answer.value();
        ++saved;
    }
    void advance() { generation_.advance(); }

    QString value;
    bool loading = false;
    bool error = false;
    int applied = 0;
    int saved = 0;

private:
    HeldClient& client_;
    std::function<QString()> token_;
    Generation generation_;
};

// The store's lambda holds this, so a fixture must stay where it was built. The store is declared
// last and so destroyed first, while the client and token it refers to still exist.
struct Fixture {
    HeldClient client;
    QString token = QStringLiteral("token-a");
    std::unique_ptr<ListStore> store = std::make_unique<ListStore>(client, [this] { return token; });
};

TEST(GuardedAwait, HandsBackTheValueTheFailureAndTheEndOfAVoidCall)
{
    Fixture f;
    auto first = f.store->load();
    EXPECT_TRUE(f.store->loading);
    // The client resumes the waiting coroutine inside this call, so the results can be checked on
    // the next line.
    f.client.answer(0, QStringLiteral("boards"));
    EXPECT_EQ(f.store->value, u"boards");
    EXPECT_FALSE(f.store->loading);

    auto second = f.store->load();
    // The index counts pending calls only; the first call has been answered, so the second is now
    // at 0.
    f.client.fail(0, std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_TRUE(f.store->error);
    EXPECT_FALSE(f.store->loading);
    // A failed reload keeps the value of the last good one.
    EXPECT_EQ(f.store->value, u"boards");

    auto saving = f.store->save();
    EXPECT_EQ(f.store->saved, 0);
    f.client.confirm(0);
    EXPECT_EQ(f.store->saved, 1);
    EXPECT_EQ(f.client.pending(), 0);
}

// The three ways an answer stops being wanted while its call is out.
struct StaleCase {
    // The test compares this name with "newer request" to choose its expectation, so a renamed
    // case must be changed there too.
    const char* name;
    std::function<void(Fixture&)> whileWaiting;
    // When set, the store no longer exists after the change and must not be read.
    bool ownerGone;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const StaleCase& c, std::ostream* out)
{
    *out << c.name;
}

class GuardedAwaitStale : public testing::TestWithParam<StaleCase> { };

TEST_P(GuardedAwaitStale, DropsTheAnswerAndFailureAndStillLetsTheOwnerCleanUp)
{
    for (const bool fails : {false, true}) {
        Fixture f;
        auto task = f.store->load();
        GetParam().whileWaiting(f);
        if (fails)
            f.client.fail(0, std::make_exception_ptr(std::runtime_error("offline")));
        else
            f.client.answer(0, QStringLiteral("old"));
        if (GetParam().ownerGone)
            continue; // under the sanitizer, any touch of the gone store fails here
        EXPECT_EQ(f.store->applied, 0) << GetParam().name;
        EXPECT_TRUE(f.store->value.isEmpty()) << GetParam().name;
        EXPECT_FALSE(f.store->error) << GetParam().name;
        // Only the advanced generation takes the flag away from this load. No second load runs in
        // that case, so nobody clears it and it stays true.
        EXPECT_EQ(f.store->loading, std::string(GetParam().name) == "newer request") << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardedAwaitStale,
                         testing::Values(StaleCase{"account switch",
                                                   [](Fixture& f) { f.token = QStringLiteral("token-b"); }, false},
                                         // The newer request's loading flag is its own: the old answer leaves it alone.
                                         StaleCase{"newer request", [](Fixture& f) { f.store->advance(); }, false},
                                         StaleCase{"owner gone", [](Fixture& f) { f.store.reset(); }, true}),
                         [](const auto& info) {
                             // GoogleTest allows no spaces in the names of parameterized tests, so
                             // they become underscores.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(GuardedAwait, OfTwoLoadsOnlyTheNewestAppliesWhicheverAnswersFirst)
{
    for (const bool newestFirst : {true, false}) {
        Fixture f;
        auto older = f.store->load();
        auto newer = f.store->load();
        // Two calls are pending, the older at 0 and the newer at 1. Once either is answered, the
        // other is at 0, which is why the second answer below always uses 0.
        f.client.answer(newestFirst ? 1 : 0, newestFirst ? QStringLiteral("new") : QStringLiteral("old"));
        // The older answer must leave the flag alone, because the newer load is still out.
        EXPECT_EQ(f.store->loading, !newestFirst);
        f.client.answer(0, newestFirst ? QStringLiteral("old") : QStringLiteral("new"));
        EXPECT_EQ(f.store->value, u"new");
        EXPECT_EQ(f.store->applied, 1);
        EXPECT_FALSE(f.store->loading);
    }
}

TEST(GuardedAwait, ACancelledLoadOrACallThatStoppedAsCancelledAppliesNothingButEndsLoading)
{
    {
        Fixture f;
        CancellationToken cancel;
        auto task = f.store->load(cancel);
        cancel.cancel();
        f.client.answer(0, QStringLiteral("late"));
        EXPECT_EQ(f.store->applied, 0);
        EXPECT_FALSE(f.store->loading);
    }
    {
        Fixture f;
        auto task = f.store->load();
        // A call that fails with CancellationError is treated as cancelled rather than failed, so
        // no error is shown.
        f.client.fail(0, std::make_exception_ptr(CancellationError()));
        EXPECT_FALSE(f.store->error);
        EXPECT_FALSE(f.store->loading);
    }
}

TEST(GuardedAwait, WorkOfAnOwnerAloneIsWantedWhileItLivesAndUntilItIsCancelled)
{
    HeldClient client;
    auto owner = std::make_unique<QObject>();
    CancellationToken cancel;
    // The coroutine reaches the client through the lambda's captures, so the lambda itself must
    // outlive the tasks it starts.
    auto call = [&](QObject* who, CancellationToken token) -> QCoro::Task<bool> {
        auto request = client.fetch();
        auto answer = co_await guardedAwait(who, std::move(request), std::move(token));
        co_return bool(answer);
    };
    auto kept = call(owner.get(), {});
    client.answer(0, QStringLiteral("x"));
    EXPECT_TRUE(test::runTask(std::move(kept)));
    auto cancelled = call(owner.get(), cancel);
    cancel.cancel();
    client.answer(0, QStringLiteral("x"));
    EXPECT_FALSE(test::runTask(std::move(cancelled)));
    auto orphaned = call(owner.get(), {});
    // The owner dies while the call is out, and the answer below must be turned down without using
    // the dead pointer.
    owner.reset();
    client.answer(0, QStringLiteral("x"));
    EXPECT_FALSE(test::runTask(std::move(orphaned)));
}

TEST(GuardedAwait, AStaleAnswerHoldsNothingAndAVoidOneIsDroppedToo)
{
    Fixture f;
    auto saving = f.store->save();
    f.token = QStringLiteral("token-b");
    f.client.confirm(0);
    EXPECT_EQ(f.store->saved, 0);

    QObject owner;
    // With no counters given, the guard depends on its owner alone until a token is added.
    GenerationGuard guard(&owner, {});
    // Built by hand with both a value and an exception: while the guard holds, the exception wins
    // and value() rethrows it.
    GuardedAnswer<QString> failed(guard.cancelledBy(CancellationToken()), QStringLiteral("x"),
                                  std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_TRUE(failed.failed());
    CancellationToken fired;
    fired.cancel();
    // The same contents under a cancelled guard: staleness comes before failure, so the exception
    // is no longer handed out and value() throws CancellationError instead.
    GuardedAnswer<QString> dropped(GenerationGuard(&owner, {}).cancelledBy(fired), QStringLiteral("x"),
                                   std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_TRUE(dropped.stale());
    EXPECT_FALSE(dropped.failed());
    EXPECT_EQ(dropped.failure(), nullptr);
    EXPECT_THROW(dropped.value(), CancellationError);
    EXPECT_THROW(failed.value(), std::runtime_error);
}

} // namespace
} // namespace tessary
