/*
 * These tests drive a NativeTodoistDetailStore through loads, edits and completions against a fake
 * client that records each request and holds it open until the test answers it. A call such as
 * load or submit has already put its request in the client's list when it returns its task, so a
 * test first answers that entry and then lets runTask carry the task to its end. Between those two
 * steps the store is pending, which is where the tests for overlapping, reset and cancelled
 * requests do their work.
 */
#include "TessaryCore/notes/NativeTodoistDetailStore.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The token the store is loaded with throughout; the literal "other" stands for a second account
// wherever a mismatch is needed.
const QString todoistToken = QStringLiteral("tok");
// Compared letter for letter with the store's error, curly apostrophe included.
const QString unconfirmed = QStringLiteral("The change wasn’t confirmed. Refresh this task before trying again.");

// The default priority lies within p1 to p4, so an edit built from a title alone can be refused
// only for its title, its task or its token.
NativeTodoistEdit edit(const QString& content, const QString& priority = QStringLiteral("p2"))
{
    return NativeTodoistEdit{content, QString(), priority};
}

// A store showing task "t1" for the token.
struct Shown {
    // The binding `auto& [client, store]` in the first test relies on these being the only two
    // members, in this order; a third member would stop it compiling.
    FakeTodoistClient client;
    NativeTodoistDetailStore store;
    // The load asks for "t1", so a detail passed in must keep that id: an answer for another task
    // is treated as a failed load and would leave nothing shown.
    explicit Shown(NativeTodoistDetail detail = todoistDetail(QStringLiteral("t1")))
    {
        auto load = store.load(QStringLiteral("t1"), todoistToken, client);
        // The answer goes in before the task is run to its end. Afterwards client.reads holds one
        // entry, from which later counts start.
        client.reads.back().answer(detail);
        runTask(std::move(load));
    }
};

TEST(TodoistDetailStore, LoadsKeepTheShownTaskForItsOwnTokenAndIdOnly)
{
    Shown shown;
    auto& [client, store] = shown;
    ASSERT_TRUE(store.detail());
    // This refresh stays unanswered until the 404 below, so the checks in between see the store in
    // the middle of a load.
    auto refresh = store.load(QStringLiteral("t1"), todoistToken, client);
    EXPECT_TRUE(store.detail()) << "a refresh keeps the task on screen";
    EXPECT_TRUE(store.pending());
    // Nothing answers this second load, so it has to end by itself. The count stays at 2: one read
    // from Shown and one from the refresh.
    runTask(store.load(QStringLiteral("t1"), todoistToken, client));
    EXPECT_EQ(client.reads.size(), 2u) << "a second load while one runs sends nothing";
    client.reads.back().failStatus(404);
    runTask(std::move(refresh));
    EXPECT_EQ(store.error(), QStringLiteral("This task isn’t available here. You can still ask Quibb in chat."));
    EXPECT_TRUE(store.detail());

    // An answer for "t2" to a request for "t1" counts as a failed load: the general error appears
    // and t1 stays on screen.
    auto other = store.load(QStringLiteral("t1"), todoistToken, client);
    client.reads.back().answer(todoistDetail(QStringLiteral("t2")));
    runTask(std::move(other));
    EXPECT_EQ(store.error(), QStringLiteral("Couldn’t load task. Try again when you’re connected."));
    EXPECT_EQ(store.detail()->object.id, QStringLiteral("t1"));

    // The store carries over between the two pairs, so the second load meets "t9" under the first
    // token. In both passes the old task is gone as soon as the request is out, before its answer.
    for (const auto& [id, token] :
         {std::pair{QStringLiteral("t9"), todoistToken}, std::pair{QStringLiteral("t1"), QStringLiteral("other")}}) {
        auto fresh = store.load(id, token, client);
        EXPECT_FALSE(store.detail()) << "another task or account starts from nothing";
        EXPECT_EQ(store.account(), token);
        client.reads.back().answer(todoistDetail(id));
        runTask(std::move(fresh));
    }
}

TEST(TodoistDetailStore, RefusesChangesItMustNotSendAndSendsNothingForThem)
{
    NativeTodoistDetail recurring = todoistDetail(QStringLiteral("t1"));
    recurring.object.recurring = NativeTodoistRecurrence::flag(true);
    NativeTodoistDetail checked = todoistDetail(QStringLiteral("t1"));
    checked.object.checked = true;
    struct Refusal {
        const char* name;
        NativeTodoistDetail detail;
        // No edit means a request to complete the task.
        std::optional<NativeTodoistEdit> change;
        // The token handed to submit, not the one the task was loaded with.
        QString token;
    };
    // The title case has characters in it but nothing left once blanks are dropped, and the
    // priority case shows that the check is case-sensitive: "P1" is refused although "p1" is in
    // range.
    const std::vector<Refusal> cases{
        {"a title of spaces and line breaks", todoistDetail(QStringLiteral("t1")), edit(QStringLiteral(" \n ")),
         todoistToken},
        {"a priority outside p1 to p4", todoistDetail(QStringLiteral("t1")),
         edit(QStringLiteral("x"), QStringLiteral("P1")), todoistToken},
        {"a completion the guard refuses", recurring, std::nullopt, todoistToken},
        {"a completed task", checked, edit(QStringLiteral("x")), todoistToken},
        {"another account", todoistDetail(QStringLiteral("t1")), edit(QStringLiteral("x")), QStringLiteral("other")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown(c.detail);
        // No answer is queued here, as a refused change has no request to answer.
        EXPECT_FALSE(runTask(shown.store.submit(c.change, c.token, shown.client)));
        EXPECT_TRUE(shown.client.edits.empty());
        EXPECT_TRUE(shown.client.completions.empty());
        EXPECT_FALSE(shown.store.error());
    }
}

TEST(TodoistDetailStore, AChangeCountsOnlyWhenItsAnswerIsTheSameTask)
{
    {
        Shown shown;
        auto save = shown.store.submit(edit(QStringLiteral("Renamed")), todoistToken, shown.client);
        ASSERT_EQ(shown.client.edits.size(), 1u);
        // Entry 1 of the recorded call is the edit as it was sent.
        EXPECT_EQ(shown.client.edits[0].get<1>().content, QStringLiteral("Renamed"));
        // The completion would be allowed on its own; it is refused because the save above has not
        // been answered yet.
        EXPECT_FALSE(runTask(shown.store.submit(std::nullopt, todoistToken, shown.client))) << "one request at a time";
        shown.client.edits[0].answer(todoistDetail(QStringLiteral("t1"), QStringLiteral("Renamed")));
        EXPECT_TRUE(runTask(std::move(save)));
        EXPECT_EQ(shown.store.notice(), QStringLiteral("Changes saved"));
        EXPECT_EQ(shown.store.detail()->object.content, QStringLiteral("Renamed"));
        auto complete = shown.store.submit(std::nullopt, todoistToken, shown.client);
        // A completion is answered with a whole task detail, just as an edit is, and the checked
        // state on screen comes with it.
        NativeTodoistDetail done = todoistDetail(QStringLiteral("t1"));
        done.object.checked = true;
        shown.client.completions.back().answer(done);
        EXPECT_TRUE(runTask(std::move(complete)));
        EXPECT_EQ(shown.store.notice(), QStringLiteral("Task completed"));
        EXPECT_TRUE(shown.store.detail()->object.checked);
    }
    // Another task's answer, or a failure of any kind: the change is in doubt until a load succeeds.
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "a transport failure" : "another task's answer");
        Shown shown;
        auto save = shown.store.submit(edit(QStringLiteral("Renamed")), todoistToken, shown.client);
        if (failed)
            shown.client.edits[0].fail(APIError::networkError({}));
        else
            shown.client.edits[0].answer(todoistDetail(QStringLiteral("t2")));
        // In both passes submit gives false and the title stays "Task t1", since the store cannot
        // tell whether the service applied the edit.
        EXPECT_FALSE(runTask(std::move(save)));
        EXPECT_TRUE(shown.store.uncertain());
        EXPECT_EQ(shown.store.error(), unconfirmed);
        EXPECT_EQ(shown.store.detail()->object.content, QStringLiteral("Task t1"));
        // The doubt blocks further changes, so a change that may already have been applied is not
        // followed by another before the user has seen the task again.
        EXPECT_FALSE(runTask(shown.store.submit(edit(QStringLiteral("Again")), todoistToken, shown.client)));
        EXPECT_EQ(shown.client.edits.size(), 1u) << "nothing more is sent while in doubt";

        // Loads stay allowed while the change is in doubt, as they are the way out of it.
        auto failedRefresh = shown.store.load(QStringLiteral("t1"), todoistToken, shown.client);
        shown.client.reads.back().failStatus(500);
        runTask(std::move(failedRefresh));
        EXPECT_TRUE(shown.store.uncertain()) << "only a successful load clears the doubt";
        auto refresh = shown.store.load(QStringLiteral("t1"), todoistToken, shown.client);
        shown.client.reads.back().answer(todoistDetail(QStringLiteral("t1"), QStringLiteral("Renamed")));
        runTask(std::move(refresh));
        EXPECT_FALSE(shown.store.uncertain());
        // The notice differs from "Changes saved" because the refresh shows the task's present
        // state without confirming the earlier edit.
        EXPECT_EQ(shown.store.notice(),
                  QStringLiteral("Task refreshed. Check the details before making another change."));
        EXPECT_FALSE(shown.store.error());
    }
}

TEST(TodoistDetailStore, AChangeAnsweredAfterAResetOrCancelledChangesNothing)
{
    Shown shown;
    auto save = shown.store.submit(edit(QStringLiteral("Renamed")), todoistToken, shown.client);
    // The save is still waiting for its answer here. The answer that follows is for the right
    // task, yet it must neither bring the task back nor report success.
    shown.store.reset();
    shown.client.edits[0].answer(todoistDetail(QStringLiteral("t1")));
    EXPECT_FALSE(runTask(std::move(save)));
    EXPECT_FALSE(shown.store.detail());
    EXPECT_FALSE(shown.store.notice());
    EXPECT_FALSE(shown.store.pending());

    // A cancelled change is not confirmed, and a failure is in doubt whether or not its task stands.
    for (const bool failed : {false, true}) {
        Shown again;
        CancellationToken cancel;
        auto change = again.store.submit(edit(QStringLiteral("Renamed")), todoistToken, again.client, cancel);
        // Cancelling does not remove the recorded request, so the fake can still answer it and the
        // store has to deal with a late result.
        cancel.cancel();
        if (failed)
            again.client.edits[0].failStatus(500);
        else
            again.client.edits[0].answer(todoistDetail(QStringLiteral("t1"), QStringLiteral("Renamed")));
        EXPECT_FALSE(runTask(std::move(change)));
        // Success after a cancel leaves no doubt but also does not update the title; a status 500
        // after a cancel leaves the store uncertain.
        EXPECT_EQ(again.store.uncertain(), failed);
        EXPECT_EQ(again.store.detail()->object.content, QStringLiteral("Task t1"));
        // Pending has to end even for a cancelled change, as a request still marked pending makes
        // the store refuse the next one.
        EXPECT_FALSE(again.store.pending());
    }
}

} // namespace
} // namespace tessary::test
