#pragma once

#include <QStringView>

#include <optional>

namespace tessary {

// A whole decimal integer: an optional "+" or "-", then ASCII digits only (no spaces), within 64 bits.
std::optional<qint64> parseDecimal(QStringView text);

} // namespace tessary
