#pragma once

#include <QString>

namespace tessary {

// The one rule for turning a file name from the server into one path component: a name that
// is empty, "." or "..", or that holds a path separator ("/" or "\") or a NUL, becomes
// "download"; any other name is kept as it is.
QString safeFileName(const QString& serverName);

} // namespace tessary
