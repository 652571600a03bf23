// Every store of the assistant's tools that awaits the stand-in, against one shape: an answer is held,
// then the account switches, a newer request of the same kind is made, or the screen goes; the held
// answer is let go, changed meanwhile so that it can be told apart (or made a failure), and nothing
// of it is applied, shown, staged or acted on: the store shows what it showed before.
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AssistantEmailModule.h"
#include "StandInBackend/modules/ScheduledModule.h"
#include "StandInBackend/modules/SmsModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/AssistantEmailAPI.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/ContactIdentitiesAPI.h"
#include "Tessary/api/SMSAPI.h"
#include "Tessary/api/ScheduledAPI.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/mailbox/AssistantEmailInboxStore.h"
#include "TessaryCore/mailbox/AssistantEmailReaderStore.h"
#include "TessaryCore/mailbox/AssistantEmailSettingsStore.h"
#include "TessaryCore/mailbox/AssistantUsernameStore.h"
#include "TessaryCore/messaging/PhoneSettingsStore.h"
#include "TessaryCore/messaging/SmsInboxStore.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"
#include "TessaryCore/messaging/SmsThreadStore.h"
#include "TessaryCore/scheduled/ScheduledHistoryStore.h"
#include "TessaryCore/scheduled/ScheduledListStore.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

namespace tessary::test {
namespace {

// What happens while an answer waits. check() crosses these three with both Held values, so a
// store with no skips runs six combinations and a store that skips one runs four.
enum class Then { switchAccount, newerRequest, closeScreen };
// How the held answer ends. With answerChanged it succeeds, after the case's change step if there
// is one; with failure only the fail step runs and the change step is left out.
enum class Held { answerChanged, failure };

const char* name(Then then)
{
    switch (then) {
    case Then::switchAccount: return "account switched";
    case Then::newerRequest: return "newer request";
    case Then::closeScreen: return "screen closed";
    }
    // Reached only by a value outside the enumerators; it gives the function a return on every
    // path.
    return "";
}

// One store under the shape. A missing step is one the store cannot take (one load at a time, or a
// store that outlives every screen), with the reason in `skips`.
struct Case {
    // Type-erased, yet shared_ptr still destroys the real object. As the first member it is
    // destroyed last, after the lambdas below have dropped their own references.
    std::shared_ptr<void> keep; // the store and what it needs
    std::function<void()> prepare; // what was loaded before, answered at once
    std::function<void()> hold; // the next request of the kind waits (set by heldOn)
    std::function<QCoro::Task<>(CancellationToken)> start; // the request whose answer is held
    std::function<void()> newer; // a newer request of the kind, run to its end
    std::function<void()> closed; // the screen goes (beside cancelling its task)
    std::function<void()> change; // the held account's answer made different; none when any answer is
    std::function<void()> fail; // the held answer made a failure (set by heldOn)
    std::function<void()> release; // (set by heldOn)
    std::function<QString()> shown; // what the store shows, has staged or would act on
    std::function<bool()> settled; // the held request ran to its end (else: its task ended)
    // check() compares only the first of each pair; the text is never printed and serves the
    // reader of the case.
    std::vector<std::pair<Then, const char*>> skips;
};

// Each of the Case-making methods below builds one store and describes how to drive and read it;
// check() runs every combination on a newly made Case. The backend is set up once per test, so
// what a change step writes there is still present in the later cases of the same test.
class StaleAnswers : public StandInFixture {
public:
    void SetUp() override
    {
        StandInFixture::SetUp();
        certificate = TestCertificate::make();
        // A failed ASSERT leaves SetUp here, before the optional is dereferenced below.
        ASSERT_TRUE(certificate) << "openssl could not make a certificate";
        // The mailbox module serves files with the server half of the certificate, and the email
        // API below is made with the client half. Both have to come from the same certificate.
        ASSERT_FALSE(server->module<standin::AssistantEmailModule>().serveFiles(certificate->server()).isEmpty());
        client = std::make_unique<APIClient>(baseUrl);
        scheduled = std::make_unique<ScheduledAPI>(*client);
        email = std::make_unique<AssistantEmailAPI>(*client, certificate->client());
        sms = std::make_unique<SMSAPI>(*client);
        numbers = std::make_unique<AssistantNumberAPI>(*client);
        identities = std::make_unique<ContactIdentitiesAPI>(*client);
        first = server->accounts().signIn(QStringLiteral("+15550181"));
        second = server->accounts().signIn(QStringLiteral("+15550182"));
        // The id belongs to the first account, so the change steps that take it alter the held
        // account's data, whichever account the session has moved to.
        user = *server->accounts().userForToken(first);
        token = first;
    }

    // The closure reads the member at each call instead of keeping a copy. Assigning token
    // therefore switches the account for every store made with it, without the store being told.
    // It captures this, so a store must not outlive the fixture.
    std::function<std::optional<QString>()> tokens()
    {
        return [this]() -> std::optional<QString> { return token; };
    }
    standin::ScheduledModule& schedules() { return server->module<standin::ScheduledModule>(); }
    standin::AssistantEmailModule& mailbox() { return server->module<standin::AssistantEmailModule>(); }
    standin::SmsModule& texts() { return server->module<standin::SmsModule>(); }

    Case scheduleList();
    Case scheduleRuns();
    Case inbox();
    Case thread();
    Case attachment();
    Case username();
    Case mailboxSettings();
    Case smsInbox();
    Case smsThread();
    Case number();
    Case numberSettings();

    void check(const char* store, Case (StaleAnswers::*make)());
    // Whose account a store holds, by name: tokens stay out of what a test prints.
    QString account(const std::optional<QString>& held) const
    {
        // Any token other than the first account's reads as "other".
        return !held ? QStringLiteral("(none)") : held == first ? QStringLiteral("first") : QStringLiteral("other");
    }
    // The first account's number turned on, or off when it is on.
    void changeNumber()
    {
        // Toggling makes the answer differ whatever state the earlier cases left: a case that
        // finds the number disabled enables it, and the next one disables it again. The requests
        // carry the first account's token explicitly, because the session may already be the
        // second's.
        if (texts().number(user).status == u"disabled")
            runTask(numbers->enableNumber(first));
        else
            runTask(numbers->disableNumber(first));
    }

    std::optional<TestCertificate> certificate;
    // Declared before the APIs made from it, so it is destroyed after them.
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ScheduledAPI> scheduled;
    std::unique_ptr<AssistantEmailAPI> email;
    std::unique_ptr<SMSAPI> sms;
    std::unique_ptr<AssistantNumberAPI> numbers;
    std::unique_ptr<ContactIdentitiesAPI> identities;
    ManualClock clock;
    QString first;
    QString second;
    QUuid user;
    // The session as the stores see it. check() puts it back to the first account before each
    // case.
    std::optional<QString> token;
    // Never reset within a test, so each saved username is a new one: "changed.1", then
    // "changed.2", then "changed.3".
    int renames = 0;
};

// The module whose next GET the case holds, answers with a failure, and lets go.
template <typename Module>
void heldOn(Case& c, Module& module)
{
    // Only the next GET is held, so a newer request made afterwards can run to its end while the
    // older one waits. The module is captured by reference and must outlive the Case.
    c.hold = [&module] { module.held.holdNext("GET"); };
    // check() calls this after the newer request has finished, so that the failure is meant for
    // the held answer and not for the newer one.
    c.fail = [&module] { module.failNext("GET", 500); };
    c.release = [&module] { module.held.release(); };
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString orNone(const std::optional<QString>& text)
{
    // Absent and empty stay apart: no value reads "(none)", an empty string reads as nothing at
    // all.
    return text.value_or(QStringLiteral("(none)"));
}

// Every file under a folder, by path: what an attachment left staged.
QString filesUnder(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    // The iterator promises no order. Sorting lets two readings of the same files compare equal.
    found.sort();
    return found.join(u',');
}

// For each combination: make the store, hold a request, let the event happen, alter the held
// answer, note what the store shows, release the answer, and expect the same text again. A failed
// ASSERT leaves only this method, so the checks that follow it in a test still run.
void StaleAnswers::check(const char* store, Case (StaleAnswers::*make)())
{
    for (const Then then : {Then::switchAccount, Then::newerRequest, Then::closeScreen}) {
        for (const Held held : {Held::answerChanged, Held::failure}) {
            // The combination before may have left the second account signed in. This has to come
            // before the store is made and its first request is sent.
            token = first;
            Case c = (this->*make)();
            const auto skipped =
                std::find_if(c.skips.begin(), c.skips.end(), [&](const auto& s) { return s.first == then; });
            // The Case has already been made by now, so whatever its maker seeds in the backend is
            // there even for a skipped combination. The hold is not armed yet, so no later request
            // is caught by it.
            if (skipped != c.skips.end())
                continue;
            // A failure then names its combination, for example "username, account switched,
            // failing".
            SCOPED_TRACE(std::string(store) + ", " + name(then) + (held == Held::failure ? ", failing" : ""));
            // Runs before the hold is armed; otherwise its own GET would be the one held and
            // runTask would wait for an answer nobody releases.
            if (c.prepare)
                c.prepare();
            c.hold();
            CancellationToken cancel;
            bool ended = false;
            // A coroutine lambda reads its captures through the closure object, so the closure is
            // a named local that lives as long as the running task. A temporary would be gone at
            // the first suspension.
            const auto older = [&]() -> QCoro::Task<> {
                co_await c.start(cancel);
                ended = true;
            };
            auto running = older();
            // Nothing may change until the request has truly reached the backend; a token switched
            // sooner could be the one the request is sent with. The sum covers all three modules,
            // so the same condition serves every store, and exactly one held answer is expected.
            ASSERT_TRUE(waitUntil([&] {
                return schedules().held.heldCount() + mailbox().held.heldCount() + texts().held.heldCount() == 1;
            }));
            switch (then) {
            case Then::switchAccount:
                // Only the session changes: the store's own check must hold, before any screen reacts.
                token = second;
                break;
            // Runs to its end here, so its result is already part of the text noted below.
            case Then::newerRequest: c.newer(); break;
            case Then::closeScreen:
                // The task is cancelled first; the closed step then does what the store itself
                // needs when its screen goes.
                cancel.cancel();
                if (c.closed)
                    c.closed();
                break;
            }
            // Lets queued reactions to the event finish, so they count as the state before the
            // release and not as an effect of the held answer.
            QCoreApplication::processEvents();
            if (held == Held::failure)
                c.fail();
            else if (c.change)
                c.change();
            // Taken after the event and the altered answer but before the release. The only thing
            // left to change the text is the held answer.
            const QString before = c.shown();
            c.release();
            // The end of the task is the usual sign that the answer was dealt with. A case whose
            // start returns before its request is done must supply settled, or this would pass at
            // once.
            ASSERT_TRUE(waitUntil(c.settled ? c.settled : std::function<bool()>([&] { return ended; })));
            // Changes queued as the request ended must land before the comparison, or a late one
            // would be missed.
            QCoreApplication::processEvents();
            EXPECT_EQ(c.shown().toStdString(), before.toStdString());
        }
    }
}

Case StaleAnswers::scheduleList()
{
    auto list = std::make_shared<ScheduledListStore>(*scheduled, true, tokens(), clock);
    Case c;
    c.keep = list;
    heldOn(c, schedules());
    c.start = [list](CancellationToken cancel) { return list->load(cancel); };
    c.newer = [list] { runTask(list->load()); };
    // The schedule goes to the first account, so the held list would bring the name "Held answer"
    // into the text if it were applied.
    c.change = [this] {
        schedules().addSchedule(user, QJsonObject{{"id", "held"},
                                                  {"name", "Held answer"},
                                                  {"type", "cron"},
                                                  {"status", "active"},
                                                  {"expression", "0 9 * * *"},
                                                  {"instructions", ""},
                                                  {"current_chat", true}});
    };
    // Names, loaded flag and error, parted by bars. With no items, nothing loaded and no error it
    // reads "|no|(none)".
    c.shown = [list] {
        QStringList names;
        for (const NativeSchedule& s : list->items())
            names << s.name;
        return names.join(u',') + u'|' + yesNo(list->loaded()) + u'|' + orNone(list->error());
    };
    return c;
}

Case StaleAnswers::scheduleRuns()
{
    // The store is new and no change step is set: a page that was applied would show by itself, in
    // the count or the loaded flag.
    auto history =
        std::make_shared<ScheduledHistoryStore>(*scheduled, QStringLiteral("sch-01"), std::nullopt, tokens());
    Case c;
    c.keep = history;
    heldOn(c, schedules());
    c.start = [history](CancellationToken cancel) { return history->load(cancel); };
    c.skips = {{Then::newerRequest, "one page request at a time"}};
    c.shown = [history] {
        return QString::number(history->items().size()) + u'|' + orNone(history->next()) + u'|'
               + yesNo(history->loaded()) + u'|' + yesNo(history->error());
    };
    return c;
}

Case StaleAnswers::inbox()
{
    mailbox().activate(user, QStringLiteral("nova"));
    // No change step here either. The prepared first page fixes the thread count and the cursor,
    // and a second page added to it would move them.
    auto inbox = std::make_shared<AssistantEmailInboxStore>(*email, tokens());
    Case c;
    c.keep = inbox;
    // The first page is shown; the held answer is the next page's.
    c.prepare = [inbox] { runTask(inbox->load(false)); };
    heldOn(c, mailbox());
    c.start = [inbox](CancellationToken cancel) { return inbox->load(true, cancel); };
    c.skips = {{Then::newerRequest, "one inbox load at a time"}};
    c.shown = [inbox] {
        return QString::number(inbox->threads().size()) + u'|' + orNone(inbox->next()) + u'|' + orNone(inbox->error());
    };
    return c;
}

Case StaleAnswers::thread()
{
    mailbox().activate(user, QStringLiteral("nova"));
    auto folder = std::make_shared<QTemporaryDir>();
    auto reader = std::make_shared<AssistantEmailReaderStore>(*email, QStringLiteral("th-0001"), std::nullopt, tokens(),
                                                              folder->filePath(QStringLiteral("reader")));
    Case c;
    // A pair destroys its second member first, so the reader goes before the temporary folder it
    // was given is removed.
    c.keep = std::make_shared<std::pair<decltype(folder), decltype(reader)>>(folder, reader);
    heldOn(c, mailbox());
    c.start = [reader](CancellationToken cancel) { return reader->load(cancel); };
    c.newer = [reader] { runTask(reader->load()); };
    // A new reader has no thread, so the first part changes from "(no thread)" to a subject as
    // soon as an answer is applied.
    c.shown = [reader] {
        return (reader->thread() ? orNone(reader->thread()->subject) : QStringLiteral("(no thread)")) + u'|'
               + orNone(reader->error());
    };
    return c;
}

Case StaleAnswers::attachment()
{
    mailbox().activate(user, QStringLiteral("nova"));
    auto folder = std::make_shared<QTemporaryDir>();
    auto reader = std::make_shared<AssistantEmailReaderStore>(*email, QStringLiteral("th-0001"), std::nullopt, tokens(),
                                                              folder->filePath(QStringLiteral("reader")));
    // On the heap and shared, because the connection and the steps below use it after this method
    // has returned.
    auto changes = std::make_shared<int>(0);
    // The connection lasts as long as the reader and captures only the counter. Capturing the
    // reader's shared pointer here would make the reader keep itself alive.
    QObject::connect(reader.get(), &ChangeNotifier::changed, [changes] { ++*changes; });
    // Usable only after the prepare step: it dereferences the thread, its messages and the first
    // message's attachments without a check. It returns a copy, and an id that is not found gives
    // an empty attachment.
    const auto named = [reader](const char* id) {
        for (const AssistantEmailAttachment& a : *reader->thread()->messages->at(0).attachments)
            if (a.attachment_id == QLatin1StringView(id))
                return a;
        return AssistantEmailAttachment{};
    };
    Case c;
    c.keep = std::make_shared<std::pair<decltype(folder), decltype(reader)>>(folder, reader);
    // The thread itself has to be loaded before the hold is armed, so that the GET held is the
    // download's.
    c.prepare = [reader] { runTask(reader->load()); };
    heldOn(c, mailbox());
    // The report (a PDF) is asked for; a newer request opens the notes.
    c.start = [reader, named](CancellationToken) -> QCoro::Task<> {
        // open() is not awaited, so this task ends at once while the download still waits. That is
        // why the case needs its own settled step, and why the cancellation token plays no part in
        // it.
        reader->open(named("a1"));
        co_return;
    };
    // Waits until the reader is no longer opening, so the outcome of the newer download is in the
    // text before the held one is released.
    c.newer = [reader, named] {
        reader->open(named("a3"));
        waitUntil([reader] { return !reader->opening(); });
    };
    // The start step ignores its token, so leave() is what tells the reader that the screen has
    // gone.
    c.closed = [reader] { reader->leave(); };
    // Replaces the release set by heldOn, so it must stay below that call. Opening, a newer
    // request or leaving may already have counted changes; zeroing just before the release makes
    // settled wait for one that comes after it.
    c.release = [this, changes] {
        *changes = 0;
        mailbox().held.release();
    };
    // The download ends with a change, whatever became of it.
    c.settled = [changes] { return *changes > 0; };
    // Both paths, the error and the files on disk are read, so a download that is not shown but
    // leaves a file behind is noticed too.
    c.shown = [reader, folder] {
        return orNone(reader->previewPath()) + u'|' + orNone(reader->unsupportedPath()) + u'|' + orNone(reader->error())
               + u'|' + filesUnder(folder->path());
    };
    return c;
}

Case StaleAnswers::username()
{
    auto model = std::make_shared<AssistantUsernameStore>(*email, tokens());
    Case c;
    c.keep = model;
    heldOn(c, mailbox());
    c.start = [model](CancellationToken cancel) { return model->load(cancel); };
    c.newer = [model] { runTask(model->load()); };
    // Saved with the first account's token, not the session's, so after a switch it is still the
    // held answer that differs.
    c.change = [this] { runTask(email->saveAssistantUsername(QStringLiteral("changed.%1").arg(++renames), first)); };
    c.shown = [model] {
        return (model->identity() ? orNone(model->identity()->username) : QStringLiteral("(not loaded)")) + u'|'
               + model->draft() + u'|' + orNone(model->error());
    };
    return c;
}

Case StaleAnswers::mailboxSettings()
{
    auto model = std::make_shared<AssistantEmailSettingsStore>(*email, tokens());
    Case c;
    c.keep = model;
    heldOn(c, mailbox());
    c.start = [model](CancellationToken cancel) { return model->load(false, cancel); };
    c.newer = [model] { runTask(model->load(false)); };
    c.change = [this] { mailbox().setConnection(user, QJsonObject{{"status", "reconnect_required"}}); };
    // Status and error only. The placeholder keeps a store without a summary apart from one with a
    // status.
    c.shown = [model] {
        return (model->summary() ? model->summary()->status : QStringLiteral("(not loaded)")) + u'|'
               + orNone(model->error());
    };
    return c;
}

Case StaleAnswers::smsInbox()
{
    texts().seedThreads(user);
    // The services are raw pointers to objects the fixture owns; the Case ends inside check(),
    // before they do.
    auto model = std::make_shared<SmsInboxStore>(
        SmsInboxStore::Services{sms.get(), numbers.get(), identities.get(), &clock, tokens()});
    Case c;
    c.keep = model;
    heldOn(c, texts());
    c.start = [model](CancellationToken cancel) { return model->loadThreads(false, cancel); };
    c.newer = [model] { runTask(model->loadThreads(false)); };
    // Puts in a thread with one more peer, whose number would join the list of peers if the held
    // answer were applied.
    c.change = [this] {
        texts().putThread(user, standin::SmsModule::Thread{QStringLiteral("+15550109999"),
                                                           {{QStringLiteral("held-1"),
                                                             QStringLiteral("inbound"),
                                                             QStringLiteral("Held answer"),
                                                             {},
                                                             QStringLiteral("received"),
                                                             QStringLiteral("2026-01-01T12:00:00Z")}},
                                                           true});
    };
    c.shown = [model] {
        QStringList peers;
        for (const NativeSMSThread& t : model->threads())
            peers << t.peer;
        return peers.join(u',') + u'|' + orNone(model->cursor()) + u'|' + orNone(model->error());
    };
    return c;
}

Case StaleAnswers::smsThread()
{
    texts().seedThreads(user);
    const QString peer = QString::fromLatin1(standin::SmsModule::longThreadPeer);
    auto model = std::make_shared<SmsThreadStore>(*sms, peer, tokens());
    Case c;
    c.keep = model;
    heldOn(c, texts());
    c.start = [model](CancellationToken cancel) { return model->load(false, cancel); };
    c.newer = [model] { runTask(model->load(false)); };
    c.change = [this, peer] {
        const auto& all = texts().threads(user);
        // A copy, so the message is added without touching the module's own list until putThread.
        // The result of the search is used unchecked: it relies on seedThreads having made this
        // peer's thread.
        standin::SmsModule::Thread longer =
            *std::find_if(all.begin(), all.end(), [&](const auto& t) { return t.peer == peer; });
        // Its id, "held-1", would appear among the message ids if the held answer were applied.
        longer.messages.push_back({QStringLiteral("held-1"),
                                   QStringLiteral("inbound"),
                                   QStringLiteral("Held answer"),
                                   {},
                                   QStringLiteral("received"),
                                   QStringLiteral("2026-01-01T12:00:00Z")});
        texts().putThread(user, std::move(longer));
    };
    c.shown = [model] {
        QStringList ids;
        for (const AssistantSMSMessage& m : model->messages())
            ids << m.message_id;
        return ids.join(u',') + u'|' + orNone(model->cursor()) + u'|' + orNone(model->error());
    };
    return c;
}

Case StaleAnswers::number()
{
    auto store = std::make_shared<NativeSMSNumberStore>(*numbers);
    store->setTokens(tokens());
    Case c;
    c.keep = store;
    heldOn(c, texts());
    // The token is passed by hand and read when the step runs. The request therefore starts for
    // the first account, and a later switch does not alter what was passed.
    c.start = [this, store](CancellationToken cancel) { return store->load(token, cancel); };
    c.newer = [this, store] { runTask(store->load(token)); };
    c.skips = {{Then::closeScreen, "the number is the app's, not a screen's"}};
    c.change = [this] { changeNumber(); };
    // The last part compares the store's account with the session at the moment of reading. With
    // no summary, account or error the text is "(none)|(none)|(none)|no".
    c.shown = [this, store] {
        // What the page would act on: the number shown and whether an activation for this account may start.
        const auto& s = store->summary();
        return (s ? s->status + u'/' + orNone(s->number) : QStringLiteral("(none)")) + u'|' + account(store->account())
               + u'|' + orNone(store->error()) + u'|' + yesNo(store->account() == token);
    };
    return c;
}

Case StaleAnswers::numberSettings()
{
    auto model = std::make_shared<PhoneSettingsStore>(
        PhoneSettingsStore::Services{numbers.get(), nullptr, &clock, tokens(), {}});
    Case c;
    c.keep = model;
    heldOn(c, texts());
    c.start = [model](CancellationToken cancel) { return model->load(cancel); };
    c.newer = [model] { runTask(model->load()); };
    // check() has already cancelled the task's token when this runs; stop() ends the store's own
    // work beside it.
    c.closed = [model] { model->stop(); };
    c.change = [this] { changeNumber(); };
    // The account the summary belongs to is part of the text, so a summary kept under another
    // account shows even when status and number are equal.
    c.shown = [this, model] {
        const auto& s = model->summary();
        return (s ? s->status + u'/' + orNone(s->number) : QStringLiteral("(none)")) + u'|'
               + account(model->summaryAccount()) + u'|' + orNone(model->error());
    };
    return c;
}

TEST_F(StaleAnswers, SchedulesKeepNothingOfAnAnswerNoLongerWanted)
{
    check("schedules", &StaleAnswers::scheduleList);
    check("runs", &StaleAnswers::scheduleRuns);
}

TEST_F(StaleAnswers, TheMailboxKeepsNothingOfAnAnswerNoLongerWanted)
{
    // The username first: it is permanent once the mailbox is active.
    check("username", &StaleAnswers::username);
    check("settings", &StaleAnswers::mailboxSettings);
    // This case and the two after it activate the mailbox while being made, and the account stays
    // so for the rest of the test.
    check("inbox", &StaleAnswers::inbox);
    check("thread", &StaleAnswers::thread);
    check("attachment", &StaleAnswers::attachment);
}

TEST_F(StaleAnswers, TextsAndTheNumberKeepNothingOfAnAnswerNoLongerWanted)
{
    check("sms inbox", &StaleAnswers::smsInbox);
    check("sms thread", &StaleAnswers::smsThread);
    // Both number cases share one number in the backend. changeNumber() works from whichever state
    // it finds, so neither depends on how the other left it.
    check("number", &StaleAnswers::number);
    check("number settings", &StaleAnswers::numberSettings);
}

} // namespace
} // namespace tessary::test
