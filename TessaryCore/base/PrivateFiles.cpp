#include "TessaryCore/base/PrivateFiles.h"

#include <QDir>
#include <QSaveFile>

namespace tessary {

namespace {
constexpr QFileDevice::Permissions ownerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

bool PrivateFiles::makeFolder(const QString& path)
{
    // mkdir with the mode given, so the folder is never open to others, not even for a moment.
    return QDir().mkdir(path, ownerOnlyFolder);
}

std::optional<QString> PrivateFiles::makeTemporaryFolder(const QString& name)
{
    const QString path = QDir(QDir::tempPath()).filePath(name);
    if (!makeFolder(path))
        return std::nullopt;
    return path;
}

bool PrivateFiles::writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!file.setPermissions(ownerOnlyFile) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace tessary
