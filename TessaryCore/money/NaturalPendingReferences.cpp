#include "TessaryCore/money/NaturalPendingReferences.h"

#include "TessaryCore/base/PrivateFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

namespace {

Q_LOGGING_CATEGORY(lcPending, "tessary.money.pending")

} // namespace

std::optional<QJsonObject> NaturalPendingReferences::load() const
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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

bool NaturalPendingReferences::store(const QJsonObject& object) const
{
    return PrivateFiles::write(m_path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

NaturalPendingReferences::Saved NaturalPendingReferences::saved(const QString& key) const
{
    const auto object = load();
    if (!object)
        return {std::nullopt, true};
    const QJsonValue value = object->value(key);
    if (value.isUndefined())
        return {};
    if (!value.isString())
        return {std::nullopt, true};
    return {value.toString(), false};
}

bool NaturalPendingReferences::setValue(const QString& key, const QString& approvalID)
{
    QJsonObject object = load().value_or(QJsonObject());
    object.insert(key, approvalID);
    return store(object);
}

bool NaturalPendingReferences::remove(const QString& key)
{
    auto object = load();
    if (!object || !object->contains(key))
        return true;
    object->remove(key);
    return store(*object);
}

} // namespace tessary
