/*
 * Puts each store through the same race: a first request is left waiting, something overtakes it,
 * and its answer or failure arrives late. A case owns a fake client and a store; start() sends the
 * first request, startNewer() sends and answers a second, and release() settles the first. Index 0
 * in a fake's list is therefore the overtaken request and index 1 the newer one, so startNewer()
 * and release() need start() to have run. The account can also change or the screen close in
 * between. shown() boils the store's visible state down to one string, and the test at the end
 * hands the table of cases to expectStaleAnswersDropped.
 */
#include "Tessary/features/files/FileDetailStore.h"
#include "Tessary/features/files/FileThumbnailStore.h"
#include "Tessary/features/files/FilesStore.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/google/GoogleConnectionGate.h"
#include "TessaryCore/google/CalendarAgendaStore.h"
#include "TessaryCore/google/DriveFileReaderStore.h"
#include "TessaryCore/google/EventPageStores.h"
#include "TessaryCore/google/GmailInboxStore.h"
#include "TessaryCore/google/GmailThreadStore.h"
#include "TessaryCore/google/GoogleDocumentReaderStore.h"
#include "TessaryCore/google/GoogleFileLibraryStore.h"
#include "TessaryCore/google/GoogleSheetReaderStore.h"
#include "TessaryCore/google/GoogleSlidesReaderStore.h"
#include "TessaryCore/google/GoogleTaskStores.h"
#include "TessaryCore/google/OutlookAgendaStore.h"
#include "TessaryCore/google/QuibbCalendarAgendaStore.h"
#include "TessaryCore/google/QuibbCalendarEventStore.h"
#include "tests/google/FakeGoogleFilesClient.h"
#include "tests/google/FakeQuibbCalendar.h"
#include "tests/google/FakeTaskClients.h"
#include "tests/support/HeldAnswerCases.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {
// Its own names: the files of this folder are compiled together.
namespace googleStale {

// Zone and locale are fixed so that dates do not depend on the machine running the tests. On the
// Friday below New York is five hours behind UTC, which makes its 15:00 equal to 20:00 UTC.
const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")),
                             QLocale(QLocale::English, QLocale::UnitedStates)};
// Friday 2024-03-08, 15:00 in New York.
const QDateTime friday(QDate(2024, 3, 8), QTime(15, 0), newYork.zone);

QString failed(bool error)
{
    // For stores whose error is a plain flag. The text is added to shown(), so a late failure that
    // gets through changes the string just as late content would.
    return error ? QStringLiteral(" error") : QString();
}

// What every case shares: the session's token, the screen's cancellation, the loads it started.
struct Session : HeldAnswerCase {
    // The stores are built with the same "tok", so they start out in agreement with what tokens()
    // returns.
    std::optional<QString> session = QStringLiteral("tok");
    CancellationToken cancel;
    // Holds the load tasks for as long as the case lives. As a member of the base it is destroyed
    // after the store and client of the derived case.
    std::vector<QCoro::Task<>> running;

    std::function<std::optional<QString>()> tokens()
    {
        // Reads the member at the time of the call, so a store that asks again after
        // switchAccount() gets "other". The closure keeps a pointer to this case, which must
        // therefore stay at its address.
        return [this] { return session; };
    }
    // The store is not told about the switch; it can notice it by asking the token function again.
    // Cases whose stores learn of an account in another way override this.
    void switchAccount() override { session = QStringLiteral("other"); }
    // Reaches the loads that were given this token, which are the ones from start(). The newer
    // loads run without it and are not cancelled along with them.
    void close() override { cancel.cancel(); }
};

// ---- Gmail ----

NativeGmailSearch inboxPage(bool newer)
{
    NativeGmailMessage m;
    m.id = heldMark(newer);
    m.thread_id = m.id + QStringLiteral("-thread");
    // One message and no further page, so a page that is accepted contributes exactly one mark to
    // shown().
    return NativeGmailSearch{{m}, std::nullopt, false};
}

// The pattern most cases follow. start() leaves searches.at(0) waiting, startNewer() adds
// searches.at(1) and answers it at once, and release() settles at(0) last. If that late page were
// taken, shown() would list the id of the older message instead of the newer one.
struct GmailInbox : Session {
    FakeGoogleClient client;
    // Takes the client by reference, so the client has to be declared first: it is then built
    // before the store and destroyed after it.
    GmailInboxStore model{client, QStringLiteral("tok"), tokens()};

    void start() override { running.push_back(model.load(false, cancel)); }
    void startNewer() override
    {
        running.push_back(model.load(false));
        // Needs the second load to have sent a request of its own by the time it returned. A store
        // that joined it to the waiting one would leave nothing at index 1.
        client.searches.at(1).answer(inboxPage(true));
    }
    void release(bool fail) override { answerOrFail(client.searches.at(0), fail, inboxPage(false)); }
    QString shown() const override
    {
        QStringList out;
        for (const auto& m : model.messages())
            out << m.id;
        return out.join(u' ') + failed(model.error());
    }
};

NativeGmailThread threadPage(const QString& body, std::optional<qint64> next = std::nullopt)
{
    NativeGmailMessage m;
    // Both answers describe the same message "m1", so the body is what tells them apart.
    m.id = QStringLiteral("m1");
    m.body = body;
    m.next_offset = next;
    return NativeGmailThread{{m}, 1, std::nullopt};
}

struct GmailThread : Session {
    FakeGoogleClient client;
    GmailThreadStore model{client, QStringLiteral("th"), QStringLiteral("tok"), QStringLiteral("me@x.test"), tokens()};

    void start() override { running.push_back(model.load(false, cancel)); }
    void startNewer() override
    {
        running.push_back(model.load(false));
        client.threads.at(1).answer(threadPage(heldMark(true)));
    }
    void release(bool fail) override { answerOrFail(client.threads.at(0), fail, threadPage(heldMark(false))); }
    QString shown() const override
    {
        QStringList out;
        if (model.thread())
            for (const auto& m : model.thread()->messages)
                out << model.shown(m).body.value_or(QString());
        // This store's error is a text of its own, so it is appended as it is, without failed().
        return out.join(u' ') + model.error().value_or(QString());
    }
};

// "Read rest of message" held; a reload of the conversation is the newer request.
struct GmailRest : GmailThread {
    void start() override
    {
        // The conversation has to be there first, because loadRest() below takes a message out of
        // model.thread(). This load gets no cancellation token, so close() affects just the held
        // rest.
        running.push_back(model.load(false));
        // The body breaks off after "begun ", six characters long, and the next offset is 6: the
        // message has a rest to fetch.
        client.threads.at(0).answer(threadPage(QStringLiteral("begun "), 6));
        detail::settleEvents();
        running.push_back(model.loadRest(model.thread()->messages.at(0), cancel));
    }
    void startNewer() override
    {
        running.push_back(model.load(false));
        // The opening load used threads.at(0), so the reload is at(1), while the overtaken request
        // waits in the separate list client.rests.
        client.threads.at(1).answer(threadPage(heldMark(true)));
    }
    void release(bool fail) override
    {
        NativeGmailMessage rest;
        rest.id = QStringLiteral("m1");
        rest.body = heldMark(false);
        answerOrFail(client.rests.at(0), fail, rest);
    }
};

// ---- calendars ----

NativeCalendarEvent calendarEvent(bool newer)
{
    NativeCalendarEvent e;
    e.id = heldMark(newer);
    // 10:00 in New York on the Friday the agenda store is opened at, so the event belongs to the
    // week being loaded.
    e.start = QStringLiteral("2024-03-08T10:00:00-05:00");
    return e;
}

struct GoogleWeek : Session {
    FakeGoogleClient client;
    CalendarAgendaStore model{client, QStringLiteral("tok"), tokens(), friday, newYork};

    void start() override { running.push_back(model.loadEvents(cancel)); }
    void startNewer() override
    {
        running.push_back(model.loadEvents());
        client.weeks.at(1).answer({calendarEvent(true)});
    }
    void release(bool fail) override { answerOrFail(client.weeks.at(0), fail, std::vector{calendarEvent(false)}); }
    QString shown() const override
    {
        QStringList out;
        for (const auto& e : model.visibleEvents())
            out << e.id;
        return out.join(u' ') + failed(model.error());
    }
};

std::vector<NativeCalendarInfo> calendarList(bool newer)
{
    NativeCalendarInfo c;
    c.id = heldMark(newer);
    c.name = c.id;
    c.accessRole = QStringLiteral("owner");
    return {c};
}

// Uses the same store as GoogleWeek but races its list of calendars, which has its own requests
// and its own error, calendarError().
struct GoogleCalendars : Session {
    FakeGoogleClient client;
    CalendarAgendaStore model{client, QStringLiteral("tok"), tokens(), friday, newYork};

    void start() override { running.push_back(model.loadCalendars(cancel)); }
    void startNewer() override
    {
        running.push_back(model.loadCalendars());
        client.calendarLists.at(1).answer(calendarList(true));
    }
    void release(bool fail) override { answerOrFail(client.calendarLists.at(0), fail, calendarList(false)); }
    QString shown() const override
    {
        QStringList out;
        for (const auto& c : model.calendars())
            out << c.id;
        return out.join(u' ') + failed(model.calendarError());
    }
};

NativeOutlookPage outlookPage(bool newer)
{
    NativeOutlookEvent e;
    e.id = heldMark(newer);
    e.subject = e.id;
    // Start and end lie on the same Friday as the agenda's reference time, one hour apart. The
    // event cases reuse this page by taking its single entry.
    e.start.dateTime = QStringLiteral("2024-03-08T15:00:00");
    e.end.dateTime = QStringLiteral("2024-03-08T16:00:00");
    return NativeOutlookPage{{e}, std::nullopt};
}

struct OutlookWeek : Session {
    FakeOutlookClient client;
    OutlookAgendaStore model{client, QStringLiteral("tok"), tokens(), friday, newYork};

    void start() override { running.push_back(model.load(false, cancel)); }
    void startNewer() override
    {
        running.push_back(model.load(false));
        client.agendas.at(1).answer(outlookPage(true));
    }
    void release(bool fail) override { answerOrFail(client.agendas.at(0), fail, outlookPage(false)); }
    QString shown() const override
    {
        QStringList out;
        for (const auto& e : model.events())
            out << e.id;
        return out.join(u' ') + failed(model.error());
    }
};

// The store is opened for "e1", yet the answers carry the mark as their id, since the id is what
// shown() prints. OutlookEvent and AssistantEvent do the same with the ids they open.
struct GoogleEvent : Session {
    FakeTasksClient client;
    CalendarEventStore model{
        client, QStringLiteral("primary"), QStringLiteral("e1"), QStringLiteral("tok"), {}, true, tokens(), newYork};

    void start() override { running.push_back(model.load(cancel)); }
    void startNewer() override
    {
        running.push_back(model.load());
        client.events.at(1).answer(calendarEvent(true));
    }
    void release(bool fail) override { answerOrFail(client.events.at(0), fail, calendarEvent(false)); }
    QString shown() const override { return (model.event() ? model.event()->id : QString()) + failed(model.error()); }
};

struct OutlookEvent : Session {
    FakeOutlookClient client;
    OutlookEventStore model{client, QStringLiteral("o1"), QStringLiteral("tok"), tokens(), newYork};

    void start() override { running.push_back(model.load(cancel)); }
    void startNewer() override
    {
        running.push_back(model.load());
        client.events.at(1).answer(outlookPage(true).value.at(0));
    }
    void release(bool fail) override { answerOrFail(client.events.at(0), fail, outlookPage(false).value.at(0)); }
    QString shown() const override { return (model.event() ? model.event()->id : QString()) + failed(model.error()); }
};

QuibbCalendarPage assistantPage(bool newer)
{
    // 15:00 UTC is 10:00 in New York on the Friday the clock is set to, so the event falls into
    // the week on show.
    return QuibbCalendarPage{{quibbEvent(heldMark(newer), QStringLiteral("2024-03-08T15:00:00Z"), heldMark(newer))},
                             std::nullopt,
                             QStringLiteral("2024-06-01T00:00:00Z")};
}

// The assistant's own calendar: its connection is answered, its week held.
struct AssistantWeek : Session {
    FakeQuibbCalendar client;
    FakeConnectionStatusClient connections;
    ManualClock clock{friday.toUTC()};
    QuibbCalendarAgendaStore model{client, connections, tokens(), clock, newYork};

    // Ends the requests still waiting while the store and both fakes exist, as a destructor's body
    // runs before its members are destroyed. Both lists are needed because a load can be waiting
    // at the connection check or at the week itself. Settling the events afterwards lets the loads
    // run to their end.
    ~AssistantWeek() override
    {
        failUnanswered(client.agendas);
        failUnanswered(connections.checks);
        detail::settleEvents();
    }
    void load(CancellationToken token)
    {
        // A load asks for the connection first and for the week after that. The newest check is
        // answered and the events are settled so that the week's request is waiting in
        // client.agendas when this returns; startNewer() relies on that when it answers at(1).
        running.push_back(model.load(std::move(token)));
        connections.checks.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
        detail::settleEvents();
    }
    void start() override { load(cancel); }
    void startNewer() override
    {
        // The empty token keeps this load apart from the one that close() cancels.
        load({});
        client.agendas.at(1).answer(assistantPage(true));
    }
    void release(bool fail) override { answerOrFail(client.agendas.at(0), fail, assistantPage(false)); }
    QString shown() const override
    {
        QStringList out;
        for (const QuibbCalendarEvent* e : model.visibleEvents())
            out << e->eventID;
        return out.join(u' ') + failed(model.error());
    }
};

struct AssistantEvent : Session {
    FakeQuibbCalendar client;
    QuibbCalendarEventStore model{client, QStringLiteral("ev"), tokens(), newYork};

    void start() override { running.push_back(model.load(cancel)); }
    void startNewer() override
    {
        running.push_back(model.load());
        client.events.at(1).answer(assistantPage(true).events.at(0));
    }
    void release(bool fail) override { answerOrFail(client.events.at(0), fail, assistantPage(false).events.at(0)); }
    QString shown() const override
    {
        return (model.event() ? model.event()->eventID : QString()) + failed(model.error());
    }
};

// ---- tasks ----

NativeGoogleTaskPage<NativeGoogleTaskList> listsPage(bool newer)
{
    // The mark fills both fields of the single list, and there is no next page to ask for.
    return {std::vector{NativeGoogleTaskList{heldMark(newer), heldMark(newer)}}, std::nullopt};
}

struct TaskLists : Session {
    FakeTasksClient client;
    GoogleTaskListsStore model{client, QStringLiteral("tok"), tokens()};

    void start() override { running.push_back(model.load(false, cancel)); }
    void startNewer() override
    {
        running.push_back(model.load(false));
        client.listPages.at(1).answer(listsPage(true));
    }
    void release(bool fail) override { answerOrFail(client.listPages.at(0), fail, listsPage(false)); }
    QString shown() const override
    {
        QStringList out;
        for (const auto& l : model.lists())
            out << l.id;
        return out.join(u' ') + failed(model.error());
    }
};

NativeGoogleTaskPage<NativeGoogleTask> tasksPage(bool newer)
{
    return {std::vector{googleTask(heldMark(newer))}, std::nullopt};
}

struct TasksOfAList : Session {
    FakeTasksClient client;
    GoogleTaskCollectionStore model{client, NativeGoogleTaskList{QStringLiteral("l"), QStringLiteral("List")},
                                    QStringLiteral("tok"), tokens()};

    void start() override { running.push_back(model.load(false, cancel)); }
    void startNewer() override
    {
        running.push_back(model.load(false));
        client.taskPages.at(1).answer(tasksPage(true));
    }
    void release(bool fail) override { answerOrFail(client.taskPages.at(0), fail, tasksPage(false)); }
    QString shown() const override
    {
        // The page holds one task, so an accepted answer leaves a single id here.
        return QStringList(model.ids().begin(), model.ids().end()).join(u' ') + failed(model.error());
    }
};

// A task's page read again: the copy shown is the task's control's.
struct TaskDetail : Session {
    FakeTasksClient client;
    // Starts with the title "first", which shown() gives until a read replaces it. A dropped
    // answer with nothing newer must leave "first" in place, not an empty title. The client comes
    // before the control and the control before the store, since each is handed to the next.
    std::shared_ptr<NativeGoogleTaskControl> control = NativeGoogleTaskControl::create(
        googleTask(QStringLiteral("t"), NativeGoogleTask::Status::needsAction, QStringLiteral("first")), client);
    GoogleTaskDetailStore model{client, QStringLiteral("l"), control, QStringLiteral("tok"), tokens()};

    void start() override { running.push_back(model.refresh(cancel)); }
    void startNewer() override
    {
        running.push_back(model.refresh());
        // The id and status are the same in both answers, so the title alone tells which read was
        // taken.
        client.taskReads.at(1).answer(
            googleTask(QStringLiteral("t"), NativeGoogleTask::Status::needsAction, heldMark(true)));
    }
    void release(bool fail) override
    {
        answerOrFail(client.taskReads.at(0), fail,
                     googleTask(QStringLiteral("t"), NativeGoogleTask::Status::needsAction, heldMark(false)));
    }
    QString shown() const override { return model.title() + failed(model.error()); }
};

struct ParentTask : Session {
    FakeTasksClient client;
    // The store gets a function that wraps a task it has read in a control working on this case's
    // client. Until an answer is accepted there may be no control, and shown() then yields an
    // empty title.
    GoogleParentTaskStore model{
        client,
        QStringLiteral("l"),
        QStringLiteral("p"),
        QStringLiteral("tok"),
        tokens(),
        [this](const NativeGoogleTask& task) { return NativeGoogleTaskControl::create(task, client); }};

    void start() override { running.push_back(model.load(cancel)); }
    void startNewer() override
    {
        running.push_back(model.load());
        client.taskReads.at(1).answer(
            googleTask(QStringLiteral("p"), NativeGoogleTask::Status::needsAction, heldMark(true)));
    }
    void release(bool fail) override
    {
        answerOrFail(client.taskReads.at(0), fail,
                     googleTask(QStringLiteral("p"), NativeGoogleTask::Status::needsAction, heldMark(false)));
    }
    QString shown() const override
    {
        return (model.control() ? model.control()->task().title.value_or(QString()) : QString())
               + failed(model.error());
    }
};

// ---- Google files ----

// The library of Drive: its grant answered, its listing held. Another account is a new token.
struct FileLibrary : Session {
    FakeGoogleFilesClient client;
    ManualClock clock;
    GoogleFileLibraryStore model{client, clock, NativeGoogleFileKind::drive, QStringLiteral("tok")};

    // The listing is requested after the grant is known, so the newest check is answered as
    // connected with "drive" and the events are flushed. After that the listing is the one request
    // left waiting.
    void load(CancellationToken token)
    {
        running.push_back(model.load(QString(), std::move(token)));
        client.checks.back().answer(googleConnection(QStringLiteral("connected"), {QStringLiteral("drive")}));
        flush();
    }
    void start() override { load(cancel); }
    // This store was given a token and no function to ask for it, so the new account has to be
    // handed to it directly. Changing the session member would have no effect here.
    void switchAccount() override { model.setToken(QStringLiteral("other")); }
    void startNewer() override
    {
        load({});
        client.listings.at(1).answer(filePage({"new"}));
    }
    void release(bool fail) override { answerOrFail(client.listings.at(0), fail, filePage({"old"})); }
    QString shown() const override
    {
        QStringList out;
        for (const auto& f : model.rows())
            out << f.id;
        return out.join(u' ') + model.error().value_or(QString());
    }
};

// The readers are bound to the account they opened under: another account closes them.
template <typename Model>
struct Reader : Session {
    FakeGoogleFilesClient client;
    // Held by pointer so that closing can destroy the store while its request is still waiting in
    // the client. The client is declared first and outlives it.
    std::unique_ptr<Model> model = std::make_unique<Model>(client, QStringLiteral("file-1"), QStringLiteral("tok"));
    QString last;

    void switchAccount() override { closeReader(); }
    void close() override
    {
        // Cancels before the store is destroyed, so the load can see the cancellation while its
        // store still exists. A change of account destroys the store without cancelling.
        cancel.cancel();
        closeReader();
    }
    void closeReader()
    {
        // The state has to be read before the reset, because read() dereferences the store. A
        // second call changes nothing, as shown() already returns this saved string by then.
        last = shown();
        model.reset();
    }
    virtual QString read() const = 0;
    // Once the reader is closed the string is frozen at its last state. Releasing the held answer
    // then exercises a load whose store is gone, which must end without touching it.
    QString shown() const override { return model ? read() : last; }
};

struct DriveReader : Reader<DriveFileReaderStore> {
    void start() override { running.push_back(model->loadDetails(cancel)); }
    // One read of a file runs at a time.
    bool startsNewer() const override { return false; }
    // Left empty to match startsNewer(): there is no second request to answer, so release() works
    // on the one entry in client.details.
    void startNewer() override { }
    void release(bool fail) override
    {
        answerOrFail(client.details.at(0), fail,
                     googleFile(QStringLiteral("file-1"), QStringLiteral("image/png"), heldMark(false)));
    }
    QString read() const override
    {
        return (model->file() ? model->file()->name : QString()) + model->error().value_or(QString());
    }
};

NativeGoogleDocument document(bool newer)
{
    NativeGoogleDocument d;
    // Matches the file the reader was opened for, so the title alone tells the two answers apart.
    // The workbook and the presentation below are built the same way.
    d.documentId = QStringLiteral("file-1");
    d.title = heldMark(newer);
    return d;
}

struct DocumentReader : Reader<GoogleDocumentReaderStore> {
    void start() override { running.push_back(model->load(cancel)); }
    void startNewer() override
    {
        running.push_back(model->load());
        client.documents.at(1).answer(document(true));
    }
    void release(bool fail) override { answerOrFail(client.documents.at(0), fail, document(false)); }
    QString read() const override
    {
        return (model->document() ? model->document()->title : QString()) + model->error().value_or(QString());
    }
};

NativeGoogleWorkbook workbook(bool newer)
{
    NativeGoogleWorkbook w;
    w.spreadsheetId = QStringLiteral("file-1");
    w.properties.title = heldMark(newer);
    return w;
}

// The title sits in the workbook's properties here, but the race is the one the document reader
// runs: two loads, the second answered first.
struct SheetReader : Reader<GoogleSheetReaderStore> {
    void start() override { running.push_back(model->load(cancel)); }
    void startNewer() override
    {
        running.push_back(model->load());
        client.workbooks.at(1).answer(workbook(true));
    }
    void release(bool fail) override { answerOrFail(client.workbooks.at(0), fail, workbook(false)); }
    QString read() const override
    {
        return (model->workbook() ? model->workbook()->properties.title : QString())
               + model->error().value_or(QString());
    }
};

NativeGooglePresentation presentation(bool newer)
{
    NativeGooglePresentation p;
    p.presentationId = QStringLiteral("file-1");
    p.title = heldMark(newer);
    return p;
}

struct SlidesReader : Reader<GoogleSlidesReaderStore> {
    void start() override { running.push_back(model->load(cancel)); }
    void startNewer() override
    {
        running.push_back(model->load());
        client.presentations.at(1).answer(presentation(true));
    }
    void release(bool fail) override { answerOrFail(client.presentations.at(0), fail, presentation(false)); }
    QString read() const override
    {
        // Title and error are joined, so either a late presentation or a late failure alters the
        // string.
        return (model->presentation() ? model->presentation()->title : QString()) + model->error().value_or(QString());
    }
};

// ---- the connection gate ----

ServiceConnection gmailConnection(bool newer)
{
    ServiceConnection c = ServiceConnection::withStatus(QStringLiteral("connected"));
    // Both answers are connected and grant "gmail"; they differ in the email, the one field of the
    // summary that shown() prints.
    c.capabilities = std::vector<QString>{QStringLiteral("gmail")};
    c.email = heldMark(newer) + QStringLiteral("@example.com");
    return c;
}

struct ConnectionGate : Session {
    FakeConnectionStatusClient client;
    GoogleConnectionGate gate{client, tokens(), GoogleConnectionTarget::gmail()};

    void start() override { running.push_back(gate.load(cancel)); }
    void startNewer() override
    {
        // The newer request goes through refresh() and not a second load(), and it has to send a
        // check of its own although the first is still waiting.
        running.push_back(gate.refresh());
        client.checks.at(1).answer(gmailConnection(true));
    }
    void release(bool fail) override { answerOrFail(client.checks.at(0), fail, gmailConnection(false)); }
    QString shown() const override
    {
        return (gate.summary() ? gate.summary()->email.value_or(QString()) : QString()) + failed(gate.error());
    }
};

// ---- the account's files ----

class FakeFilesClient : public FilesClient {
public:
    // token, query, kind, cursor
    std::vector<HeldRequest<AccountFilePage, QString, QString, QString, std::optional<QString>>> pages;
    // The held requests keep the file's id and the token they were sent with, in that order.
    std::vector<HeldRequest<QByteArray, QString, QString>> contents;
    std::vector<HeldRequest<QByteArray, QString, QString>> thumbnails;

    QCoro::Task<AccountFilePage> filePage(QString token, QString query, QString kind,
                                          std::optional<QString> cursor) override
    {
        // The call is kept in the list and its task stays unfinished until a case answers or fails
        // that entry.
        return hold(pages, std::move(token), std::move(query), std::move(kind), std::move(cursor));
    }
    QCoro::Task<FileMutationResult> mutateFile(QString, QString, bool) override
    {
        // Not a coroutine, so it throws at the call itself and not when a task is awaited: a store
        // that tried to change a file here would be noticed at once.
        throw std::logic_error("not scripted");
    }
    QCoro::Task<QByteArray> accountFileData(NativeRetainedFile file, QString token) override
    {
        return hold(contents, std::move(file.id), std::move(token));
    }
    QCoro::Task<QByteArray> fileThumbnail(NativeRetainedFile file, QString token, CancellationToken) override
    {
        // The cancellation token is dropped, so cancelling the store does not end the request. Its
        // answer can still arrive afterwards, which is the situation the case is after.
        return hold(thumbnails, std::move(file.id), std::move(token));
    }
};

NativeRetainedFile accountFile(const QString& name)
{
    NativeRetainedFile f;
    f.id = name;
    // The name "file" gives "file.txt", the name the preview case later looks for on disk.
    f.filename = name + QStringLiteral(".txt");
    f.url = QStringLiteral("/api/v1/files/") + name;
    f.source = QStringLiteral("generated");
    f.thumbnail = NativeRetainedFile::Thumbnail{QStringLiteral("text"), f.url, std::nullopt};
    return f;
}

struct AccountFiles : Session {
    FakeFilesClient client;
    ManualClock clock;
    FilesStore model{client, tokens(), clock};

    // This store loads when its screen appears and returns no task to keep. Its counterpart in
    // close() is disappear(), so the session's cancellation token plays no part here.
    void start() override { model.appear(); }
    void startNewer() override
    {
        // The first page is still waiting, so this request has to become pages.at(1) and may not
        // be skipped as already loading.
        running.push_back(model.refresh());
        client.pages.at(1).answer(AccountFilePage{{accountFile(heldMark(true))}, std::nullopt});
    }
    void close() override { model.disappear(); }
    void release(bool fail) override
    {
        answerOrFail(client.pages.at(0), fail, AccountFilePage{{accountFile(heldMark(false))}, std::nullopt});
    }
    QString shown() const override
    {
        QStringList out;
        for (const auto& f : model.visibleFiles())
            out << f.id;
        return out.join(u' ') + model.error().value_or(QString());
    }
};

// A file's preview: its content downloaded to a private copy.
struct AccountFilePreview : Session {
    FakeFilesClient client;
    FileDetailStore model{accountFile(QStringLiteral("file")), client, tokens()};
    QString previewed;

    AccountFilePreview()
    {
        // Records that the store announced a preview, separately from the path it keeps, because a
        // late download could cause either one.
        model.onPreview = [this](const QString& path) { previewed = path; };
    }
    void start() override { running.push_back(model.openPreview()); }
    // One preview opens at a time.
    bool startsNewer() const override { return false; }
    void startNewer() override { }
    // Closing goes through the store's own cleanup, not through the cancellation token, which
    // openPreview() was never given.
    void close() override { model.cleanUp(); }
    void release(bool fail) override
    {
        answerOrFail(client.contents.at(0), fail, heldMark(false).toUtf8());
        // The copy is written on a worker thread.
        EXPECT_TRUE(waitUntil([this] { return !model.opening(); }));
    }
    QString shown() const override
    {
        // Gathers four traces a late download could leave: a path in the store, an announced
        // preview, a file in the store's directory and an error. With none of them the string is
        // empty.
        const QString copy = model.previewPath() ? QStringLiteral("copy ") + *model.previewPath() : QString();
        const QString opened = previewed.isEmpty() ? QString() : QStringLiteral("previewed old");
        // Looks at the directory itself, so a copy that was written but never reported by the
        // store is found as well.
        const bool written = QFileInfo::exists(QDir(model.directory()).filePath(QStringLiteral("file.txt")));
        return copy + opened + (written ? QStringLiteral(" written") : QString()) + model.error().value_or(QString());
    }
};

// The file's thumbnail is of kind "text", so the answered bytes are expected back through
// model.text(). An error is left out of shown(), in line with showsFailure() below.
struct AccountFileThumbnail : Session {
    FakeFilesClient client;
    FileThumbnailStore model{accountFile(QStringLiteral("file")), client, tokens()};

    void start() override { running.push_back(model.load()); }
    void startNewer() override
    {
        running.push_back(model.load());
        client.thumbnails.at(1).answer(heldMark(true).toUtf8());
    }
    // Ends the load through the store, as load() takes no token here. The fake keeps its request,
    // so release() can still answer it.
    void close() override { model.cancel(); }
    void release(bool fail) override { answerOrFail(client.thumbnails.at(0), fail, heldMark(false).toUtf8()); }
    QString shown() const override { return model.text().value_or(QString()); }
    // A picture that fails leaves the kind's symbol.
    bool showsFailure() const override { return false; }
};

TEST(GoogleStaleAnswers, NothingOfAStaleAnswerShowsAndTheNewerStateStays)
{
    // Each entry pairs a name with the function that makes the case, not with a finished case, so
    // the helper can build an untouched store and client whenever it needs one. A new store joins
    // by adding its struct above and a line here.
    expectStaleAnswersDropped({
        {"Gmail inbox", makeHeldAnswerCase<GmailInbox>},
        {"Gmail conversation", makeHeldAnswerCase<GmailThread>},
        {"Gmail rest of a message", makeHeldAnswerCase<GmailRest>},
        {"Google Calendar week", makeHeldAnswerCase<GoogleWeek>},
        {"Google Calendar list", makeHeldAnswerCase<GoogleCalendars>},
        {"Outlook week", makeHeldAnswerCase<OutlookWeek>},
        {"Google Calendar event", makeHeldAnswerCase<GoogleEvent>},
        {"Outlook event", makeHeldAnswerCase<OutlookEvent>},
        {"assistant's calendar week", makeHeldAnswerCase<AssistantWeek>},
        {"assistant's calendar event", makeHeldAnswerCase<AssistantEvent>},
        {"Google Tasks lists", makeHeldAnswerCase<TaskLists>},
        {"Google Tasks of a list", makeHeldAnswerCase<TasksOfAList>},
        {"Google task read again", makeHeldAnswerCase<TaskDetail>},
        {"Google parent task", makeHeldAnswerCase<ParentTask>},
        {"Google Drive library", makeHeldAnswerCase<FileLibrary>},
        {"Drive file", makeHeldAnswerCase<DriveReader>},
        {"Google Docs document", makeHeldAnswerCase<DocumentReader>},
        {"Google Sheets workbook", makeHeldAnswerCase<SheetReader>},
        {"Google Slides presentation", makeHeldAnswerCase<SlidesReader>},
        {"Google connection gate", makeHeldAnswerCase<ConnectionGate>},
        {"account files", makeHeldAnswerCase<AccountFiles>},
        {"account file preview", makeHeldAnswerCase<AccountFilePreview>},
        {"account file thumbnail", makeHeldAnswerCase<AccountFileThumbnail>},
    });
}

} // namespace googleStale
} // namespace
} // namespace tessary::test
