#pragma once

#include "TessaryCore/net/APIError.h"

#include <QNetworkReply>

namespace tessary::test {

// A call that never reached the backend.
inline APIError offline()
{
    return APIError::networkError(ErrorValue::fromNetworkError(QNetworkReply::ConnectionRefusedError, "refused"));
}

} // namespace tessary::test
