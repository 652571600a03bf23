/*
 * Reads a week of calendar events by following page tokens until a page carries none. A merge
 * collects the pages and drops ids it has already seen. The window and the deadline are fixed once
 * before the first request, and an exception at any page discards what was merged, so a caller
 * gets the whole week or nothing.
 */
#include "TessaryCore/google/QuibbCalendarAgenda.h"

#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/CodedError.h"

namespace tessary {

void QuibbCalendarMerge::add(std::vector<QuibbCalendarEvent> events)
{
    for (QuibbCalendarEvent& event : events) {
        // Comparing the size around the insert tells whether the id was new without a second
        // look-up. The id goes in before the event is moved from.
        const qsizetype before = seen_.size();
        seen_.insert(event.eventID);
        if (seen_.size() != before)
            events_.push_back(std::move(event));
    }
}

void QuibbCalendarMerge::reserve(qsizetype count)
{
    events_.reserve(std::size_t(count));
    seen_.reserve(count);
}

std::vector<QuibbCalendarEvent> QuibbCalendarMerge::take()
{
    seen_.clear();
    return std::exchange(events_, {});
}

std::pair<QString, QString> QuibbCalendarAgenda::window(const QDateTime& day, const DeviceCalendar& device)
{
    using P = GoogleCommunicationPresentation;
    return P::range(P::weekStart(day, device), 7, device);
}

QCoro::Task<QuibbCalendarAgenda> QuibbCalendarAgenda::read(QuibbCalendarClient& client, QDateTime day, QString token,
                                                           CancellationToken cancel, Clock& clock,
                                                           DeviceCalendar device)
{
    const auto [after, before] = window(day, device);
    // One end point for all pages: if the first ones took 45 s, the next request gets the
    // remaining 15 s as its timeout.
    const std::chrono::milliseconds deadline = clock.monotonic() + readDeadline;
    QuibbCalendarMerge merge;
    QSet<QString> tokens;
    std::optional<QString> pageToken;
    while (true) {
        if (cancel.isCancelled())
            throw URLError::make(URLError::cancelled);
        const std::chrono::milliseconds left = deadline - clock.monotonic();
        if (left <= std::chrono::milliseconds::zero())
            throw URLError::make(URLError::timedOut);
        QuibbCalendarPage page = co_await client.calendarAgendaPage(after, before, pageToken, left, token);
        merge.add(std::move(page.events));
        // The recurringThrough of the last page is the one kept.
        if (!page.nextPageToken || page.nextPageToken->isEmpty())
            co_return QuibbCalendarAgenda{merge.take(), std::move(page.recurringThrough)};
        // A token seen before would page for ever; so would one that never stops changing.
        if (tokens.contains(*page.nextPageToken))
            throw APIError::invalidURL();
        tokens.insert(*page.nextPageToken);
        // The first request has no token, so 99 tokens make 100 requests; a token on the hundredth
        // page throws here.
        if (tokens.size() >= maxPageTokens)
            throw APIError::invalidURL();
        pageToken = std::move(page.nextPageToken);
    }
}

} // namespace tessary
