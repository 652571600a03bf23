#pragma once

#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/google/NativeGoogleCalendarModels.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// How the Google and assistant-calendar screens read, key, label and order the date texts,
// identifiers and links of Calendar, Tasks and Gmail. Pure functions; the device's zone and
// locale are read at each call unless a caller passes its own.
struct GoogleCommunicationPresentation {
    // The identifier as one path segment: every byte but [A-Za-z0-9_-] percent-encoded.
    // Empty for the empty text, "." and "..", which no encoding keeps from acting as dot
    // segments once a URL is resolved, and for text that is not valid Unicode, which would ask
    // for another id; a caller must not build a path from an empty answer.
    static QString pathID(QStringView id);

    // Noon, local time, of the text's leading YYYY-MM-DD date.
    static std::optional<QDateTime> day(const std::optional<QString>& text, const DeviceCalendar& device = {});
    // That day in the locale's abbreviated date style.
    static std::optional<QString> dayLabel(const std::optional<QString>& text, const DeviceCalendar& device = {});
    // An internet date-time (zone required), with or without fractional seconds.
    static std::optional<QDateTime> instant(const std::optional<QString>& text);

    // "All day", "Time unavailable", the start time, or start – end times.
    static QString calendarTime(const NativeCalendarEvent& event, const DeviceCalendar& device = {});
    // Local midnight of the instant's day and `days` whole days later, as UTC texts.
    static std::pair<QString, QString> range(const QDateTime& instant, int days, const DeviceCalendar& device = {});

    // The link only when it is https (as written), has a host and carries no user info.
    static std::optional<QUrl> safeURL(const std::optional<QString>& text);
    // Up to two upper-case initials of the words split at white space and "@".
    static QString initials(QStringView text);

    // Start of the week (the locale's first weekday) that holds the instant.
    static QDateTime weekStart(const QDateTime& instant, const DeviceCalendar& device = {});
    // The instant's local calendar day as YYYY-MM-DD.
    static QString dateKey(const QDateTime& instant, const DeviceCalendar& device = {});
    // The day key under which an event is listed; empty when its start is missing or unreadable.
    static QString eventDay(const NativeCalendarEvent& event, const DeviceCalendar& device = {});
    // All-day events by date, then events without a start, then timed events by start. Stable.
    static std::vector<NativeCalendarEvent> orderedCalendarEvents(std::vector<NativeCalendarEvent> events);

    static bool supportsCalendarHandoff(QStringView id);

    // Whether a start text marks an all-day event: exactly ten characters.
    static bool isDateOnly(QStringView text);
    // The date of an exact ten-character YYYY-MM-DD text with a real Gregorian day.
    static std::optional<QDate> dateOnly(QStringView text);
    // The first instant at which the wall clock of `zone` reads `time` on `date`: the earlier of
    // two when the clocks fall back, the moment they jump when it falls in a gap.
    static std::optional<QDateTime> wallClock(QDate date, QTime time, const QTimeZone& zone);
};

} // namespace tessary
