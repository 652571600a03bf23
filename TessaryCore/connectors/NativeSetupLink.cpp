/*
 * Recognises the web application's set-up links and finds the service each one connects. The text
 * is checked piece by piece as written, and QUrl serves just as a validity test, because it would
 * normalise away the differences the rules look for. An already parsed link is turned back into
 * encoded text and goes through the same checks. Accepted ids are a few fixed ones plus those of
 * the listed connection services.
 */
#include "TessaryCore/connectors/NativeSetupLink.h"

#include "TessaryCore/net/AppWebHost.h"

namespace tessary {

namespace {

bool isAcceptedID(QStringView id)
{
    for (const QStringView own :
         {QStringView(u"sms"), QStringView(u"email"), QStringView(u"quibb-calendar"), QStringView(u"google")})
        if (id == own)
            return true;
    // The listed service "link" is left out, so "/setup/link" is refused.
    for (const ConnectionService& service : ConnectionService::others())
        if (service.id != u"link" && service.id == id)
            return true;
    return false;
}

} // namespace

std::optional<NativeSetupLink> NativeSetupLink::parseText(QStringView text)
{
    static constexpr QStringView prefix = u"https://";
    if (!text.startsWith(prefix) || text.contains(u'?') || text.contains(u'#'))
        return std::nullopt;
    const QUrl url(text.toString(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QStringView rest = text.sliced(prefix.size());
    // A slash after the host is required; it separates the authority from the path.
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    const QStringView authority = rest.first(slash);
    const QStringView path = rest.sliced(slash);
    if (authority.contains(u'@'))
        return std::nullopt;
    const qsizetype colon = authority.indexOf(u':');
    const QStringView host = colon < 0 ? authority : authority.first(colon);
    // With a colon present the port must be exactly "443"; "host:" with nothing after it is
    // refused too.
    if (colon >= 0 && authority.sliced(colon + 1) != u"443")
        return std::nullopt;

    // The host is compared without changing case, and the one that matches decides the link's
    // environment.
    std::optional<AppEnvironment> environment;
    for (const AppEnvironment candidate : {AppEnvironment::production, AppEnvironment::staging})
        if (host == AppWebHost::of(candidate).value_or(QString()))
            environment = candidate;
    if (!environment)
        return std::nullopt;

    static constexpr QStringView setup = u"/setup/";
    if (!path.startsWith(setup))
        return std::nullopt;
    const QStringView id = path.sliced(setup.size());
    // Refusing '/' and '%' keeps the id to one plain path segment, so "/setup/sms/" does not
    // match.
    if (id.contains(u'/') || id.contains(u'%') || !isAcceptedID(id))
        return std::nullopt;
    return NativeSetupLink{id.toString(), *environment};
}

std::optional<NativeSetupLink> NativeSetupLink::parse(const QUrl& url)
{
    if (!url.isValid())
        return std::nullopt;
    return parseText(url.toString(QUrl::FullyEncoded));
}

std::optional<ConnectionService> NativeSetupLink::service() const
{
    // Google's entry is kept in a list of its own, which may be empty.
    if (id == u"google") {
        const auto& google = ConnectionService::google();
        return google.empty() ? std::nullopt : std::optional<ConnectionService>(google.front());
    }
    for (const ConnectionService& s : ConnectionService::others())
        if (s.id == id)
            return s;
    return std::nullopt;
}

} // namespace tessary
