/*
 * Tests the Linear list store and the store for a single issue, both driven through the fake
 * client. The list tests cover paging, changes applied in place and failures; the issue tests
 * cover saving a status and reading the issue again after an unclear result. A load or save is
 * started, its held request is settled, and runTask finishes the task before the results are
 * checked. Some checks sit between the start and the answer, because they concern the state while
 * a request is open.
 */
#include "TessaryCore/worktools/LinearStores.h"
#include "tests/support/RunTask.h"
#include "tests/worktools/FakeWorkToolClients.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QString linearToken = QStringLiteral("tok");

// Order and duplicates are kept, so a comparison also shows whether the store merged a repeated
// issue.
std::vector<QString> idsOf(const std::vector<NativeLinearIssue>& issues)
{
    std::vector<QString> out;
    for (const auto& i : issues)
        out.push_back(i.id);
    return out;
}

// The issues share the default state and have no project, which is enough for tests that look at
// ids alone.
std::vector<NativeLinearIssue> issues(std::initializer_list<const char*> ids)
{
    std::vector<NativeLinearIssue> out;
    for (const char* id : ids)
        out.push_back(linearIssue(QString::fromLatin1(id)));
    return out;
}

TEST(LinearStore, PagesUntilTheBackendRepeatsItselfAndReplacesProjectsEachPage)
{
    // second answers the request for the next page. The first page is the same in each case:
    // issues 1, 2 and 1, cursor c1 and three projects.
    struct Case {
        const char* name;
        NativeLinearCollection second;
        std::vector<QString> issues;
        bool hasMore;
    };
    // In the second row the cursor c2 is fresh, but 2 and 1 are both held, so hasMore must turn
    // false. In the third row issue 3 is new, but c1 is the cursor just sent, and following it
    // would ask for the same page again.
    const std::vector<Case> cases{
        {"new issues and a fresh cursor",
         linearPage(issues({"3"}), true, QStringLiteral("c2"), 1),
         {"1", "2", "3"},
         true},
        {"known issues only", linearPage(issues({"2", "1"}), true, QStringLiteral("c2"), 1), {"1", "2"}, false},
        {"the cursor that was sent", linearPage(issues({"3"}), true, QStringLiteral("c1"), 1), {"1", "2", "3"}, false},
        {"an empty cursor", linearPage(issues({"3"}), true, QStringLiteral(""), 1), {"1", "2", "3"}, false},
        {"no next page", linearPage(issues({"3", "3"}), false, QStringLiteral("c2"), 1), {"1", "2", "3"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLinearClient client;
        NativeLinearStore store(client);
        auto first = store.load(linearToken, {}, {}, false, true);
        EXPECT_FALSE(client.lists[0].get<0>()) << "a first page sends no after";
        // The repeated 1 has to be merged within a single page. Three projects marked as truncated
        // make the later replacement by one complete list visible.
        client.lists[0].answer(linearPage(issues({"1", "2", "1"}), true, QStringLiteral("c1"), 3, true));
        runTask(std::move(first));
        EXPECT_EQ(store.projects().size(), 3u);
        EXPECT_TRUE(store.projectsTruncated());
        auto next = store.load(linearToken, {}, {}, true, false);
        // The cursor from the first answer comes back as the after argument of the second request.
        EXPECT_EQ(client.lists[1].get<0>(), QStringLiteral("c1"));
        client.lists[1].answer(c.second);
        runTask(std::move(next));
        EXPECT_EQ(idsOf(store.issues()), c.issues);
        EXPECT_EQ(store.hasMore(), c.hasMore);
        EXPECT_EQ(store.projects().size(), 1u) << "every page replaces the projects";
        EXPECT_FALSE(store.projectsTruncated());
        // A loaded key is not asked for again when the caller says so.
        runTask(store.load(linearToken, {}, {}, false, true));
        EXPECT_EQ(client.lists.size(), 2u);
    }
}

TEST(LinearStore, AppliesAChangedIssueInPlaceOrDropsItWhenItLeavesTheFilters)
{
    FakeLinearClient client;
    NativeLinearStore store(client);
    auto first = store.load(linearToken, QStringLiteral("p1"), QStringLiteral("started"), false, false);
    EXPECT_EQ(client.lists[0].get<1>(), QStringLiteral("p1"));
    EXPECT_EQ(client.lists[0].get<2>(), QStringLiteral("started"));
    std::vector<NativeLinearIssue> page;
    // The three issues pass both filters. Their state id is "prog" and its type "started", so the
    // status filter has to compare the type, not the id.
    for (const char* id : {"a", "b", "c"}) {
        NativeLinearIssue issue =
            linearIssue(QString::fromLatin1(id), QStringLiteral("prog"), QStringLiteral("started"));
        issue.project = NativeLinearIssue::Project{QStringLiteral("p1"), QStringLiteral("P1")};
        page.push_back(issue);
    }
    client.lists[0].answer(linearPage(page, false, std::nullopt));
    runTask(std::move(first));
    // Taken after the load to show that update works on the held list without beginning a new
    // load.
    const qint64 generation = store.generation();

    // Project and state type still match, so the issue is replaced where it stands, at index 1.
    NativeLinearIssue renamed = page[1];
    renamed.title = QStringLiteral("Renamed");
    store.update(renamed, QStringLiteral("p1"), QStringLiteral("started"));
    EXPECT_EQ(store.issues()[1].title, QStringLiteral("Renamed"));

    // The type "completed" no longer matches the filter "started", so issue a leaves the list.
    NativeLinearIssue done = page[0];
    done.state = linearState(QStringLiteral("done"), QStringLiteral("completed"));
    store.update(done, QStringLiteral("p1"), QStringLiteral("started"));
    // Without a project the issue fails the p1 filter, although its state has not changed.
    NativeLinearIssue moved = page[2];
    moved.project.reset();
    store.update(moved, QStringLiteral("p1"), {});
    EXPECT_EQ(idsOf(store.issues()), (std::vector<QString>{QStringLiteral("b")}));
    // What is left is still found by id.
    renamed.title = QStringLiteral("Again");
    // Dropping a moved b from index 1 to index 0. A lookup that still used the old position would
    // miss b or reach past the end of the list.
    store.update(renamed, {}, {});
    EXPECT_EQ(store.issues()[0].title, QStringLiteral("Again"));
    // An issue that is not held is ignored rather than appended, so the size stays 1.
    store.update(linearIssue(QStringLiteral("unknown")), {}, {});
    EXPECT_EQ(store.issues().size(), 1u);
    EXPECT_EQ(store.generation(), generation);
}

TEST(LinearStore, FailuresReadAsTheirSentencesAndLostAccessEmptiesTheList)
{
    const std::vector<std::pair<int, const char*>> cases{
        {403, "Your Linear connection does not allow this action."},
        {404, "This issue is no longer available."},
        {500, "Could not load Linear. Please try again."},
        {401, "Reconnect Linear to restore access."},
        {409, "Reconnect Linear to restore access."},
    };
    for (const auto& [status, sentence] : cases) {
        SCOPED_TRACE(status);
        FakeLinearClient client;
        NativeLinearStore store(client);
        auto first = store.load(linearToken, {}, {}, false, false);
        // The page leaves cursor c1 behind, so the failing call can be a next page and hasMore has
        // a true value to keep or lose.
        client.lists[0].answer(linearPage(issues({"1"}), true, QStringLiteral("c1")));
        runTask(std::move(first));
        auto next = store.load(linearToken, {}, {}, true, false);
        client.lists[1].failStatus(status);
        runTask(std::move(next));
        // Lost access drops the issue and ends paging. The other statuses, 403 among them, keep
        // issue 1 and leave the next page open for another try.
        const bool lost = status == 401 || status == 409;
        EXPECT_EQ(store.error(), QString::fromUtf8(sentence));
        EXPECT_EQ(store.issues().empty(), lost);
        EXPECT_EQ(store.hasMore(), !lost);
        EXPECT_FALSE(store.loading());
    }
}

// Adds three team states and one comment to what linearIssue builds. Answers to a change are built
// without them, so a test can tell whether the store carried them over from the issue it held.
NativeLinearIssue issueWithStates(const QString& state = QStringLiteral("todo"))
{
    NativeLinearIssue issue = linearIssue(QStringLiteral("i1"), state,
                                          state == u"todo" ? QStringLiteral("unstarted") : QStringLiteral("started"));
    issue.team.states = NativeLinearIssue::States{{linearState(QStringLiteral("todo"), QStringLiteral("unstarted")),
                                                   linearState(QStringLiteral("prog"), QStringLiteral("started")),
                                                   linearState(QStringLiteral("done"), QStringLiteral("completed"))}};
    issue.comments = NativeLinearIssue::Comments{
        {{QStringLiteral("c1"), QStringLiteral("Hi"), QStringLiteral("x"), std::nullopt}}, {true}};
    return issue;
}

struct LoadedIssueStore {
    FakeLinearClient client;
    NativeLinearIssueStore store{client};

    LoadedIssueStore()
    {
        auto read = store.load(QStringLiteral("i1"), linearToken);
        client.reads[0].answer({issueWithStates()});
        runTask(std::move(read));
    }
};

TEST(LinearIssueStore, ChangesStateOnlyWhenTheAnswerConfirmsIt)
{
    // How the held change is settled. unconfirmed and lost are both failed requests, with 403 and
    // 409; cancelled and reset both get a good answer that comes too late to count.
    enum class Outcome { confirmed, otherState, unconfirmed, lost, cancelled, reset };
    struct Case {
        const char* name;
        Outcome outcome;
        QString selected; // after the change
        QString held; // the held issue's state after the change
        std::optional<QString> error;
        std::optional<QString> notice;
        bool needsReadback;
    };
    const std::vector<Case> cases{
        {"confirmed", Outcome::confirmed, QStringLiteral("prog"), QStringLiteral("prog"), std::nullopt,
         QStringLiteral("Status updated."), false},
        {"answered in another state", Outcome::otherState, QStringLiteral("done"), QStringLiteral("done"),
         QStringLiteral("Change not applied."), std::nullopt, false},
        {"403", Outcome::unconfirmed, QStringLiteral("prog"), QStringLiteral("todo"),
         QStringLiteral("Could not confirm the status change. Refresh this issue before trying again."), std::nullopt,
         true},
        {"409", Outcome::lost, QString(), QString(), QStringLiteral("Reconnect Linear to restore access."),
         std::nullopt, false},
        {"cancelled", Outcome::cancelled, QStringLiteral("prog"), QStringLiteral("todo"), std::nullopt, std::nullopt,
         false},
        {"reset meanwhile", Outcome::reset, QString(), QString(), std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedIssueStore f;
        f.store.setSelectedState(QStringLiteral("prog"));
        CancellationToken cancel;
        auto save = f.store.saveStatus(linearToken, cancel);
        // This has to be an ASSERT, because the lines below index changes[0].
        ASSERT_EQ(f.client.changes.size(), 1u);
        EXPECT_EQ(f.client.changes[0].get<0>(), QStringLiteral("i1"));
        EXPECT_EQ(f.client.changes[0].get<1>(), QStringLiteral("prog"));
        EXPECT_TRUE(f.store.saving());
        // A read never overlaps a change.
        runTask(f.store.load(QStringLiteral("i1"), linearToken));
        // The one read is the constructor's; the load above ended without sending another.
        EXPECT_EQ(f.client.reads.size(), 1u);
        NativeLinearIssue answered =
            linearIssue(QStringLiteral("i1"), QStringLiteral("prog"), QStringLiteral("started"));
        switch (c.outcome) {
        case Outcome::confirmed: f.client.changes[0].answer({answered}); break;
        case Outcome::otherState:
            answered.state = linearState(QStringLiteral("done"), QStringLiteral("completed"));
            f.client.changes[0].answer({answered});
            break;
        case Outcome::unconfirmed: f.client.changes[0].failStatus(403); break;
        case Outcome::lost: f.client.changes[0].failStatus(409); break;
        case Outcome::cancelled:
            cancel.cancel();
            f.client.changes[0].answer({answered});
            break;
        case Outcome::reset:
            // reset ends saving at once, without waiting for the open request. The answer that
            // follows must not bring the issue back.
            f.store.reset();
            EXPECT_FALSE(f.store.saving());
            f.client.changes[0].answer({answered});
            break;
        }
        runTask(std::move(save));
        EXPECT_FALSE(f.store.saving());
        EXPECT_EQ(f.store.selectedState(), c.selected);
        // Guards the access to the issue, which is gone after lost access or a reset; those rows
        // expect QString() here.
        EXPECT_EQ(f.store.issue() ? f.store.issue()->state.id : QString(), c.held);
        EXPECT_EQ(f.store.error(), c.error);
        EXPECT_EQ(f.store.notice(), c.notice);
        EXPECT_EQ(f.store.needsReadback(), c.needsReadback);
        EXPECT_EQ(f.store.accessRevoked(), c.outcome == Outcome::lost);
        if (f.store.issue() && (c.outcome == Outcome::confirmed || c.outcome == Outcome::otherState)) {
            // The team's states and the comments of the issue held before stay.
            EXPECT_EQ(f.store.issue()->team.states->nodes.size(), 3u);
            EXPECT_EQ(f.store.issue()->comments->nodes.size(), 1u);
        }
    }
}

TEST(LinearIssueStore, AnUnconfirmedChangeBlocksTheNextUntilAReadSucceeds)
{
    LoadedIssueStore f;
    f.store.setSelectedState(QStringLiteral("prog"));
    auto save = f.store.saveStatus(linearToken);
    // A network error does not tell whether the change reached the server, so the store has to ask
    // for a readback as it does after a 403.
    f.client.changes[0].fail(APIError::networkError({}));
    runTask(std::move(save));
    ASSERT_TRUE(f.store.needsReadback());
    runTask(f.store.saveStatus(linearToken));
    EXPECT_EQ(f.client.changes.size(), 1u);

    auto failedRead = f.store.load(QStringLiteral("i1"), linearToken);
    // A failed read settles nothing: the block stays, and so does the issue held before it.
    f.client.reads[1].failStatus(500);
    runTask(std::move(failedRead));
    EXPECT_TRUE(f.store.needsReadback());
    EXPECT_TRUE(f.store.issue());

    auto read = f.store.load(QStringLiteral("i1"), linearToken);
    // The read reports prog, so the earlier change did take effect. This lifts the block and
    // removes the error, and the selection now equals the held state.
    f.client.reads[2].answer({issueWithStates(QStringLiteral("prog"))});
    runTask(std::move(read));
    EXPECT_FALSE(f.store.needsReadback());
    EXPECT_EQ(f.store.selectedState(), QStringLiteral("prog"));
    EXPECT_FALSE(f.store.error());

    // Nothing to change, or a state the team does not offer: nothing goes out.
    runTask(f.store.saveStatus(linearToken));
    f.store.setSelectedState(QStringLiteral("elsewhere"));
    runTask(f.store.saveStatus(linearToken));
    EXPECT_EQ(f.client.changes.size(), 1u);
}

TEST(LinearIssueStore, AnIssueWithoutTeamStatesOffersOnlyItsOwnAndLostAccessStaysUntilAReset)
{
    FakeLinearClient client;
    NativeLinearIssueStore store(client);
    auto read = store.load(QStringLiteral("i1"), linearToken);
    client.reads[0].answer({linearIssue(QStringLiteral("i1"))});
    runTask(std::move(read));
    // With no team states in the answer, the list falls back to the issue's own state. The size is
    // asserted first because the next line reads element 0.
    ASSERT_EQ(store.states().size(), 1u);
    EXPECT_EQ(store.states()[0].id, QStringLiteral("todo"));

    auto lost = store.load(QStringLiteral("i1"), linearToken);
    client.reads[1].failStatus(401);
    runTask(std::move(lost));
    EXPECT_TRUE(store.accessRevoked());
    EXPECT_FALSE(store.issue());
    auto again = store.load(QStringLiteral("i1"), linearToken);
    // This read succeeds, yet a good answer does not lift the mark of lost access by itself.
    client.reads[2].answer({linearIssue(QStringLiteral("i1"))});
    runTask(std::move(again));
    EXPECT_TRUE(store.accessRevoked()) << "only a reset clears it";
    store.reset();
    EXPECT_FALSE(store.accessRevoked());
}

} // namespace
} // namespace tessary::test
