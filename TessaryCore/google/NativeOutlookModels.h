#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// An Outlook calendar event in the shape the backend relays it (Graph's names), carried unread.
struct NativeOutlookEvent {
    struct Time {
        QString dateTime;
        QString timeZone;
        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("dateTime", &Time::dateTime), json::field("timeZone", &Time::timeZone)};
        }
    };
    struct Location {
        std::optional<QString> displayName{};
        static constexpr auto jsonFields() { return std::tuple{json::field("displayName", &Location::displayName)}; }
    };
    struct Address {
        std::optional<QString> name{};
        std::optional<QString> address{};
        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("name", &Address::name), json::field("address", &Address::address)};
        }
    };
    struct Response {
        std::optional<QString> response{};
        static constexpr auto jsonFields() { return std::tuple{json::field("response", &Response::response)}; }
    };
    struct Person {
        Address emailAddress;
        std::optional<QString> type{};
        std::optional<Response> status{};
        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("emailAddress", &Person::emailAddress), json::field("type", &Person::type),
                              json::field("status", &Person::status)};
        }
    };
    struct Body {
        QString contentType;
        QString content;
        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("contentType", &Body::contentType), json::field("content", &Body::content)};
        }
    };

    QString id;
    std::optional<QString> subject{};
    std::optional<QString> bodyPreview{};
    std::optional<Body> body{};
    Time start;
    Time end;
    std::optional<bool> isAllDay{};
    std::optional<bool> isCancelled{};
    std::optional<QString> showAs{};
    std::optional<Location> location{};
    std::optional<Person> organizer{};
    std::optional<std::vector<Person>> attendees{};
    std::optional<Response> responseStatus{};
    std::optional<QString> type{};

    static constexpr auto jsonFields()
    {
        using S = NativeOutlookEvent;
        return std::tuple{json::field("id", &S::id),
                          json::field("subject", &S::subject),
                          json::field("bodyPreview", &S::bodyPreview),
                          json::field("body", &S::body),
                          json::field("start", &S::start),
                          json::field("end", &S::end),
                          json::field("isAllDay", &S::isAllDay),
                          json::field("isCancelled", &S::isCancelled),
                          json::field("showAs", &S::showAs),
                          json::field("location", &S::location),
                          json::field("organizer", &S::organizer),
                          json::field("attendees", &S::attendees),
                          json::field("responseStatus", &S::responseStatus),
                          json::field("type", &S::type)};
    }
};

struct NativeOutlookPage {
    std::vector<NativeOutlookEvent> value;
    std::optional<QString> cursor{};

    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("value", &NativeOutlookPage::value),
                          json::field("cursor", &NativeOutlookPage::cursor)};
    }
};

} // namespace tessary
