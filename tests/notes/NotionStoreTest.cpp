/*
 * Tests how NativeNotionStore pages a list, decides what to ask for, and drops answers that no
 * longer count. load() takes the search text, the section, the account's token, whether a further
 * page is wanted, one home section to refresh, and the client. It sends its request at once and
 * returns a task, so a test starts a load, answers the request held in FakeNotionClient and then
 * runs the task to its end. Two of the tests also follow the store's row changes as a list model
 * would.
 */
#include "TessaryCore/notes/NativeNotionStore.h"
#include "tests/core/store/RowChangeMirror.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QString notionToken = QStringLiteral("tok");
constexpr auto recent = NativeNotionSection::recent;

// One list and its next page, then what the store must hold once both are answered.
struct ListPaging {
    const char* name;
    NativeNotionCollection first;
    NativeNotionCollection second; // answered when the first leaves a cursor
    std::vector<QString> pages;
    // No cursor means paging is over, and the test then also checks that asking for more sends
    // nothing.
    std::optional<QString> cursor;
    std::optional<QString> error;
};

TEST(NotionStore, PagesAListByCursorAndKeepsEachPageOnce)
{
    // Paging goes on only if a page brings something new and a different cursor. After a, b the
    // answer b, c, c adds one c and keeps c2; the answer b, a adds nothing, so its c2 is dropped
    // and paging ends. A failed page is different: it leaves the old cursor c1 in place, so the
    // same page can be asked for again.
    const std::vector<ListPaging> cases{
        {"a next page adds its new pages", notionCollection({"a", "b"}, QStringLiteral("c1")),
         notionCollection({"c"}, QStringLiteral("c2")), ids({"a", "b", "c"}), QStringLiteral("c2"), std::nullopt},
        {"repeats within and across pages go", notionCollection({"a", "b"}, QStringLiteral("c1")),
         notionCollection({"b", "c", "c"}, QStringLiteral("c2")), ids({"a", "b", "c"}), QStringLiteral("c2"),
         std::nullopt},
        {"a page of known pages ends paging", notionCollection({"a", "b"}, QStringLiteral("c1")),
         notionCollection({"b", "a"}, QStringLiteral("c2")), ids({"a", "b"}), std::nullopt, std::nullopt},
        {"an empty page ends paging", notionCollection({"a"}, QStringLiteral("c1")),
         notionCollection({}, QStringLiteral("c2")), ids({"a"}), std::nullopt, std::nullopt},
        {"the cursor just sent, answered again, ends paging", notionCollection({"a"}, QStringLiteral("c1")),
         notionCollection({"b"}, QStringLiteral("c1")), ids({"a", "b"}), std::nullopt, std::nullopt},
        {"an empty cursor is none", notionCollection({"a"}, QString()), {}, ids({"a"}), std::nullopt, std::nullopt},
        {"a further page that is not ready keeps the list and its cursor",
         notionCollection({"a"}, QStringLiteral("c1")), notionCollection({"z"}, std::nullopt, QStringLiteral("error")),
         ids({"a"}), QStringLiteral("c1"), QStringLiteral("Couldn’t load more pages. Try again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNotionClient client;
        NativeNotionStore store;
        // The rows a list model keeps, following the store's row changes one edit at a time.
        std::vector<NativeNotionPage> rows;
        std::vector<RowChange> heard;
        QObject::connect(&store, &RowsNotifier::rowsChanged, [&](const std::vector<RowChange>& changes) {
            // Stands for the list while the store has no collection, as after a key change.
            static const std::vector<NativeNotionPage> none;
            // The changes are applied to the rows held so far instead of copying the list, so a
            // missing or wrong change shows up as a difference from the store's pages at the end.
            rows = test::applyRowChanges(rows, changes, store.collection() ? store.collection()->pages : none);
            heard.insert(heard.end(), changes.begin(), changes.end());
        });
        auto first = store.load({}, recent, notionToken, false, std::nullopt, client);
        ASSERT_EQ(client.lists.size(), 1u);
        EXPECT_EQ(client.lists[0].get<1>(), recent);
        client.lists[0].answer(c.first);
        runTask(std::move(first));
        // The row with an empty cursor stops here: the store keeps an empty cursor as none, so
        // that row's second answer is not needed.
        if (store.collection()->next_cursor) {
            auto next = store.load({}, recent, notionToken, true, std::nullopt, client);
            ASSERT_EQ(client.lists.size(), 2u);
            // The further page is asked for with the cursor the first one left.
            EXPECT_EQ(client.lists[1].get<2>(), c.first.next_cursor);
            // Drops the changes of the first page, so the loop below judges only those of the
            // second. A second page that adds nothing may leave this empty.
            heard.clear();
            client.lists[1].answer(c.second);
            runTask(std::move(next));
            for (const RowChange& change : heard)
                EXPECT_EQ(change.kind, RowChange::Kind::inserted) << "a further page extends the list in place";
        }
        EXPECT_EQ(idsOf(store.collection()->pages), c.pages);
        EXPECT_EQ(idsOf(rows), c.pages) << "the followed rows are the list";
        EXPECT_EQ(store.collection()->next_cursor, c.cursor);
        EXPECT_EQ(store.error(), c.error);
        // The key stays loaded even in the row where the further page failed.
        EXPECT_EQ(store.loadedKey(), QStringLiteral("recent"));
        EXPECT_FALSE(store.loading());
        if (!c.cursor) {
            const auto sent = client.lists.size();
            // Nothing is answered here, and the task still ends, because it has no request to wait
            // for.
            runTask(store.load({}, recent, notionToken, true, std::nullopt, client));
            EXPECT_EQ(client.lists.size(), sent) << "no further page without a fresh cursor";
        }
    }
}

// One store goes through a chain of loads, each starting from what the last one left, so the order
// of the steps matters. homes and lists grow across the whole test, which is why later steps use
// back().
TEST(NotionStore, KeysDecideWhatIsAskedAndWhatStaysShown)
{
    FakeNotionClient client;
    NativeNotionStore store;
    // A search wins over the section and asks without it.
    auto search = store.load(QStringLiteral("a+b"), recent, notionToken, false, std::nullopt, client);
    ASSERT_EQ(client.lists.size(), 1u);
    EXPECT_EQ(client.lists[0].get<0>(), QStringLiteral("a+b"));
    EXPECT_FALSE(client.lists[0].get<1>());
    client.lists[0].answer(notionCollection({"a"}, std::nullopt));
    runTask(std::move(search));
    // Loaded with recent, yet it counts as loaded for shared too: under a search the section is
    // not part of the key. The account is, so another token gives false.
    EXPECT_TRUE(store.hasLoaded(QStringLiteral("a+b"), NativeNotionSection::shared, notionToken));
    EXPECT_FALSE(store.hasLoaded(QStringLiteral("a+b"), std::nullopt, QStringLiteral("other")));

    // The home never asks for a list; more on it does nothing. A new key clears at once.
    auto home = store.load({}, std::nullopt, notionToken, false, std::nullopt, client);
    // Read before the home is answered: the search's list goes when the new load starts, not when
    // it ends.
    EXPECT_FALSE(store.collection());
    ASSERT_EQ(client.homes.size(), 1u);
    NativeNotionHome answer{
        QStringLiteral("ready"), {{QStringLiteral("recent"), notionCollection({"r"}, std::nullopt)}}, true};
    client.homes[0].answer(answer);
    runTask(std::move(home));
    // The flag for a further page is set, but a home has none, so the task ends without a request.
    runTask(store.load({}, std::nullopt, notionToken, true, std::nullopt, client));
    EXPECT_EQ(client.homes.size(), 1u);
    EXPECT_EQ(client.lists.size(), 1u);

    // One section again: merged into the home, whose status and sample stay.
    auto retry = store.load({}, std::nullopt, notionToken, false, NativeNotionSection::shared, client);
    EXPECT_TRUE(store.home()) << "a refresh of the same key keeps the home on screen";
    EXPECT_EQ(client.homes[1].get<0>(), NativeNotionSection::shared);
    // This answer says sample is false and holds only shared. The merged home keeps its own true,
    // and its sections become recent and shared, two in all.
    client.homes[1].answer(NativeNotionHome{
        QStringLiteral("ready"), {{QStringLiteral("shared"), notionCollection({"s"}, std::nullopt)}}, false});
    runTask(std::move(retry));
    ASSERT_TRUE(store.home());
    EXPECT_EQ(store.home()->sample, true);
    EXPECT_EQ(store.home()->sections.size(), 2u);

    // A home that is not ready clears everything, also for one section.
    auto lost = store.load({}, std::nullopt, notionToken, false, NativeNotionSection::favorites, client);
    // Only favorites was asked for, but the status speaks for the whole access, so the sections
    // already held go as well. It is kept as the access status and not as an error.
    client.homes[2].answer(NativeNotionHome{QStringLiteral("permission"), {}, std::nullopt});
    runTask(std::move(lost));
    EXPECT_FALSE(store.home());
    EXPECT_EQ(store.accessStatus(), QStringLiteral("permission"));
    EXPECT_FALSE(store.error());

    // A failed first load of a new key leaves nothing shown and the key not loaded.
    auto failed = store.load({}, recent, notionToken, false, std::nullopt, client);
    // A 403 has its own message, unlike the 401 and the network failure in the next test.
    client.lists.back().failStatus(403);
    runTask(std::move(failed));
    EXPECT_FALSE(store.collection());
    EXPECT_EQ(store.error(), QStringLiteral("Your account or workspace hasn’t shared this Notion pages."));
    EXPECT_FALSE(store.hasLoaded({}, recent, notionToken));

    // What a new key cleared is no longer loaded: back on it before the new key answers (the Back of a
    // collection still loading), it is read again, and the late answer of the key left shows nothing.
    auto shown = store.load({}, std::nullopt, notionToken, false, std::nullopt, client);
    // The same home as before, used again as a plain good answer.
    client.homes.back().answer(answer);
    runTask(std::move(shown));
    ASSERT_TRUE(store.hasLoaded({}, std::nullopt, notionToken));
    // Three loads overlap from here: the home was shown, shared is asked for, and the home is
    // asked for again before shared answers.
    auto leaving = store.load({}, NativeNotionSection::shared, notionToken, false, std::nullopt, client);
    EXPECT_FALSE(store.home());
    EXPECT_FALSE(store.hasLoaded({}, std::nullopt, notionToken)) << "the home is no longer shown";
    auto back = store.load({}, std::nullopt, notionToken, false, std::nullopt, client);
    // lists.back() is the request for shared, which is no longer the newest load. Its answer is
    // let in first, while the home is still held.
    client.lists.back().answer(notionCollection({"late"}, std::nullopt));
    runTask(std::move(leaving));
    EXPECT_FALSE(store.collection());
    client.homes.back().answer(answer);
    // Only now is the home shown again, and the list that came late has left no trace beside it.
    runTask(std::move(back));
    EXPECT_TRUE(store.home());
    EXPECT_FALSE(store.collection());
    EXPECT_TRUE(store.hasLoaded({}, std::nullopt, notionToken));
}

TEST(NotionStore, LostAccessClearsTheContentAndOnlyTheNewestAnswerCounts)
{
    // A way for a further page to go wrong, with the access status and the message the store must
    // end with.
    struct Lost {
        const char* name;
        std::function<void(HeldRequest<NativeNotionCollection, QString, std::optional<NativeNotionSection>,
                                       std::optional<QString>, QString>&)>
            answer;
        // When set, the collection must be gone; when absent, the access is not in doubt and the
        // list stays.
        std::optional<QString> status;
        std::optional<QString> error;
    };
    // A 409 and a 401 both end in reconnect_required but with different messages. The third row is
    // an answer that arrives normally and carries the lost status itself, so there is a status and
    // no error.
    const std::vector<Lost> cases{
        {"409", [](auto& r) { r.failStatus(409); }, QStringLiteral("reconnect_required"),
         QStringLiteral("Reconnect to restore access.")},
        {"401", [](auto& r) { r.failStatus(401); }, QStringLiteral("reconnect_required"),
         QStringLiteral("Couldn’t load Notion pages. Try again when you’re connected.")},
        {"a lost-access status",
         [](auto& r) { r.answer(notionCollection({"x"}, std::nullopt, QStringLiteral("disconnected"))); },
         QStringLiteral("disconnected"), std::nullopt},
        {"no network keeps the rows and the cursor", [](auto& r) { r.fail(APIError::networkError({})); }, std::nullopt,
         QStringLiteral("Couldn’t load Notion pages. Try again when you’re connected.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNotionClient client;
        NativeNotionStore store;
        // The rows a list model keeps, following the store's row changes one edit at a time.
        std::vector<NativeNotionPage> rows;
        std::vector<RowChange> heard;
        QObject::connect(&store, &RowsNotifier::rowsChanged, [&](const std::vector<RowChange>& changes) {
            static const std::vector<NativeNotionPage> none;
            rows = test::applyRowChanges(rows, changes, store.collection() ? store.collection()->pages : none);
            heard.insert(heard.end(), changes.begin(), changes.end());
        });
        auto first = store.load({}, recent, notionToken, false, std::nullopt, client);
        client.lists[0].answer(notionCollection({"a"}, QStringLiteral("c1")));
        runTask(std::move(first));
        // The trouble comes on the second page, so there is already a list on show that can be
        // cleared or kept.
        auto more = store.load({}, recent, notionToken, true, std::nullopt, client);
        c.answer(client.lists[1]);
        runTask(std::move(more));
        EXPECT_EQ(store.accessStatus(), c.status);
        EXPECT_EQ(store.error(), c.error);
        EXPECT_EQ(store.collection().has_value(), !c.status);
        if (!c.status) {
            // With the cursor still c1, the page that failed can be asked for again.
            EXPECT_EQ(store.collection()->next_cursor, QStringLiteral("c1"));
        }
    }

    // An answer after a newer load is dropped and leaves loading to the newer one; another
    // account resets the store before its request.
    FakeNotionClient client;
    NativeNotionStore store;
    // Two loads of the same key by the same account: lists[0] belongs to the older and lists[1] to
    // the newer.
    auto older = store.load({}, recent, notionToken, false, std::nullopt, client);
    auto newer = store.load({}, recent, notionToken, false, std::nullopt, client);
    client.lists[0].answer(notionCollection({"old"}, std::nullopt));
    runTask(std::move(older));
    // The list "old" was answered in full, but a newer load had begun. loading stays true because
    // only the newest load may end it.
    EXPECT_FALSE(store.collection());
    EXPECT_TRUE(store.loading());
    auto otherAccount = store.load({}, recent, QStringLiteral("other"), false, std::nullopt, client);
    // The account is already the new one while its request is still held.
    EXPECT_EQ(store.account(), QStringLiteral("other"));
    // This was the newest load until the account changed, so its answer must now be dropped as
    // well.
    client.lists[1].answer(notionCollection({"first account"}, std::nullopt));
    runTask(std::move(newer));
    EXPECT_FALSE(store.collection());
    client.lists[2].answer(notionCollection({"b"}, std::nullopt));
    runTask(std::move(otherAccount));
    // Of the three answers only the last one, for the current account, is shown.
    EXPECT_EQ(idsOf(store.collection()->pages), ids({"b"}));
}

} // namespace
} // namespace tessary::test
