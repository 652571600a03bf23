#pragma once

#include "TessaryCore/base/DeviceCalendar.h"

#include <QDateTime>

#include <vector>

namespace tessary {

// The week strip's rules: the seven days of the week that holds a date, whole-week moves and the
// day a cell writes back. All in the device's calendar, zone and first weekday.
struct NativeAgendaWeek {
    // The starts of the days of the week holding `date`, from the locale's first weekday on.
    static std::vector<QDateTime> days(const QDateTime& date, const DeviceCalendar& device = {});
    // `weeks` whole weeks on, keeping the weekday and the wall-clock time (across a DST change too).
    static QDateTime moved(const QDateTime& date, int weeks, const DeviceCalendar& device = {});
    // Whether a cell's day is the calendar day of `date`.
    static bool sameDay(const QDateTime& day, const QDateTime& date, const DeviceCalendar& device = {});
};

} // namespace tessary
