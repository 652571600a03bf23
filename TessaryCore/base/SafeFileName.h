#pragma once

#include <QString>

namespace tessary {

// A name that stays inside the folder it is written to: an empty name, ".", "..", or one that
// holds a path separator or NUL becomes the fixed name "download".
QString safeFileName(const QString& name);

} // namespace tessary
