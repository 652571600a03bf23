/*
 * Reads the app's version and build texts from the bundle's info dictionary, dropping values that
 * hold nothing usable.
 */
#include "TessaryCore/account/APIDTOs.h"

namespace tessary {

std::optional<QString> trimmedInfoValue(const QString& key, const AppBundle& bundle)
{
    if (!bundle.infoDictionary)
        return std::nullopt;
    const auto it = bundle.infoDictionary->constFind(key);
    // The stored type must be exactly a string; a number is refused, not converted to text.
    if (it == bundle.infoDictionary->constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    const QString trimmed = it->toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

APIClientAppVersionHeaders APIClientAppVersionHeaders::current(const AppBundle& bundle)
{
    return {trimmedInfoValue(QStringLiteral("CFBundleShortVersionString"), bundle),
            trimmedInfoValue(QStringLiteral("CFBundleVersion"), bundle)};
}

} // namespace tessary
