/*
 * Reads and writes internet date-times as UTC. Parsing takes the date and time at fixed positions,
 * then walks a cursor over the optional fraction and the required zone, and returns nothing at the
 * first mismatch. Formatting converts to UTC before it writes the Z.
 */
#include "TessaryCore/base/InternetDateTime.h"

#include <QTimeZone>

namespace tessary {
namespace {

// Accepts ASCII digits alone and needs exactly `count` of them; `out` is written only on success.
bool digits(QStringView text, qsizetype from, qsizetype count, int& out)
{
    if (from + count > text.size())
        return false;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    out = value;
    return true;
}

// False past the end, so the parser may probe any later position without checking the length
// first.
bool at(QStringView text, qsizetype i, char16_t c)
{
    return i < text.size() && text[i].unicode() == c;
}

} // namespace

std::optional<QDateTime> parseInternetDateTime(QStringView text)
{
    int year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || !at(text, 4, u'-') || !digits(text, 5, 2, month) || !at(text, 7, u'-')
        || !digits(text, 8, 2, day) || !(at(text, 10, u'T') || at(text, 10, u't')) || !digits(text, 11, 2, hour)
        || !at(text, 13, u':') || !digits(text, 14, 2, minute) || !at(text, 16, u':') || !digits(text, 17, 2, second))
        return std::nullopt;

    qsizetype i = 19;
    int millis = 0;
    if (at(text, i, u'.')) {
        ++i;
        const qsizetype start = i;
        // Each digit weighs a tenth of the one before: ".5" gives 500 and ".125" gives 100 + 20 +
        // 5. From the fourth digit the scale is 0, so ".1239" is cut to 123, not rounded.
        int scale = 100;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            millis += (text[i].unicode() - u'0') * scale;
            scale /= 10;
            ++i;
        }
        if (i == start)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    if (at(text, i, u'Z') || at(text, i, u'z')) {
        ++i;
    } else if (at(text, i, u'+') || at(text, i, u'-')) {
        const int sign = at(text, i, u'-') ? -1 : 1;
        int oh, om;
        // `i` stands on the sign: hours follow at +1, the colon at +3, minutes at +4, six
        // characters in all.
        if (!digits(text, i + 1, 2, oh) || !at(text, i + 3, u':') || !digits(text, i + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
        i += 6;
    } else {
        return std::nullopt;
    }
    // Text left after the zone refuses the whole input.
    if (i != text.size())
        return std::nullopt;

    // The digits were checked only as digits; QDate and QTime refuse 30 February, hour 24 or
    // second 60.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Qt's fixed-offset zones stop at ±14:00 and a wider one would read as UTC; the
    // offset is applied by hand so every valid one counts. An instant whose UTC year leaves
    // 0001…9999 could never be written back as such a date, so it is refused.
    const QDateTime utc = QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds).toUTC();
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}

QString formatInternetDateTime(const QDateTime& dateTime, FractionalSeconds fraction)
{
    const QDateTime utc = dateTime.toUTC();
    return utc.toString(fraction == FractionalSeconds::milliseconds ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                                    : QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
           + u'Z';
}

} // namespace tessary
