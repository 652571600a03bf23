#pragma once

#include <QStringView>

namespace tessary {

// A session token that can stand in an Authorization header: no control character in it (a CR LF would
// end the header there and start one of the token's choosing).
bool isBearerToken(QStringView token);

} // namespace tessary
