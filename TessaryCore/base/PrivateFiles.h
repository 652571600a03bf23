#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessary {

// Files the application stages or downloads: folders only the user can enter, files only the
// user can read, and whole-or-nothing writes.
struct PrivateFiles {
    // Makes the folder `name` under the system's temporary folder with mode 0700 in one step,
    // failing when anything already stands there; returns its path.
    static std::optional<QString> makeTemporaryFolder(const QString& name);
    // The same for a folder at `path`, whose parent must exist.
    static bool makeFolder(const QString& path);
    // Writes `bytes` to `path` with mode 0600 through a temporary file that replaces the old one
    // only once complete.
    static bool writeAtomically(const QString& path, const QByteArray& bytes);
};

} // namespace tessary
