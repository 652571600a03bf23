/*
 * Puts seven stores and models of the notes services through the same four situations in which a
 * held answer comes too late. Each entry of the table builds its store on a fresh Backend and
 * wraps it in a Subject, a set of functions to start a request, answer it and read what is shown.
 * The test body works only through those functions, so it needs no knowledge of the store behind
 * them. Answers carry a mark such as "old" or "new", and the mark on show tells which answer was
 * applied.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/notes/GranolaMeetingStore.h"
#include "TessaryCore/notes/GranolaMeetingsStore.h"
#include "TessaryCore/notes/NativeGranolaTranscriptStore.h"
#include "TessaryCore/notes/NotionPagesStore.h"
#include "TessaryCore/notes/NativeNotionStore.h"
#include "TessaryCore/notes/NativeTodoistDetailStore.h"
#include "TessaryCore/notes/TodoistTasksStore.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessary::test {
namespace {

// The clients every store reads through, each request held until the test answers it.
struct Backend {
    FakeConnectionStatusClient connections;
    FakeGranolaClient granola;
    FakeTodoistClient todoist;
    FakeNotionClient notion;
    ManualClock clock;
    // The signed-in account as the stores see it; a test switches accounts by assigning it.
    std::optional<QString> token = QStringLiteral("tok");
    NotesTokenSource tokens()
    {
        // Reads the token at each call and not when the store is built, so a store sees a switch
        // as soon as it asks. It holds this, so the Backend must stay where it is and outlive the
        // stores.
        return [this] { return token; };
    }
    void connect()
    {
        // Answers the latest check, then runs the event loop so that the store can go on and send
        // the request that waited for the connection.
        connections.checks.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
        QCoreApplication::processEvents();
    }
};

// One kind of request of one store, seen from outside: start one (it stays held), answer the
// `n`-th held one with an answer that shows as `mark`, read what the store shows.
struct Subject {
    std::function<void(CancellationToken)> start;
    // n counts from 0 in the order of the start calls, not of all requests the client has seen.
    std::function<void(size_t n, const QString& mark)> answer;
    // Gives the mark of the applied answer, or an empty string when nothing is shown.
    std::function<QString()> shown;
    // The account changes, as far as this store can tell.
    std::function<void()> switchAccount;
    // The store itself; the screen that owns it going drops it.
    std::shared_ptr<QObject> owner;
};

// A page with one meeting whose id is the mark, which is what the entry's shown function reads
// back.
NativeGranolaPage meetingsPage(const QString& mark)
{
    NativeGranolaPage page;
    page.meetings.push_back(granolaMeeting(mark, mark, QStringLiteral("2026-01-01T10:00:00Z")));
    return page;
}

struct Case {
    const char* name;
    // Called once for each situation, so no store or held request is carried over from one to the
    // next.
    std::function<Subject(Backend&)> make;
};

// Entries whose switchAccount only changes the token rely on the store to notice, when the answer
// comes, that the token is no longer the one it asked with. The others also make the reset call
// that goes with an account change.
const Case cases[] = {
    {"granola meetings",
     [](Backend& b) {
         // The functions hold a plain pointer and owner is the only shared one, so resetting owner
         // really destroys the store. A shared pointer captured here would keep it alive and the
         // last situation would test nothing. After the reset, start and shown must not be called.
         auto* model = new GranolaMeetingsStore(b.connections, b.granola, b.tokens(), b.clock);
         return Subject{
             .start =
                 [&b, model](CancellationToken cancel) {
                     // The list is asked for only once the connection is known, so start answers
                     // that check itself. When it returns, the list request is the one held.
                     model->load(std::move(cancel));
                     b.connect();
                 },
             .answer = [&b](size_t n, const QString& mark) { b.granola.lists.at(n).answer(meetingsPage(mark)); },
             .shown = [model] { return model->data() ? model->data()->meetings.front().id : QString(); },
             .switchAccount = [&b] { b.token = QStringLiteral("other"); },
             .owner = std::shared_ptr<QObject>(model),
         };
     }},
    {"granola meeting",
     [](Backend& b) {
         auto* model = new GranolaMeetingStore(QStringLiteral("m1"), b.granola, b.tokens());
         return Subject{
             .start = [model](CancellationToken cancel) { model->loadDetail(std::move(cancel)); },
             .answer =
                 [&b](size_t n, const QString& mark) {
                     // The id stays that of the meeting asked for and only the title carries the
                     // mark, so the answer can be refused only for being late.
                     NativeGranolaDetail detail = granolaDetail(QStringLiteral("m1"));
                     detail.title = mark;
                     b.granola.meetings.at(n).answer(detail);
                 },
             .shown = [model] { return model->data() ? model->data()->title : QString(); },
             .switchAccount = [&b] { b.token = QStringLiteral("other"); },
             .owner = std::shared_ptr<QObject>(model),
         };
     }},
    {"granola transcript",
     [](Backend& b) {
         // This store has no token source and is given the token with each load. It cannot see a
         // switch by itself, so the entry resets it.
         auto* store = new NativeGranolaTranscriptStore();
         // The reader starts every first page over, and starts over for another account.
         return Subject{
             .start =
                 [&b, store](CancellationToken cancel) {
                     store->reset();
                     store->load(QStringLiteral("m1"), *b.token, false, b.granola, std::move(cancel));
                 },
             .answer =
                 [&b](size_t n, const QString& mark) {
                     b.granola.transcripts.at(n).answer(transcriptPage(mark, false, std::nullopt));
                 },
             .shown = [store] { return store->text().value_or(QString()); },
             .switchAccount =
                 [&b, store] {
                     b.token = QStringLiteral("other");
                     store->reset();
                 },
             .owner = std::shared_ptr<QObject>(store),
         };
     }},
    {"todoist tasks",
     [](Backend& b) {
         auto* model = new TodoistTasksStore(b.connections, b.todoist, b.tokens(), b.clock);
         // Connected, with the catalog and a first page answered.
         model->loadConnection();
         b.connect();
         // Once connected, the store has asked for the catalog and a first page; both are answered
         // so that neither is left open when the test starts its own requests.
         b.todoist.catalogs.back().answer(NativeTodoistCatalog{});
         b.todoist.pages.back().answer(todoistPage({}, std::nullopt, false));
         QCoreApplication::processEvents();
         // The requests made so far are skipped when answering. With one page already asked for,
         // answer(0) reaches pages[1], the first request made by start.
         const size_t primed = b.todoist.pages.size();
         return Subject{
             .start = [model](CancellationToken cancel) { model->loadTasks(false, std::move(cancel)); },
             .answer =
                 [&b, primed](size_t n, const QString& mark) {
                     NativeTodoistPage page = todoistPage({}, std::nullopt, false);
                     page.tasks.push_back(todoistTask(mark));
                     b.todoist.pages.at(primed + n).answer(page);
                 },
             .shown = [model] { return model->tasks().empty() ? QString() : model->tasks().front().id; },
             .switchAccount = [&b] { b.token = QStringLiteral("other"); },
             .owner = std::shared_ptr<QObject>(model),
         };
     }},
    {"todoist task",
     [](Backend& b) {
         // Like the transcript store, this one gets the token with each load and is reset by its
         // caller.
         auto* store = new NativeTodoistDetailStore();
         // The detail screen starts each keyed load over.
         return Subject{
             .start =
                 [&b, store](CancellationToken cancel) {
                     store->reset();
                     store->load(QStringLiteral("t1"), *b.token, b.todoist, std::move(cancel));
                 },
             .answer =
                 [&b](size_t n, const QString& mark) {
                     // The id is t1 in every answer; the mark goes into the content, which shown
                     // reads.
                     b.todoist.reads.at(n).answer(todoistDetail(QStringLiteral("t1"), mark));
                 },
             .shown = [store] { return store->detail() ? store->detail()->object.content : QString(); },
             .switchAccount =
                 [&b, store] {
                     b.token = QStringLiteral("other");
                     store->reset();
                 },
             .owner = std::shared_ptr<QObject>(store),
         };
     }},
    {"notion pages",
     [](Backend& b) {
         auto* model = new NotionPagesStore(b.notion, b.tokens(), b.clock);
         return Subject{
             .start = [model](CancellationToken cancel) { model->loadPages(false, std::nullopt, std::move(cancel)); },
             .answer =
                 [&b](size_t n, const QString& mark) {
                     // Each home answered here has a recent section with one page. shown relies on
                     // that, as it takes the section with at() and then its first page.
                     NativeNotionHome home{QStringLiteral("ready"), {}, std::nullopt};
                     home.sections.emplace(QStringLiteral("recent"), notionCollection({}, std::nullopt));
                     home.sections.at(QStringLiteral("recent")).pages.push_back(notionPage(mark));
                     b.notion.homes.at(n).answer(home);
                 },
             .shown =
                 [model] {
                     const auto& home = model->store().home();
                     return home ? home->sections.at(QStringLiteral("recent")).pages.front().id : QString();
                 },
             .switchAccount =
                 [&b, model] {
                     // The token changes first, so the reset already finds the new account.
                     b.token = QStringLiteral("other");
                     model->accountReset();
                 },
             .owner = std::shared_ptr<QObject>(model),
         };
     }},
    {"notion page",
     [](Backend& b) {
         auto* model = new NotionPageStore(QStringLiteral("p1"), b.notion, b.tokens());
         return Subject{
             .start = [model](CancellationToken cancel) { model->loadPage(std::move(cancel)); },
             .answer =
                 [&b](size_t n, const QString& mark) {
                     // The answer is for p1, the page asked for. An answer for another page would
                     // be refused for that reason and would hide whether lateness was noticed.
                     NativeNotionContent content;
                     content.page = notionPage(QStringLiteral("p1"));
                     content.page.title = mark;
                     b.notion.pages.at(n).answer(content);
                 },
             .shown = [model] { return model->data() ? model->data()->page.title : QString(); },
             .switchAccount = [&b] { b.token = QStringLiteral("other"); },
             .owner = std::shared_ptr<QObject>(model),
         };
     }},
};

// An answer held while the account changes, a newer request of the same kind starts or the screen
// closes is not applied when it comes, and what is newer stays.
TEST(StaleAnswers, AHeldAnswerOutlivedByItsAccountItsRequestOrItsScreenChangesNothing)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("another account");
            // The Backend comes before the Subject in each block, so the store is destroyed before
            // the clients it reads through.
            Backend b;
            Subject s = c.make(b);
            s.start({});
            s.switchAccount();
            // The request went out under the first token and is answered in full under the second.
            s.answer(0, QStringLiteral("old"));
            QCoreApplication::processEvents();
            EXPECT_EQ(s.shown(), QString());
        }
        {
            SCOPED_TRACE("a newer request, the older answering last");
            Backend b;
            Subject s = c.make(b);
            s.start({});
            // Both requests are held at once: 0 is the older and 1 the newer.
            s.start({});
            s.answer(1, QStringLiteral("new"));
            QCoreApplication::processEvents();
            // The newer answer must be on show before the older one arrives, or the last check
            // would not prove that it was kept.
            ASSERT_EQ(s.shown(), QStringLiteral("new"));
            s.answer(0, QStringLiteral("old"));
            QCoreApplication::processEvents();
            EXPECT_EQ(s.shown(), QStringLiteral("new"));
        }
        {
            SCOPED_TRACE("the screen closed");
            Backend b;
            Subject s = c.make(b);
            CancellationToken screen;
            // start gets a copy of the token, and the cancel on the next line is made on the one
            // kept here, after the request has gone out.
            s.start(screen);
            screen.cancel();
            s.answer(0, QStringLiteral("old"));
            QCoreApplication::processEvents();
            EXPECT_EQ(s.shown(), QString());
        }
        {
            SCOPED_TRACE("the screen gone");
            Backend b;
            Subject s = c.make(b);
            s.start({});
            // Destroys the store while its request is still held by the client.
            s.owner.reset();
            s.answer(0, QStringLiteral("old"));
            // There is nothing left to read, so this block has no check of its own: it passes if
            // the late answer is delivered without reaching into the store that is gone.
            QCoreApplication::processEvents();
        }
    }
}

} // namespace
} // namespace tessary::test
