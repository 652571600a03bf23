/*
 * Maps each connection operation onto one backend request, with "link" as the special provider
 * that has its own path, JSON body and attempt id. Authorization alone has work to do after the
 * answer: the returned address must pass the launch check before it is parsed and handed out. Its
 * log entries carry the attempt id, so one sign-in can be followed from request to answer. The
 * other operations pass the client's answer or exception straight on.
 */
#include "Tessary/api/ConnectionsAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/connectors/ConnectionDiagnostics.h"
#include "TessaryCore/connectors/ConnectionLaunchURL.h"
#include "TessaryCore/net/CodedError.h"

namespace tessary {

namespace {

struct LinkBody {
    QString return_surface;
    bool resume_shopping = false;
    bool financial_insights = false;
    bool payment_access = false;

    TESSARY_JSON_FIELDS(LinkBody, return_surface, resume_shopping, financial_insights, payment_access)
};

// A provider id from outside the fixed table must not change which endpoint is hit.
QString providerPath(const QString& provider)
{
    // "link" lives outside the connections path; another id such as "google" gives
    // "/api/v1/connections/google".
    if (provider == u"link")
        return QStringLiteral("/link/connection");
    return QStringLiteral("/api/v1/connections/") + APIClient::pathSegment(provider);
}

} // namespace

QUrl ConnectionsAPI::baseURL() const
{
    return api_.baseURL();
}

QCoro::Task<NativeConnectionSummary> ConnectionsAPI::summary(QString token)
{
    auto pending =
        api_.get<NativeConnectionSummary>(QStringLiteral("/api/v1/connections/summary"), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<ServiceConnection> ConnectionsAPI::serviceConnection(QString provider, QString token)
{
    auto pending = api_.get<ServiceConnection>(providerPath(provider), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<ConnectionAuthorization> ConnectionsAPI::authorize(ConnectionService service,
                                                               std::vector<QString> capabilities,
                                                               bool financialInsights, bool paymentAccess,
                                                               QString token, std::optional<QUuid> attemptID)
{
    ConnectionDiagnostics::log(QStringLiteral("authorize_requested"), attemptID);
    AuthorizationURLAnswer answer;
    if (service.provider == u"link") {
        // This branch sends the two consent flags and leaves the capabilities list out; the other
        // branch does the reverse.
        auto pending = api_.send<AuthorizationURLAnswer>(
            QStringLiteral("/link/connection/authorize"),
            LinkBody{QStringLiteral("ios"), false, financialInsights, paymentAccess}, token);
        answer = co_await std::move(pending);
    } else {
        // Each capability becomes an item of its own under the same key, so two capabilities give
        // two "capabilities" items.
        APIClient::QueryItems items{{QStringLiteral("return_surface"), QStringLiteral("ios")}};
        for (const QString& capability : capabilities)
            items.append({QStringLiteral("capabilities"), capability});
        HTTPRequest request = api_.makeRequest(providerPath(service.provider) + QStringLiteral("/authorize"), items,
                                               "POST", std::nullopt, token);
        // Header names are case-insensitive in HTTP, so the Accept header is dropped however it is
        // spelled.
        request.headers.removeIf(
            [](const auto& header) { return header.first.compare("Accept", Qt::CaseInsensitive) == 0; });
        auto pending = api_.perform<AuthorizationURLAnswer>(std::move(request), token);
        answer = co_await std::move(pending);
    }
    // Checked on the raw text, before a QUrl exists, so a refused address never reaches the
    // caller.
    if (!ConnectionLaunchURL::isValid(answer.authorization_url, api_.baseURL(), service.provider)) {
        ConnectionDiagnostics::log(QStringLiteral("launch_url_rejected"), attemptID);
        throw CodedError(QString::fromLatin1(errorDomain), 1, QString::fromUtf8(invalidLaunchText));
    }
    std::optional<QUuid> attempt = attemptID;
    // Only a "link" answer can replace the caller's attempt id. Text that does not parse as a UUID
    // is ignored, and the caller's id stays in use.
    if (service.provider == u"link" && answer.attempt_id) {
        if (const auto parsed = parseUuid(*answer.attempt_id))
            attempt = *parsed;
    }
    ConnectionDiagnostics::log(QStringLiteral("authorize_received"), attempt);
    // Strict parsing keeps Qt from repairing the text, which could make it differ from what was
    // just checked.
    co_return ConnectionAuthorization{QUrl(answer.authorization_url, QUrl::StrictMode), attempt};
}

QCoro::Task<> ConnectionsAPI::disconnect(ConnectionService service, QString token)
{
    auto pending = api_.deletePath(providerPath(service.provider), std::move(token));
    co_await std::move(pending);
}

} // namespace tessary
