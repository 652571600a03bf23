#include "TessaryCore/base/LocalizedDateFormat.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace tessary {

namespace {

icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The wall time in `zone`, as an instant of the same wall time in GMT: formatted in GMT it
// reads as in `zone`, with no dependence on which zone identifiers ICU knows.
UDate wallTime(const QDateTime& dateTime, const QTimeZone& zone)
{
    const QDateTime local = dateTime.toTimeZone(zone);
    return UDate(QDateTime(local.date(), local.time(), QTimeZone::utc()).toMSecsSinceEpoch());
}

} // namespace

QString formatMediumDate(const QDateTime& dateTime, const QTimeZone& zone, const QLocale& locale)
{
    const icu::Locale icuLocale(locale.name().toLatin1().constData());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale));
    if (!format)
        return dateTime.toTimeZone(zone).date().toString(Qt::ISODate);
    format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    icu::UnicodeString out;
    format->format(wallTime(dateTime, zone), out);
    return fromIcu(out);
}

QString formatDateTemplate(const QDateTime& dateTime, QStringView skeleton, const QTimeZone& zone, const QLocale& locale)
{
    const QDateTime local = dateTime.toTimeZone(zone);
    const icu::Locale icuLocale(locale.name().toLatin1().constData());

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return local.toString(Qt::ISODate);
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return local.toString(Qt::ISODate);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return local.toString(Qt::ISODate);
    format.adoptTimeZone(icu::TimeZone::getGMT()->clone());
    icu::UnicodeString out;
    format.format(wallTime(dateTime, zone), out);
    return fromIcu(out);
}

} // namespace tessary
