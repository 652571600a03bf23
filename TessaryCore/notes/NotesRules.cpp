/*
 * Turns what the notes screens receive into text to show or a link to open: failures become
 * messages, date texts become day labels, and page links pass a filter. The two failure overloads
 * share one wording, since the one taking an exception pointer unwraps it and calls the other.
 */
#include "TessaryCore/notes/NotesRules.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/net/APIError.h"

#include <QTimeZone>

namespace tessary {

QString readerFailureMessage(const std::exception& error, const QString& item)
{
    // Failures that are not HTTP errors, and statuses other than 403, 404 and 409, fall through to
    // the general text.
    if (const auto* api = dynamic_cast<const APIError*>(&error); api && api->kind() == APIError::Kind::httpError) {
        switch (api->statusCode()) {
        case 403: return QStringLiteral("Your account or workspace hasn’t shared this ") + item + u'.';
        case 404:
            return QStringLiteral("This ") + item
                   + QStringLiteral(" isn’t available here. You can still ask Quibb in chat.");
        case 409: return QStringLiteral("Reconnect to restore access.");
        default: break;
        }
    }
    return QStringLiteral("Couldn’t load ") + item + QStringLiteral(". Try again when you’re connected.");
}

QString readerFailureMessage(const std::exception_ptr& error, const QString& item)
{
    // A null pointer skips the rethrow and a thrown object outside std::exception is swallowed;
    // both end at the last return, where a plain std::exception fails the APIError cast and gets
    // the general text.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return readerFailureMessage(e, item);
    } catch (...) {
    }
    return readerFailureMessage(std::exception(), item);
}

QString readerDateLabel(const std::optional<QString>& date, const QString& fallback)
{
    const auto parsed = date ? parseInternetDateTime(*date) : std::nullopt;
    return parsed ? formatMediumDate(*parsed, QTimeZone::systemTimeZone()) : fallback;
}

std::optional<QUrl> safeNotionURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // QUrl lower-cases the scheme: the exact spelling comes from the text.
    if (!text.startsWith(QStringLiteral("https:")))
        return std::nullopt;
    // The host must equal a listed domain or end in a dot plus that domain, so "team.notion.site"
    // passes and "mynotion.site" does not.
    const QString host = url.host().toLower();
    if (host.isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty()
        || url.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    // The notes provider's main, short and public-site domains.
    for (const QLatin1StringView domain :
         {QLatin1StringView("notion.so"), QLatin1StringView("notion.com"), QLatin1StringView("notion.site")})
        if (host == domain || host.endsWith(QString(u'.') + domain))
            return url;
    return std::nullopt;
}

} // namespace tessary
