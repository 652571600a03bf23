/*
 * Keeps recordings and per-account histories as files in one folder, with names made from
 * upper-case UUIDs. A store comes only from open, which prepares the folder first, so the other
 * methods can build paths on the root without checking it. Nothing but the root path is held in
 * memory: each query, load or removal goes to the disk. Failures come back as false, an empty list
 * or no store.
 */
#include "TessaryCore/dictation/QuilletPrivateStore.h"

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessary {

std::optional<QuilletPrivateStore> QuilletPrivateStore::open(const QString& root)
{
    QString folder = root;
    if (folder.isEmpty()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (data.isEmpty())
            return std::nullopt;
        folder = data + QStringLiteral("/QuilletDictations");
    }
    // The folder has to be ready before leftovers of interrupted history writes can be cleared
    // from it.
    if (!PrivateFiles::makeFolder(folder))
        return std::nullopt;
    // The application alone writes here, from its window's thread.
    PrivateFiles::removeInterruptedWrites(folder, QStringLiteral("*-history.json"));
    return QuilletPrivateStore(folder);
}

QString QuilletPrivateStore::recordingPath(const QUuid& dictation) const
{
    return root_ + u'/' + uuidUpper(dictation) + QStringLiteral(".m4a");
}

bool QuilletPrivateStore::recordingExists(const QUuid& dictation) const
{
    return QFileInfo::exists(recordingPath(dictation));
}

bool QuilletPrivateStore::removeRecording(const QUuid& dictation) const
{
    return QFile::remove(recordingPath(dictation));
}

bool QuilletPrivateStore::removeAll() const
{
    // Hidden and System widen the listing to dot files and special entries, which would otherwise
    // survive the removal.
    const QFileInfoList entries =
        QDir(root_).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir follows links, so a link to a folder is singled out and removed as a file; its
        // target keeps its content.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : QFile::remove(entry.filePath());
        if (!removed)
            return false;
    }
    return true;
}

void QuilletPrivateStore::pruneRecordings(const QDateTime& now) const
{
    const QFileInfoList entries = QDir(root_).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Histories share this folder and end in "json", so the suffix test keeps them out of the
        // pruning.
        if (entry.suffix() != u"m4a")
            continue;
        const QDateTime modified = entry.lastModified().toUTC();
        if (!modified.isValid())
            continue;
        // The comparison is strict: a recording exactly 24 hours old stays, and so does one dated
        // after `now`, whose difference is negative.
        if (modified.msecsTo(now) > 86'400'000)
            QFile::remove(entry.filePath());
    }
}

QString QuilletPrivateStore::historyPath(const QUuid& user) const
{
    return root_ + u'/' + uuidUpper(user) + QStringLiteral("-history.json");
}

std::vector<QuilletHistoryEntry> QuilletPrivateStore::loadHistory(const QUuid& user) const
{
    // Opened as the bridge's record is: a link is not followed and a pipe is not waited on.
    const auto read = PrivateFiles::readRegular(historyPath(user), maxHistoryBytes);
    // Any result other than bytes counts as having no history; the caller cannot tell the reasons
    // apart.
    const auto* bytes = std::get_if<QByteArray>(&read);
    if (!bytes)
        return {};
    try {
        // Decoding is all or nothing: one invalid entry yields an empty list, not the entries
        // before it.
        return json::decode<std::vector<QuilletHistoryEntry>>(*bytes);
    } catch (const std::exception&) {
        return {};
    }
}

bool QuilletPrivateStore::saveHistory(const QUuid& user, const std::vector<QuilletHistoryEntry>& entries) const
{
    QByteArray bytes;
    try {
        // Encoding can throw, for instance on a date that is not finite. It runs before the write,
        // so a failure here leaves the stored history untouched.
        bytes = json::encodeBytes(firstHistoryEntries(entries));
    } catch (const std::exception&) {
        return false;
    }
    return PrivateFiles::write(historyPath(user), bytes);
}

std::vector<QuilletHistoryEntry> firstHistoryEntries(const std::vector<QuilletHistoryEntry>& entries, size_t limit)
{
    // Taking the smaller count keeps the end iterator in range: with a limit of 30, 50 entries
    // give the first 30 and 5 give all 5.
    return {entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(std::min(limit, entries.size()))};
}

} // namespace tessary
