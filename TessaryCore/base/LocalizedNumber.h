#pragma once

#include <QLocale>
#include <QString>

namespace tessary {

// A number as the locale writes decimals (its grouping and separators), with between the given
// fraction digits, rounded half to even; "∞" and "NaN" as the locale names them.
QString formatDecimal(double value, int minimumFractionDigits, int maximumFractionDigits,
                      const QLocale& locale = QLocale());

} // namespace tessary
