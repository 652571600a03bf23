#include "TessaryCore/base/KnownTimeZone.h"

#include "TessaryCore/base/IcuText.h"

#include <unicode/timezone.h>

namespace tessary {

namespace {

// Qt lists each zone under one name only; ICU also knows the database's other names for them.
bool isOtherNameOfAZone(QStringView identifier)
{
    icu::UnicodeString canonical;
    UBool system = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(toIcu(identifier), canonical, system, status);
    return U_SUCCESS(status) && system;
}

} // namespace

std::optional<QTimeZone> knownTimeZone(QStringView identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    const QByteArray id = identifier.toUtf8();
    if (!QTimeZone::isTimeZoneIdAvailable(id) && !isOtherNameOfAZone(identifier))
        return std::nullopt;
    QTimeZone zone(id);
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

QTimeZone knownTimeZoneOr(QStringView identifier, const QTimeZone& fallback)
{
    return knownTimeZone(identifier).value_or(fallback);
}

} // namespace tessary
