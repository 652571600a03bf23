/*
 * Holds the rules the work tool stores share: what a failure means, which sentence it gets, and
 * which ids and links are accepted. Failures arrive as exception pointers; apiErrorOf unpacks
 * them, and the status found there picks the sentence. A link has to pass both the URL parser and
 * a comparison of its host as written with the configured one.
 */
#include "TessaryCore/worktools/WorkToolRules.h"

#include "TessaryCore/base/HTTPSLink.h"
#include "TessaryCore/net/APIError.h"

namespace tessary {

namespace {

// Built with the default hosts on first use. current() returns a reference to this one object, so
// a later setCurrent also changes what an earlier caller sees through it.
WorkToolHosts& hostsSlot()
{
    static WorkToolHosts hosts;
    return hosts;
}

// An exception pointer shows its type only when rethrown. The error is copied into the caller's
// holder because the caught one may be gone after the handler, so the result lives no longer than
// that holder. Null stands for no error or one of another type.
const APIError* apiErrorOf(const std::exception_ptr& error, std::optional<APIError>& holder)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        holder = e;
        return &*holder;
    } catch (...) {
        return nullptr;
    }
}

// The host exactly as the link writes it: QUrl lower-cases hosts, and the check must not fold case.
// Absent when the link is not "https://" with a plain host (user info is refused here already).
std::optional<QString> rawHTTPSHost(const QString& text)
{
    static const QString prefix = QStringLiteral("https://");
    if (!text.startsWith(prefix))
        return std::nullopt;
    qsizetype end = prefix.size();
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    QString authority = text.mid(prefix.size(), end - prefix.size());
    if (authority.contains(u'@') || authority.startsWith(u'['))
        return std::nullopt;
    if (const qsizetype colon = authority.indexOf(u':'); colon >= 0)
        authority.truncate(colon);
    return authority;
}

} // namespace

const WorkToolHosts& WorkToolHosts::current()
{
    return hostsSlot();
}

void WorkToolHosts::setCurrent(WorkToolHosts hosts)
{
    hostsSlot() = std::move(hosts);
}

bool accessRevoked(const std::exception_ptr& error)
{
    std::optional<APIError> holder;
    const APIError* api = apiErrorOf(error, holder);
    return api && api->unauthorizedOr({401, 409});
}

qint64 httpStatusOf(const std::exception_ptr& error)
{
    std::optional<APIError> holder;
    const APIError* api = apiErrorOf(error, holder);
    // A failure without an HTTP status gives 0, which falls to the default sentence in the message
    // functions.
    return api && api->kind() == APIError::Kind::httpError ? api->statusCode() : 0;
}

QString mondayFailureMessage(const std::exception_ptr& error)
{
    switch (httpStatusOf(error)) {
    case 403:
    case 404: return QStringLiteral("This board or item is unavailable with your current access.");
    // Reached through WorkToolEntryStore, which asks for a sentence on lost access too; the list
    // stores handle that case in failureOrLostAccess.
    case 409: return QString::fromLatin1(worktools::reconnectMonday);
    default: return QStringLiteral("Could not load Monday. Please try again.");
    }
}

QString linearFailureMessage(const std::exception_ptr& error)
{
    switch (httpStatusOf(error)) {
    case 403: return QStringLiteral("Your Linear connection does not allow this action.");
    case 404: return QStringLiteral("This issue is no longer available.");
    case 409: return QString::fromLatin1(worktools::reconnectLinear);
    default: return QStringLiteral("Could not load Linear. Please try again.");
    }
}

QString gitHubFailureMessage(const std::exception_ptr& error)
{
    switch (httpStatusOf(error)) {
    case 403:
    case 404:
    case 410: return QStringLiteral("This item is unavailable with your current GitHub access.");
    case 409: return QString::fromLatin1(worktools::reconnectGitHub);
    case 429: return QStringLiteral("GitHub is receiving too many requests. Try again shortly.");
    default: return QStringLiteral("Could not load GitHub. Please try again.");
    }
}

bool validMondayBoardID(const QString& id)
{
    if (id.isEmpty() || id.size() > 16 || id[0] == u'0')
        return false;
    // Comparing with "0" to "9" refuses the digits of other scripts, which QChar::isDigit would
    // accept.
    for (const QChar c : id)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString linearIssuePath(const QString& id)
{
    if (id.isEmpty() || id.size() > 200)
        throw APIError::invalidURL();
    // The id joins the path without escaping, so "/", "?", "%" and the like must not get through.
    // "ENG-12" gives "/api/v1/linear/issues/ENG-12".
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!ok)
            throw APIError::invalidURL();
    }
    return QStringLiteral("/api/v1/linear/issues/") + id;
}

std::optional<QUrl> safeProviderURL(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const auto url = parsedHTTPS(*text);
    const auto host = rawHTTPSHost(*text);
    if (!url || !host)
        return std::nullopt;
    const QString& monday = WorkToolHosts::current().monday;
    // With an empty setting, an empty host would compare as equal and a host ending in "." would
    // count as a sub-domain.
    if (monday.isEmpty())
        return std::nullopt;
    const bool same = *host == monday;
    // The added dot lets "team.monday.com" through but not "notmonday.com". The length test
    // refuses a bare ".monday.com", which has nothing before the dot.
    const bool sub = host->size() > monday.size() + 1 && host->endsWith(u'.' + monday);
    return same || sub ? url : std::nullopt;
}

std::optional<QUrl> safeLinearURL(const QString& text)
{
    const auto url = parsedHTTPS(text);
    const auto host = rawHTTPSHost(text);
    if (!url || !host)
        return std::nullopt;
    const QString& linear = WorkToolHosts::current().linear;
    // Only the exact host will do here: "docs.linear.app" is refused, and an empty setting refuses
    // every link.
    return !linear.isEmpty() && *host == linear ? url : std::nullopt;
}

} // namespace tessary
