#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace tessary {

// The 36-character hyphenated form in the two cases the system uses.
QString uuidUpper(const QUuid& id);
QString uuidLower(const QUuid& id);

// Accepts exactly five groups of 8-4-4-4-12 hexadecimal digits (either case),
// nothing before or after: no braces, no "urn:uuid:".
std::optional<QUuid> parseUuid(QStringView text);

} // namespace tessary
