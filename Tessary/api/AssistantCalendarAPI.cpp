/*
 * Reads the assistant's calendar, one agenda page or one event per call. The agenda call builds
 * its request itself because it changes the timeout before sending; the event call needs no such
 * change and uses get. Following page tokens is left to the caller.
 */
#include "Tessary/api/AssistantCalendarAPI.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include <algorithm>

namespace tessary {

namespace {

const QString root = QStringLiteral("/api/v1/quibb-calendar/");

} // namespace

QCoro::Task<QuibbCalendarPage> AssistantCalendarAPI::calendarAgendaPage(QString after, QString before,
                                                                        std::optional<QString> pageToken,
                                                                        std::chrono::milliseconds timeout,
                                                                        QString token)
{
    APIClient::QueryItems items{{QStringLiteral("after"), after}, {QStringLiteral("before"), before}};
    if (pageToken)
        items.append({QStringLiteral("page_token"), *pageToken});
    HTTPRequest request = api_.makeRequest(root + QStringLiteral("agenda"), items, "GET", std::nullopt, token);
    // The caller can shorten the wait but not lengthen it: against a request timeout of 60 s, 10 s
    // gives 10 s and 90 s stays at 60 s.
    request.timeout = std::min(request.timeout, timeout);
    auto pending = api_.perform<QuibbCalendarPage>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<QuibbCalendarEvent> AssistantCalendarAPI::calendarEvent(QString id, QString token)
{
    // One path segment or nothing sent: "." and ".." would name another endpoint once resolved.
    const QString segment = GoogleCommunicationPresentation::pathID(id);
    // The length is counted on the raw id, not on the escaped segment: 1024 characters pass, 1025
    // throw.
    if (segment.isEmpty() || graphemeCount(id) > maxEventIDLength)
        throw APIError::invalidURL();
    auto pending = api_.get<QuibbCalendarEvent>(root + QStringLiteral("events/") + segment, {}, std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary
