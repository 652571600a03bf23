/*
 * Scans a token's UTF-16 units and refuses it at the first control character.
 */
#include "TessaryCore/net/BearerToken.h"

#include <algorithm>

namespace tessary {

bool isBearerToken(QStringView token)
{
    return std::none_of(token.begin(), token.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace tessary
