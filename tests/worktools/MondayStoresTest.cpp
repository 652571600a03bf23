/*
 * Tests the Monday stores for the list of boards and for the items of one board. Both page by
 * cursor, so the tests follow which cursor is sent, kept or dropped, and when a page without new
 * entries ends paging. Requests are held by the fake client and settled by index, which lets a
 * test cancel, overlap or reorder loads before runTask finishes them. What a load clears as it
 * starts is checked before its answer is given.
 */
#include "TessaryCore/worktools/MondayStores.h"
#include "tests/support/RunTask.h"
#include "tests/worktools/FakeWorkToolClients.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QString mondayToken = QStringLiteral("tok");

// Overloaded for boards and items, so the assertions read the same for both stores.
std::vector<QString> idsOf(const std::vector<NativeMondayBoard>& boards)
{
    std::vector<QString> out;
    for (const auto& b : boards)
        out.push_back(b.id);
    return out;
}

std::vector<QString> idsOf(const std::vector<NativeMondayItem>& items)
{
    std::vector<QString> out;
    for (const auto& i : items)
        out.push_back(i.id);
    return out;
}

// Builds expected lists. Order and duplicates stay as written, so a comparison with idsOf checks
// both.
std::vector<QString> ids(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* id : list)
        out.push_back(QString::fromLatin1(id));
    return out;
}

// Two pages of the boards list and where paging stands after each.
struct BoardsPaging {
    const char* name;
    QString query;
    NativeMondayBoards first;
    NativeMondayBoards second; // answered only when the first left a cursor
    std::vector<QString> boards;
    // Where paging stands at the end; nullopt means there is no further page to ask for.
    std::optional<QString> cursor;
};

TEST(MondayBoardsStore, MergesPagesAndEndsPagingByItsRules)
{
    // In the second row 1, 2, 1 merges to 1, 2 and leaves c1. The next page has a fresh cursor but
    // brings only 2 and 1, so paging ends. With the query x, an empty page with a fresh cursor
    // does not end paging, and c2 remains.
    const std::vector<BoardsPaging> cases{
        {"an empty first page ends paging whatever its cursor",
         {},
         boardsPage({}, QStringLiteral("c1")),
         {},
         {},
         std::nullopt},
        {"a repeated id keeps the first; a known page ends paging",
         {},
         boardsPage({"1", "2", "1"}, QStringLiteral("c1")),
         boardsPage({"2", "1"}, QStringLiteral("c2")),
         ids({"1", "2"}),
         std::nullopt},
        {"a fresh cursor with new boards keeps paging",
         {},
         boardsPage({"1"}, QStringLiteral("c1")),
         boardsPage({"2"}, QStringLiteral("c2")),
         ids({"1", "2"}),
         QStringLiteral("c2")},
        {"a search keeps paging over an empty page with a fresh cursor",
         QStringLiteral("x"),
         boardsPage({}, QStringLiteral("c1")),
         boardsPage({}, QStringLiteral("c2")),
         {},
         QStringLiteral("c2")},
        {"a repeated cursor ends paging, a search too", QStringLiteral("x"), boardsPage({"1"}, QStringLiteral("c1")),
         boardsPage({"2"}, QStringLiteral("c1")), ids({"1", "2"}), std::nullopt},
        {"an empty cursor ends paging", {}, boardsPage({"1"}, QStringLiteral("")), {}, ids({"1"}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMondayClient client;
        NativeMondayBoardsStore store(client);
        auto first = store.load(mondayToken, c.query, false);
        ASSERT_EQ(client.boards.size(), 1u);
        EXPECT_EQ(client.boards[0].get<0>(), c.query);
        // A first page is asked for without a cursor.
        EXPECT_FALSE(client.boards[0].get<1>());
        client.boards[0].answer(c.first);
        runTask(std::move(first));
        if (store.cursor()) {
            auto next = store.load(mondayToken, c.query, true);
            ASSERT_EQ(client.boards.size(), 2u);
            // Compared while the request is open: the store sends its cursor and still holds it
            // until the answer arrives.
            EXPECT_EQ(client.boards[1].get<1>(), store.cursor());
            client.boards[1].answer(c.second);
            runTask(std::move(next));
        }
        EXPECT_EQ(idsOf(store.boards()), c.boards);
        EXPECT_EQ(store.cursor(), c.cursor);
        // The key joins the account's token and the query with a colon: "tok" and "x" give
        // "tok:x".
        EXPECT_EQ(store.loadedKey(), mondayToken + u':' + c.query);
        EXPECT_FALSE(store.loading());
    }
}

TEST(MondayBoardsStore, OnlyTheNewestLoadAppliesAndARefusedNextPageChangesNothing)
{
    FakeMondayClient client;
    NativeMondayBoardsStore store(client);
    // Both loads have the same key, so the key cannot tell their answers apart. The order in which
    // they started decides.
    auto older = store.load(mondayToken, {}, false);
    auto newer = store.load(mondayToken, {}, false);
    // The older answer arrives first and is dropped; loading stays with the newer load.
    client.boards[0].answer(boardsPage({"old"}, QStringLiteral("c0")));
    runTask(std::move(older));
    EXPECT_TRUE(store.boards().empty());
    EXPECT_TRUE(store.loading());
    client.boards[1].answer(boardsPage({"1"}, QStringLiteral("c1")));
    runTask(std::move(newer));
    EXPECT_EQ(idsOf(store.boards()), ids({"1"}));

    // While a next page runs, another next page is refused without touching the counter.
    auto next = store.load(mondayToken, {}, true);
    // Read after the next page has started, so a change could come only from the refused call.
    const qint64 generation = store.generation();
    runTask(store.load(mondayToken, {}, true));
    EXPECT_EQ(store.generation(), generation);
    // Two first pages and one next page have gone out; the refused call added none.
    EXPECT_EQ(client.boards.size(), 3u);

    // A new search mid-load clears at once; the late page is dropped and sends nothing more.
    auto search = store.load(mondayToken, QStringLiteral("mar"), false);
    EXPECT_TRUE(store.boards().empty());
    client.boards[2].answer(boardsPage({"2"}, QStringLiteral("c2")));
    runTask(std::move(next));
    EXPECT_TRUE(store.boards().empty());
    // The search is the fourth request. The dropped page before it left no board behind, so 9
    // stands alone.
    client.boards[3].answer(boardsPage({"9"}, std::nullopt));
    runTask(std::move(search));
    EXPECT_EQ(idsOf(store.boards()), ids({"9"}));

    // A next page for another key only resets: nothing goes out.
    runTask(store.load(QStringLiteral("other"), {}, true));
    // Still the four requests from before. The cursor of a list belongs to its key, so the new key
    // has no page to continue from.
    EXPECT_EQ(client.boards.size(), 4u);
    EXPECT_TRUE(store.boards().empty());
    // The store has already moved to the new key, although nothing was asked for under it.
    EXPECT_EQ(store.key(), QStringLiteral("other:"));
}

TEST(MondayBoardsStore, ACancelledNextPageKeepsItsCursorForTheRetry)
{
    FakeMondayClient client;
    NativeMondayBoardsStore store(client);
    auto first = store.load(mondayToken, {}, false);
    client.boards[0].answer(boardsPage({"1"}, QStringLiteral("c1")));
    runTask(std::move(first));
    CancellationToken cancel;
    auto next = store.load(mondayToken, {}, true, cancel);
    // Cancelled while the request is open. The answer still arrives, but board 2 and cursor c2
    // must not be applied.
    cancel.cancel();
    client.boards[1].answer(boardsPage({"2"}, QStringLiteral("c2")));
    runTask(std::move(next));
    EXPECT_EQ(idsOf(store.boards()), ids({"1"}));
    EXPECT_EQ(store.cursor(), QStringLiteral("c1"));
    // If c1 stayed among the consumed cursors, it would count as used although its page was never
    // applied.
    EXPECT_FALSE(store.consumedCursors().contains(QStringLiteral("c1")));
    EXPECT_FALSE(store.loading());
    auto retry = store.load(mondayToken, {}, true);
    // The retry sends c1 again, so board 2 is not skipped.
    EXPECT_EQ(client.boards[2].get<1>(), QStringLiteral("c1"));
    client.boards[2].answer(boardsPage({"2"}, std::nullopt));
    runTask(std::move(retry));
    EXPECT_EQ(idsOf(store.boards()), ids({"1", "2"}));
}

TEST(MondayBoardsStore, FailuresKeepOrClearByKind)
{
    // cleared covers the boards, the cursor and the loaded key, which are kept or dropped
    // together.
    struct Case {
        int status;
        std::optional<QString> error;
        bool cleared;
    };
    const std::vector<Case> cases{
        {401, QStringLiteral("Reconnect Monday to restore access."), true},
        {409, QStringLiteral("Reconnect Monday to restore access."), true},
        {403, QStringLiteral("This board or item is unavailable with your current access."), false},
        {404, QStringLiteral("This board or item is unavailable with your current access."), false},
        {500, QStringLiteral("Could not load Monday. Please try again."), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        FakeMondayClient client;
        NativeMondayBoardsStore store(client);
        auto first = store.load(mondayToken, {}, false);
        client.boards[0].answer(boardsPage({"1"}, QStringLiteral("c1")));
        runTask(std::move(first));
        // The failing call is a next page, so board 1 and cursor c1 are at stake. A 500 keeps
        // both; a 401 drops both.
        auto next = store.load(mondayToken, {}, true);
        client.boards[1].failStatus(c.status);
        runTask(std::move(next));
        EXPECT_EQ(store.error(), c.error);
        EXPECT_FALSE(store.loading());
        EXPECT_EQ(store.boards().empty(), c.cleared);
        // The optional is spelled out because both branches of the conditional need a common type,
        // which nullopt and a plain QString do not have.
        EXPECT_EQ(store.cursor(), c.cleared ? std::nullopt : std::optional<QString>(QStringLiteral("c1")));
        EXPECT_EQ(store.loadedKey().isEmpty(), c.cleared);
    }
}

TEST(MondayBoardStore, KeepsTheHeaderAcrossFiltersAndClearsItForAnotherBoardOrAccount)
{
    FakeMondayClient client;
    NativeMondayBoardStore store(client);
    const std::vector<QString> labels{QStringLiteral("Done"), QStringLiteral("Stuck")};
    auto first = store.load(QStringLiteral("42"), mondayToken, {}, {}, false);
    client.pages[0].answer(boardPage(QStringLiteral("42"), {"a", "b"}, labels, QStringLiteral("c1")));
    runTask(std::move(first));

    // Another status on the same board: items go at once, header and labels stay for the picker.
    auto filtered = store.load(QStringLiteral("42"), mondayToken, QStringLiteral("q"), QStringLiteral("Done"), false);
    EXPECT_TRUE(store.items().empty());
    ASSERT_TRUE(store.board());
    EXPECT_EQ(store.statuses(), labels);
    EXPECT_EQ(client.pages[1].get<1>(), QStringLiteral("q"));
    EXPECT_EQ(client.pages[1].get<2>(), QStringLiteral("Done"));
    // A page of known items ends paging even for a search with a fresh cursor; no labels empties them.
    client.pages[1].answer(boardPage(QStringLiteral("42"), {"a", "a"}, std::nullopt, QStringLiteral("c2")));
    runTask(std::move(filtered));
    EXPECT_EQ(idsOf(store.items()), ids({"a"}));
    EXPECT_TRUE(store.statuses().empty());
    auto next = store.load(QStringLiteral("42"), mondayToken, QStringLiteral("q"), QStringLiteral("Done"), true);
    // Item a is already held, so c3 is not kept although it is new.
    client.pages[2].answer(boardPage(QStringLiteral("42"), {"a"}, labels, QStringLiteral("c3")));
    runTask(std::move(next));
    EXPECT_FALSE(store.cursor());

    // The first step changes the board under the same account; the second goes back to board 42
    // under another account. In both, the header must be gone before the answer arrives.
    for (const auto& [board, account] :
         {std::pair{QStringLiteral("43"), mondayToken}, std::pair{QStringLiteral("42"), QStringLiteral("t2")}}) {
        auto other = store.load(board, account, {}, {}, false);
        EXPECT_FALSE(store.board());
        EXPECT_TRUE(store.statuses().empty());
        // Each load adds one request at the end and is settled before the next begins, so back()
        // is the one that belongs to this step.
        client.pages.back().answer(boardPage(board, {"z"}, labels, std::nullopt));
        runTask(std::move(other));
    }
}

TEST(MondayBoardStore, LostAccessClearsEverythingAndMarksItUntilTheNextKey)
{
    FakeMondayClient client;
    NativeMondayBoardStore store(client);
    auto first = store.load(QStringLiteral("42"), mondayToken, {}, {}, false);
    client.pages[0].answer(
        boardPage(QStringLiteral("42"), {"a"}, std::vector<QString>{QStringLiteral("Done")}, QStringLiteral("c")));
    runTask(std::move(first));
    // Asks for the same board and filters again, so the failure meets a header, a label and an
    // item that it has to clear.
    auto refresh = store.load(QStringLiteral("42"), mondayToken, {}, {}, false);
    // fail takes a complete APIError, so it can also deliver errors without an HTTP status, as
    // further down.
    client.pages[1].fail(APIError::httpError(409, {}));
    runTask(std::move(refresh));
    EXPECT_TRUE(store.accessRevoked());
    EXPECT_EQ(store.error(), QStringLiteral("Reconnect Monday to restore access."));
    EXPECT_FALSE(store.board());
    EXPECT_TRUE(store.items().empty());
    EXPECT_FALSE(store.loading());

    // The same key again starts afresh: the flag and the sentence go as it starts.
    auto again = store.load(QStringLiteral("42"), mondayToken, {}, {}, false);
    EXPECT_FALSE(store.accessRevoked());
    EXPECT_FALSE(store.error());
    // An error without an HTTP status gets the general sentence and does not count as lost access.
    client.pages[2].fail(APIError::invalidURL());
    runTask(std::move(again));
    EXPECT_EQ(store.error(), QStringLiteral("Could not load Monday. Please try again."));
    EXPECT_FALSE(store.accessRevoked());
}

} // namespace
} // namespace tessary::test
