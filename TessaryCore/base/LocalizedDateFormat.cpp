#include "TessaryCore/base/LocalizedDateFormat.h"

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

} // namespace

QString formatDateTemplate(const QDateTime& dateTime, QStringView skeleton, const QTimeZone& zone, const QLocale& locale)
{
    // The wall time in `zone`, formatted as if it were GMT: no dependence on
    // which zone identifiers ICU knows.
    const QDateTime local = dateTime.toTimeZone(zone);
    const QDateTime wall(local.date(), local.time(), QTimeZone::utc());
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
    format.format(UDate(wall.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

} // namespace tessary
