#pragma once

#include <QString>

class QSettings;

namespace tessary {

// The application's own files hold account data: its folders are the user's alone (0700) and so are
// its files (0600), whatever the umask says.
namespace ApplicationFolders {

// Creates `folder` and any missing folder above it as 0700, and narrows every existing folder from just
// below `within` down to `folder` to 0700; folders at or above `within` (the user's config or data home)
// are left as they are. Symbolic links are neither followed nor changed. False when `folder` cannot be made.
bool makeFolder(const QString& folder, const QString& within);

// Creates the file empty as 0600, or narrows an existing one to 0600. A later atomic rewrite keeps the mode.
bool makeFile(const QString& path);

// The settings file and its folder, made private before the first write.
bool prepare(const QSettings& settings);

// The application's data folder (the application data location), made private; empty when it cannot be.
QString dataFolder();

} // namespace ApplicationFolders

} // namespace tessary
