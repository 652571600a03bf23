#pragma once

#include <QString>

namespace tessary {

// The name a file from outside is saved under in a folder of ours: the last component of the
// name as given, and "Attachment" when that is empty, ".", "..", "/" or holds a NUL, so the
// name can never leave the folder or name the folder itself.
QString safeFilename(const QString& name);

} // namespace tessary
