/*
 * Stands in for the Google and connection clients so that store tests run without a network and
 * decide when each reply arrives. A scripted call is filed through hold() in the list for its
 * kind, and the caller gets a task that stays pending until the test answers or fails that entry.
 * Calls that no list covers throw.
 */
#pragma once

#include "TessaryCore/connectors/ConnectionsClient.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"
#include "tests/support/HeldRequest.h"

#include <stdexcept>

namespace tessary::test {

// Every request is held until the test answers it, in whatever order the test chooses.
class FakeGoogleClient : public GoogleCommunicationClient {
public:
    // The first template argument is the reply type; the others are the call's arguments in order,
    // read back with get<N>(). Entries stay in call order, and a test may answer entry 2 before
    // entry 1. A reference to an entry can dangle once another request of that kind is filed,
    // since the vector may grow.
    std::vector<HeldRequest<NativeGoogleTask, QString, QString, QString>> taskReads;
    std::vector<HeldRequest<NativeGoogleTask, QString, QString, NativeGoogleTask::Status, QString>> statusChanges;
    std::vector<HeldRequest<NativeGmailSearch, QString, std::optional<QString>, QString>> searches;
    std::vector<HeldRequest<NativeGmailThread, QString, qint64, QString>> threads;
    std::vector<HeldRequest<NativeGmailMessage, QString, qint64, QString>> rests;
    std::vector<HeldRequest<std::vector<NativeCalendarInfo>, QString>> calendarLists;
    // calendar id, start, end, query, token
    std::vector<HeldRequest<std::vector<NativeCalendarEvent>, QString, QString, QString, QString, QString>> weeks;

    // This is a plain function, not a coroutine, so the exception leaves at the call itself and
    // not when the task is awaited.
    QCoro::Task<NativeGoogleTaskPage<NativeGoogleTaskList>> googleTaskLists(std::optional<QString>, QString) override
    {
        throw std::logic_error("not scripted");
    }
    QCoro::Task<NativeGoogleTaskPage<NativeGoogleTask>> googleTasks(QString, std::optional<QString>, QString) override
    {
        throw std::logic_error("not scripted");
    }
    // Passes on the task from hold() without awaiting it. The arguments are taken by value and
    // moved, so the entry owns them after the caller's strings are gone.
    QCoro::Task<NativeGoogleTask> googleTask(QString listID, QString taskID, QString token) override
    {
        return hold(taskReads, std::move(listID), std::move(taskID), std::move(token));
    }
    QCoro::Task<NativeGoogleTask> updateGoogleTaskStatus(QString listID, QString taskID,
                                                         NativeGoogleTask::Status status, QString token) override
    {
        return hold(statusChanges, std::move(listID), std::move(taskID), std::move(status), std::move(token));
    }
    QCoro::Task<NativeGmailSearch> gmailMessages(QString query, std::optional<QString> pageToken,
                                                 QString token) override
    {
        return hold(searches, std::move(query), std::move(pageToken), std::move(token));
    }
    QCoro::Task<NativeGmailThread> gmailThread(QString id, qint64 offset, QString token) override
    {
        return hold(threads, std::move(id), std::move(offset), std::move(token));
    }
    // Takes the same argument types as gmailThread but files into its own list, so a test can tell
    // the two calls apart.
    QCoro::Task<NativeGmailMessage> gmailMessage(QString id, qint64 offset, QString token) override
    {
        return hold(rests, std::move(id), std::move(offset), std::move(token));
    }
    QCoro::Task<std::vector<NativeCalendarInfo>> calendars(QString token) override
    {
        return hold(calendarLists, std::move(token));
    }
    // The argument order fixes the indexes tests use: get<0>() is the calendar id, get<3>() the
    // query.
    QCoro::Task<std::vector<NativeCalendarEvent>> calendarEvents(QString calendarID, QString start, QString end,
                                                                 QString query, QString token) override
    {
        return hold(weeks, std::move(calendarID), std::move(start), std::move(end), std::move(query), std::move(token));
    }
    QCoro::Task<NativeCalendarEvent> googleCalendarEvent(QString, QString, QString) override
    {
        throw std::logic_error("not scripted");
    }
};

// Works like the Google fake, but only the status check of a single service can be answered; the
// remaining requests throw.
class FakeConnectionStatusClient : public ConnectionsClient {
public:
    std::vector<HeldRequest<ServiceConnection, QString, QString>> checks;

    // Returns a fixed loopback address. Nothing connects to it from here, since the methods below
    // either hold or throw.
    QUrl baseURL() const override { return QUrl(QStringLiteral("http://127.0.0.1:9")); }
    QCoro::Task<NativeConnectionSummary> summary(QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<ServiceConnection> serviceConnection(QString provider, QString token) override
    {
        return hold(checks, std::move(provider), std::move(token));
    }
    QCoro::Task<ConnectionAuthorization> authorize(ConnectionService, std::vector<QString>, bool, bool, QString,
                                                   std::optional<QUuid>) override
    {
        throw std::logic_error("not scripted");
    }
    QCoro::Task<> disconnect(ConnectionService, QString) override { throw std::logic_error("not scripted"); }
};

} // namespace tessary::test
