#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tessary {

// Google Calendar and Tasks as the backend relays them: camel-case keys, start and end as
// plain texts. Decoded only; a task's status is the one value written back.

struct NativeCalendarInfo {
    QString id;
    QString name;
    std::optional<QString> timeZone{};
    bool primary = false;
    QString accessRole;

    static constexpr auto jsonFields()
    {
        using S = NativeCalendarInfo;
        return std::tuple{json::field("id", &S::id), json::field("name", &S::name),
                          json::field("timeZone", &S::timeZone), json::field("primary", &S::primary),
                          json::field("accessRole", &S::accessRole)};
    }
};

struct NativeCalendarEvent {
    struct Attendee {
        std::optional<QString> email{};
        std::optional<QString> responseStatus{};

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("email", &Attendee::email),
                              json::field("responseStatus", &Attendee::responseStatus)};
        }
    };

    QString id;
    std::optional<QString> title{};
    // A date-only text for an all-day event, a date-time text otherwise.
    std::optional<QString> start{};
    std::optional<QString> end{};
    std::optional<QString> status{};
    std::optional<QString> location{};
    std::optional<QString> description{};
    std::optional<std::vector<Attendee>> attendees{};
    // Opened only as GoogleCommunicationPresentation::safeURL returns it.
    std::optional<QString> conferenceUrl{};
    std::optional<std::vector<QString>> recurrence{};

    static constexpr auto jsonFields()
    {
        using S = NativeCalendarEvent;
        return std::tuple{json::field("id", &S::id),
                          json::field("title", &S::title),
                          json::field("start", &S::start),
                          json::field("end", &S::end),
                          json::field("status", &S::status),
                          json::field("location", &S::location),
                          json::field("description", &S::description),
                          json::field("attendees", &S::attendees),
                          json::field("conferenceUrl", &S::conferenceUrl),
                          json::field("recurrence", &S::recurrence)};
    }
};

struct NativeGoogleTaskList {
    QString id;
    QString title;

    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("id", &NativeGoogleTaskList::id),
                          json::field("title", &NativeGoogleTaskList::title)};
    }
};

struct NativeGoogleTask {
    enum class Status { needsAction, completed };

    QString id;
    std::optional<QString> title{};
    std::optional<QString> notes{};
    // Only its leading date counts.
    std::optional<QString> due{};
    Status status = Status::needsAction;
    std::optional<QString> completed{};
    std::optional<QString> parent{};
    std::optional<QString> updated{};

    // The status of a wire text; none for any other text.
    static std::optional<Status> statusFromWire(QStringView wire);
    static QString wireText(Status status);

    static constexpr auto jsonFields()
    {
        using S = NativeGoogleTask;
        return std::tuple{json::field("id", &S::id),         json::field("title", &S::title),
                          json::field("notes", &S::notes),   json::field("due", &S::due),
                          json::field("status", &S::status), json::field("completed", &S::completed),
                          json::field("parent", &S::parent), json::field("updated", &S::updated)};
    }
};

// One page of task lists or of tasks.
template <typename Item>
struct NativeGoogleTaskPage {
    std::optional<std::vector<Item>> items{};
    std::optional<QString> nextPageToken{};

    static constexpr auto jsonFields()
    {
        using S = NativeGoogleTaskPage;
        return std::tuple{json::field("items", &S::items), json::field("nextPageToken", &S::nextPageToken)};
    }
};

// One page of the backend's Google Calendar lists: calendars or events.
template <typename Item>
struct NativeCalendarPage {
    // A page of a calendar list: at most a few hundred entries.
    static constexpr qint64 maxAnswerBytes = 2 * 1024 * 1024;

    std::optional<std::vector<Item>> calendars{};
    std::optional<std::vector<Item>> events{};
    std::optional<QString> nextPageToken{};

    static constexpr auto jsonFields()
    {
        using S = NativeCalendarPage;
        return std::tuple{json::field("calendars", &S::calendars), json::field("events", &S::events),
                          json::field("nextPageToken", &S::nextPageToken)};
    }
};

namespace json {

template <>
struct EnumStrings<NativeGoogleTask::Status> {
    using E = NativeGoogleTask::Status;
    static constexpr std::array values{std::pair{E::needsAction, "needsAction"}, std::pair{E::completed, "completed"}};
};

} // namespace json

} // namespace tessary
