/*
 * Wraps the assistant's mailbox, username and schedule stores in cases that the rule tests can
 * drive alike. Two small bases hold the fake client and the session, and each case adds its store
 * and says how to start a read, answer it and read back the result. The bases are complete before
 * a case's own members are built, so a store can take the client and the session's token source in
 * its initialiser. Signing out empties the session's token and leaves the store itself untouched.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/mailbox/AssistantEmailInboxStore.h"
#include "TessaryCore/mailbox/AssistantEmailReaderStore.h"
#include "TessaryCore/mailbox/AssistantEmailSettingsStore.h"
#include "TessaryCore/mailbox/AssistantUsernameStore.h"
#include "TessaryCore/scheduled/ScheduledHistoryStore.h"
#include "TessaryCore/scheduled/ScheduledListStore.h"
#include "tests/assistant/FakeAssistantClients.h"
#include "tests/core/reads/ReadRuleRows.h"

#include <QStringList>
#include <QTemporaryDir>

namespace tessary::test {
namespace mailboxReads {

// Shared by the cases that use the email client. Each case owns its own fake and session, so
// nothing carries over from one case to another.
struct MailboxBackend : ReadRuleCase {
    FakeAssistantEmailClient client;
    Session session;
    void signOut() override { session.token.reset(); }
};

// The screen's loads clear the failure; the one after a failed change keeps it.
struct Settings : MailboxBackend {
    AssistantEmailSettingsStore store{client, session.source()};

    void start() override { store.load(true); }
    void startWithoutClearing() override { store.load(false); }
    int held() const override { return heldCount(client.connections); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.connections, index, fail,
                   mailboxConnection(QStringLiteral("connected"), QStringLiteral("quibb@agentmail.example")));
    }
    // No loading of its own: the placeholder shows while neither a summary nor a failure is in.
    bool loading() const override { return store.showsLoading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override { return store.summaryAddress().value_or(QString()); }
};

// Connected: the threads follow the connection check.
struct Inbox : MailboxBackend {
    AssistantEmailInboxStore store{client, session.source()};

    // Both starts go through here because either may first have to pass the connection check.
    // Settling lets that check reach the fake before it is looked for. If none is held the answer
    // is skipped, as there would be nothing at position 0.
    void load(bool more)
    {
        store.load(more);
        detail::settleReads();
        if (heldCount(client.connections) > 0)
            heldAt(client.connections, 0).answer(mailboxConnection(QStringLiteral("connected")));
    }
    void start() override { load(false); }
    void startWithoutClearing() override { load(true); }
    // Counts only the requests for threads. The connection check is answered inside load() and
    // stays out of the rule being tested.
    int held() const override { return heldCount(client.pages); }
    void answer(int index, bool fail) override
    {
        // Every page is the same: thread th1 with cursor p2. The cursor gives load(true) a
        // following page to ask for, but content() cannot tell one answer from the next by its
        // ids.
        answerHeld(client.pages, index, fail, emailPage({QStringLiteral("th1")}, QStringLiteral("p2")));
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        QStringList ids;
        for (const AssistantEmailThread& thread : store.threads())
            ids << thread.thread_id;
        return ids.join(u' ');
    }
};

struct Reader : MailboxBackend {
    // Declared before the store, which takes its path when built. Members are destroyed in
    // reverse, so the folder is removed only after the store is gone.
    QTemporaryDir folder;
    AssistantEmailReaderStore store{client, QStringLiteral("th1"), QStringLiteral("quibb@agentmail.example"),
                                    session.source(), folder.path()};

    void start() override { store.load(); }
    int held() const override { return heldCount(client.threads); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.threads, index, fail, emailThread(QStringLiteral("th1")));
    }
    // Loading is worked out as having neither a thread nor a failure. Once a thread is held,
    // reading it again does not count as loading.
    bool loading() const override { return !store.thread() && !store.error(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        return store.thread() ? store.thread()->subject.value_or(QString()) : QString();
    }
};

struct Username : MailboxBackend {
    AssistantUsernameStore store{client, session.source()};

    void start() override { store.load(); }
    int held() const override { return heldCount(client.usernames); }
    void answer(int index, bool fail) override
    {
        AssistantUsername name;
        name.username = QStringLiteral("nova");
        answerHeld(client.usernames, index, fail, name);
    }
    // Worked out in the same way as for the email reader. After a failed first read this is false;
    // when the next load clears the failure it turns true again, since there is still no identity.
    bool loading() const override { return !store.identity() && !store.error(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        return store.identity() ? store.identity()->username.value_or(QString()) : QString();
    }
};

// Shared by the two schedule cases. Only the list store is given the clock; the history store
// takes a time zone name instead.
struct ScheduledBackend : ReadRuleCase {
    FakeScheduledClient client;
    Session session;
    ManualClock clock;
    void signOut() override { session.token.reset(); }
};

struct Schedules : ScheduledBackend {
    ScheduledListStore store{client, true, session.source(), clock};

    void start() override { store.load(); }
    int held() const override { return heldCount(client.lists); }
    // Each answer holds the single schedule s1, so content() tells a held list from an empty one
    // and nothing finer.
    void answer(int index, bool fail) override
    {
        answerHeld(client.lists, index, fail, std::vector<NativeSchedule>{schedule(QStringLiteral("s1"))});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override { return store.items().empty() ? QString() : store.items().front().id; }
};

struct ScheduleRuns : ScheduledBackend {
    ScheduledHistoryStore store{client, QStringLiteral("s1"), QStringLiteral("Europe/Berlin"), session.source()};

    void start() override { store.load(); }
    int held() const override { return heldCount(client.runs); }
    void answer(int index, bool fail) override
    {
        // Runs and cursors are numbered by the requests recorded so far: the first answer brings
        // run r1 with cursor after-1, the second r2 with after-2.
        NativeScheduledRuns page;
        page.items.push_back(scheduledRun(QStringLiteral("r") + QString::number(client.runs.size())));
        page.next_cursor = QStringLiteral("after-") + QString::number(client.runs.size());
        answerHeld(client.runs, index, fail, page);
    }
    bool loading() const override { return store.busy(); }
    bool failureShown() const override { return store.error(); }
    // Only the first run is read, so runs added behind it leave the content as it was, while a
    // list replaced by a newer answer changes it from r1 to r2. The emptiness check keeps front()
    // from being called on an empty list.
    QString content() const override { return store.items().empty() ? QString() : store.items().front().id; }
};

} // namespace mailboxReads

// As with the Google rows, each function names its case by type and adds the row's label, so the
// tables need no access to mailboxReads.
ReadRuleRow mailboxSettingsRead()
{
    return readRow<mailboxReads::Settings>("assistant mailbox settings");
}
ReadRuleRow mailboxInboxRead()
{
    return readRow<mailboxReads::Inbox>("assistant inbox");
}
ReadRuleRow mailboxReaderRead()
{
    return readRow<mailboxReads::Reader>("assistant email reader");
}
ReadRuleRow usernameRead()
{
    return readRow<mailboxReads::Username>("assistant username");
}
ReadRuleRow schedulesRead()
{
    return readRow<mailboxReads::Schedules>("schedules");
}
ReadRuleRow scheduleRunsRead()
{
    return readRow<mailboxReads::ScheduleRuns>("schedule runs");
}

} // namespace tessary::test
