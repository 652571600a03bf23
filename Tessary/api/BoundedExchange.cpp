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
    raw.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    raw.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return api.track(api.session().sendCustomRequest(raw, request.method, request.body));
}

} // namespace tessary
