/*
 * Builds the display text for a time-zone identifier from ICU's name data. scheduledZoneLabel
 * picks the identifier, asks scheduledZoneName for the localized name and, when wanted, puts the
 * text from scheduledZoneCity before it. The ICU objects behind the names come from a per-thread
 * cache keyed by locale name. Where no name can be found, the identifier itself is the result.
 */
#include "TessaryCore/scheduled/ScheduledZoneLabel.h"

#include "TessaryCore/base/IcuText.h"
#include "TessaryCore/base/KnownTimeZone.h"

#include <QStringList>
#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/timezone.h>
#include <unicode/tzfmt.h>
#include <unicode/tznames.h>

#include <map>
#include <memory>
#include <string>

namespace tessary {

namespace {

// ICU's name tables by locale, made once per thread: a picker names hundreds of zones at a time.
struct ZoneNamers {
    // Either pointer is null when ICU could not build that object for the locale, so test it
    // before use.
    std::unique_ptr<icu::TimeZoneNames> names;
    std::unique_ptr<icu::TimeZoneFormat> format;
};

const ZoneNamers& namersFor(const QLocale& locale)
{
    thread_local std::map<std::string, ZoneNamers> cache;
    const std::string key = locale.name().toStdString();
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    // Clearing comes before the insertion, so the reference returned below stays valid. References
    // from earlier calls do not survive it, so don't hold one across another call.
    if (cache.size() >= 16)
        cache.clear();
    const icu::Locale icuLocale(key.c_str());
    UErrorCode status = U_ZERO_ERROR;
    ZoneNamers made;
    made.names.reset(icu::TimeZoneNames::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        made.names.reset();
    // ICU calls do nothing when handed a failed status, so a failure above must not carry over.
    status = U_ZERO_ERROR;
    made.format.reset(icu::TimeZoneFormat::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        made.format.reset();
    return cache.emplace(key, std::move(made)).first->second;
}

} // namespace

QString scheduledZoneCity(const QString& identifier)
{
    const QStringList parts = identifier.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return identifier;
    // "America/Argentina/Buenos_Aires" gives "Buenos Aires".
    QString city = parts.last();
    city.replace(u'_', u' ');
    return city;
}

QString scheduledZoneName(const QString& identifier, const QLocale& locale)
{
    if (!knownTimeZone(identifier))
        return identifier;
    const ZoneNamers& namers = namersFor(locale);
    const icu::UnicodeString id = toIcu(identifier);
    icu::UnicodeString canonical;
    UBool system = false;
    UErrorCode status = U_ZERO_ERROR;
    // Resolves an alias such as "US/Pacific" to "America/Los_Angeles", the form under which ICU
    // files its names.
    icu::TimeZone::getCanonicalID(id, canonical, system, status);
    if (U_FAILURE(status) || canonical.isEmpty())
        canonical = id;
    const UDate now = icu::Calendar::getNow();
    icu::UnicodeString name;
    // The metazone's generic name; a zone that keeps one offset all year is named by its standard
    // name; anything else by its place ("Morocco Time").
    if (namers.names) {
        namers.names->getDisplayName(canonical, UTZNM_LONG_GENERIC, now, name);
        if (name.isEmpty())
            namers.names->getDisplayName(canonical, UTZNM_LONG_STANDARD, now, name);
    }
    if (name.isEmpty() && namers.format) {
        const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(canonical));
        if (zone && *zone != icu::TimeZone::getUnknown())
            namers.format->format(UTZFMT_STYLE_GENERIC_LONG, *zone, now, name);
    }
    return name.isEmpty() ? identifier : fromIcu(name);
}

QString scheduledZoneLabel(const std::optional<QString>& identifier, bool withCity, const DeviceCalendar& device)
{
    const QString id = identifier ? *identifier : QString::fromUtf8(device.zone.id());
    const QString name = scheduledZoneName(id, device.locale);
    if (!withCity)
        return name;
    const QString city = scheduledZoneCity(id);
    // An unknown identifier such as "Nowhere" is both name and city, and is written once.
    if (name == city)
        return name;
    return city + QStringLiteral(" \u00B7 ") + name;
}

} // namespace tessary
