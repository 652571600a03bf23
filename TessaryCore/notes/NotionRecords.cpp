/*
 * Translates Notion sections to and from their wire words and titles, and judges received records:
 * whether an icon's address is acceptable as an image and whether a collection's status means
 * access is lost.
 */
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/notes/NotionRecords.h"

namespace tessary {

QString NativeNotionSections::rawValue(NativeNotionSection section)
{
    // There is no default case, so compilers that warn about unhandled enumerators can point to a
    // newly added section; the empty text is only for values outside the enum.
    switch (section) {
    case NativeNotionSection::favorites: return QStringLiteral("favorites");
    case NativeNotionSection::recent: return QStringLiteral("recent");
    case NativeNotionSection::private_: return QStringLiteral("private");
    case NativeNotionSection::shared: return QStringLiteral("shared");
    }
    return {};
}

std::optional<NativeNotionSection> NativeNotionSections::from(QStringView text)
{
    // Matching goes through `all` and rawValue, so a new section must be in both to be recognised.
    for (const NativeNotionSection section : all)
        if (text == rawValue(section))
            return section;
    return std::nullopt;
}

QString NativeNotionSections::title(NativeNotionSection section)
{
    switch (section) {
    case NativeNotionSection::favorites: return QStringLiteral("Favorites");
    case NativeNotionSection::recent: return QStringLiteral("Recently viewed");
    case NativeNotionSection::private_: return QStringLiteral("Private");
    case NativeNotionSection::shared: return QStringLiteral("Shared");
    }
    return {};
}

std::optional<QUrl> NativeNotionIcon::imageURL() const
{
    // The parser lower-cases the scheme, so the scheme is read from the text as written.
    if (type != u"image" || !url || !url->startsWith(u"https:"))
        return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != u"https" || parsed.host().isEmpty())
        return std::nullopt;
    if (!parsed.userName().isEmpty() || !parsed.password().isEmpty()
        || parsed.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    // port() is -1 when the address names none; an explicit 443 passes too, while 8443 is refused.
    const int port = parsed.port();
    if (port != -1 && port != 443)
        return std::nullopt;
    return parsed;
}

bool NativeNotionCollection::lostAccess() const
{
    return isDisconnected(status) || needsReconnect(status) || status == u"permission";
}

} // namespace tessary
