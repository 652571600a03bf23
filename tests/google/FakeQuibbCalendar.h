#pragma once

#include "TessaryCore/google/QuibbCalendarClient.h"
#include "tests/support/HeldRequest.h"

#include <functional>

namespace tessary::test {

// Holds every request until the test answers it, in any order; with `pages` set, agenda pages are
// answered at once from it instead.
class FakeQuibbCalendar : public QuibbCalendarClient {
public:
    // after, before, page token, token
    std::vector<HeldRequest<QuibbCalendarPage, QString, QString, std::optional<QString>, QString>> agendas;
    std::vector<HeldRequest<QuibbCalendarEvent, QString, QString>> events;
    std::function<QuibbCalendarPage(const std::optional<QString>& pageToken)> pages;
    int answered = 0;

    QCoro::Task<QuibbCalendarPage> calendarAgendaPage(QString after, QString before, std::optional<QString> pageToken,
                                                      std::chrono::milliseconds, QString token) override
    {
        if (pages) {
            ++answered;
            co_return pages(pageToken);
        }
        co_return co_await hold(agendas, std::move(after), std::move(before), std::move(pageToken), std::move(token));
    }
    QCoro::Task<QuibbCalendarEvent> calendarEvent(QString id, QString token) override
    {
        return hold(events, std::move(id), std::move(token));
    }
};

// Ends every request still held, so no waiting frame outlives its test.
template <typename T, typename... Arguments>
void failUnanswered(std::vector<HeldRequest<T, Arguments...>>& held)
{
    for (auto& request : held)
        if (!request.pending->settled())
            request.fail(APIError::networkError({}));
}

inline QuibbCalendarEvent quibbEvent(QString id, QString startAt, QString title = {})
{
    QuibbCalendarEvent event;
    event.eventID = std::move(id);
    event.startAt = std::move(startAt);
    if (!title.isEmpty())
        event.title = std::move(title);
    return event;
}

} // namespace tessary::test
