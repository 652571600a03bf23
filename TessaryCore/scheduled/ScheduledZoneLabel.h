#pragma once

#include "TessaryCore/base/DeviceCalendar.h"

#include <QString>

#include <optional>

namespace tessary {

// The readable name of a time-zone identifier: the zone's generic localized name ("Central European
// Time"), with the city first when asked ("Berlin · Central European Time"). An absent identifier is
// the device's zone; one that names no zone stands in for its own name.
QString scheduledZoneLabel(const std::optional<QString>& identifier, bool withCity, const DeviceCalendar& device = {});

// The zone's generic localized name in `locale`, or the identifier when the zone has none or is unknown.
QString scheduledZoneName(const QString& identifier, const QLocale& locale);

// The identifier's last non-empty "/" component with "_" read as a space; the identifier itself
// when it has none.
QString scheduledZoneCity(const QString& identifier);

} // namespace tessary
