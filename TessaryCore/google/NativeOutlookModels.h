/*
 * Holds one page of calendar events as decoded from JSON, with nested structs matching the nested
 * objects. The types only carry data: times stay as text, and OutlookAgendaStore parses, filters
 * and groups them later.
 */
#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// An Outlook calendar event in the shape the backend relays it (Graph's names), carried unread.
struct NativeOutlookEvent {
    // OutlookTimes::date() reads a dateTime without a zone suffix as UTC.
    struct Time {
        QString dateTime;
        QString timeZone;
        TESSARY_JSON_FIELDS(Time, dateTime, timeZone)
    };
    struct Location {
        std::optional<QString> displayName{};
        TESSARY_JSON_FIELDS(Location, displayName)
    };
    struct Address {
        std::optional<QString> name{};
        std::optional<QString> address{};
        TESSARY_JSON_FIELDS(Address, name, address)
    };
    struct Response {
        std::optional<QString> response{};
        TESSARY_JSON_FIELDS(Response, response)
    };
    struct Person {
        Address emailAddress;
        std::optional<QString> type{};
        std::optional<Response> status{};
        TESSARY_JSON_FIELDS(Person, emailAddress, type, status)
    };
    struct Body {
        QString contentType;
        QString content;
        TESSARY_JSON_FIELDS(Body, contentType, content)
    };

    // The store keeps the first event with a given id and drops later ones.
    QString id;
    std::optional<QString> subject{};
    std::optional<QString> bodyPreview{};
    std::optional<Body> body{};
    Time start;
    // For an all-day event this is the midnight after its last day, so a one-day event ends on the
    // next date.
    Time end;
    // The agenda treats an absent flag as a timed event.
    std::optional<bool> isAllDay{};
    std::optional<bool> isCancelled{};
    std::optional<QString> showAs{};
    std::optional<Location> location{};
    std::optional<Person> organizer{};
    std::optional<std::vector<Person>> attendees{};
    std::optional<Response> responseStatus{};
    std::optional<QString> type{};

    TESSARY_JSON_FIELDS(NativeOutlookEvent, id, subject, bodyPreview, body, start, end, isAllDay, isCancelled, showAs,
                        location, organizer, attendees, responseStatus, type)
};

struct NativeOutlookPage {
    std::vector<NativeOutlookEvent> value;
    // Sent back to ask for the next page; absent or empty ends the paging.
    std::optional<QString> cursor{};

    TESSARY_JSON_FIELDS(NativeOutlookPage, value, cursor)
};

} // namespace tessary
