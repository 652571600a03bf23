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

// What a temporary file's name adds to the file's: a dot and six characters.
constexpr qsizetype temporaryTail = 7;
// The most bytes one character takes in UTF-8, and so the most a cut falls short of its room.
constexpr qsizetype longestCharacter = 4;

// The start of a temporary file's name: the file's own name, cut at a character's end when the
// whole would pass the longest name a folder holds.
QByteArray temporaryStem(const QByteArray& name)
{
    qsizetype size = PrivateFiles::maxNameBytes - temporaryTail;
    if (name.size() <= size)
        return name;
    while (size > 0 && (uchar(name[size]) & 0xC0) == 0x80)
        --size;
    return name.left(size);
}

// Whether `text` is the start of something `pattern` matches.
bool beginsAMatch(QStringView pattern, QStringView text)
{
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return pattern.startsWith(text);
    const QStringView head = pattern.first(star);
    return text.startsWith(head) || head.startsWith(text);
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
    const QByteArray target = QFile::encodeName(path);
    const qsizetype nameStart = target.lastIndexOf('/') + 1;
    QByteArray temporary = target.left(nameStart) + temporaryStem(target.mid(nameStart)) + ".XXXXXX";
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
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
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
        if (name.size() < temporaryTail || name[name.size() - temporaryTail] != u'.')
            continue;
        const QStringView stem = QStringView(name).chopped(temporaryTail);
        // A long name's temporary holds only its start, cut within a character of the longest name.
        const bool cut =
            QFile::encodeName(name).size() > maxNameBytes - longestCharacter && beginsAMatch(fileName, stem);
        if (!cut && !matchesWildcard(fileName, stem))
            continue;
        struct stat info { };
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode))
            QFile::remove(path);
    }
}

} // namespace tessary
