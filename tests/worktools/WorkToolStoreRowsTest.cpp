/*
 * Drives the Monday, Linear and GitHub list stores with fake clients and checks that a copy of
 * each list, patched only by the row changes a store announces, still equals the store's own list.
 * A Follower holds the copy, and followStore ties it to the store's rowsChanged signal, so loads,
 * updates and a loss of access all reach it by that one path. Each load is started first, then its
 * fake request is answered, and only then is the task run to its end.
 */
#include "TessaryCore/worktools/GitHubStores.h"
#include "TessaryCore/worktools/LinearStores.h"
#include "TessaryCore/worktools/MondayStores.h"
#include "tests/core/store/RowChangeMirror.h"
#include "tests/support/RunTask.h"
#include "tests/worktools/FakeWorkToolClients.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QString rowsToken = QStringLiteral("tok");

// A list model's copy of a store's list, kept only from the row changes the store names.
template <typename Key>
struct Follower {
    std::vector<Key> rows;
    void follow(const std::vector<RowChange>& changes, const std::vector<Key>& now)
    {
        // The old copy is the starting point, so a row change the store leaves out shows up as a
        // mismatch in a later comparison.
        rows = applyRowChanges(rows, changes, now);
    }
};

// The list getter and the key function are passed in as pointers, so one template serves stores
// whose lists, entry types and key types differ.
template <typename Store, typename Entry, typename Key>
void followStore(Store& store, Follower<Key>& follower, const std::vector<Entry>& (Store::*list)() const,
                 Key (*key)(const Entry&))
{
    // Store and follower are captured by reference, so both must be alive whenever the signal
    // fires.
    QObject::connect(&store, &RowsNotifier::rowsChanged, [&store, &follower, list, key](const auto& changes) {
        std::vector<Key> now;
        // The list is read while the signal is being handled, so a store must have finished
        // changing its list before it emits.
        for (const Entry& e : (store.*list)())
            now.push_back(key(e));
        follower.follow(changes, now);
    });
}

template <typename Entry>
QString idOf(const Entry& e)
{
    return e.id;
}

// GitHub items are keyed by a qint64, where idOf returns a QString.
qint64 numberOf(const NativeGitHubItem& e)
{
    return e.id;
}

template <typename Entry, typename Key>
std::vector<Key> keys(const std::vector<Entry>& list, Key (*key)(const Entry&))
{
    std::vector<Key> out;
    for (const Entry& e : list)
        out.push_back(key(e));
    return out;
}

TEST(WorkToolStoreRows, AListFollowingOnlyTheNamedRowsMatchesEveryStoreAfterEveryEdit)
{
    {
        SCOPED_TRACE("Monday boards");
        FakeMondayClient client;
        NativeMondayBoardsStore store(client);
        Follower<QString> follower;
        followStore(store, follower, &NativeMondayBoardsStore::boards, &idOf<NativeMondayBoard>);
        auto first = store.load(rowsToken, {}, false);
        client.boards[0].answer(boardsPage({"1", "2", "1"}, QStringLiteral("c1")));
        runTask(std::move(first));
        EXPECT_EQ(follower.rows, keys(store.boards(), &idOf<NativeMondayBoard>));
        auto next = store.load(rowsToken, {}, true);
        // Board 2 comes again on this page and board 1 came twice on the first, yet each may
        // appear once: 1, 2, 3, 4.
        client.boards[1].answer(boardsPage({"2", "3", "4"}, QStringLiteral("c2")));
        runTask(std::move(next));
        EXPECT_EQ(follower.rows, (std::vector<QString>{"1", "2", "3", "4"}));
        store.loseAccess();
        EXPECT_TRUE(follower.rows.empty());
    }
    {
        SCOPED_TRACE("Linear issues");
        FakeLinearClient client;
        NativeLinearStore store(client);
        Follower<QString> follower;
        followStore(store, follower, &NativeLinearStore::issues, &idOf<NativeLinearIssue>);
        auto first = store.load(rowsToken, {}, QStringLiteral("unstarted"), false, true);
        client.lists[0].answer(linearPage(
            {linearIssue(QStringLiteral("1")), linearIssue(QStringLiteral("2")), linearIssue(QStringLiteral("3"))},
            true, QStringLiteral("c1")));
        runTask(std::move(first));
        auto next = store.load(rowsToken, {}, QStringLiteral("unstarted"), true, false);
        client.lists[1].answer(linearPage({linearIssue(QStringLiteral("4"))}, false, QStringLiteral("c2")));
        runTask(std::move(next));
        EXPECT_EQ(follower.rows, keys(store.issues(), &idOf<NativeLinearIssue>));
        // One issue renamed in place, another moved out of the status shown.
        NativeLinearIssue renamed = store.issues()[0];
        renamed.title = QStringLiteral("Renamed");
        // The id stays the same, so a new title must neither drop nor move the row.
        store.update(renamed, {}, QStringLiteral("unstarted"));
        store.update(linearIssue(QStringLiteral("2"), QStringLiteral("done"), QStringLiteral("completed")), {},
                     QStringLiteral("unstarted"));
        EXPECT_EQ(follower.rows, (std::vector<QString>{"1", "3", "4"}));
    }
    {
        SCOPED_TRACE("a GitHub collection");
        FakeGitHubClient client;
        NativeGitHubCollectionStore store(client);
        Follower<qint64> follower;
        followStore(store, follower, &NativeGitHubCollectionStore::items, &numberOf);
        auto first = store.load(NativeGitHubKind::pulls, {}, {}, rowsToken, false, true);
        client.pages[0].answer(gitHubPage({1, 2}, true));
        runTask(std::move(first));
        auto next = store.load(NativeGitHubKind::pulls, {}, {}, rowsToken, true, false);
        client.pages[1].answer(gitHubPage({2, 3}, true));
        runTask(std::move(next));
        EXPECT_EQ(follower.rows, (std::vector<qint64>{1, 2, 3}));
        auto forbidden = store.load(NativeGitHubKind::pulls, {}, {}, rowsToken, true, false);
        // A 403 while asking for a further page empties the whole list, including the rows already
        // loaded.
        client.pages[2].failStatus(403);
        runTask(std::move(forbidden));
        EXPECT_TRUE(follower.rows.empty());
    }
}

} // namespace
} // namespace tessary::test
