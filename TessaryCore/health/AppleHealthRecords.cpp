/*
 * Parses whole-second timestamps and uses them to label a metric point's period in the point's own
 * time zone.
 */
#include "TessaryCore/health/AppleHealthRecords.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/KnownTimeZone.h"
#include "TessaryCore/base/LocalizedDateFormat.h"

#include <QTimeZone>

namespace tessary {

// "2024-05-01T09:00:00.5Z" has a point at index 19 and is refused; with "Z" in that place the text
// goes on to the general parser.
std::optional<QDateTime> parseWholeSecondDateTime(QStringView text)
{
    // "yyyy-MM-ddTHH:mm:ss" is 19 characters; a point right after it starts a fraction.
    if (text.size() > 19 && text[19] == u'.')
        return std::nullopt;
    return parseInternetDateTime(text);
}

QString AppleHealthPoint::periodLabel(const QLocale& locale) const
{
    const auto start = parseWholeSecondDateTime(bucket_start);
    const auto end = parseWholeSecondDateTime(bucket_end);
    if (!start || !end)
        return date;
    // An unknown zone name falls back to the device's zone, so the label is still a pair of times
    // and not the bare date.
    const QTimeZone zone = knownTimeZoneOr(timezone, QTimeZone::systemTimeZone());
    const QString pattern = QStringLiteral("MMM d, h:mm a zzz");
    return formatDatePattern(*start, pattern, zone, locale) + QStringLiteral(" – ")
           + formatDatePattern(*end, pattern, zone, locale);
}

} // namespace tessary
