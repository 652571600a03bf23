#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace tessary {

// Files the application writes for the user alone: folders 0700, files 0600, written atomically.
struct PrivateFiles {
    // The longest name a file can have, in bytes.
    static constexpr qsizetype maxNameBytes = 255;

    // Creates the folder with mode 0700 (parents as needed). A folder that already exists is used
    // only when it is ours, a real folder and closed to others.
    static bool makeFolder(const QString& path);
    // A new folder named `prefix` followed by a random UUID in the temporary directory, made
    // exclusively with mode 0700; empty when that fails.
    static QString newTemporaryFolder(const QString& prefix);
    // Writes all of `bytes` to `path` in one atomic step, mode 0600; false on any failure. A link at
    // `path` is replaced by the file, never written through. The bytes go first into a temporary file
    // beside it, ".<name>.partial-XXXXXX" (six letters or digits), the name cut at a character's end
    // where the whole would pass `maxNameBytes`.
    static bool write(const QString& path, const QByteArray& bytes);
    // Copies the regular file `from` into a new file `to` (never replacing one), mode 0600.
    static bool copy(const QString& from, const QString& to);
    // Removes the folder and everything in it; a missing folder or a failure is ignored.
    static void removeFolder(const QString& path);

    // Why a file was not read: it is not there, it is no regular file of its own (a link, a pipe,
    // a folder) or cannot be opened, or it is larger than asked for.
    enum class ReadRefusal { missing, unreadable, tooLarge };
    // The bytes of the regular file at `path`, at most `maxBytes`. A link is never followed and
    // a pipe or device is never waited on.
    static std::variant<QByteArray, ReadRefusal> readRegular(const QString& path, qint64 maxBytes);
    // Removes what an interrupted `write` of `fileName` in `folder` left behind: its temporary files,
    // a long name cut as `write` cuts it, and nothing else; `fileName` may be a wildcard pattern
    // ("*-history.json"). Of the form writes had before, "<fileName>.XXXXXX", only the cut start of a
    // name too long to fit whole is taken: the others cannot be told from a user's "<fileName>.backup".
    // Only call it where no other writer can be at work.
    static void removeInterruptedWrites(const QString& folder, const QString& fileName);
};

} // namespace tessary
