/*
 * Tests the GitHub list store: paging by number, what each failure status keeps or clears, and
 * which of two overlapping loads wins. Starting a load puts its request into the fake client's
 * pages; the test then settles that entry and lets runTask finish the task before it looks at the
 * store. Keeping the tasks in variables between those steps lets answers arrive in another order
 * than the calls.
 */
#include "TessaryCore/worktools/GitHubStores.h"
#include "tests/support/RunTask.h"
#include "tests/worktools/FakeWorkToolClients.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QString token = QStringLiteral("tok");
constexpr auto pulls = NativeGitHubKind::pulls;

// Keeps the store's order and any duplicates, so a comparison checks both.
std::vector<qint64> idsOf(const NativeGitHubCollectionStore& store)
{
    std::vector<qint64> out;
    for (const auto& i : store.items())
        out.push_back(i.id);
    return out;
}

TEST(GitHubCollectionStore, PagesByNumberUntilAPageAddsNothing)
{
    FakeGitHubClient client;
    NativeGitHubCollectionStore store(client);
    // The first flag asks for the next page. The second lets the call do nothing when this list is
    // already loaded.
    auto first = store.load(pulls, QStringLiteral("review"), QStringLiteral("closed"), token, false, true);
    EXPECT_EQ(client.pages[0].get<1>(), QStringLiteral("review"));
    EXPECT_EQ(client.pages[0].get<2>(), QStringLiteral("closed"));
    EXPECT_EQ(client.pages[0].get<3>(), 1);
    client.pages[0].answer(gitHubPage({1, 2, 1}, true));
    runTask(std::move(first));
    EXPECT_EQ(idsOf(store), (std::vector<qint64>{1, 2}));

    // A failed next page (429) keeps the list and asks for the same page again.
    auto next = store.load(pulls, QStringLiteral("review"), QStringLiteral("closed"), token, true, false);
    client.pages[1].failStatus(429);
    runTask(std::move(next));
    EXPECT_EQ(store.error(), QStringLiteral("GitHub is receiving too many requests. Try again shortly."));
    auto retry = store.load(pulls, QStringLiteral("review"), QStringLiteral("closed"), token, true, false);
    EXPECT_EQ(client.pages[2].get<3>(), 2);
    // The answer claims more pages, but 2 and 1 are both held already. Nothing is added, so paging
    // has to stop although has_more is true.
    client.pages[2].answer(gitHubPage({2, 1}, true));
    runTask(std::move(retry));
    EXPECT_FALSE(store.hasMore()) << "a page of known entries ends paging";
    // Page 2 counts as loaded even though it added no entry.
    EXPECT_EQ(store.page(), 2);
    const qint64 generation = store.generation();
    // Neither call sends a request: the first finds no further page, the second finds its list
    // loaded. The unchanged generation shows that no new load was begun.
    runTask(store.load(pulls, QStringLiteral("review"), QStringLiteral("closed"), token, true, false));
    runTask(store.load(pulls, QStringLiteral("review"), QStringLiteral("closed"), token, false, true));
    EXPECT_EQ(store.generation(), generation);
    EXPECT_EQ(client.pages.size(), 3u);
}

TEST(GitHubCollectionStore, A403ClearsWithoutLosingAccessWhile401And409Revoke)
{
    // cleared and revoked are separate because 403 empties the list without marking access as
    // lost.
    struct Case {
        int status;
        bool cleared;
        bool revoked;
        const char* error;
    };
    const std::vector<Case> cases{
        {403, true, false, "This item is unavailable with your current GitHub access."},
        {404, false, false, "This item is unavailable with your current GitHub access."},
        {410, false, false, "This item is unavailable with your current GitHub access."},
        {500, false, false, "Could not load GitHub. Please try again."},
        {401, true, true, "Reconnect GitHub to restore access."},
        {409, true, true, "Reconnect GitHub to restore access."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        FakeGitHubClient client;
        NativeGitHubCollectionStore store(client);
        auto first = store.load(pulls, QStringLiteral("involved"), QStringLiteral("open"), token, false, false);
        client.pages[0].answer(gitHubPage({1}, true));
        runTask(std::move(first));
        // With both flags false the same list is asked for again, so the failure meets a held item
        // 1 that can be kept or cleared.
        auto refresh = store.load(pulls, QStringLiteral("involved"), QStringLiteral("open"), token, false, false);
        client.pages[1].failStatus(c.status);
        runTask(std::move(refresh));
        EXPECT_EQ(store.items().empty(), c.cleared);
        EXPECT_EQ(store.accessRevoked(), c.revoked);
        EXPECT_EQ(store.error(), QString::fromUtf8(c.error));
        EXPECT_FALSE(store.loading());
    }
}

TEST(GitHubCollectionStore, AnAnswerForAnOlderFilterIsDropped)
{
    FakeGitHubClient client;
    NativeGitHubCollectionStore store(client);
    auto open = store.load(pulls, QStringLiteral("involved"), QStringLiteral("open"), token, false, true);
    auto closed = store.load(pulls, QStringLiteral("involved"), QStringLiteral("closed"), token, false, true);
    // The newer load is settled first, so item 7 is in place when the older answer arrives.
    // Applying that answer would replace 7 with 1.
    client.pages[1].answer(gitHubPage({7}, false));
    runTask(std::move(closed));
    client.pages[0].answer(gitHubPage({1}, false));
    runTask(std::move(open));
    EXPECT_EQ(idsOf(store), (std::vector<qint64>{7}));
    EXPECT_FALSE(store.loading());
}

} // namespace
} // namespace tessary::test
