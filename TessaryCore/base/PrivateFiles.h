#pragma once

#include <QByteArray>
#include <QString>

namespace tessary {

// Files the application writes for the user alone: folders 0700, files 0600, written atomically.
struct PrivateFiles {
    // Creates the folder with mode 0700 (parents as needed). A folder that already exists is used
    // only when it is ours, a real folder and closed to others.
    static bool makeFolder(const QString& path);
    // A new folder named `prefix` followed by a random UUID in the temporary directory, made
    // exclusively with mode 0700; empty when that fails.
    static QString newTemporaryFolder(const QString& prefix);
    // Writes all of `bytes` to `path` in one atomic step, mode 0600; false on any failure.
    static bool write(const QString& path, const QByteArray& bytes);
    // Copies the regular file `from` into a new file `to` (never replacing one), mode 0600.
    static bool copy(const QString& from, const QString& to);
    // Removes the folder and everything in it; a missing folder or a failure is ignored.
    static void removeFolder(const QString& path);
};

} // namespace tessary
