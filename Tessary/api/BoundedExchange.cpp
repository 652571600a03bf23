#include "Tessary/api/BoundedExchange.h"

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

} // namespace tessary
