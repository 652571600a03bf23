#include "TessaryCore/base/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <optional>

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

// A temporary file's name: a dot, the file's name, ".partial-" and six letters or digits, a form no
// file of the user's takes. The leading dot keeps it out of ordinary listings.
constexpr QByteArrayView temporaryHead = ".";
constexpr QByteArrayView temporaryMark = ".partial-";
constexpr qsizetype randomLength = 6;
constexpr qsizetype temporaryTail = 1 + 9 + randomLength;
// What writes before this one left: the name, a dot and six letters or digits. Six characters cannot tell
// them from a user's file ("notes.backup"), so they are taken only as the cut start of a long name.
constexpr qsizetype earlierTail = 1 + randomLength;
// The most bytes one character takes in UTF-8, and so the most a cut falls short of its room.
constexpr qsizetype longestCharacter = 4;

// `name`, cut at a character's end to fit `room` bytes.
QByteArray cutToFit(const QByteArray& name, qsizetype room)
{
    if (name.size() <= room)
        return name;
    // Back from the first byte left out to the start of its character.
    qsizetype size = room;
    while (size > 0 && (uchar(name[size]) & 0xC0) == 0x80)
        --size;
    return name.left(size);
}

bool isRandomPart(QStringView text)
{
    if (text.size() != randomLength)
        return false;
    for (const QChar c : text)
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z') && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

// Whether `text` is the start of something `pattern` matches: some start of the pattern matches it
// whole.
bool beginsAMatch(QStringView pattern, QStringView text)
{
    for (qsizetype end = 0; end <= pattern.size(); ++end)
        if (matchesWildcard(pattern.first(end), text))
            return true;
    return false;
}

// The file name a temporary of this form was made for (its start when it was cut), or none.
std::optional<QStringView> temporaryStem(QStringView name)
{
    const QLatin1StringView mark(temporaryMark.data(), temporaryMark.size());
    if (name.size() <= temporaryTail || !name.startsWith(u'.')
        || name.sliced(name.size() - temporaryTail + 1, mark.size()) != mark || !isRandomPart(name.last(randomLength)))
        return std::nullopt;
    return name.sliced(1, name.size() - temporaryTail);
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
    QByteArray temporary = target.left(nameStart) + temporaryHead.toByteArray()
                           + cutToFit(target.mid(nameStart), maxNameBytes - temporaryTail) + temporaryMark.toByteArray()
                           + "XXXXXX";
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
    // Matched by hand: a name filter compiles a pattern, and stores open while the first window is built.
    const bool exact = !fileName.contains(u'*');
    const QByteArray encoded = QFile::encodeName(fileName);
    // An earlier write's temporary of a name too long to fit whole: its cut start, which nothing else is.
    const QString earlier = exact && encoded.size() > maxNameBytes - earlierTail
                                ? QFile::decodeName(cutToFit(encoded, maxNameBytes - earlierTail)) + u'.'
                                : QString();
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString name = entries.fileName();
        bool ours = false;
        if (const auto stem = temporaryStem(name)) {
            // A long name's temporary holds only its start, cut within a character of the longest name.
            const bool cut = QFile::encodeName(name).size() > maxNameBytes - longestCharacter;
            ours = matchesWildcard(fileName, *stem) || (cut && beginsAMatch(fileName, *stem));
        } else if (!earlier.isEmpty()) {
            ours = name.size() == earlier.size() + randomLength && name.startsWith(earlier)
                   && isRandomPart(name.last(randomLength));
        }
        struct stat info { };
        if (ours && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode))
            QFile::remove(path);
    }
}

} // namespace tessary
