/*
 * Gives tests clients whose requests stay open until the test answers them, so late, reordered or
 * failed answers can be produced at will. A call on a fake goes through hold(), which keeps its
 * arguments in the list for that kind of request and returns a task the caller waits on. The test
 * finds the request by its index, answers it, and lets the event loop run so the caller can
 * resume. A small session object and functions that build sample records supply the rest.
 */
#pragma once

#include "TessaryCore/mailbox/AssistantEmailClient.h"
#include "TessaryCore/scheduled/ScheduledClient.h"
#include "tests/support/HeldRequest.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <functional>

#include <vector>

namespace tessary::test {

// One account's session, which a test signs out of or switches.
struct Session {
    // Empty means signed out. Assigning another value switches the account.
    std::optional<QString> token = QStringLiteral("tok-a");
    std::function<std::optional<QString>()> source()
    {
        // Reads the token when called, not when created, so a later change is seen by code that
        // already holds the function. It captures this object, which must therefore stay in place
        // and outlive its users.
        return [this] { return token; };
    }
};

// Lets answered requests resume their callers.
inline void settle()
{
    // Handles the events pending now. Work that depends on a timer or the network may need a wait
    // instead.
    QCoreApplication::processEvents();
}

// Every request is held until the test answers it, in whatever order it chooses.
class FakeScheduledClient : public ScheduledClient {
public:
    // In these lists the first type is the answer and the others are the call's arguments in
    // order, here the "all" flag and the token. Requests stay in the list after being answered, so
    // an index keeps its meaning throughout a test.
    std::vector<HeldRequest<std::vector<NativeSchedule>, bool, QString>> lists;
    std::vector<HeldRequest<NativeSchedule, QString, QString>> reads;
    std::vector<HeldRequest<NativeScheduledRuns, QString, std::optional<QString>, QString>> runs;
    std::vector<HeldRequest<NativeSchedule, QString, QString, QString>> changes;
    // The real call returns nothing. The bool gives the test something to answer with, and its
    // value is dropped.
    std::vector<HeldRequest<bool, QString, QString>> deletes;

    QCoro::Task<std::vector<NativeSchedule>> scheduledTasks(bool all, QString token) override
    {
        return hold(lists, std::move(all), std::move(token));
    }
    QCoro::Task<NativeSchedule> scheduledTask(QString id, QString token) override
    {
        return hold(reads, std::move(id), std::move(token));
    }
    QCoro::Task<NativeScheduledRuns> scheduledRuns(QString id, std::optional<QString> after, QString token) override
    {
        return hold(runs, std::move(id), std::move(after), std::move(token));
    }
    QCoro::Task<NativeSchedule> updateScheduledTask(QString id, QString action, QString token) override
    {
        return hold(changes, std::move(id), std::move(action), std::move(token));
    }
    QCoro::Task<> deleteScheduledTask(QString id, QString token) override
    {
        // Awaited instead of returned because the task types differ: the held one carries a bool,
        // this one nothing. QCoro starts a task as soon as it is called, so the request is in the
        // list before the caller waits for it.
        co_await hold(deletes, std::move(id), std::move(token));
    }
};

// Holds mailbox requests in the same way. Enabling, deleting and disabling share one list, so a
// test can check their order relative to each other.
class FakeAssistantEmailClient : public AssistantEmailClient {
public:
    std::vector<HeldRequest<ServiceConnection, QString>> connections;
    std::vector<HeldRequest<AssistantEmailPage, std::optional<QString>, QString>> pages;
    std::vector<HeldRequest<AssistantEmailThread, QString, QString>> threads;
    std::vector<HeldRequest<QByteArray, QString, QString, QString>> thumbnails;
    std::vector<HeldRequest<QByteArray, QString, QString, QString>> downloads;
    // Runs parallel to the downloads: the token at index 1 belongs to the download at index 1. A
    // test reads it to see whether the caller gave up on that request.
    std::vector<CancellationToken> downloadCancels;
    std::vector<HeldRequest<AssistantUsername, QString>> usernames;
    std::vector<HeldRequest<AssistantUsername, QString, QString>> saves;
    // action ("enable", "delete", "disable"), address, token
    std::vector<HeldRequest<bool, QString, QString, QString>> changes;
    std::vector<HeldRequest<std::vector<NativeContactIdentityResult>, std::vector<NativeContactIdentityQuery>, QString>>
        identities;

    QCoro::Task<ServiceConnection> mailboxConnection(QString token) override
    {
        return hold(connections, std::move(token));
    }
    QCoro::Task<AssistantEmailPage> emailThreads(std::optional<QString> pageToken, QString token) override
    {
        return hold(pages, std::move(pageToken), std::move(token));
    }
    QCoro::Task<AssistantEmailThread> emailThread(QString id, QString token) override
    {
        return hold(threads, std::move(id), std::move(token));
    }
    QCoro::Task<QByteArray> emailAttachmentThumbnail(QString threadID, QString attachmentID, QString token) override
    {
        return hold(thumbnails, std::move(threadID), std::move(attachmentID), std::move(token));
    }
    QCoro::Task<QByteArray> downloadEmailAttachment(QString threadID, QString attachmentID, QString token,
                                                    CancellationToken cancel) override
    {
        // Stored with no condition for each download, which keeps both lists the same length.
        downloadCancels.push_back(cancel);
        return hold(downloads, std::move(threadID), std::move(attachmentID), std::move(token));
    }
    QCoro::Task<AssistantUsername> assistantUsername(QString token) override
    {
        return hold(usernames, std::move(token));
    }
    QCoro::Task<AssistantUsername> saveAssistantUsername(QString username, QString token) override
    {
        return hold(saves, std::move(username), std::move(token));
    }
    QCoro::Task<> enableMailbox(QString address, QString token) override
    {
        // The action name comes first because the shared list has no other way to tell an enable
        // from a delete.
        co_await hold(changes, QStringLiteral("enable"), std::move(address), std::move(token));
    }
    QCoro::Task<> deleteMailboxInbox(QString address, QString token) override
    {
        co_await hold(changes, QStringLiteral("delete"), std::move(address), std::move(token));
    }
    QCoro::Task<> disableMailbox(QString token) override
    {
        // Disabling takes no address, so an empty string fills that place in the shared list.
        co_await hold(changes, QStringLiteral("disable"), QString(), std::move(token));
    }
    QCoro::Task<std::vector<NativeContactIdentityResult>>
    contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token, CancellationToken) override
    {
        // The cancellation token is not kept here, so a test cannot see from this fake whether a
        // lookup was cancelled.
        return hold(identities, std::move(queries), std::move(token));
    }
};

// ---- records ----

inline NativeSchedule schedule(const QString& id, const QString& status = QStringLiteral("active"), bool current = true)
{
    // Texts are derived from the id, so a test can tell records apart on screen: id "a" gives the
    // name "Schedule a".
    NativeSchedule s;
    s.id = id;
    s.name = QStringLiteral("Schedule ") + id;
    s.type = QStringLiteral("cron");
    s.status = status;
    // Nine in the morning from Monday to Friday, counted in the time zone set on the next line and
    // not in that of the machine.
    s.expression = QStringLiteral("0 9 * * 1-5");
    s.timezone = QStringLiteral("Europe/Berlin");
    s.instructions = QStringLiteral("Do the thing.");
    s.current_chat = current;
    return s;
}

inline NativeScheduledRun scheduledRun(const QString& id, const QString& status = QStringLiteral("completed"))
{
    // The number is the same for each run, so tests tell runs apart by id and status.
    return NativeScheduledRun{id, 1767258000, status};
}

inline AssistantEmailThread emailThread(const QString& id,
                                        std::vector<QString> senders = {QStringLiteral("Ana <ana@example.com>")})
{
    // Fields not set here keep their defaults. Id "7" gives "Subject 7" and "Preview of 7".
    AssistantEmailThread t;
    t.thread_id = id;
    t.subject = QStringLiteral("Subject ") + id;
    t.senders = std::move(senders);
    t.preview = QStringLiteral("Preview of ") + id;
    return t;
}

// Builds one page from ids, in the order given and with the default sender. An empty "next" marks
// the last page, and no ids give an empty page.
inline AssistantEmailPage emailPage(std::vector<QString> ids, std::optional<QString> next)
{
    AssistantEmailPage page;
    for (const QString& id : ids)
        page.threads.push_back(emailThread(id));
    page.next_page_token = std::move(next);
    return page;
}

inline ServiceConnection mailboxConnection(const QString& status, std::optional<QString> account = std::nullopt,
                                           std::optional<QString> proposed = std::nullopt)
{
    ServiceConnection c = ServiceConnection::withStatus(status);
    // Both addresses are overwritten even when not given, so leaving them out yields a connection
    // without any.
    c.account = std::move(account);
    c.proposed_address = std::move(proposed);
    return c;
}

} // namespace tessary::test
