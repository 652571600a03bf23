/*
 * Turns what was typed into an address field into a web address, or refuses it, and checks browser
 * ids by parsing them as UUIDs.
 */
#include "TessaryCore/browser/NativePersonalBrowser.h"

#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/base/UuidText.h"

#include <QRegularExpression>

namespace tessary {

std::optional<QUrl> PersonalBrowserRules::normalizedURL(const QString& address)
{
    QString text = trimmedWhitespaceAndNewlines(address).toString();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    if (!scheme.match(text).hasMatch())
        text.prepend(QStringLiteral("https://"));
    // Strict mode makes a malformed address invalid, where the tolerant mode would try to repair
    // it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString lowered = url.scheme().toLower();
    if (lowered != u"https" && lowered != u"http")
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    // An empty user ("https://@host") counts as a user too.
    if (!url.userInfo().isEmpty() || url.authority().contains(u'@'))
        return std::nullopt;
    return url;
}

bool PersonalBrowserRules::isBrowserID(const QString& id)
{
    return parseUuid(id).has_value();
}

} // namespace tessary
