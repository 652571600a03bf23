#pragma once

#include <QLocale>
#include <QTimeZone>

namespace tessary {

// The device's time zone and locale as a rule reads them. A default-made value is the
// device's current setting; tests pass their own.
struct DeviceCalendar {
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale = QLocale();
};

} // namespace tessary
