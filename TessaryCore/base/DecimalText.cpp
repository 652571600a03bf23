/*
 * Parses strict decimal text digit by digit into a running value that stays at or below zero, and
 * flips its sign at the end unless a minus was given.
 */
#include "TessaryCore/base/DecimalText.h"

#include <limits>

namespace tessary {

std::optional<qint64> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // For "-12" the value goes 0, -1, -12.
        const qint64 digit = c.unicode() - u'0';
        // Built as a negative number so that the smallest value fits too.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, digit, &value))
            return std::nullopt;
    }
    if (negative)
        return value;
    // 9223372036854775808 without a minus lands here: its positive form exceeds the range by one.
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

} // namespace tessary
