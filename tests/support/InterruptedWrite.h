#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace tessary::test {

// What a private file's write leaves beside `path` when it is killed between writing and renaming:
// its temporary file, ".<name>.partial-" and six characters, holding what was being written.
inline QString leaveInterruptedWrite(const QString& path, const QByteArray& bytes = "half a secret")
{
    const QFileInfo info(path);
    const QString temporary =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".partial-k1LLd9");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(temporary);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return temporary;
}

} // namespace tessary::test
