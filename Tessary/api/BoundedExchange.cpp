/*
 * Supplies shared pieces for exchanges limited in time and size: the errors for passing either
 * limit, a send that leaves cookies out, and a check of the answer's head. That check reads the
 * status from the reply, so the head must have arrived before it runs.
 */
#include "Tessary/api/BoundedExchange.h"

#include <QNetworkAccessManager>

namespace tessary {

APIError exchangeTimedOut()
{
    return APIError::networkError(
        ErrorValue::fromNetworkError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")));
}

APIError exchangeTooLarge()
{
    return APIError::networkError(
        ErrorValue::fromNetworkError(QNetworkReply::UnknownContentError, QStringLiteral("The response is too large.")));
}

QNetworkReply* sendWithoutCookies(APIClient& api, const HTTPRequest& request)
{
    QNetworkRequest raw = request.toNetworkRequest();
    // Manual load adds no cookies from the session's jar to the request; manual save keeps the
    // answer's cookies out of the jar.
    raw.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    raw.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return api.track(api.session().sendCustomRequest(raw, request.method, request.body));
}

QCoro::Task<> acceptAnswerHead(APIClient& api, const BoundedExchange& exchange, QString token, QString unavailable)
{
    if (!exchange.reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw exchange.transportFailure();
    const HTTPResponse response = APIClient::responseOf(*exchange.reply());
    // The handler is awaited before the throw, so it has finished by the time the caller sees
    // unauthorized.
    if (response.statusCode == 401) {
        auto pending = api.handleUnauthorized(token, false, response);
        co_await std::move(pending);
        throw APIError::unauthorized();
    }
    // Only 200 passes: even a 204 throws, with the caller's text for the error.
    if (response.statusCode != 200)
        throw APIError::httpError(response.statusCode, unavailable);
}

} // namespace tessary
