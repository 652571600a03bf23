#include "Tessary/features/voice/PendingVoiceDiagnostics.h"

#include "Tessary/platform/ApplicationFolders.h"
#include "TessaryCore/base/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessary {

PendingVoiceDiagnostics::PendingVoiceDiagnostics(QString path) : path_(std::move(path)) { }

PendingVoiceDiagnostics& PendingVoiceDiagnostics::shared()
{
    static PendingVoiceDiagnostics* store =
        new PendingVoiceDiagnostics(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                    + QStringLiteral("/pendingLiveVoiceDiagnostics.json"));
    return *store;
}

std::optional<QByteArray> PendingVoiceDiagnostics::read() const
{
    // Saves and reads take turns on the window's thread: a temporary file is one a killed save left.
    const QFileInfo info(path_);
    PrivateFiles::removeInterruptedWrites(info.absolutePath(), info.fileName());
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A report is never larger than a save allows; anything bigger is not ours to read whole.
    const QByteArray data = file.read(maxBytes + 1);
    if (data.size() > maxBytes)
        return std::nullopt;
    return data;
}

bool PendingVoiceDiagnostics::save(const QByteArray& data) const
{
    // The folder and any folder made for it are the user's alone.
    const QString folder = QFileInfo(path_).absolutePath();
    if (!ApplicationFolders::makeFolder(folder, QFileInfo(folder).path()))
        return false;
    return PrivateFiles::write(path_, data);
}

void PendingVoiceDiagnostics::remove(const QByteArray& expected) const
{
    if (read() == expected)
        QFile::remove(path_);
}

} // namespace tessary
