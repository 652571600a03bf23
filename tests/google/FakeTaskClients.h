/*
 * Fakes for the task and Outlook clients that record each request listed here with its arguments
 * and leave its task open until the test answers it. The Google one adds to a base fake, so a test
 * can drive its other requests through the same object. A test picks an entry from a vector,
 * checks its arguments and answers it, in any order it likes.
 */
#pragma once

#include "tests/core/google/FakeGoogleClients.h"

namespace tessary::test {

// The Google fake with task pages and single events held as well.
class FakeTasksClient : public FakeGoogleClient {
public:
    using ListPage = NativeGoogleTaskPage<NativeGoogleTaskList>;
    using TaskPage = NativeGoogleTaskPage<NativeGoogleTask>;
    // Page token, token. The page token is empty when the caller passes none.
    std::vector<HeldRequest<ListPage, std::optional<QString>, QString>> listPages;
    // list id, page token, token
    std::vector<HeldRequest<TaskPage, QString, std::optional<QString>, QString>> taskPages;
    // calendar id, event id, token
    std::vector<HeldRequest<NativeCalendarEvent, QString, QString, QString>> events;

    QCoro::Task<ListPage> googleTaskLists(std::optional<QString> pageToken, QString token) override
    {
        return hold(listPages, std::move(pageToken), std::move(token));
    }
    QCoro::Task<TaskPage> googleTasks(QString listID, std::optional<QString> pageToken, QString token) override
    {
        return hold(taskPages, std::move(listID), std::move(pageToken), std::move(token));
    }
    QCoro::Task<NativeCalendarEvent> googleCalendarEvent(QString calendarID, QString eventID, QString token) override
    {
        return hold(events, std::move(calendarID), std::move(eventID), std::move(token));
    }
};

class FakeOutlookClient : public OutlookClient {
public:
    // Start, end, cursor, token.
    std::vector<HeldRequest<NativeOutlookPage, QString, QString, std::optional<QString>, QString>> agendas;
    // Event id, token.
    std::vector<HeldRequest<NativeOutlookEvent, QString, QString>> events;

    QCoro::Task<NativeOutlookPage> agenda(QString start, QString end, std::optional<QString> cursor,
                                          QString token) override
    {
        return hold(agendas, std::move(start), std::move(end), std::move(cursor), std::move(token));
    }
    QCoro::Task<NativeOutlookEvent> outlookEvent(QString id, QString token) override
    {
        return hold(events, std::move(id), std::move(token));
    }
};

inline NativeGoogleTask googleTask(QString id, NativeGoogleTask::Status status = NativeGoogleTask::Status::needsAction,
                                   QString title = {})
{
    NativeGoogleTask t;
    t.id = std::move(id);
    t.status = status;
    // Reads t.id and not id, which has been moved from by now. For example, googleTask("a") is an
    // open task titled "a", so a test can find it by its id on screen.
    t.title = title.isEmpty() ? t.id : std::move(title);
    return t;
}

} // namespace tessary::test
