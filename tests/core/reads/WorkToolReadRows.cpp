/*
 * Puts seven GitHub, Linear and Monday stores behind the ReadRuleCase interface, so that shared
 * checks can run against each of them. A load is handed the current token and its request waits in
 * a fake client until answer() completes or fails it; the remaining methods then read the outcome
 * back from the store. Lists number their answers by the requests made so far and can also load
 * further pages, while single items always bring back the one thing that was asked for. Signing
 * out empties the shared session, after which no case starts a load.
 */
#include "TessaryCore/worktools/GitHubStores.h"
#include "TessaryCore/worktools/LinearStores.h"
#include "TessaryCore/worktools/MondayStores.h"
#include "tests/core/reads/ReadRuleRows.h"
#include "tests/worktools/FakeWorkToolClients.h"

#include <QStringList>

namespace tessary::test {
namespace workToolReads {

// The work-tool screens hand each load the session's token; signed out they ask nothing.
struct WorkToolSession : ReadRuleCase {
    // As a base class member it exists before the client and store of any case built on it.
    // Resetting it leaves a read already waiting untouched and only stops later loads.
    std::optional<QString> session = QStringLiteral("tok");
    void signOut() override { session.reset(); }
};

struct GitHubCollection : WorkToolSession {
    FakeGitHubClient client;
    // Built on the client above, so the order of these two members matters; the same holds in each
    // case below.
    NativeGitHubCollectionStore store{client};

    // Both kinds of start come through here and differ only in more. The kind and the filters stay
    // the same, so a further page belongs to the same collection as the first.
    void load(bool more)
    {
        if (session)
            store.load(NativeGitHubKind::pulls, QStringLiteral("mine"), QStringLiteral("open"), *session, more, false);
    }
    void start() override { load(false); }
    void startWithoutClearing() override { load(true); }
    int held() const override { return heldCount(client.pages); }
    void answer(int index, bool fail) override
    {
        // The id is the number of requests made so far: the first load answered gives 1, and one
        // answered after a second request gives 2. If the store keeps both pages content() reads
        // "1 2", and if the second replaced the first it reads "2".
        const qint64 id = qint64(client.pages.size());
        answerHeld(client.pages, index, fail, gitHubPage({id}, true));
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        QStringList ids;
        for (const NativeGitHubItem& item : store.items())
            ids << QString::number(item.id);
        return ids.join(u' ');
    }
};

struct GitHubItem : WorkToolSession {
    FakeGitHubClient client;
    // The reference is taken from a made-up page holding item 7, and answer() builds its item the
    // same way, so the answer fits what the store asked for. The result of reference() is
    // dereferenced unchecked, so the made-up item has to be one that yields a reference.
    GitHubItemStore store{client, *gitHubPage({7}, false).items[0].reference(NativeGitHubKind::pulls)};

    // Only the plain start is given here, as a single item has no further page to ask for.
    void start() override
    {
        if (session)
            store.load(*session);
    }
    int held() const override { return heldCount(client.items); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.items, index, fail, gitHubPage({7}, false).items[0]);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    // An item without a title reads the same as no item at all, so the made-up item needs a title
    // for a success to be seen.
    QString content() const override { return store.item() ? store.item()->title.value_or(QString()) : QString(); }
};

struct LinearIssues : WorkToolSession {
    FakeLinearClient client;
    NativeLinearStore store{client};

    void load(bool more)
    {
        // The token is passed with each load and not kept by the case's store setup, so a load
        // after a new sign-in would carry the new token.
        if (session)
            store.load(*session, QString(), QString(), more, false);
    }
    void start() override { load(false); }
    void startWithoutClearing() override { load(true); }
    int held() const override { return heldCount(client.lists); }
    void answer(int index, bool fail) override
    {
        // Issue and cursor share the number, so the first answer carries issue "1" and cursor
        // "end1", and a later one "2" and "end2".
        const QString id = QString::number(client.lists.size());
        answerHeld(client.lists, index, fail, linearPage({linearIssue(id)}, true, QStringLiteral("end") + id));
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        QStringList ids;
        for (const NativeLinearIssue& issue : store.issues())
            ids << issue.id;
        return ids.join(u' ');
    }
};

struct LinearIssue : WorkToolSession {
    FakeLinearClient client;
    NativeLinearIssueStore store{client};

    void start() override
    {
        // The id asked for here has to match the one in answer(), which builds issue "1" each time
        // whatever the index.
        if (session)
            store.load(QStringLiteral("1"), *session);
    }
    int held() const override { return heldCount(client.reads); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.reads, index, fail, NativeLinearIssueResponse{linearIssue(QStringLiteral("1"))});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override { return store.issue() ? store.issue()->title : QString(); }
};

struct MondayBoards : WorkToolSession {
    FakeMondayClient client;
    NativeMondayBoardsStore store{client};

    void load(bool more)
    {
        if (session)
            store.load(*session, QString(), more);
    }
    void start() override { load(false); }
    void startWithoutClearing() override { load(true); }
    int held() const override { return heldCount(client.boards); }
    void answer(int index, bool fail) override
    {
        const QString id = QString::number(client.boards.size());
        // The page is made without boards and gets its single board by hand, so that the board's
        // id follows the request count as the cursor does: board "1" comes with "c1".
        NativeMondayBoards page = boardsPage({}, QStringLiteral("c") + id);
        page.boards.push_back(mondayBoard(id));
        answerHeld(client.boards, index, fail, page);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        QStringList ids;
        for (const NativeMondayBoard& board : store.boards())
            ids << board.id;
        return ids.join(u' ');
    }
};

struct MondayBoard : WorkToolSession {
    FakeMondayClient client;
    NativeMondayBoardStore store{client};

    void load(bool more)
    {
        if (session)
            store.load(QStringLiteral("b1"), *session, QString(), QString(), more);
    }
    void start() override { load(false); }
    void startWithoutClearing() override { load(true); }
    int held() const override { return heldCount(client.pages); }
    void answer(int index, bool fail) override
    {
        const QString id = QString::number(client.pages.size());
        // Each page shows the same board with one new item, so what differs between two answers is
        // the item's id and the cursor, not the board.
        NativeMondayPage page = boardPage(QStringLiteral("b1"), {}, std::nullopt, QStringLiteral("c") + id);
        page.items.push_back(mondayItem(id));
        answerHeld(client.pages, index, fail, page);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        QStringList ids;
        for (const NativeMondayItem& item : store.items())
            ids << item.id;
        // The ids are joined in the store's own order, so a page added in the wrong place or added
        // twice changes the text.
        return ids.join(u' ');
    }
};

struct MondayItem : WorkToolSession {
    FakeMondayClient client;
    // This store is given its board and item when built, so load() needs only the token.
    MondayItemStore store{client, QStringLiteral("b1"), QStringLiteral("i1")};

    void start() override
    {
        if (session)
            store.load(*session);
    }
    int held() const override { return heldCount(client.items); }
    void answer(int index, bool fail) override
    {
        // The answer is a whole board page and not a lone item, so the store has to find its item
        // in it. Both ids repeat those the store was built with.
        answerHeld(client.items, index, fail, boardPage(QStringLiteral("b1"), {"i1"}, std::nullopt, std::nullopt));
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override { return store.item() ? store.item()->name : QString(); }
};

} // namespace workToolReads

// Each row function ties a case type to the name its row carries. The types stay inside
// workToolReads, so names like MondayItem do not clash with others in tessary::test.
ReadRuleRow gitHubCollectionRead()
{
    return readRow<workToolReads::GitHubCollection>("GitHub collection");
}
ReadRuleRow gitHubItemRead()
{
    return readRow<workToolReads::GitHubItem>("GitHub item");
}
ReadRuleRow linearIssuesRead()
{
    return readRow<workToolReads::LinearIssues>("Linear issues");
}
ReadRuleRow linearIssueRead()
{
    return readRow<workToolReads::LinearIssue>("Linear issue");
}
ReadRuleRow mondayBoardsRead()
{
    return readRow<workToolReads::MondayBoards>("Monday boards");
}
ReadRuleRow mondayBoardRead()
{
    return readRow<workToolReads::MondayBoard>("Monday board");
}
ReadRuleRow mondayItemRead()
{
    return readRow<workToolReads::MondayItem>("Monday item");
}

} // namespace tessary::test
