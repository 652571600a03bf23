/*
 * Runs the same rules over many stores that read remote content, using fake clients whose requests
 * stay held until the test answers them. Each store is wrapped in a small set of functions,
 * GatedRead for reads that wait for a connection check and PagedRead for lists read by cursor, so
 * one test body serves a whole table. A test starts a read, settles, answers or cancels the held
 * request, settles again, and then compares what was asked for or shown. The rules concern an
 * account changed midway, a cancelled request and cursors after a refresh.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/google/GmailInboxStore.h"
#include "TessaryCore/google/GoogleTaskStores.h"
#include "TessaryCore/google/OutlookAgendaStore.h"
#include "TessaryCore/google/QuibbCalendarAgendaStore.h"
#include "TessaryCore/mailbox/AssistantEmailInboxStore.h"
#include "TessaryCore/notes/GranolaMeetingsStore.h"
#include "TessaryCore/notes/NotionPagesStore.h"
#include "TessaryCore/notes/TodoistTasksStore.h"
#include "TessaryCore/worktools/MondayStores.h"
#include "tests/assistant/FakeAssistantClients.h"
#include "tests/google/FakeQuibbCalendar.h"
#include "tests/google/FakeTaskClients.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/support/ReadRules.h"
#include "tests/worktools/FakeWorkToolClients.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace tessary::test {
namespace connectionReads {

// Call this after starting a read and after answering one. The stores react in coroutines, so a
// check made before settling could look at the state from before the reaction.
void settle()
{
    detail::settleReads();
}

// Ends the `index`-th held request as a call that stopped because it was cancelled.
template <typename Requests>
void endAsCancelled(Requests& requests, int index)
{
    // The cancellation arrives as the request's own failure, without the test having cancelled
    // anything in the store. The store has to recognise it by its exception type.
    heldAt(requests, index).pending->answer(std::make_exception_ptr(CancellationError()));
}

ServiceConnection connected()
{
    return ServiceConnection::withStatus(QStringLiteral("connected"));
}

// ---- reads behind a connection ----

// A read that checks the connection before it asks for its content.
struct GatedRead {
    // Begins the read; the connection check stays held.
    std::function<void()> start;
    // The held check answers connected.
    std::function<void()> connect;
    // Changes the token the store will read next. The store is not told, so it has to notice by
    // asking again.
    std::function<void()> switchAccount;
    // Content requests sent so far.
    std::function<int()> contentAsked;
    // The content request under way ends as cancelled.
    std::function<void()> cancelContent;
    // What the screen shows: the content and any failure words.
    std::function<QString()> shown;
    // Owns the subject that the functions above capture by reference. Without it the subject would
    // be gone as soon as gated returns, and each call would reach a destroyed object.
    std::shared_ptr<void> keep;
};

// Builds a fresh subject on the heap and lets `wire` fill in the functions for it. The heap object
// keeps its address while the GatedRead is copied or moved, so the captured references stay valid.
template <typename Case>
GatedRead gated(std::function<void(Case&, GatedRead&)> wire)
{
    auto subject = std::make_shared<Case>();
    GatedRead read;
    read.keep = subject;
    wire(*subject, read);
    return read;
}

// The store comes last because it is built from the members above it: they exist before it and are
// destroyed after it. Its token function captures `this`, so a copied or moved subject would still
// read the old one's token. Being built in place by make_shared avoids that. The other subjects
// follow the same pattern.
struct GranolaMeetings {
    FakeConnectionStatusClient connections;
    FakeGranolaClient granola;
    ManualClock clock;
    std::optional<QString> token = QStringLiteral("tok");
    GranolaMeetingsStore store{connections, granola, [this] { return token; }, clock};
};

struct TodoistTasks {
    FakeConnectionStatusClient connections;
    FakeTodoistClient todoist;
    ManualClock clock;
    std::optional<QString> token = QStringLiteral("tok");
    TodoistTasksStore store{connections, todoist, [this] { return token; }, clock};
};

// One fake client serves both the connection check and the content here, and the token lives in
// the session.
struct AssistantInbox {
    FakeAssistantEmailClient client;
    Session session;
    AssistantEmailInboxStore store{client, session.source()};
};

// A fixed zone and locale keep the calendar rows independent of the machine that runs them.
const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")),
                             QLocale(QLocale::English, QLocale::UnitedStates)};

struct AssistantWeek {
    FakeQuibbCalendar client;
    FakeConnectionStatusClient connections;
    // 20:00 UTC on 8 March 2024 is 15:00 in New York, which is still on winter time, so both zones
    // agree on the day.
    ManualClock clock{QDateTime(QDate(2024, 3, 8), QTime(20, 0), Qt::UTC)};
    std::optional<QString> token = QStringLiteral("tok");
    QuibbCalendarAgendaStore store{client, connections, [this] { return token; }, clock, newYork};
    // Ends requests that a test left held and lets the store react while it and its clients still
    // exist. A destructor's body runs before the members are destroyed, which makes this the last
    // moment for it.
    ~AssistantWeek()
    {
        failUnanswered(client.agendas);
        failUnanswered(connections.checks);
        settle();
    }
};

// The rows hold functions that make a subject, not subjects, so each test starts every row from a
// new store with no earlier requests.
std::vector<std::pair<const char*, std::function<GatedRead()>>> gatedReads()
{
    return {
        {"Granola meetings",
         [] {
             return gated<GranolaMeetings>([](GranolaMeetings& c, GatedRead& r) {
                 r.start = [&c] { c.store.load(); };
                 r.connect = [&c] { heldAt(c.connections.checks, 0).answer(connected()); };
                 r.switchAccount = [&c] { c.token = QStringLiteral("other"); };
                 r.contentAsked = [&c] { return int(c.granola.lists.size()); };
                 r.cancelContent = [&c] { endAsCancelled(c.granola.lists, 0); };
                 r.shown = [&c] {
                     // The number of meetings is followed directly by any failure words. An empty
                     // list gives "0", and a failure would lengthen the text, so comparing two
                     // strings covers content and error together.
                     return QString::number(c.store.data() ? c.store.data()->meetings.size() : 0)
                            + c.store.error().value_or(QString());
                 };
             });
         }},
        {"Todoist tasks",
         [] {
             return gated<TodoistTasks>([](TodoistTasks& c, GatedRead& r) {
                 r.start = [&c] { c.store.loadConnection(); };
                 r.connect = [&c] { heldAt(c.connections.checks, 0).answer(connected()); };
                 r.switchAccount = [&c] { c.token = QStringLiteral("other"); };
                 // Once connected, this store asks for both tasks and the catalog, so both kinds
                 // count as content.
                 r.contentAsked = [&c] { return int(c.todoist.pages.size() + c.todoist.catalogs.size()); };
                 // Both requests are ended, since either could leave failure words: the store
                 // keeps a separate error for the catalog.
                 r.cancelContent = [&c] {
                     endAsCancelled(c.todoist.pages, 0);
                     endAsCancelled(c.todoist.catalogs, 0);
                 };
                 r.shown = [&c] {
                     return QString::number(c.store.tasks().size()) + c.store.error().value_or(QString())
                            + c.store.catalogError().value_or(QString());
                 };
             });
         }},
        {"assistant inbox",
         [] {
             return gated<AssistantInbox>([](AssistantInbox& c, GatedRead& r) {
                 r.start = [&c] { c.store.load(false); };
                 r.connect = [&c] { heldAt(c.client.connections, 0).answer(connected()); };
                 // The switch goes through the session here, because the store was given the
                 // session's source and not a token function.
                 r.switchAccount = [&c] { c.session.token = QStringLiteral("other"); };
                 r.contentAsked = [&c] { return int(c.client.pages.size()); };
                 r.cancelContent = [&c] { endAsCancelled(c.client.pages, 0); };
                 r.shown = [&c] {
                     return QString::number(c.store.threads().size()) + c.store.error().value_or(QString());
                 };
             });
         }},
        {"assistant's calendar week",
         [] {
             return gated<AssistantWeek>([](AssistantWeek& c, GatedRead& r) {
                 r.start = [&c] { c.store.load(); };
                 r.connect = [&c] { heldAt(c.connections.checks, 0).answer(connected()); };
                 r.switchAccount = [&c] { c.token = QStringLiteral("other"); };
                 r.contentAsked = [&c] { return int(c.client.agendas.size()); };
                 r.cancelContent = [&c] { endAsCancelled(c.client.agendas, 0); };
                 r.shown = [&c] {
                     // Only the presence of an error is noted, which is enough for a comparison
                     // before and after.
                     return QString::number(c.store.visibleEvents().size())
                            + (c.store.error() ? QStringLiteral(" error") : QString());
                 };
             });
         }},
    };
}

// Covers the gap between the two steps of a read: the check belongs to the old account, and its
// answer must not lead to a content request for the new one.
TEST(ReadsBehindAConnection, AnAccountChangedWhileTheCheckIsOutAsksForNoContentAndShowsNothing)
{
    for (const auto& [name, make] : gatedReads()) {
        SCOPED_TRACE(name);
        GatedRead read = make();
        read.start();
        settle();
        // Taken while the check is out, so whatever the store shows during loading is part of the
        // comparison.
        const QString before = read.shown();
        // The switch must come before the answer. The other way round, the content request could
        // go out rightly for the old account.
        read.switchAccount();
        read.connect();
        settle();
        EXPECT_EQ(read.contentAsked(), 0) << "no content request goes out";
        EXPECT_EQ(read.shown(), before) << "nothing is shown";
    }
}

// The account stays the same here, so the read is still wanted when it ends. A cancellation is not
// a failure the user should read about.
TEST(ReadsBehindAConnection, AContentReadEndedAsCancelledWhileStillWantedShowsNoFailure)
{
    for (const auto& [name, make] : gatedReads()) {
        SCOPED_TRACE(name);
        GatedRead read = make();
        read.start();
        settle();
        read.connect();
        settle();
        // An assertion and not an expectation, because cancelContent reaches for the first held
        // request and needs it to exist.
        ASSERT_GT(read.contentAsked(), 0) << "connected, the content is asked for";
        const QString before = read.shown();
        read.cancelContent();
        settle();
        EXPECT_EQ(read.shown(), before) << "no failure words";
    }
}

// ---- paging ----

// A list read by pages: the first, then further ones by the cursor the last page offered.
struct PagedRead {
    std::function<void()> first;
    std::function<void()> more;
    // Left empty for stores that receive their token with each load. Calling an empty
    // std::function throws, so test it first.
    std::function<void()> switchAccount;
    // Page requests sent so far, and the cursor the newest one sent.
    std::function<int()> asked;
    // Empty when the newest request carried no cursor, as for a first page.
    std::function<std::optional<QString>()> lastCursor;
    // Answers the newest request with a page of new rows that offers `next`.
    std::function<void(const QString& next)> answer;
    // Keeps the subject alive for the functions above, as in GatedRead.
    std::shared_ptr<void> keep;
};

// The counterpart of gated for paged reads, with the same ownership.
template <typename Case>
PagedRead paged(std::function<void(Case&, PagedRead&)> wire)
{
    auto subject = std::make_shared<Case>();
    PagedRead read;
    read.keep = subject;
    wire(*subject, read);
    return read;
}

// Needs at least one request, since back() on an empty container is undefined. The result refers
// into the container, so use it before another request is added.
template <typename Requests>
auto& newest(Requests& requests)
{
    return requests.back();
}

struct Notion {
    FakeNotionClient notion;
    ManualClock clock;
    std::optional<QString> token = QStringLiteral("tok");
    NotionPagesStore store{notion, [this] { return token; }, clock};
    // The query is in place before the first read, so the first page and the later ones belong to
    // the same search.
    Notion() { store.setQuery(QStringLiteral("plans")); }
};

// The token is given twice: once as the account this store was made for, and once as a function
// that tells the current account. After a switch the two differ, which is how the store can see
// that its list is old. The Google stores below are made the same way.
struct Outlook {
    FakeOutlookClient client;
    std::optional<QString> token = QStringLiteral("tok");
    OutlookAgendaStore store{client, QStringLiteral("tok"), [this] { return token; },
                             QDateTime(QDate(2024, 3, 8), QTime(15, 0), newYork.zone), newYork};
};

struct TaskLists {
    FakeTasksClient client;
    std::optional<QString> token = QStringLiteral("tok");
    GoogleTaskListsStore store{client, QStringLiteral("tok"), [this] { return token; }};
};

struct TasksOfAList {
    FakeTasksClient client;
    std::optional<QString> token = QStringLiteral("tok");
    GoogleTaskCollectionStore store{client, NativeGoogleTaskList{QStringLiteral("l"), QStringLiteral("List")},
                                    QStringLiteral("tok"), [this] { return token; }};
};

// This store gets no token when it is made. Each load brings one along.
struct MondayBoards {
    FakeMondayClient client;
    NativeMondayBoardsStore store{client};
};

struct MondayBoard {
    FakeMondayClient client;
    NativeMondayBoardStore store{client};
};

struct Gmail {
    FakeGoogleClient client;
    std::optional<QString> token = QStringLiteral("tok");
    GmailInboxStore store{client, QStringLiteral("tok"), [this] { return token; }};
};

// Connected, with the catalog answered.
struct Todoist : TodoistTasks {
    // Connecting takes two rounds: the check is answered, settling lets the content requests go
    // out, and then the catalog is answered. The task page asked for on connecting stays held, so
    // the paging row must work with the newest page request and not with index 0.
    Todoist()
    {
        store.loadConnection();
        heldAt(connections.checks, 0).answer(connected());
        settle();
        heldAt(todoist.catalogs, 0).answer(NativeTodoistCatalog{});
    }
};

// Callers pass the number of requests sent so far, so the page for request 1 holds "row1" and the
// page for request 2 holds "row2". Distinct names keep a later page from looking like a repeat of
// an earlier one.
QString rowName(qsizetype n)
{
    return QStringLiteral("row%1").arg(n);
}

// As in gatedReads, each row makes a new subject on demand. `first` and `more` differ only in the
// flag they hand to the store's load.
std::vector<std::pair<const char*, std::function<PagedRead()>>> pagedReads()
{
    return {
        {"Todoist tasks",
         [] {
             return paged<Todoist>([](Todoist& c, PagedRead& r) {
                 r.first = [&c] { c.store.loadTasks(false); };
                 r.more = [&c] { c.store.loadTasks(true); };
                 r.switchAccount = [&c] { c.token = QStringLiteral("other"); };
                 r.asked = [&c] { return int(c.todoist.pages.size()); };
                 // Each fake records a request's arguments as a tuple. The index is the cursor's
                 // place in that client's call, so it differs between rows and must follow a
                 // change in the call's arguments.
                 r.lastCursor = [&c] { return newest(c.todoist.pages).template get<2>(); };
                 r.answer = [&c](const QString& next) {
                     NativeTodoistPage page;
                     page.tasks.push_back(todoistTask(rowName(c.todoist.pages.size())));
                     page.nextCursor = next;
                     // This page type says separately that more follows, so the cursor is
                     // accompanied by the flag.
                     page.hasMore = true;
                     newest(c.todoist.pages).answer(page);
                 };
             });
         }},
        {"Notion pages",
         [] {
             return paged<Notion>([](Notion& c, PagedRead& r) {
                 r.first = [&c] { c.store.loadPages(false, std::nullopt); };
                 r.more = [&c] { c.store.loadPages(true, std::nullopt); };
                 r.switchAccount = [&c] { c.token = QStringLiteral("other"); };
                 r.asked = [&c] { return int(c.notion.lists.size()); };
                 r.lastCursor = [&c] { return newest(c.notion.lists).template get<2>(); };
                 r.answer = [&c](const QString& next) {
                     NativeNotionCollection page = notionCollection({}, next);
                     page.pages.push_back(notionPage(rowName(c.notion.lists.size())));
                     newest(c.notion.lists).answer(page);
                 };
             });
         }},
        {"Outlook week",
         [] {
             return paged<Outlook>([](Outlook& c, PagedRead& r) {
                 r.first = [&c] { c.store.load(false); };
                 r.more = [&c] { c.store.load(true); };
                 r.switchAccount = [&c] { c.token = QStringLiteral("other"); };
                 r.asked = [&c] { return int(c.client.agendas.size()); };
                 r.lastCursor = [&c] { return newest(c.client.agendas).template get<2>(); };
                 r.answer = [&c](const QString& next) {
                     NativeOutlookEvent event;
                     event.id = rowName(c.client.agendas.size());
                     // The event starts at the very time the store was made with, 15:00 on 8 March
                     // 2024, so it lies within the week being read.
                     event.start.dateTime = QStringLiteral("2024-03-08T15:00:00");
                     event.end.dateTime = QStringLiteral("2024-03-08T16:00:00");
                     newest(c.client.agendas).answer(NativeOutlookPage{{event}, next});
                 };
             });
         }},
        {"Google Tasks lists",
         [] {
             return paged<TaskLists>([](TaskLists& c, PagedRead& r) {
                 r.first = [&c] { c.store.load(false); };
                 r.more = [&c] { c.store.load(true); };
                 r.switchAccount = [&c] { c.token = QStringLiteral("other"); };
                 r.asked = [&c] { return int(c.client.listPages.size()); };
                 r.lastCursor = [&c] { return newest(c.client.listPages).template get<0>(); };
                 r.answer = [&c](const QString& next) {
                     const QString id = rowName(c.client.listPages.size());
                     // The id also serves as the list's title.
                     newest(c.client.listPages)
                         .answer(FakeTasksClient::ListPage{std::vector{NativeGoogleTaskList{id, id}}, next});
                 };
             });
         }},
        {"Google Tasks of a list",
         [] {
             return paged<TasksOfAList>([](TasksOfAList& c, PagedRead& r) {
                 r.first = [&c] { c.store.load(false); };
                 r.more = [&c] { c.store.load(true); };
                 r.switchAccount = [&c] { c.token = QStringLiteral("other"); };
                 r.asked = [&c] { return int(c.client.taskPages.size()); };
                 r.lastCursor = [&c] { return newest(c.client.taskPages).template get<1>(); };
                 r.answer = [&c](const QString& next) {
                     newest(c.client.taskPages)
                         .answer(FakeTasksClient::TaskPage{std::vector{googleTask(rowName(c.client.taskPages.size()))},
                                                           next});
                 };
             });
         }},
        {"Gmail inbox",
         [] {
             return paged<Gmail>([](Gmail& c, PagedRead& r) {
                 r.first = [&c] { c.store.load(false); };
                 r.more = [&c] { c.store.load(true); };
                 r.switchAccount = [&c] { c.token = QStringLiteral("other"); };
                 r.asked = [&c] { return int(c.client.searches.size()); };
                 r.lastCursor = [&c] { return newest(c.client.searches).template get<1>(); };
                 r.answer = [&c](const QString& next) {
                     NativeGmailMessage message;
                     message.id = rowName(c.client.searches.size());
                     // Each message gets a thread of its own, so that messages from different
                     // pages are not taken for one conversation.
                     message.thread_id = message.id + QStringLiteral("-thread");
                     newest(c.client.searches).answer(NativeGmailSearch{{message}, next, false});
                 };
             });
         }},
        {"Monday boards",
         [] {
             return paged<MondayBoards>([](MondayBoards& c, PagedRead& r) {
                 // The account comes in with the call, so switchAccount stays empty and the
                 // account test passes over this row.
                 r.first = [&c] { c.store.load(QStringLiteral("tok"), QString(), false); };
                 r.more = [&c] { c.store.load(QStringLiteral("tok"), QString(), true); };
                 r.asked = [&c] { return int(c.client.boards.size()); };
                 r.lastCursor = [&c] { return newest(c.client.boards).template get<1>(); };
                 r.answer = [&c](const QString& next) {
                     NativeMondayBoards page = boardsPage({}, next);
                     page.boards.push_back(mondayBoard(rowName(c.client.boards.size())));
                     newest(c.client.boards).answer(page);
                 };
             });
         }},
        {"Monday board",
         [] {
             return paged<MondayBoard>([](MondayBoard& c, PagedRead& r) {
                 r.first = [&c] {
                     // Both loads name the same board and token and differ only in the last flag,
                     // so the second continues the first one's list.
                     c.store.load(QStringLiteral("b1"), QStringLiteral("tok"), QString(), QString(), false);
                 };
                 r.more = [&c] {
                     c.store.load(QStringLiteral("b1"), QStringLiteral("tok"), QString(), QString(), true);
                 };
                 r.asked = [&c] { return int(c.client.pages.size()); };
                 r.lastCursor = [&c] { return newest(c.client.pages).template get<3>(); };
                 r.answer = [&c](const QString& next) {
                     // The answer names the board that was asked for, b1, and carries one new
                     // item.
                     NativeMondayPage page = boardPage(QStringLiteral("b1"), {}, std::nullopt, next);
                     page.items.push_back(mondayItem(rowName(c.client.pages.size())));
                     newest(c.client.pages).answer(page);
                 };
             });
         }},
    };
}

// A cursor belongs to the account that received it. Sending it with another account's token would
// mix two accounts in one list.
TEST(PagedReads, AfterTheAccountChangesLoadMoreOnTheOldListAsksForNothing)
{
    for (const auto& [name, make] : pagedReads()) {
        PagedRead read = make();
        // The work tools are handed their account with each load: the screen starts them over.
        if (!read.switchAccount)
            continue;
        SCOPED_TRACE(name);
        read.first();
        settle();
        // The page offers a cursor, so more would normally be asked for. Only the switch can
        // explain a missing request.
        read.answer(QStringLiteral("c1"));
        settle();
        // The number is compared with itself later, because a row may have sent requests before
        // its first page.
        const int asked = read.asked();
        read.switchAccount();
        read.more();
        settle();
        EXPECT_EQ(read.asked(), asked) << "no request for the old list";
    }
}

// A store may remember used cursors to keep from asking for the same page twice, but a refresh has
// to clear that memory. Here c1 is used, c2 is offered, the list is refreshed and c1 is offered
// again. If c1 still counted as used, paging would stop after the first page.
TEST(PagedReads, AfterARefreshACursorTheServerOffersAgainIsAskedForAgain)
{
    for (const auto& [name, make] : pagedReads()) {
        SCOPED_TRACE(name);
        PagedRead read = make();
        read.first();
        settle();
        read.answer(QStringLiteral("c1"));
        settle();
        read.more();
        settle();
        // Confirms that c1 really was sent before the refresh, without which the last check would
        // prove nothing.
        ASSERT_EQ(read.lastCursor(), QStringLiteral("c1"));
        read.answer(QStringLiteral("c2"));
        settle();
        // Loading the first page again is the refresh. The unused cursor c2 is dropped with the
        // old list.
        read.first();
        settle();
        read.answer(QStringLiteral("c1"));
        settle();
        const int asked = read.asked();
        read.more();
        settle();
        // Exactly one new request must go out. The cursor check after it rules out a request that
        // repeats the first page or uses the stale c2.
        ASSERT_EQ(read.asked(), asked + 1) << "paging goes on after the refresh";
        EXPECT_EQ(read.lastCursor(), QStringLiteral("c1"));
    }
}

} // namespace connectionReads
} // namespace tessary::test
