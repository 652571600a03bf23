/*
 * Converts the year-month-day text of a detail date to its parts and back, and turns it into
 * display text. The strict parser decides what counts as a date, and the display text relies on
 * it, handing back unchanged what it refuses. The field types are mapped to raw texts in one
 * switch, which the label and the reverse lookup both reuse.
 */
#include "TessaryCore/connectors/NativeDetailDate.h"

#include "TessaryCore/base/LocalizedDateFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace tessary {

namespace {

// The explicit '0' to '9' range refuses signs, spaces and the digits of other scripts. "05" with
// length 2 gives 0, then 0 * 10 + 5 = 5.
std::optional<int> digits(QStringView piece, qsizetype length)
{
    if (piece.size() != length)
        return std::nullopt;
    int value = 0;
    for (const QChar c : piece) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<NativeContactBirthday> NativeDetailDate::parts(QStringView text)
{
    const auto pieces = text.split(u'-');
    // A leading minus adds a fourth, empty piece, so "-1990-03-05" is refused here.
    if (pieces.size() != 3)
        return std::nullopt;
    const auto year = digits(pieces[0], 4);
    const auto month = digits(pieces[1], 2);
    const auto day = digits(pieces[2], 2);
    if (!year || !month || !day || *year < 1)
        return std::nullopt;
    // QDate refuses days the month does not have instead of rolling them over.
    if (!QDate(*year, *month, *day).isValid())
        return std::nullopt;
    // The parts are stored month first: "1990-03-05" becomes {3, 5, 1990}.
    return NativeContactBirthday{*month, *day, *year};
}

QString NativeDetailDate::string(const NativeContactBirthday& date)
{
    if (!date.year)
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(*date.year, 4, 10, QLatin1Char('0'))
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

QString NativeDetailDate::label(QStringView text)
{
    const auto date = parts(text);
    if (!date)
        return text.toString();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The day starts and is formatted in the same zone, so the label cannot slip to a neighbouring
    // day.
    const QDateTime start = QDate(*date->year, date->month, date->day).startOfDay(zone);
    if (!start.isValid())
        return text.toString();
    return formatDateTemplate(start, u"yMMMd", zone);
}

QString NativeDetailFieldTypes::rawValue(NativeDetailFieldType type)
{
    switch (type) {
    case NativeDetailFieldType::text: return QStringLiteral("text");
    case NativeDetailFieldType::email: return QStringLiteral("email");
    case NativeDetailFieldType::phone: return QStringLiteral("phone");
    case NativeDetailFieldType::date: return QStringLiteral("date");
    case NativeDetailFieldType::address: return QStringLiteral("address");
    case NativeDetailFieldType::website: return QStringLiteral("website");
    }
    return QString();
}

QString NativeDetailFieldTypes::label(NativeDetailFieldType type)
{
    const QString raw = rawValue(type);
    return raw.left(1).toUpper() + raw.mid(1);
}

std::optional<NativeDetailFieldType> NativeDetailFieldTypes::fromRawValue(QStringView raw)
{
    // Comparing with rawValue() keeps both directions in step; a new type has to be added to the
    // switch and to allCases to be found here.
    for (const NativeDetailFieldType type : allCases)
        if (rawValue(type) == raw)
            return type;
    return std::nullopt;
}

} // namespace tessary
