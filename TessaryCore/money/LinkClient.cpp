/*
 * Accepts a purchase id exactly when the shared UUID parser can read it.
 */
#include "TessaryCore/money/LinkClient.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary {

bool LinkClient::isPurchaseID(QStringView id)
{
    return parseUuid(id).has_value();
}

} // namespace tessary
