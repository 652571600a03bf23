/*
 * Formats a double through ICU, keeping configured formatters in a per-thread cache so that
 * repeated calls with the same locale and digit limits skip the setup.
 */
#include "TessaryCore/base/LocalizedNumber.h"

#include <unicode/numfmt.h>

#include <map>
#include <memory>
#include <string>

namespace tessary {

QString formatDecimal(double value, int minimumFractionDigits, int maximumFractionDigits, const QLocale& locale)
{
    // Making a formatter costs far more than using it; each thread keeps the few it made.
    thread_local std::map<std::string, std::unique_ptr<icu::NumberFormat>> formats;
    const std::string name = locale.name().toStdString();
    const std::string key =
        name + '|' + std::to_string(minimumFractionDigits) + '|' + std::to_string(maximumFractionDigits);
    auto found = formats.find(key);
    if (found == formats.end()) {
        // At 32 entries the whole cache is dropped, which keeps it bounded without tracking use.
        if (formats.size() >= 32)
            formats.clear();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> made(icu::NumberFormat::createInstance(icu::Locale(name.c_str()), status));
        // Nothing is cached on failure, so the next call tries ICU again. Qt's text has exactly
        // the maximum number of digits.
        if (U_FAILURE(status) || !made)
            return locale.toString(value, 'f', maximumFractionDigits);
        made->setMinimumFractionDigits(minimumFractionDigits);
        made->setMaximumFractionDigits(maximumFractionDigits);
        // With at most two digits, 0.125 gives 0.12 and 0.375 gives 0.38.
        made->setRoundingMode(icu::NumberFormat::kRoundHalfEven);
        made->setGroupingUsed(true);
        found = formats.emplace(key, std::move(made)).first;
    }
    icu::UnicodeString out;
    found->second->format(value, out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

} // namespace tessary
