/*
 * Carries the assistant's calendar between its JSON form and plain structs, one page of events at
 * a time. Each struct states its wire keys beside its members, through the macro where key and
 * member share a name and through a hand-written jsonFields tuple where they differ. An event can
 * hold two pairs of times, days in start and end and instants in startAt and endAt, so code that
 * reads it has to decide which pair applies. Nearly every member is optional, which keeps an
 * absent value apart from an empty one.
 */
#pragma once

#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One event of the assistant's own calendar, with what its screens show of it.
struct QuibbCalendarEvent {
    // The rule is optional inside an object that is itself optional on the event, so a present
    // recurrence does not imply a present rule; test both before use.
    struct Recurrence {
        std::optional<QString> rule{};
        TESSARY_JSON_FIELDS(Recurrence, rule)
    };
    // Each detail of an attendee may be absent on its own, so a person may have a name without an
    // email or neither of the two.
    struct Person {
        std::optional<QString> email{};
        std::optional<QString> name{};
        std::optional<QString> status{};
        TESSARY_JSON_FIELDS(Person, email, name, status)
    };

    // The one member of the event that is not optional; it travels under the key event_id.
    QString eventID;
    std::optional<QString> title{};
    std::optional<QString> kind{};
    // All-day start and end days; only their leading YYYY-MM-DD is read.
    std::optional<QString> start{};
    std::optional<QString> end{};
    // Timed start and end, internet date-times.
    std::optional<QString> startAt{};
    std::optional<QString> endAt{};
    std::optional<QString> timezone{};
    // Only an explicit true makes the event all-day.
    std::optional<bool> allDay{};
    std::optional<QString> status{};
    std::optional<QString> location{};
    std::optional<QString> description{};
    std::optional<QString> source{};
    std::optional<QString> organizerEmail{};
    std::optional<QString> responseStatus{};
    std::optional<Recurrence> recurrence{};
    std::optional<std::vector<Person>> attendees{};

    // Returns a reference into the event, so it must not outlive the event it came from.
    const QString& id() const { return eventID; }
    QString displayTitle() const;
    // The result is optional: a caller has to handle an event for which no date can be given.
    std::optional<QDateTime> date(const DeviceCalendar& device = {}) const;
    bool needsResponse() const;
    bool recurring() const;
    QString timeLabel(const DeviceCalendar& device = {}) const;
    QString dateLabel(const DeviceCalendar& device = {}) const;
    // A new hand-off (new id) at each call.
    QuibbHandoff handoff(const DeviceCalendar& device = {}) const;

    // Written out because the camel-case members travel under snake-case keys: startAt is
    // start_at, while start is a separate key for the all-day form. A member added to the struct
    // has to be added here as well, or it is not part of the JSON mapping.
    static constexpr auto jsonFields()
    {
        using S = QuibbCalendarEvent;
        return std::tuple{json::field("title", &S::title),
                          json::field("kind", &S::kind),
                          json::field("start", &S::start),
                          json::field("end", &S::end),
                          json::field("timezone", &S::timezone),
                          json::field("status", &S::status),
                          json::field("location", &S::location),
                          json::field("description", &S::description),
                          json::field("source", &S::source),
                          json::field("recurrence", &S::recurrence),
                          json::field("attendees", &S::attendees),
                          json::field("event_id", &S::eventID),
                          json::field("start_at", &S::startAt),
                          json::field("end_at", &S::endAt),
                          json::field("all_day", &S::allDay),
                          json::field("organizer_email", &S::organizerEmail),
                          json::field("response_status", &S::responseStatus)};
    }
};

// The token is optional and the other two members are not, so a page without a token is an
// ordinary value of this type.
struct QuibbCalendarPage {
    std::vector<QuibbCalendarEvent> events;
    std::optional<QString> nextPageToken{};
    // Up to when the backend has expanded recurring series.
    QString recurringThrough;

    static constexpr auto jsonFields()
    {
        using S = QuibbCalendarPage;
        return std::tuple{json::field("events", &S::events), json::field("next_page_token", &S::nextPageToken),
                          json::field("recurring_through", &S::recurringThrough)};
    }
};

} // namespace tessary
