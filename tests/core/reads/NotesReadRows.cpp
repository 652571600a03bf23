#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/notes/GranolaMeetingStore.h"
#include "TessaryCore/notes/GranolaMeetingsStore.h"
#include "TessaryCore/notes/NativeGranolaTranscriptStore.h"
#include "TessaryCore/notes/NativeTodoistDetailStore.h"
#include "TessaryCore/notes/NotionPagesStore.h"
#include "TessaryCore/notes/TodoistTasksStore.h"
#include "tests/core/reads/ReadRuleRows.h"
#include "tests/notes/FakeNotesClients.h"

#include <QStringList>

namespace tessary::test {
namespace notesReads {

// The clients every notes store reads through, each request held until the case answers it.
struct NotesBackend : ReadRuleCase {
    // As members of the base, the clients are built before any derived case's store and destroyed
    // after it, which the stores need because they are constructed on them.
    FakeConnectionStatusClient connections;
    FakeGranolaClient granola;
    FakeTodoistClient todoist;
    FakeNotionClient notion;
    ManualClock clock;
    std::optional<QString> token = QStringLiteral("tok");

    NotesTokenSource tokens()
    {
        // Looks the token up at each call, so signOut() takes effect for stores that hold this
        // callback without a further call to them.
        return [this] { return token; };
    }
    void signOut() override { token.reset(); }
    // The connection check under way answers connected.
    void connectHeld()
    {
        // Makes the helper harmless when the store asked for no check. The count is taken with no
        // settle before it, so the check has to be held by the time the store's load call returns.
        if (heldCount(connections.checks) == 0)
            return;
        heldAt(connections.checks, 0).answer(ServiceConnection::withStatus(QStringLiteral("connected")));
        // Lets the store act on the connected answer, so that the read it leads to can be held
        // before the case counts it.
        detail::settleReads();
    }
};

// Connected, with the catalog held beside the first page: only the tasks end the loading.
struct TodoistTasks : NotesBackend {
    TodoistTasksStore store{connections, todoist, tokens(), clock};

    void start() override
    {
        // Only the first start goes through the connection. Once connected, a start asks for the
        // tasks directly, which keeps one start equal to one task read.
        if (store.connected()) {
            store.loadTasks(false);
            return;
        }
        store.loadConnection();
        connectHeld();
    }
    void startWithoutClearing() override { store.loadTasks(true); }
    // Counts the task pages alone; the catalog request held beside them is not a read of this
    // case.
    int held() const override { return heldCount(todoist.pages); }
    void answer(int index, bool fail) override
    {
        answerHeld(todoist.pages, index, fail, todoistPage({"a", "b"}, QStringLiteral("c1"), true));
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        QStringList shown;
        for (const QString& id : idsOf(store.tasks()))
            shown << id;
        // Ids in list order, so the page from answer() reads "a b".
        return shown.join(u' ');
    }
};

struct TodoistTask : NotesBackend {
    NativeTodoistDetailStore store;

    void start() override
    {
        // The token is dereferenced for the call, so a signed-out start asks for nothing.
        if (token)
            store.load(QStringLiteral("t1"), *token, todoist);
    }
    int held() const override { return heldCount(todoist.reads); }
    void answer(int index, bool fail) override
    {
        answerHeld(todoist.reads, index, fail, todoistDetail(QStringLiteral("t1")));
    }
    // This store reports its running read through pending(); the case maps it to loading.
    bool loading() const override { return store.pending(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override { return store.detail() ? store.detail()->object.content : QString(); }
};

struct GranolaMeetings : NotesBackend {
    GranolaMeetingsStore store{connections, granola, tokens(), clock};

    void start() override
    {
        store.load();
        // Runs after every load, and does nothing when that load brought no new connection check.
        connectHeld();
    }
    int held() const override { return heldCount(granola.lists); }
    void answer(int index, bool fail) override
    {
        NativeGranolaPage page;
        page.meetings.push_back(
            granolaMeeting(QStringLiteral("m1"), QStringLiteral("Standup"), QStringLiteral("2026-01-01T10:00:00Z")));
        answerHeld(granola.lists, index, fail, page);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        // Guards front() against both missing data and an empty list; after a success this reads
        // "m1".
        return store.data() && !store.data()->meetings.empty() ? store.data()->meetings.front().id : QString();
    }
};

struct GranolaMeeting : NotesBackend {
    // The meeting id is fixed when the store is built and matches the one in answer(). The token
    // comes through the callback, so start() needs no check of its own.
    GranolaMeetingStore store{QStringLiteral("m1"), granola, tokens()};

    void start() override { store.loadDetail(); }
    int held() const override { return heldCount(granola.meetings); }
    void answer(int index, bool fail) override
    {
        answerHeld(granola.meetings, index, fail, granolaDetail(QStringLiteral("m1")));
    }
    // The reader has no loading of its own: its placeholder shows while nothing and no failure is in.
    bool loading() const override { return !store.data() && !store.error(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override { return store.data() ? store.data()->title : QString(); }
};

struct GranolaTranscript : NotesBackend {
    NativeGranolaTranscriptStore store;

    // Shared by both starts: false asks for a first page, true for a further one. Without a token
    // neither reaches the client.
    void load(bool more)
    {
        if (token)
            store.load(QStringLiteral("m1"), *token, more, granola);
    }
    // The reader starts the transcript over for every first page.
    void start() override
    {
        // Resets only when text is already in. A start made while the first page is still out
        // leaves that read alone and goes straight to load(false), the situation for which the
        // newer-read table expects this row to be refused.
        if (store.text())
            store.reset();
        load(false);
    }
    void startWithoutClearing() override { load(true); }
    int held() const override { return heldCount(granola.transcripts); }
    void answer(int index, bool fail) override
    {
        answerHeld(granola.transcripts, index, fail, transcriptPage(QStringLiteral("Hello. "), true, 7));
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    // No text yet and an empty text look the same here; one answered page reads "Hello. ",
    // trailing space included.
    QString content() const override { return store.text().value_or(QString()); }
};

// A search, so that further pages are asked with the list's cursor.
struct NotionPages : NotesBackend {
    NotionPagesStore store{notion, tokens(), clock};

    // Set on construction, before any load, so first and further pages alike run under the query.
    NotionPages() { store.setQuery(QStringLiteral("plans")); }
    void start() override { store.loadPages(false, std::nullopt); }
    void startWithoutClearing() override { store.loadPages(true, std::nullopt); }
    int held() const override { return heldCount(notion.lists); }
    void answer(int index, bool fail) override
    {
        answerHeld(notion.lists, index, fail, notionCollection({"p1"}, QStringLiteral("c1")));
    }
    // The loading flag, the error and the collection live in the inner store, so all three are
    // read through store.store().
    bool loading() const override { return store.store().loading(); }
    bool failureShown() const override { return store.store().error().has_value(); }
    QString content() const override
    {
        const auto& list = store.store().collection();
        // An absent collection and one with no pages both give an empty string, and front() is
        // reached only when a page exists.
        return list && !list->pages.empty() ? list->pages.front().id : QString();
    }
};

struct NotionPage : NotesBackend {
    NotionPageStore store{QStringLiteral("p1"), notion, tokens()};

    void start() override { store.loadPage(); }
    int held() const override { return heldCount(notion.pages); }
    void answer(int index, bool fail) override
    {
        NativeNotionContent content;
        content.page = notionPage(QStringLiteral("p1"));
        answerHeld(notion.pages, index, fail, content);
    }
    // Worked out as in the Granola meeting case: once a page or a failure is in, this is false,
    // even if another read is running.
    bool loading() const override { return !store.data() && !store.error(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override { return store.data() ? store.data()->page.title : QString(); }
};

} // namespace notesReads

// Each function names its case as a type argument and gives the label for its row; a new notes
// case needs one here and a declaration in ReadRuleRows.h.
ReadRuleRow todoistTasksRead()
{
    return readRow<notesReads::TodoistTasks>("Todoist tasks");
}
ReadRuleRow todoistTaskRead()
{
    return readRow<notesReads::TodoistTask>("Todoist task");
}
ReadRuleRow granolaMeetingsRead()
{
    return readRow<notesReads::GranolaMeetings>("Granola meetings");
}
ReadRuleRow granolaMeetingRead()
{
    return readRow<notesReads::GranolaMeeting>("Granola meeting");
}
ReadRuleRow granolaTranscriptRead()
{
    return readRow<notesReads::GranolaTranscript>("Granola transcript");
}
ReadRuleRow notionPagesRead()
{
    return readRow<notesReads::NotionPages>("Notion pages");
}
ReadRuleRow notionPageRead()
{
    return readRow<notesReads::NotionPage>("Notion page");
}

} // namespace tessary::test
