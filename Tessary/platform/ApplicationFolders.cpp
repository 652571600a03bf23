/*
 * Creates the folders and files that hold the application's data and narrows their modes to the
 * owner. makeFolder() walks from the root downwards, so each parent exists before its child is
 * made; prepare() and dataFolder() apply it to the standard locations. Failures come back as false
 * or an empty string.
 */
#include "Tessary/platform/ApplicationFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::ApplicationFolders {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// The folders from the root down to `folder`, cleaned and absolute.
QStringList chain(const QString& folder)
{
    // For "/home/u/.config" this gives "/home", "/home/u" and "/home/u/.config". The root is left
    // out, so "/" yields an empty list, which makeFolder() refuses.
    QStringList folders;
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!path.isEmpty() && path != QStringLiteral("/")) {
        folders.prepend(path);
        path = QFileInfo(path).path();
    }
    return folders;
}

bool isWithin(const QString& path, const QString& base)
{
    // The added slash keeps "/a/config-old" from counting as inside "/a/config"; the base itself
    // does not count either.
    return !base.isEmpty() && path.startsWith(base + QLatin1Char('/'));
}

} // namespace

bool makeFolder(const QString& folder, const QString& within)
{
    const QString base = within.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(within).absoluteFilePath());
    const QStringList folders = chain(folder);
    if (folders.isEmpty())
        return false;
    for (const QString& path : folders) {
        const QByteArray native = QFile::encodeName(path);
        struct stat st { };
        if (lstat(native.constData(), &st) != 0) {
            // EEXIST is accepted because another process may create the folder between the two
            // calls; the second lstat then reads what is really there.
            if (errno != ENOENT || (mkdir(native.constData(), kFolderMode) != 0 && errno != EEXIST))
                return false;
            if (lstat(native.constData(), &st) != 0)
                return false;
        }
        if (S_ISLNK(st.st_mode))
            continue;
        if (!S_ISDIR(st.st_mode))
            return false;
        // Ours to narrow: the folder itself and what lies between it and the base.
        const bool ours = path == folders.last() || isWithin(path, base);
        // The mask includes the setuid, setgid and sticky bits, so 02700 is narrowed too. Folders
        // of another owner are passed over without failing.
        if (ours && (st.st_mode & 07777) != kFolderMode && st.st_uid == geteuid()
            && chmod(native.constData(), kFolderMode) != 0)
            return false;
    }
    return true;
}

bool makeFile(const QString& path)
{
    // There is no O_TRUNC, so existing settings survive, and O_NOFOLLOW makes a symbolic link at
    // this path fail.
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return false;
    // The mode given to open() applies only to a new file, so an existing one is narrowed here.
    const bool narrowed = fchmod(fd, kFileMode) == 0;
    close(fd);
    return narrowed;
}

bool prepare(const QSettings& settings)
{
    const QFileInfo file(settings.fileName());
    return makeFolder(file.path(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
           && makeFile(file.absoluteFilePath());
}

QString dataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !makeFolder(folder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)))
        return {};
    return folder;
}

} // namespace tessary::ApplicationFolders
