/*
 * Derives titles, dates and labels from an event's optional raw fields. Nothing is cached: each
 * call parses again, using the zone and locale of the device passed in. An absent all-day flag
 * counts as a timed event throughout, and missing or unreadable dates turn into fixed wording in
 * the labels.
 */
#include "TessaryCore/google/QuibbCalendarModels.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

namespace tessary {

namespace {

std::optional<QDateTime> timestamp(const std::optional<QString>& text)
{
    return text ? parseInternetDateTime(*text) : std::nullopt;
}

} // namespace

QString QuibbCalendarEvent::displayTitle() const
{
    return title && !title->isEmpty() ? *title : QStringLiteral("Untitled event");
}

std::optional<QDateTime> QuibbCalendarEvent::date(const DeviceCalendar& device) const
{
    // All-day events take their day from start, timed ones from startAt; the other field is not
    // consulted.
    if (allDay.value_or(false))
        return GoogleCommunicationPresentation::day(start, device);
    return timestamp(startAt);
}

bool QuibbCalendarEvent::needsResponse() const
{
    // An absent status compares unequal, so it needs no response.
    return responseStatus == QStringLiteral("needs_action");
}

bool QuibbCalendarEvent::recurring() const
{
    return kind == QStringLiteral("instance") || recurrence.has_value();
}

QString QuibbCalendarEvent::timeLabel(const DeviceCalendar& device) const
{
    if (allDay.value_or(false))
        return QStringLiteral("All day");
    const auto begins = timestamp(startAt);
    if (!begins)
        return QStringLiteral("Time unavailable");
    QString label = formatShortTime(*begins, device.zone, device.locale);
    // Without a readable end the label is the start time alone.
    if (const auto ends = timestamp(endAt))
        label += QStringLiteral(" \u2013 ") + formatShortTime(*ends, device.zone, device.locale);
    return label;
}

QString QuibbCalendarEvent::dateLabel(const DeviceCalendar& device) const
{
    const auto begins = date(device);
    if (!begins)
        return QStringLiteral("Date unavailable");
    QString label = formatMediumDate(*begins, device.zone, device.locale);
    // A timed event shows its start date only, even when it runs past midnight.
    if (!allDay.value_or(false))
        return label;
    const auto ends = GoogleCommunicationPresentation::day(end, device);
    // Compared as days in the device's zone: from the 4th to the 4th gives one date, from the 4th
    // to the 6th gives both.
    if (!ends || ends->toTimeZone(device.zone).date() == begins->toTimeZone(device.zone).date())
        return label;
    return label + QStringLiteral(" \u2013 ") + formatMediumDate(*ends, device.zone, device.locale);
}

QuibbHandoff QuibbCalendarEvent::handoff(const DeviceCalendar& device) const
{
    return {.question = QStringLiteral("Help me with this event on my Quibb calendar."),
            .title = displayTitle(),
            .source = QuibbSourceReference{.source = QuibbSourceReference::Source::quibbCalendar, .eventID = eventID},
            .scopeDetail = dateLabel(device) + QStringLiteral(" \u00B7 ") + timeLabel(device)};
}

} // namespace tessary
