#include "TessaryCore/money/NaturalPendingReferences.h"

#include "TessaryCore/base/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cerrno>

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

// A file set aside is the user's alone, as the one it was.
void keepPrivate(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info { };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        ::fchmod(fd, 0600);
    ::close(fd);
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

bool NaturalPendingReferences::setAside() const
{
    const QByteArray from = QFile::encodeName(path_);
    for (int n = 1; n <= 100; ++n) {
        const QByteArray to = from + ".unreadable" + (n == 1 ? QByteArray() : QByteArray("-") + QByteArray::number(n));
        // A second name for the very file (for a link, the link itself), never taking another's: the
        // file stays at its path until the write that replaces it has succeeded.
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) == 0) {
            keepPrivate(to);
            qCWarning(lcPending) << "[NaturalMoney] The saved references that do not read were set aside.";
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    qCWarning(lcPending) << "[NaturalMoney] The saved references that do not read could not be set aside.";
    return false;
}

std::optional<QJsonObject> NaturalPendingReferences::writable(const QString& key) const
{
    std::optional<QJsonObject> object = load();
    if (object && (!object->contains(key) || object->value(key).isString()))
        return object;
    if (!setAside())
        return std::nullopt;
    if (object)
        return object; // only the key's value did not read
    QJsonObject fresh;
    fresh.insert(forgottenMember(), QJsonArray());
    return fresh;
}

bool NaturalPendingReferences::store(const QJsonObject& object) const
{
    return PrivateFiles::write(path_, QJsonDocument(object).toJson(QJsonDocument::Compact));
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
    auto object = writable(key);
    if (!object)
        return false;
    object->insert(key, approvalID);
    return store(*object);
}

bool NaturalPendingReferences::remove(const QString& key)
{
    auto object = writable(key);
    if (!object)
        return false;
    // After a file was set aside every key is held until forgotten, so its replacement is written.
    const bool held = heldBySetAside(*object, key);
    if (!object->contains(key) && !held)
        return true;
    object->remove(key);
    if (held) {
        QJsonArray forgotten = object->value(forgottenMember()).toArray();
        forgotten.append(key);
        object->insert(forgottenMember(), forgotten);
    }
    return store(*object);
}

} // namespace tessary
