/*
 * Extracts an APIError from a caught exception and tests it for lost access; null or other errors
 * give false.
 */
#include "TessaryCore/net/ContactsClient.h"

#include "TessaryCore/net/APIError.h"

namespace tessary {

bool contactsAccessLost(const std::exception_ptr& error)
{
    const std::optional<APIError> api = caughtAPIError(error);
    return api && api->unauthorizedOr({401, 403, 404, 409});
}

} // namespace tessary
