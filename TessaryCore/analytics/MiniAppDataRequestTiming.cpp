/*
 * Decides whether a request is worth timing and turns its end into an analytics event. make
 * matches method and path against a table and returns a timing that remembers the start; the
 * caller later hands complete the error, or null for success, and the end time on the same clock.
 * status sorts the error into a short text.
 */
#include "TessaryCore/analytics/MiniAppDataRequestTiming.h"

#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/CodedError.h"

#include <QNetworkReply>

#include <array>
#include <utility>

namespace tessary {

namespace {

// Tried in order; the first path that equals the request path or is a prefix followed by "/" wins.
constexpr std::array<std::pair<const char*, const char*>, 33> timedPaths{{
    {"/api/v1/connections/google/gmail", "gmail"},
    {"/api/v1/connections/google/calendar", "calendar"},
    {"/api/v1/connections/google/tasks", "tasks"},
    {"/api/v1/connections/google/contacts", "contacts"},
    {"/api/v1/connections/google/drive", "drive"},
    {"/api/v1/connections/google/documents", "docs"},
    {"/api/v1/connections/google/sheets", "sheets"},
    {"/api/v1/connections/google/slides", "slides"},
    {"/api/v1/connections/outlook/agenda", "outlook"},
    {"/api/v1/connections/outlook/event", "outlook"},
    {"/api/v1/connections/natural/reader", "natural"},
    {"/api/v1/conversations/files", "files"},
    {"/api/v1/conversations/voice", "calls"},
    {"/phone-calls", "calls"},
    {"/api/v1/contacts", "contacts"},
    {"/api/v1/health", "health"},
    {"/api/v1/vault/items", "passwords"},
    {"/api/v1/email/threads", "email"},
    {"/api/v1/sms", "sms"},
    {"/api/v1/github", "github"},
    {"/api/v1/linear", "linear"},
    {"/api/v1/monday", "monday"},
    {"/api/v1/notion", "notion"},
    {"/api/v1/todoist", "todoist"},
    {"/api/v1/granola", "granola"},
    {"/api/v1/trips", "trips"},
    {"/api/v1/browsers/open", "browser"},
    {"/link/money", "money"},
    {"/link/balance", "wallet"},
    {"/link/purchases", "wallet"},
    {"/link/payment-methods", "wallet"},
    {"/link/connection", "connections"},
    {"/api/v1/connections", "connections"},
}};

// Must stay equal to the "browser" row in the table. If they drift apart, the POST passes the
// method check but finds no row, and goes untimed.
constexpr const char* browserOpenPath = "/api/v1/browsers/open";

// A URL load ended by cancelling it, as Qt or our own layers report it.
bool isCancellation(const ErrorValue& error)
{
    // A code means something only within its domain, so domain and code are tested as a pair for
    // both layers.
    return (error.domain == QLatin1String(ErrorValue::networkDomain)
            && error.code == static_cast<qint64>(QNetworkReply::OperationCanceledError))
           || (error.domain == QLatin1String(URLError::domain) && error.code == URLError::cancelled);
}

} // namespace

std::optional<MiniAppDataRequestTiming> MiniAppDataRequestTiming::make(const QByteArray& method, const QUrl& url,
                                                                       double started)
{
    if (url.isEmpty()) {
        return std::nullopt;
    }
    const QString path = url.path();
    // For POST the path must match in full, whereas a GET may also go below a listed path. The
    // method is compared as upper-case text.
    if (method != "GET" && !(method == "POST" && path == QLatin1String(browserOpenPath))) {
        return std::nullopt;
    }
    // Row order matters where one path contains another: "/api/v1/connections" comes last, so
    // "/api/v1/connections/google/gmail/x" is reported as "gmail" and not as "connections".
    for (const auto& [prefix, destination] : timedPaths) {
        const QLatin1String row(prefix);
        // The slash check keeps a match on whole path segments: "/api/v1/trips/42" matches
        // "/api/v1/trips", but "/api/v1/tripsheet" does not. The table row is stored as the
        // operation, leaving the 42 out.
        if (path == row || (path.startsWith(row) && path.mid(row.size()).startsWith(u'/'))) {
            return MiniAppDataRequestTiming{QString::fromLatin1(destination), row, started};
        }
    }
    return std::nullopt;
}

QString MiniAppDataRequestTiming::status(const std::exception* error)
{
    if (!error) {
        return QStringLiteral("decoded");
    }
    // The error is classified by its dynamic type. A CodedError gives just "cancelled" or "error",
    // and types that are neither this nor APIError end as "error".
    if (const auto* coded = dynamic_cast<const CodedError*>(error)) {
        return isCancellation(coded->value()) ? QStringLiteral("cancelled") : QStringLiteral("error");
    }
    const auto* api = dynamic_cast<const APIError*>(error);
    if (!api) {
        return QStringLiteral("error");
    }
    switch (api->kind()) {
    case APIError::Kind::httpError: return QStringLiteral("http_error");
    case APIError::Kind::decodingError: return QStringLiteral("decoding_error");
    case APIError::Kind::networkError:
        // A cancelled load can arrive wrapped in a network error, so the underlying error is
        // checked first. Without one, the result is "network_error".
        return api->underlying() && isCancellation(*api->underlying()) ? QStringLiteral("cancelled")
                                                                       : QStringLiteral("network_error");
    case APIError::Kind::invalidURL: return QStringLiteral("invalid_request");
    case APIError::Kind::unauthorized: return QStringLiteral("unauthorized");
    }
    // Reached only for a kind that has no case above.
    return QStringLiteral("error");
}

AnalyticsEvent MiniAppDataRequestTiming::complete(const std::exception* error, double ended) const
{
    const double elapsed = ended - started;
    AnalyticsEvent event{AnalyticsEventName::mini_app_data_request_completed, {}};
    event.properties.emplace(AnalyticsPropertyKey::destination, AnalyticsValue::fromString(destination));
    event.properties.emplace(AnalyticsPropertyKey::operation, AnalyticsValue::fromString(operation));
    event.properties.emplace(AnalyticsPropertyKey::stage, AnalyticsValue::fromString(QStringLiteral("data_request")));
    event.properties.emplace(AnalyticsPropertyKey::status, AnalyticsValue::fromString(status(error)));
    // Seconds become milliseconds: a start of 12.5 and an end of 12.75 give 250. An end before the
    // start gives 0 instead of a negative time.
    event.properties.emplace(AnalyticsPropertyKey::elapsedMS,
                             AnalyticsValue::fromDouble(elapsed < 0 ? 0 : elapsed * 1000));
    return event;
}

} // namespace tessary
