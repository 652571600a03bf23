/*
 * Works out calendar days for a week strip by converting instants to the device's zone first and
 * then counting in local dates. Nothing is kept between calls, so the caller passes the date and
 * device each time.
 */
#include "TessaryCore/google/NativeAgendaWeek.h"

#include "TessaryCore/google/GoogleCommunicationPresentation.h"

namespace tessary {

std::vector<QDateTime> NativeAgendaWeek::days(const QDateTime& date, const DeviceCalendar& device)
{
    // Day starts are counted by calendar day, not by 24 hours, so a 23- or 25-hour day stays one day.
    const QDate first = GoogleCommunicationPresentation::weekStart(date, device).toTimeZone(device.zone).date();
    std::vector<QDateTime> out;
    out.reserve(7);
    for (int i = 0; i < 7; ++i) {
        const QDateTime start = first.addDays(i).startOfDay(device.zone);
        // A day without a valid start is left out, so fewer than seven entries can come back.
        if (start.isValid())
            out.push_back(start);
    }
    return out;
}

QDateTime NativeAgendaWeek::moved(const QDateTime& date, int weeks, const DeviceCalendar& device)
{
    const QDateTime local = date.toTimeZone(device.zone);
    const QDateTime next = local.addDays(qint64(weeks) * 7);
    return next.isValid() ? next : date;
}

bool NativeAgendaWeek::sameDay(const QDateTime& day, const QDateTime& date, const DeviceCalendar& device)
{
    return day.toTimeZone(device.zone).date() == date.toTimeZone(device.zone).date();
}

} // namespace tessary
