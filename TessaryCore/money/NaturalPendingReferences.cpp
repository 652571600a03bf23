#include "TessaryCore/money/NaturalPendingReferences.h"

#include "TessaryCore/base/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

namespace {

Q_LOGGING_CATEGORY(lcPending, "tessary.money.pending")

QLatin1String forgottenMember()
{
    return QLatin1String(NaturalPendingReferences::forgottenSinceSetAside);
}

// Whether a file set aside may hold the key's id: one was, and the key was not forgotten since.
bool heldBySetAside(const QJsonObject& object, const QString& key)
{
    const QJsonValue forgotten = object.value(forgottenMember());
    return !forgotten.isUndefined() && !forgotten.toArray().contains(key);
}

// A file set aside is the user's alone, as the one it was; one that also has a name of its own
// elsewhere (a hard link planted at the file's name) keeps its mode, since it is that other file too.
void keepPrivate(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info { };
    // Two names: the file's own and the one it was set aside under.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink <= 2)
        ::fchmod(fd, 0600);
    ::close(fd);
}

// The highest number of a name set aside that is counted as the program's own; far below the largest int.
constexpr int lastSetAsideNumber = 999999999;
// The names a set-aside tries in turn, for names made between the listing and the link.
constexpr int setAsideTries = 8;

// The number of a name the file was set aside under: "<file>.unreadable" is 1, "<file>.unreadable-N" N.
std::optional<int> setAsideNumber(const QByteArray& name, const QByteArray& stem)
{
    if (!name.startsWith(stem))
        return std::nullopt;
    const QByteArray rest = name.mid(stem.size());
    if (rest.isEmpty())
        return 1;
    if (rest.size() < 2 || rest[0] != '-' || rest[1] == '0')
        return std::nullopt;
    bool ok = false;
    const int n = rest.mid(1).toInt(&ok);
    const bool ours = ok && n >= 2 && n <= lastSetAsideNumber && QByteArray::number(n) == rest.mid(1);
    return ours ? std::optional(n) : std::nullopt;
}

QByteArray setAsideName(const QByteArray& stem, int n)
{
    return n == 1 ? stem : stem + '-' + QByteArray::number(n);
}

// The numbers of the names the file was set aside under, lowest (oldest) first.
std::vector<int> setAsideNumbers(const QByteArray& folder, const QByteArray& stem)
{
    std::vector<int> out;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir))
        if (const auto n = setAsideNumber(QByteArray(entry->d_name), stem))
            out.push_back(*n);
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

// Gives a file a new name, never over another file. Where the file system does not know the flag (network
// file systems refuse it with EINVAL), a second name then the first one gone does the same: the link fails
// on a name that is taken.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) != 0)
        return false;
    if (::unlink(from.constData()) == 0)
        return true;
    // Both names would count: the new one goes again.
    ::unlink(to.constData());
    return false;
}

// Renames the names set aside to the lowest numbers, oldest still first, once the highest is too near the
// last number (a name planted there), so that the names made next are counted, and trimmed, too.
std::vector<int> renumbered(const QByteArray& folder, const QByteArray& stem, std::vector<int> taken)
{
    if (taken.empty() || taken.back() <= lastSetAsideNumber - setAsideTries)
        return taken;
    int next = 1;
    for (const int n : taken) {
        if (n != next) {
            const QByteArray from = folder + '/' + setAsideName(stem, n);
            const QByteArray to = folder + '/' + setAsideName(stem, next);
            // Never over another name: a name made meanwhile stays, and so does this one.
            if (!renameWithoutReplacing(from, to))
                break;
        }
        ++next;
    }
    return setAsideNumbers(folder, stem);
}

} // namespace

NaturalPendingReferences::NaturalPendingReferences(QString path) : path_(std::move(path))
{
    // Only this application writes the file, from its window's thread: a temporary file beside it
    // is one a killed write left, approval ids and all.
    const QFileInfo file(path_);
    PrivateFiles::removeInterruptedWrites(file.absolutePath(), file.fileName());
}

std::optional<QJsonObject> NaturalPendingReferences::load() const
{
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? std::optional<QJsonObject>(QJsonObject()) : std::nullopt;
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        qCWarning(lcPending) << "[NaturalMoney] The saved references are not this user's file; ignoring them.";
        return std::nullopt;
    }
    const QByteArray bytes = in.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes) {
        qCWarning(lcPending) << "[NaturalMoney] The saved references are too large; ignoring them.";
        return std::nullopt;
    }
    if (bytes.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcPending) << "[NaturalMoney] The saved references do not read; ignoring them.";
        return std::nullopt;
    }
    return document.object();
}

std::optional<QByteArray> NaturalPendingReferences::setAside() const
{
    const QFileInfo file(path_);
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    const QByteArray stem = QFile::encodeName(file.fileName()) + ".unreadable";
    const std::vector<int> taken = renumbered(folder, stem, setAsideNumbers(folder, stem));
    int n = taken.empty() ? 1 : taken.back() + 1;
    const QByteArray from = QFile::encodeName(path_);
    // A few tries, for names made between the listing and the link; only names that are counted.
    for (int tries = 0; tries < setAsideTries && n <= lastSetAsideNumber; ++tries, ++n) {
        const QByteArray to = folder + '/' + setAsideName(stem, n);
        // A second name for the very file (for a link, the link itself), never taking another's: the
        // file stays at its path until the write that replaces it has succeeded.
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) == 0) {
            keepPrivate(to);
            return to;
        }
        if (errno != EEXIST)
            break;
    }
    qCWarning(lcPending) << "[NaturalMoney] The saved references that do not read could not be set aside.";
    return std::nullopt;
}

void NaturalPendingReferences::keepNewestSetAside() const
{
    const QFileInfo file(path_);
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    const QByteArray stem = QFile::encodeName(file.fileName()) + ".unreadable";
    const std::vector<int> taken = setAsideNumbers(folder, stem);
    for (size_t i = 0; i + keptSetAside < taken.size(); ++i)
        ::unlink((folder + '/' + setAsideName(stem, taken[i])).constData());
}

std::optional<NaturalPendingReferences::Start> NaturalPendingReferences::writable(const QString& key) const
{
    std::optional<QJsonObject> object = load();
    if (object && (!object->contains(key) || object->value(key).isString()))
        return Start{*object, std::nullopt};
    const std::optional<QByteArray> aside = setAside();
    if (!aside)
        return std::nullopt;
    if (object)
        return Start{*object, aside}; // only the key's value did not read
    QJsonObject fresh;
    fresh.insert(forgottenMember(), QJsonArray());
    return Start{fresh, aside};
}

bool NaturalPendingReferences::store(const Start& start) const
{
    if (!PrivateFiles::write(path_, QJsonDocument(start.object).toJson(QJsonDocument::Compact))) {
        // The file is still at its path: the name it was set aside under goes, or each failed write
        // would leave one more.
        if (start.setAside)
            ::unlink(start.setAside->constData());
        return false;
    }
    if (start.setAside) {
        qCWarning(lcPending) << "[NaturalMoney] The saved references that do not read were set aside.";
        keepNewestSetAside();
    }
    return true;
}

NaturalPendingReferences::Saved NaturalPendingReferences::saved(const QString& key) const
{
    const auto object = load();
    if (!object)
        return {std::nullopt, true};
    const QJsonValue value = object->value(key);
    if (value.isString())
        return {value.toString(), false};
    if (!value.isUndefined())
        return {std::nullopt, true};
    return {std::nullopt, heldBySetAside(*object, key)};
}

bool NaturalPendingReferences::setValue(const QString& key, const QString& approvalID)
{
    auto start = writable(key);
    if (!start)
        return false;
    start->object.insert(key, approvalID);
    return store(*start);
}

bool NaturalPendingReferences::remove(const QString& key)
{
    auto start = writable(key);
    if (!start)
        return false;
    QJsonObject& object = start->object;
    // After a file was set aside every key is held until forgotten, so its replacement is written.
    const bool held = heldBySetAside(object, key);
    if (!object.contains(key) && !held)
        return true;
    object.remove(key);
    if (held) {
        QJsonArray forgotten = object.value(forgottenMember()).toArray();
        forgotten.append(key);
        object.insert(forgottenMember(), forgotten);
    }
    return store(*start);
}

} // namespace tessary
