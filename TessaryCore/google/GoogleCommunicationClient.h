#pragma once

#include "TessaryCore/google/GmailRecords.h"
#include "TessaryCore/google/NativeGoogleCalendarModels.h"
#include "TessaryCore/google/NativeOutlookModels.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// What the Google Tasks, Gmail and Google Calendar screens ask of the backend. Every call may
// throw APIError; an id that cannot stand as a path segment (empty, "." or "..") is refused
// with invalidURL before anything is sent.
class GoogleCommunicationClient {
public:
    virtual ~GoogleCommunicationClient() = default;

    virtual QCoro::Task<NativeGoogleTaskPage<NativeGoogleTaskList>> googleTaskLists(std::optional<QString> pageToken,
                                                                                    QString token) = 0;
    virtual QCoro::Task<NativeGoogleTaskPage<NativeGoogleTask>>
    googleTasks(QString listID, std::optional<QString> pageToken, QString token) = 0;
    virtual QCoro::Task<NativeGoogleTask> googleTask(QString listID, QString taskID, QString token) = 0;
    // The task as stored after the change, which may hold another status than the one asked for.
    virtual QCoro::Task<NativeGoogleTask> updateGoogleTaskStatus(QString listID, QString taskID,
                                                                 NativeGoogleTask::Status status, QString token) = 0;

    virtual QCoro::Task<NativeGmailSearch> gmailMessages(QString query, std::optional<QString> pageToken,
                                                         QString token) = 0;
    virtual QCoro::Task<NativeGmailThread> gmailThread(QString id, qint64 offset, QString token) = 0;
    virtual QCoro::Task<NativeGmailMessage> gmailMessage(QString id, qint64 offset, QString token) = 0;

    // Every calendar, all pages fetched under one deadline.
    virtual QCoro::Task<std::vector<NativeCalendarInfo>> calendars(QString token) = 0;
    // Every event of the calendar between the two internet date-times that match the query.
    virtual QCoro::Task<std::vector<NativeCalendarEvent>> calendarEvents(QString calendarID, QString start, QString end,
                                                                         QString query, QString token) = 0;
    virtual QCoro::Task<NativeCalendarEvent> googleCalendarEvent(QString calendarID, QString eventID,
                                                                 QString token) = 0;
};

// The Outlook agenda and its events.
class OutlookClient {
public:
    virtual ~OutlookClient() = default;

    virtual QCoro::Task<NativeOutlookPage> agenda(QString start, QString end, std::optional<QString> cursor,
                                                  QString token) = 0;
    virtual QCoro::Task<NativeOutlookEvent> outlookEvent(QString id, QString token) = 0;
};

} // namespace tessary
