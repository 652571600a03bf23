/*
 * Wraps the Google, Outlook and assistant calendar stores in cases of one common shape, so the
 * rule tests can drive them without knowing which store they hold. start() makes the store read,
 * the fake client keeps the request, and answer() finishes it with either a record or a failure.
 * loading(), failureShown() and content() then read back what the store shows. In each case the
 * fake is declared before the store, because the store is built from it and must be destroyed
 * first. The functions at the end turn each case into a named row.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/google/CalendarAgendaStore.h"
#include "TessaryCore/google/EventPageStores.h"
#include "TessaryCore/google/GmailInboxStore.h"
#include "TessaryCore/google/GmailThreadStore.h"
#include "TessaryCore/google/GoogleConnectionGate.h"
#include "TessaryCore/google/GoogleDocumentReaderStore.h"
#include "TessaryCore/google/GoogleSheetReaderStore.h"
#include "TessaryCore/google/GoogleSlidesReaderStore.h"
#include "TessaryCore/google/GoogleTaskStores.h"
#include "TessaryCore/google/OutlookAgendaStore.h"
#include "TessaryCore/google/QuibbCalendarAgendaStore.h"
#include "TessaryCore/google/QuibbCalendarEventStore.h"
#include "tests/core/reads/ReadRuleRows.h"
#include "tests/google/FakeGoogleFilesClient.h"
#include "tests/google/FakeQuibbCalendar.h"
#include "tests/google/FakeTaskClients.h"

#include <QStringList>

namespace tessary::test {
namespace googleReads {

// The zone and locale are fixed so that days and times do not depend on the machine running the
// tests. New York is five hours behind UTC on the date below, so 15:00 there is 20:00 UTC. This
// constant has to stay above the one that uses its zone, since both are initialised in the order
// they are written.
const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")),
                             QLocale(QLocale::English, QLocale::UnitedStates)};
// Friday 2024-03-08, 15:00 in New York.
const QDateTime friday(QDate(2024, 3, 8), QTime(15, 0), newYork.zone);

// The session the screens read for.
struct GoogleSession : ReadRuleCase {
    // Holds the same token text that the stores are given when built. An empty optional means
    // signed out, which is different from an empty token.
    std::optional<QString> session = QStringLiteral("tok");

    // The function captures the case and looks at the session on every call, so a store asking
    // after signOut() gets no token even though it was built with one. The captured pointer ties
    // the function to this object, so a copied or moved case would still read the old one's
    // session.
    std::function<std::optional<QString>()> tokens()
    {
        return [this] { return session; };
    }
    void signOut() override { session.reset(); }
};

// content() tells only whether there are visible events, so a second answer with the same event
// leaves it unchanged.
struct GoogleWeek : GoogleSession {
    FakeGoogleClient client;
    CalendarAgendaStore store{client, QStringLiteral("tok"), tokens(), friday, newYork};

    void start() override { store.loadEvents(); }
    int held() const override { return heldCount(client.weeks); }
    void answer(int index, bool fail) override
    {
        // content() goes by visibleEvents(), so the event is put on the same Friday the store is
        // given, at 10:00 New York time.
        NativeCalendarEvent event;
        event.id = QStringLiteral("e1");
        event.start = QStringLiteral("2024-03-08T10:00:00-05:00");
        answerHeld(client.weeks, index, fail, std::vector{event});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override { return store.visibleEvents().empty() ? QString() : QStringLiteral("events"); }
};

// There is no plain loading flag in use here: the case counts the skeleton as loading. The
// answered event carries the id the store was opened for, and content() stays empty until an event
// is in.
struct GoogleEvent : GoogleSession {
    FakeTasksClient client;
    CalendarEventStore store{
        client, QStringLiteral("primary"), QStringLiteral("e1"), QStringLiteral("tok"), {}, true, tokens(), newYork};

    void start() override { store.load(); }
    int held() const override { return heldCount(client.events); }
    void answer(int index, bool fail) override
    {
        NativeCalendarEvent event;
        event.id = QStringLiteral("e1");
        answerHeld(client.events, index, fail, event);
    }
    bool loading() const override { return store.showsSkeleton(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override { return store.event() ? store.event()->id : QString(); }
};

struct OutlookEvent : GoogleSession {
    FakeOutlookClient client;
    OutlookEventStore store{client, QStringLiteral("o1"), QStringLiteral("tok"), tokens(), newYork};

    void start() override { store.load(); }
    int held() const override { return heldCount(client.events); }
    void answer(int index, bool fail) override
    {
        NativeOutlookEvent event;
        event.id = QStringLiteral("o1");
        answerHeld(client.events, index, fail, event);
    }
    bool loading() const override { return store.showsSkeleton(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override { return store.event() ? store.event()->id : QString(); }
};

// Paged reads such as this one have two starts. load(false) is the ordinary one, and load(true) is
// the one that the rules treat as not clearing what is shown.
struct OutlookWeek : GoogleSession {
    FakeOutlookClient client;
    OutlookAgendaStore store{client, QStringLiteral("tok"), tokens(), friday, newYork};

    void start() override { store.load(false); }
    void startWithoutClearing() override { store.load(true); }
    int held() const override { return heldCount(client.agendas); }
    void answer(int index, bool fail) override
    {
        // Ids and cursors are numbered by how many requests the fake has recorded, not by index.
        // With one recorded the answer is event o1 with cursor c1, with two it is o2 with c2. Two
        // requests answered while the size is 2 therefore both bring o2.
        NativeOutlookEvent event;
        event.id = QStringLiteral("o") + QString::number(client.agendas.size());
        event.subject = event.id;
        event.start.dateTime = QStringLiteral("2024-03-08T15:00:00");
        event.end.dateTime = QStringLiteral("2024-03-08T16:00:00");
        answerHeld(client.agendas, index, fail,
                   NativeOutlookPage{{event}, QStringLiteral("c") + QString::number(client.agendas.size())});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override
    {
        // All the ids are joined in the store's order, so the text shows whether a later page was
        // added or took the earlier one's place: "o1 o2" against "o2".
        QStringList ids;
        for (const NativeOutlookEvent& event : store.events())
            ids << event.id;
        return ids.join(u' ');
    }
};

struct GmailInbox : GoogleSession {
    FakeGoogleClient client;
    GmailInboxStore store{client, QStringLiteral("tok"), tokens()};

    void start() override { store.load(false); }
    void startWithoutClearing() override { store.load(true); }
    int held() const override { return heldCount(client.searches); }
    void answer(int index, bool fail) override
    {
        // Numbered by the size of the request list, as for Outlook: the first search brings
        // message m1 in thread m1-thread with page token next1. Answers made at different sizes
        // share neither a message id nor a thread id, so the inbox has no reason to take them for
        // the same conversation.
        NativeGmailMessage message;
        message.id = QStringLiteral("m") + QString::number(client.searches.size());
        message.thread_id = message.id + QStringLiteral("-thread");
        answerHeld(
            client.searches, index, fail,
            NativeGmailSearch{{message}, QStringLiteral("next") + QString::number(client.searches.size()), false});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override
    {
        QStringList ids;
        for (const auto& message : store.messages())
            ids << message.id;
        return ids.join(u' ');
    }
};

// The failure is an optional value here and not a flag, so having any value counts as shown. Each
// successful answer brings the same message m1, so content() tells a held thread from none but not
// a first answer from a second.
struct GmailThread : GoogleSession {
    FakeGoogleClient client;
    GmailThreadStore store{client, QStringLiteral("th"), QStringLiteral("tok"), QStringLiteral("me@x.test"), tokens()};

    void start() override { store.load(false); }
    void startWithoutClearing() override { store.load(true); }
    int held() const override { return heldCount(client.threads); }
    void answer(int index, bool fail) override
    {
        NativeGmailMessage message;
        message.id = QStringLiteral("m1");
        message.body = QStringLiteral("Hello");
        answerHeld(client.threads, index, fail, NativeGmailThread{{message}, 1, qint64(1)});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        // The check for an empty list has to come before front(), which is undefined on an empty
        // container. A thread without messages therefore reads as no content.
        return store.thread() && !store.thread()->messages.empty() ? store.thread()->messages.front().id : QString();
    }
};

// A reader of one editor's file, opened under the session's token.
template <typename Store, typename Record, auto requests, auto title>
struct EditorReader : GoogleSession {
    // The requests parameter is a pointer to the member of this fake that records one editor's
    // requests, and title is a function giving access to the record's title. Together they let a
    // single body serve documents, workbooks and presentations.
    FakeGoogleFilesClient client;
    Store store{client, QStringLiteral("file-1"), QStringLiteral("tok")};

    void start() override
    {
        // This store is given the token itself and not tokens(), so it cannot notice a sign-out by
        // asking. The case checks the session in its place: after signOut() a start makes no
        // request and held() does not grow.
        if (session)
            store.load();
    }
    int held() const override { return heldCount(client.*requests); }
    void answer(int index, bool fail) override
    {
        Record record;
        // The title function returns a reference, so calling it on the left of the assignment
        // writes into the record. This is the value content() reads back.
        title(record) = QStringLiteral("Plans");
        answerHeld(client.*requests, index, fail, record);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        if (!store.record())
            return {};
        // The title function takes a reference that can be written through, so it is given a copy.
        // Reading the content then cannot change the record the store holds.
        Record record = *store.record();
        return title(record);
    }
};

// Returns a reference that can be written to, because the same function sets the title in answer()
// and reads it in content().
QString& documentTitle(NativeGoogleDocument& d)
{
    return d.title;
}
// A workbook keeps its title one level down, in its properties. That is why the reader takes a
// function and not a pointer to a member, which could not reach a nested field.
QString& workbookTitle(NativeGoogleWorkbook& w)
{
    return w.properties.title;
}
QString& presentationTitle(NativeGooglePresentation& p)
{
    return p.title;
}

using DocumentReader =
    EditorReader<GoogleDocumentReaderStore, NativeGoogleDocument, &FakeGoogleFilesClient::documents, documentTitle>;
using SheetReader =
    EditorReader<GoogleSheetReaderStore, NativeGoogleWorkbook, &FakeGoogleFilesClient::workbooks, workbookTitle>;
using SlidesReader = EditorReader<GoogleSlidesReaderStore, NativeGooglePresentation,
                                  &FakeGoogleFilesClient::presentations, presentationTitle>;

// Like the editor readers, this store gets a fixed token, so start() has to look at the session
// itself and does nothing once signed out.
struct SheetValues : GoogleSession {
    FakeGoogleFilesClient client;
    GoogleSheetGridStore store{
        client, QStringLiteral("file-1"), QStringLiteral("Sheet1"), QStringLiteral("A1:B2"), QStringLiteral("tok"),
        [] {}};

    void start() override
    {
        if (session)
            store.load();
    }
    int held() const override { return heldCount(client.values_); }
    void answer(int index, bool fail) override
    {
        NativeGoogleSheetValues values;
        // The range is the sheet name and the cells the store was opened with, joined as
        // Sheet1!A1:B2, and it doubles as the text content() compares.
        values.range = QStringLiteral("Sheet1!A1:B2");
        answerHeld(client.values_, index, fail, values);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override { return store.values() ? store.values()->range : QString(); }
};

// Built with a fixed token as well, hence the session check before load(). The content is the
// picture's address as text, and is empty while no address is held.
struct SlideThumbnail : GoogleSession {
    FakeGoogleFilesClient client;
    GoogleSlideThumbnailStore store{client, QStringLiteral("file-1"), QStringLiteral("p1"), QStringLiteral("tok"),
                                    [] {}};

    void start() override
    {
        if (session)
            store.load();
    }
    int held() const override { return heldCount(client.thumbnails); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.thumbnails, index, fail,
                   NativeGoogleSlideThumbnail{QStringLiteral("https://lh3.googleusercontent.com/slide.png")});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override { return store.url() ? store.url()->toString() : QString(); }
};

struct TaskLists : GoogleSession {
    FakeTasksClient client;
    GoogleTaskListsStore store{client, QStringLiteral("tok"), tokens()};

    void start() override { store.load(false); }
    void startWithoutClearing() override { store.load(true); }
    int held() const override { return heldCount(client.listPages); }
    void answer(int index, bool fail) override
    {
        // The id is worked out once, so that the list and its page token agree: the first request
        // brings list l1 with token nl1, the second l2 with nl2. The id also serves as the list's
        // title.
        const QString id = QStringLiteral("l") + QString::number(client.listPages.size());
        answerHeld(client.listPages, index, fail,
                   FakeTasksClient::ListPage{std::vector{NativeGoogleTaskList{id, id}}, QStringLiteral("n") + id});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override
    {
        QStringList ids;
        for (const auto& list : store.lists())
            ids << list.id;
        return ids.join(u' ');
    }
};

struct TasksOfAList : GoogleSession {
    FakeTasksClient client;
    GoogleTaskCollectionStore store{client, NativeGoogleTaskList{QStringLiteral("l"), QStringLiteral("List")},
                                    QStringLiteral("tok"), tokens()};

    void start() override { store.load(false); }
    void startWithoutClearing() override { store.load(true); }
    int held() const override { return heldCount(client.taskPages); }
    void answer(int index, bool fail) override
    {
        // Follows the same numbering as the task lists: the first request brings task t1 with page
        // token nt1.
        const QString id = QStringLiteral("t") + QString::number(client.taskPages.size());
        answerHeld(client.taskPages, index, fail,
                   FakeTasksClient::TaskPage{std::vector{googleTask(id)}, QStringLiteral("n") + id});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override { return QStringList(store.ids().begin(), store.ids().end()).join(u' '); }
};

// A task's page read again.
struct TaskDetail : GoogleSession {
    FakeTasksClient client;
    // The control starts out with a task titled "first", and the answer brings the same task
    // titled "again". content() can then tell the title from before the read from the one after
    // it. The control comes before the store because the store is built around it.
    std::shared_ptr<NativeGoogleTaskControl> control = NativeGoogleTaskControl::create(
        googleTask(QStringLiteral("t"), NativeGoogleTask::Status::needsAction, QStringLiteral("first")), client);
    GoogleTaskDetailStore store{client, QStringLiteral("l"), control, QStringLiteral("tok"), tokens()};

    void start() override { store.refresh(); }
    int held() const override { return heldCount(client.taskReads); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.taskReads, index, fail,
                   googleTask(QStringLiteral("t"), NativeGoogleTask::Status::needsAction, QStringLiteral("again")));
    }
    // The page has a task to show before anything is read, so this case reports no loading at any
    // time. It would prove nothing in the loading table and is listed only in the error table.
    bool loading() const override { return false; }
    bool failureShown() const override { return store.error(); }
    QString content() const override { return store.title(); }
};

// The parent's page: nothing of a failure goes, but its control, once read, is shown over it.
struct ParentTask : GoogleSession {
    FakeTasksClient client;
    // The last argument turns the task that was read into a control over this case's own client.
    // It captures the case, so the case must stay where it was built for as long as the store can
    // call it.
    GoogleParentTaskStore store{
        client,
        QStringLiteral("l"),
        QStringLiteral("p"),
        QStringLiteral("tok"),
        tokens(),
        [this](const NativeGoogleTask& task) { return NativeGoogleTaskControl::create(task, client); }};

    void start() override { store.load(); }
    int held() const override { return heldCount(client.taskReads); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.taskReads, index, fail,
                   googleTask(QStringLiteral("p"), NativeGoogleTask::Status::needsAction, QStringLiteral("Parent")));
    }
    // Loading is worked out from what is missing: neither a control nor a failure. Since a failure
    // outlasts a refresh here, a second load after a failed one does not count as loading.
    bool loading() const override { return !store.control() && !store.error(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override
    {
        return store.control() ? store.control()->task().title.value_or(QString()) : QString();
    }
};

// The assistant's own calendar: its connection answered, its week held.
struct AssistantWeek : GoogleSession {
    // This store talks to two fakes: one for the connection check and one for the week itself.
    // Only the week's requests are counted by held() and finished by answer().
    FakeQuibbCalendar client;
    FakeConnectionStatusClient connections;
    ManualClock clock{friday.toUTC()};
    QuibbCalendarAgendaStore store{client, connections, tokens(), clock, newYork};

    ~AssistantWeek() override
    {
        // The body of a destructor runs before any member is destroyed. Failing what is still
        // waiting and letting the reads settle here means that late results arrive while the
        // store, the clock and both fakes still exist.
        failUnanswered(client.agendas);
        failUnanswered(connections.checks);
        detail::settleReads();
    }
    void start() override
    {
        // The order matters: load() is settled so that the connection check can reach its fake,
        // and only then is the check answered as connected, after which the week can be asked for.
        // The count is tested first because a later start may hold no check, and there would be
        // nothing at position 0.
        store.load();
        detail::settleReads();
        if (heldCount(connections.checks) > 0)
            heldAt(connections.checks, 0).answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    }
    int held() const override { return heldCount(client.agendas); }
    void answer(int index, bool fail) override
    {
        // 15:00 UTC on that day is 10:00 in New York, so the event falls on the Friday the clock
        // is set to.
        answerHeld(client.agendas, index, fail,
                   QuibbCalendarPage{{quibbEvent(QStringLiteral("q1"), QStringLiteral("2024-03-08T15:00:00Z"))},
                                     std::nullopt,
                                     QStringLiteral("2024-06-01T00:00:00Z")});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override
    {
        return store.visibleEvents().empty() ? QString() : store.visibleEvents().front()->eventID;
    }
};

// The case counts showsLoading() as loading, and the answer uses the id the store was opened for.
struct AssistantEvent : GoogleSession {
    FakeQuibbCalendar client;
    QuibbCalendarEventStore store{client, QStringLiteral("ev"), tokens(), newYork};

    void start() override { store.load(); }
    int held() const override { return heldCount(client.events); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.events, index, fail,
                   quibbEvent(QStringLiteral("ev"), QStringLiteral("2024-03-08T15:00:00Z")));
    }
    bool loading() const override { return store.showsLoading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override { return store.event() ? store.event()->eventID : QString(); }
};

struct ConnectionGate : GoogleSession {
    FakeConnectionStatusClient client;
    GoogleConnectionGate gate{client, tokens(), GoogleConnectionTarget::gmail()};

    void start() override { gate.load(); }
    int held() const override { return heldCount(client.checks); }
    void answer(int index, bool fail) override
    {
        // The answer is connected and also lists the gmail capability, to match the target the
        // gate was built for. The email is there for content(), which stays empty if there is no
        // summary or the summary has no email.
        ServiceConnection connection = ServiceConnection::withStatus(QStringLiteral("connected"));
        connection.capabilities = std::vector<QString>{QStringLiteral("gmail")};
        connection.email = QStringLiteral("ana@example.com");
        answerHeld(client.checks, index, fail, connection);
    }
    bool loading() const override { return gate.loading(); }
    bool failureShown() const override { return gate.error(); }
    QString content() const override { return gate.summary() ? gate.summary()->email.value_or(QString()) : QString(); }
};

} // namespace googleReads

// These functions sit outside googleReads so that the tables can name a read without seeing its
// case. Each passes the case as a type and not as an object, which leaves it to readRow to decide
// when one is built. The text is the row's name.
ReadRuleRow googleWeekRead()
{
    return readRow<googleReads::GoogleWeek>("Google Calendar week");
}
ReadRuleRow googleEventRead()
{
    return readRow<googleReads::GoogleEvent>("Google Calendar event");
}
ReadRuleRow outlookEventRead()
{
    return readRow<googleReads::OutlookEvent>("Outlook event");
}
ReadRuleRow outlookWeekRead()
{
    return readRow<googleReads::OutlookWeek>("Outlook week");
}
ReadRuleRow gmailInboxRead()
{
    return readRow<googleReads::GmailInbox>("Gmail inbox");
}
ReadRuleRow gmailThreadRead()
{
    return readRow<googleReads::GmailThread>("Gmail conversation");
}
// The three editor rows share one case template and differ only in the alias they name.
ReadRuleRow documentReaderRead()
{
    return readRow<googleReads::DocumentReader>("Google Docs document");
}
ReadRuleRow sheetReaderRead()
{
    return readRow<googleReads::SheetReader>("Google Sheets workbook");
}
ReadRuleRow slidesReaderRead()
{
    return readRow<googleReads::SlidesReader>("Google Slides presentation");
}
ReadRuleRow sheetValuesRead()
{
    return readRow<googleReads::SheetValues>("Google Sheets values");
}
ReadRuleRow slideThumbnailRead()
{
    return readRow<googleReads::SlideThumbnail>("Google Slides thumbnail");
}
ReadRuleRow taskListsRead()
{
    return readRow<googleReads::TaskLists>("Google Tasks lists");
}
ReadRuleRow tasksOfAListRead()
{
    return readRow<googleReads::TasksOfAList>("Google Tasks of a list");
}
ReadRuleRow taskDetailRead()
{
    return readRow<googleReads::TaskDetail>("Google task read again");
}
ReadRuleRow parentTaskRead()
{
    return readRow<googleReads::ParentTask>("Google parent task");
}
ReadRuleRow assistantWeekRead()
{
    return readRow<googleReads::AssistantWeek>("assistant's calendar week");
}
ReadRuleRow assistantEventRead()
{
    return readRow<googleReads::AssistantEvent>("assistant's calendar event");
}
ReadRuleRow connectionGateRead()
{
    return readRow<googleReads::ConnectionGate>("Google connection gate");
}

} // namespace tessary::test
