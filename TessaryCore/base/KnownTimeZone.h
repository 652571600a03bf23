#pragma once

#include <QStringView>
#include <QTimeZone>

#include <optional>

namespace tessary {

// The zone of an identifier the platform's time-zone database knows: one it lists, or another name
// it keeps for one of those ("Etc/UTC", "US/Pacific"). Text that Qt only reads as a rule ("AAA",
// "ABC3" for UTC−3, made-up letters of any length) names no zone.
std::optional<QTimeZone> knownTimeZone(QStringView identifier);

// The zone named by the identifier when it is known, else the fallback.
QTimeZone knownTimeZoneOr(QStringView identifier, const QTimeZone& fallback);

} // namespace tessary
