#include "TessaryCore/base/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

namespace {

bool isOurPrivateFolder(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// Whether `text` matches `pattern`, where "*" stands for any run of characters.
bool matchesWildcard(QStringView pattern, QStringView text)
{
    qsizetype p = 0, t = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool PrivateFiles::makeFolder(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    return errno == EEXIST && isOurPrivateFolder(path);
}

QString PrivateFiles::newTemporaryFolder(const QString& prefix)
{
    const QString path = QDir::temp().filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // Made exclusively: a folder someone else placed under this name is never used.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return {};
    return path;
}

bool PrivateFiles::write(const QString& path, const QByteArray& bytes)
{
    // A new file beside `path` (its name, a dot and six characters, made exclusively), renamed over
    // it: a link at `path` is replaced by the file, never followed to its target.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

bool PrivateFiles::copy(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (!source.isFile())
        return false;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const int fd =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(to);
        return false;
    }
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && in.error() == QFile::NoError && out.flush();
    out.close();
    if (!ok)
        QFile::remove(to);
    return ok;
}

void PrivateFiles::removeFolder(const QString& path)
{
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

std::variant<QByteArray, PrivateFiles::ReadRefusal> PrivateFiles::readRegular(const QString& path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? ReadRefusal::missing : ReadRefusal::unreadable;
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        return ReadRefusal::unreadable;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ReadRefusal::unreadable;
    if (info.st_size > maxBytes)
        return ReadRefusal::tooLarge;
    QByteArray bytes = in.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return ReadRefusal::tooLarge;
    return bytes;
}

void PrivateFiles::removeInterruptedWrites(const QString& folder, const QString& fileName)
{
    // The writer's temporary files: the name, a dot and six characters. Matched by hand: a name filter
    // compiles a pattern, and stores open while the first window is built.
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString name = entries.fileName();
        if (name.size() < 7 || name[name.size() - 7] != u'.'
            || !matchesWildcard(fileName, QStringView(name).chopped(7)))
            continue;
        struct stat info { };
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode))
            QFile::remove(path);
    }
}

} // namespace tessary
