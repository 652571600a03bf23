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

    TESSARY_JSON_FIELDS(NativeCalendarInfo, id, name, timeZone, primary, accessRole)
};

struct NativeCalendarEvent {
    struct Attendee {
        std::optional<QString> email{};
        std::optional<QString> responseStatus{};

        TESSARY_JSON_FIELDS(Attendee, email, responseStatus)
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

    TESSARY_JSON_FIELDS(NativeCalendarEvent, id, title, start, end, status, location, description, attendees,
                        conferenceUrl, recurrence)
};

struct NativeGoogleTaskList {
    QString id;
    QString title;

    TESSARY_JSON_FIELDS(NativeGoogleTaskList, id, title)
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

    TESSARY_JSON_FIELDS(NativeGoogleTask, id, title, notes, due, status, completed, parent, updated)
};

// One page of task lists or of tasks.
template <typename Item>
struct NativeGoogleTaskPage {
    std::optional<std::vector<Item>> items{};
    std::optional<QString> nextPageToken{};

    TESSARY_JSON_FIELDS(NativeGoogleTaskPage, items, nextPageToken)
};

// One page of the backend's Google Calendar lists: calendars or events.
template <typename Item>
struct NativeCalendarPage {
    // A page of a calendar list: at most a few hundred entries.
    static constexpr qint64 maxAnswerBytes = 2 * 1024 * 1024;

    std::optional<std::vector<Item>> calendars{};
    std::optional<std::vector<Item>> events{};
    std::optional<QString> nextPageToken{};

    TESSARY_JSON_FIELDS(NativeCalendarPage, calendars, events, nextPageToken)
};

namespace json {

template <>
struct EnumStrings<NativeGoogleTask::Status> {
    TESSARY_ENUM_STRINGS(NativeGoogleTask::Status, needsAction, completed)
};

} // namespace json

} // namespace tessary
