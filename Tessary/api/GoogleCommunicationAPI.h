#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"

#include <chrono>

namespace tessary {

// Google Tasks, Gmail and Google Calendar over the application's transport, under
// "/api/v1/connections/google/". Ids in a path are one segment each.
class GoogleCommunicationAPI : public GoogleCommunicationClient {
public:
    explicit GoogleCommunicationAPI(APIClient& api, Clock& clock = Clock::system()) : api_(api), clock_(clock) { }
    static GoogleCommunicationAPI& shared();

    QCoro::Task<NativeGoogleTaskPage<NativeGoogleTaskList>> googleTaskLists(std::optional<QString> pageToken,
                                                                            QString token) override;
    QCoro::Task<NativeGoogleTaskPage<NativeGoogleTask>> googleTasks(QString listID, std::optional<QString> pageToken,
                                                                    QString token) override;
    QCoro::Task<NativeGoogleTask> googleTask(QString listID, QString taskID, QString token) override;
    QCoro::Task<NativeGoogleTask> updateGoogleTaskStatus(QString listID, QString taskID,
                                                         NativeGoogleTask::Status status, QString token) override;
    QCoro::Task<NativeGmailSearch> gmailMessages(QString query, std::optional<QString> pageToken,
                                                 QString token) override;
    QCoro::Task<NativeGmailThread> gmailThread(QString id, qint64 offset, QString token) override;
    QCoro::Task<NativeGmailMessage> gmailMessage(QString id, qint64 offset, QString token) override;
    QCoro::Task<std::vector<NativeCalendarInfo>> calendars(QString token) override;
    QCoro::Task<std::vector<NativeCalendarEvent>> calendarEvents(QString calendarID, QString start, QString end,
                                                                 QString query, QString token) override;
    QCoro::Task<NativeCalendarEvent> googleCalendarEvent(QString calendarID, QString eventID, QString token) override;

    // The whole of a calendar list, every page, must arrive within this time; each page's
    // request gets what is left. A repeated page token fails the list.
    void setCalendarDeadline(std::chrono::milliseconds deadline) { calendarDeadline_ = deadline; }
    static constexpr std::chrono::milliseconds defaultCalendarDeadline{30000};
    // What one calendar list holds at most, over all its pages; past it the list fails.
    static constexpr int maxCalendarPages = 100;
    static constexpr qsizetype maxCalendarItems = 25000;

private:
    // A conversation or a message from `offset` on, as the reader shows it.
    template <typename T>
    QCoro::Task<T> gmailPart(QString path, QString id, qint64 offset, QString token);
    template <typename Item>
    QCoro::Task<std::vector<Item>> calendarItems(QString path, bool calendarsKey, APIClient::QueryItems items,
                                                 QString token);

    APIClient& api_;
    Clock& clock_;
    std::chrono::milliseconds calendarDeadline_ = defaultCalendarDeadline;
};

} // namespace tessary
