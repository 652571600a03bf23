#include "TessaryCore/net/ContactsClient.h"

#include "TessaryCore/net/APIError.h"

namespace tessary {

bool contactsAccessLost(const std::exception_ptr& error)
{
    const std::optional<APIError> api = caughtAPIError(error);
    if (!api)
        return false;
    if (api->kind() == APIError::Kind::unauthorized)
        return true;
    if (api->kind() != APIError::Kind::httpError)
        return false;
    const qint64 status = api->statusCode();
    return status == 401 || status == 403 || status == 404 || status == 409;
}

} // namespace tessary
