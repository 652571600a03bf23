/*
 * Reads tasks, mail and calendars through the backend's Google endpoints and updates a task's
 * status. Ids placed in a path go through segment, which throws before sending if they cannot be
 * encoded, while ids and filters in a query travel as query items. Most single requests are built,
 * performed and decoded once, leaving paging to the caller. Calendar lists are different:
 * calendarItems follows the page tokens itself and returns one merged list or throws, never a
 * partial one.
 */
#include "Tessary/api/GoogleCommunicationAPI.h"

#include "Tessary/api/BoundedExchange.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/net/CodedError.h"

#include <set>

namespace tessary {

namespace {

const QString googleRoot = QStringLiteral("/api/v1/connections/google/");

// The body of a status change; it names no other field of the task.
struct StatusBody {
    NativeGoogleTask::Status status = NativeGoogleTask::Status::needsAction;
    TESSARY_JSON_FIELDS(StatusBody, status)
};

// The wrapper around a single calendar event in the server's answer; googleCalendarEvent unwraps
// it.
struct EventAnswer {
    NativeCalendarEvent event;
    TESSARY_JSON_FIELDS(EventAnswer, event)
};

// One path segment; nothing is sent for an id that would not stay one.
QString segment(const QString& id)
{
    // An empty result from pathID is treated as a refusal of the id.
    QString encoded = GoogleCommunicationPresentation::pathID(id);
    if (encoded.isEmpty())
        throw APIError::invalidURL();
    return encoded;
}

// Each id is encoded separately, so a slash inside one cannot shift the boundary between list and
// task.
QString taskPath(const QString& listID, const QString& taskID)
{
    return googleRoot + QStringLiteral("tasks/lists/") + segment(listID) + QStringLiteral("/tasks/") + segment(taskID);
}

// The Google requests that carry only the credentials.
HTTPRequest authorizedOnly(const APIClient& api, const QString& path, const APIClient::QueryItems& items,
                           const QString& token)
{
    // The request is built the usual way and its Accept header then removed; the name is compared
    // without regard to case, as HTTP header names are.
    HTTPRequest request = api.makeRequest(path, items, "GET", std::nullopt, token);
    request.headers.removeIf(
        [](const auto& header) { return header.first.compare("Accept", Qt::CaseInsensitive) == 0; });
    return request;
}

} // namespace

GoogleCommunicationAPI& GoogleCommunicationAPI::shared()
{
    // Created on first use, with initialization that C++ guarantees to run once even across
    // threads. The object is never deleted, so references to it stay usable while other statics
    // are destroyed at exit.
    static GoogleCommunicationAPI* api = new GoogleCommunicationAPI(APIClient::shared());
    return *api;
}

QCoro::Task<NativeGoogleTaskPage<NativeGoogleTaskList>>
GoogleCommunicationAPI::googleTaskLists(std::optional<QString> pageToken, QString token)
{
    // A missing page token becomes an empty page_token item here, whereas gmailMessages leaves the
    // item out.
    auto pending = api_.get<NativeGoogleTaskPage<NativeGoogleTaskList>>(
        googleRoot + QStringLiteral("tasks/lists"), {{QStringLiteral("page_token"), pageToken.value_or(QString())}},
        std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGoogleTaskPage<NativeGoogleTask>>
GoogleCommunicationAPI::googleTasks(QString listID, std::optional<QString> pageToken, QString token)
{
    HTTPRequest request =
        authorizedOnly(api_, googleRoot + QStringLiteral("tasks/lists/") + segment(listID) + QStringLiteral("/tasks"),
                       {{QStringLiteral("page_token"), pageToken.value_or(QString())}}, token);
    auto pending = api_.perform<NativeGoogleTaskPage<NativeGoogleTask>>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGoogleTask> GoogleCommunicationAPI::googleTask(QString listID, QString taskID, QString token)
{
    HTTPRequest request = authorizedOnly(api_, taskPath(listID, taskID), {}, token);
    auto pending = api_.perform<NativeGoogleTask>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGoogleTask> GoogleCommunicationAPI::updateGoogleTaskStatus(QString listID, QString taskID,
                                                                             NativeGoogleTask::Status status,
                                                                             QString token)
{
    // Both ids are checked while the path is built, so a refused id throws before the change can
    // be sent.
    HTTPRequest request =
        api_.makeRequest(taskPath(listID, taskID), {}, "PATCH", json::encodeBytes(StatusBody{status}), token);
    request.headers.removeIf(
        [](const auto& header) { return header.first.compare("Accept", Qt::CaseInsensitive) == 0; });
    auto pending = api_.perform<NativeGoogleTask>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGmailSearch> GoogleCommunicationAPI::gmailMessages(QString query, std::optional<QString> pageToken,
                                                                     QString token)
{
    APIClient::QueryItems items{{QStringLiteral("query"), query}};
    // Only a present token adds the item; a present but empty one is still added.
    if (pageToken)
        items.append({QStringLiteral("page_token"), *pageToken});
    auto pending = api_.get<NativeGmailSearch>(googleRoot + QStringLiteral("gmail/messages"), items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGmailThread> GoogleCommunicationAPI::gmailThread(QString id, qint64 offset, QString token)
{
    auto pending = gmailPart<NativeGmailThread>(QStringLiteral("gmail/threads/"), id, offset, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGmailMessage> GoogleCommunicationAPI::gmailMessage(QString id, qint64 offset, QString token)
{
    auto pending = gmailPart<NativeGmailMessage>(QStringLiteral("gmail/messages/"), id, offset, std::move(token));
    co_return co_await std::move(pending);
}

// Shared by threads and single messages, which differ in path prefix and decoded type. The id is
// encoded here, so callers pass it raw, while the path prefix must already end in a slash.
template <typename T>
QCoro::Task<T> GoogleCommunicationAPI::gmailPart(QString path, QString id, qint64 offset, QString token)
{
    HTTPRequest request = authorizedOnly(
        api_, googleRoot + path + segment(id),
        {{QStringLiteral("offset"), QString::number(offset)}, {QStringLiteral("presentation"), QStringLiteral("true")}},
        token);
    auto pending = api_.perform<T>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeCalendarEvent> GoogleCommunicationAPI::googleCalendarEvent(QString calendarID, QString eventID,
                                                                             QString token)
{
    auto pending = api_.get<EventAnswer>(
        googleRoot + QStringLiteral("calendar/event"),
        {{QStringLiteral("calendar_id"), calendarID}, {QStringLiteral("event_id"), eventID}}, std::move(token));
    co_return (co_await std::move(pending)).event;
}

QCoro::Task<std::vector<NativeCalendarInfo>> GoogleCommunicationAPI::calendars(QString token)
{
    // The flag must match the item type: true collects the page's calendars, false its events. No
    // filters are needed, so the first request has no query items.
    auto pending = calendarItems<NativeCalendarInfo>(QStringLiteral("calendars"), true, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<NativeCalendarEvent>>
GoogleCommunicationAPI::calendarEvents(QString calendarID, QString start, QString end, QString query, QString token)
{
    auto pending = calendarItems<NativeCalendarEvent>(QStringLiteral("events"), false,
                                                      {{QStringLiteral("calendar_id"), calendarID},
                                                       {QStringLiteral("start"), start},
                                                       {QStringLiteral("end"), end},
                                                       {QStringLiteral("query"), query}},
                                                      std::move(token));
    co_return co_await std::move(pending);
}

// Gathers all pages into one list, repeating the request with each new page token. Time, page
// count, item count and repeated tokens are all bounded, and exceeding a bound throws and drops
// what was gathered.
template <typename Item>
QCoro::Task<std::vector<Item>> GoogleCommunicationAPI::calendarItems(QString path, bool calendarsKey,
                                                                     APIClient::QueryItems items, QString token)
{
    // The deadline is fixed once for the whole list, on the monotonic clock, so changes to the
    // wall clock do not move it.
    const std::chrono::milliseconds deadline = clock_.monotonic() + calendarDeadline_;
    std::vector<Item> result;
    std::set<QString> seen;
    // The counter holds the pages already merged. Exactly maxCalendarPages pages may be fetched;
    // if the last of them still names a next page, the following round throws.
    for (int pages = 0;; ++pages) {
        const std::chrono::milliseconds left = deadline - clock_.monotonic();
        if (left <= std::chrono::milliseconds::zero())
            throw exchangeTimedOut();
        // Fresh tokens within the deadline could pile pages up: what one list holds is bounded too.
        if (pages >= maxCalendarPages)
            throw exchangeTooLarge();
        HTTPRequest request = authorizedOnly(api_, googleRoot + QStringLiteral("calendar/") + path, items, token);
        // Each request gets just the time that remains. If the whole list had 30 seconds and the
        // first page took 12, the second request would get at most 18.
        request.timeout = left;
        // The token is passed without a move because later rounds need it again.
        auto pending = api_.perform<NativeCalendarPage<Item>>(std::move(request), token);
        NativeCalendarPage<Item> page = co_await std::move(pending);
        auto& found = calendarsKey ? page.calendars : page.events;
        if (found) {
            // Checked before inserting, so the result never grows past the limit. With a limit of
            // 1000 and 900 items held, a page of 100 fits and one of 101 throws.
            if (qsizetype(result.size() + found->size()) > maxCalendarItems)
                throw exchangeTooLarge();
            result.insert(result.end(), std::make_move_iterator(found->begin()), std::make_move_iterator(found->end()));
        }
        // An empty token ends the list just as a missing one does.
        if (!page.nextPageToken || page.nextPageToken->isEmpty())
            co_return result;
        // A server that hands out a token twice would page for ever.
        if (!seen.insert(*page.nextPageToken).second)
            throw URLError::make(URLError::badServerResponse);
        // The previous token is removed before the new one is added, so a request carries one
        // page_token while the other filters stay the same from page to page.
        items.removeIf([](const auto& item) { return item.first == u"page_token"; });
        items.append({QStringLiteral("page_token"), *page.nextPageToken});
    }
}

} // namespace tessary
