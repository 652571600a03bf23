#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace tessary {

// ISO 8601 internet date-time ("2026-12-16T20:44:38Z", "…38.125+01:00").
// Fractional seconds are optional (kept to the millisecond); the zone is required.
// Qt's own ISO parser takes a missing zone as local time, so wire dates use this.
std::optional<QDateTime> parseInternetDateTime(QStringView text);

enum class FractionalSeconds { none, milliseconds };

// UTC text with the suffix Z.
QString formatInternetDateTime(const QDateTime& dateTime, FractionalSeconds fraction = FractionalSeconds::none);

} // namespace tessary
