/*
 * Drives task controls against a fake client that records requests and lets the test decide when
 * and how each is answered. A toggle or check is started first, its request is answered or failed,
 * and runTask then carries the operation to its end, which lets the tests look at the control in
 * between. The first two tests follow a single control through success, refusal, failure and
 * recheck. The last one covers the collection that keeps one control per task id and merges
 * fetched pages into it.
 */
#include "TessaryCore/google/NativeGoogleTaskControl.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Status = NativeGoogleTask::Status;
// The slash shows that the id reaches the client exactly as given, since the first test compares
// the recorded argument with this value.
const QString list = QStringLiteral("list/1");
const QString token = QStringLiteral("tok");

// The default title matters: answers that use another title reveal whether the control took over
// the stored task or just its status.
NativeGoogleTask task(QString id, Status status, QString title = QStringLiteral("Pay rent"))
{
    NativeGoogleTask t;
    t.id = std::move(id);
    t.status = status;
    t.title = std::move(title);
    return t;
}

// Success is judged by comparing the status in the answer with the one asked for, not by the
// request having gone through.
TEST(GoogleTaskControl, AStatusChangeShowsOnlyWhatTheBackendStored)
{
    struct Case {
        const char* name;
        Status from;
        std::optional<Status> answered; // none: the request fails
        Status shown;
        QString notice;
        // Set just for the failed request. An answer with the old status is a definite result, so
        // it is not uncertain.
        bool uncertain;
    };
    const std::vector<Case> cases{
        {"completed", Status::needsAction, Status::completed, Status::completed, "Task completed.", false},
        {"reopened", Status::completed, Status::needsAction, Status::needsAction, "Task reopened.", false},
        // The backend kept the old status: no success of either kind.
        {"completion not applied", Status::needsAction, Status::needsAction, Status::needsAction, "Change not applied.",
         false},
        {"reopening not applied", Status::completed, Status::completed, Status::completed, "Change not applied.",
         false},
        {"failed", Status::needsAction, std::nullopt, Status::needsAction, "Change unconfirmed.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGoogleClient client;
        auto control = NativeGoogleTaskControl::create(task(QStringLiteral("t1"), c.from), client);
        // The operation is held, not awaited. Its request is already recorded before runTask is
        // called, which is what makes the busy state below observable.
        auto run = control->toggleCompletion(list, token);
        ASSERT_EQ(client.statusChanges.size(), 1u);
        EXPECT_EQ(client.statusChanges[0].get<0>(), list);
        EXPECT_EQ(client.statusChanges[0].get<2>(),
                  c.from == Status::needsAction ? Status::completed : Status::needsAction);
        EXPECT_TRUE(control->busy());
        EXPECT_EQ(control->task().status, c.from) << "never optimistic";
        // This call can run to its end without an answer, because a busy control returns without
        // asking the client.
        runTask(control->toggleCompletion(list, token));
        EXPECT_EQ(client.statusChanges.size(), 1u) << "a second tap while busy sends nothing";
        // The accepted toggle raised the revision once, before any answer came. The ignored second
        // tap left it alone.
        EXPECT_EQ(control->revision(), 1);
        if (c.answered)
            client.statusChanges[0].answer(task(QStringLiteral("t1"), *c.answered, QStringLiteral("Pay rent!")));
        else
            client.statusChanges[0].failStatus(409);
        runTask(std::move(run));
        EXPECT_FALSE(control->busy());
        EXPECT_EQ(control->task().status, c.shown);
        EXPECT_EQ(control->notice(), c.notice);
        EXPECT_EQ(control->uncertain(), c.uncertain);
        EXPECT_EQ(control->task().title, c.answered ? QStringLiteral("Pay rent!") : QStringLiteral("Pay rent"));
    }
}

// After a failure nobody knows what the backend stored, so further toggles are refused until a
// status read succeeds.
TEST(GoogleTaskControl, AnUnconfirmedChangeWaitsForASuccessfulCheck)
{
    FakeGoogleClient client;
    auto control = NativeGoogleTaskControl::create(task(QStringLiteral("t1"), Status::needsAction), client);
    auto change = control->toggleCompletion(list, token);
    client.statusChanges[0].failStatus(500);
    runTask(std::move(change));

    runTask(control->toggleCompletion(list, token));
    EXPECT_EQ(client.statusChanges.size(), 1u);
    EXPECT_EQ(control->revision(), 1) << "a refused change raises nothing";

    // A failed check keeps the change unconfirmed; the earlier notice stays while it runs.
    auto check = control->checkStatus(list, token);
    EXPECT_EQ(control->notice(), QStringLiteral("Change unconfirmed."));
    client.taskReads[0].failStatus(401);
    runTask(std::move(check));
    EXPECT_TRUE(control->uncertain());
    EXPECT_EQ(control->notice(), QStringLiteral("Couldn’t check status. Try checking again."));
    // The check raised the revision as well, from 1 to 2, even though it failed.
    EXPECT_EQ(control->revision(), 2);

    auto recheck = control->checkStatus(list, token);
    client.taskReads[1].answer(task(QStringLiteral("t1"), Status::completed));
    runTask(std::move(recheck));
    EXPECT_FALSE(control->uncertain());
    EXPECT_EQ(control->notice(), QStringLiteral("Status checked."));
    // The check adopts the stored status: the change that seemed to fail with 500 had been applied
    // after all.
    EXPECT_EQ(control->task().status, Status::completed);

    // Accepted again now that the uncertainty is gone. The task is completed at this point, so the
    // toggle asks for needsAction.
    auto reopen = control->toggleCompletion(list, token);
    EXPECT_FALSE(control->notice().has_value()) << "an accepted change clears the notice";
    client.statusChanges[1].answer(task(QStringLiteral("t1"), Status::needsAction));
    runTask(std::move(reopen));
    EXPECT_EQ(control->notice(), QStringLiteral("Task reopened."));
}

// Revisions recorded when a page is requested tell whether a control has changed since, in which
// case the fetched row is older than what the control knows.
TEST(GoogleTaskControl, AListPageRequestedBeforeAChangeCannotUndoIt)
{
    FakeGoogleClient client;
    NativeGoogleTaskControls controls(client);
    const auto idle = controls.control(task(QStringLiteral("idle"), Status::needsAction));
    const auto changed = controls.control(task(QStringLiteral("changed"), Status::needsAction));
    const auto running = controls.control(task(QStringLiteral("running"), Status::needsAction));
    EXPECT_EQ(controls.control(task(QStringLiteral("idle"), Status::completed)), idle) << "one control per id";

    // Has to be taken before the toggles below. Taken after them, the page would look newer than
    // the change to "changed" and could undo it.
    const auto recorded = controls.revisions();
    auto done = changed->toggleCompletion(list, token);
    client.statusChanges[0].answer(task(QStringLiteral("changed"), Status::completed));
    runTask(std::move(done));
    // Left unanswered so that this control is still busy when the page arrives.
    auto inFlight = running->toggleCompletion(list, token);

    // Four cases in one page: "idle" is untouched and takes the fetched status, "changed" has
    // moved on since the snapshot and keeps its own, "running" is busy and keeps its own, and
    // "new" gets a control.
    controls.applyFetched(
        {task(QStringLiteral("idle"), Status::completed), task(QStringLiteral("changed"), Status::needsAction),
         task(QStringLiteral("running"), Status::completed), task(QStringLiteral("new"), Status::completed)},
        recorded);
    EXPECT_EQ(idle->task().status, Status::completed);
    EXPECT_EQ(changed->task().status, Status::completed);
    EXPECT_EQ(running->task().status, Status::needsAction);
    ASSERT_TRUE(controls.find(QStringLiteral("new")));
    EXPECT_EQ(controls.find(QStringLiteral("new"))->task().status, Status::completed);

    client.statusChanges[1].answer(task(QStringLiteral("running"), Status::completed));
    runTask(std::move(inFlight));

    // An operation still completes after every page let go of its control.
    auto orphan = NativeGoogleTaskControl::create(task(QStringLiteral("gone"), Status::needsAction), client);
    // Watches the control without keeping it alive. After the reset, the pending operation is what
    // still holds it.
    const std::weak_ptr<NativeGoogleTaskControl> weak = orphan;
    auto last = orphan->toggleCompletion(list, token);
    orphan.reset();
    ASSERT_FALSE(weak.expired());
    // Index 2 because the client is shared: the requests for "changed" and "running" came first.
    client.statusChanges[2].answer(task(QStringLiteral("gone"), Status::completed));
    runTask(std::move(last));
    // Once the operation ends its hold is released, so a finished operation does not leave the
    // control behind.
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace tessary::test
