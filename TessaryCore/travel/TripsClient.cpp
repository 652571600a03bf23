/*
 * Checks trip ids and sorts failed reads into lost access and missing bookings; an exception that
 * yields no APIError counts as neither.
 */
#include "TessaryCore/travel/TripsClient.h"

#include "TessaryCore/net/APIError.h"

namespace tessary {

bool acceptableTripID(QStringView id)
{
    if (id.isEmpty() || id.size() > 255)
        return false;
    for (const QChar c : id) {
        // Letters outside ASCII, such as "é", fail here, so in an accepted id the number of UTF-16
        // units equals the number of bytes.
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

bool tripAccessLost(const std::exception_ptr& error)
{
    const std::optional<APIError> api = caughtAPIError(error);
    return api && api->unauthorizedOr({401});
}

bool tripUnavailable(const std::exception_ptr& error)
{
    const std::optional<APIError> api = caughtAPIError(error);
    return api && api->unauthorizedOr({401, 404});
}

} // namespace tessary
