#pragma once

#include "TessaryCore/dictation/ReferenceTime.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary {

// One finished dictation in an account's recents.
struct QuilletHistoryEntry {
    QUuid id;
    ReferenceTime date{};
    QString text;

    bool operator==(const QuilletHistoryEntry&) const = default;

    TESSARY_JSON_FIELDS(QuilletHistoryEntry, id, date, text)
};

// The private dictation folder (never shared with the keyboard): recordings of dictations in
// progress ("<ID>.m4a") and each account's recents ("<USER>-history.json"). Folder 0700,
// files 0600, written whole and atomically.
class QuilletPrivateStore {
public:
    static constexpr int historyLimit = 30;
    // A history file larger than this is not read: the recents of 30 dictations never come near it.
    static constexpr qint64 maxHistoryBytes = 4 * 1024 * 1024;

    // Opens (and makes private) `root`, or "QuilletDictations" in the application's data folder
    // when it is empty; none when the folder cannot be prepared.
    static std::optional<QuilletPrivateStore> open(const QString& root = {});

    const QString& root() const { return root_; }
    QString recordingPath(const QUuid& dictation) const;
    bool recordingExists(const QUuid& dictation) const;
    // False when the file is missing or cannot be removed.
    bool removeRecording(const QUuid& dictation) const;
    // Removes every entry of the folder in listing order; stops at the first failure.
    bool removeAll() const;
    // Removes recordings last modified more than a day before `now`; never fails.
    void pruneRecordings(const QDateTime& now) const;

    QString historyPath(const QUuid& user) const;
    // The stored recents, newest first, as stored; empty when missing, too large or invalid.
    std::vector<QuilletHistoryEntry> loadHistory(const QUuid& user) const;
    // Writes the first 30 entries; false when it cannot (the file keeps its content).
    bool saveHistory(const QUuid& user, const std::vector<QuilletHistoryEntry>& entries) const;

private:
    explicit QuilletPrivateStore(QString root) : root_(std::move(root)) { }
    QString root_;
};

// The first `limit` entries of `entries`.
std::vector<QuilletHistoryEntry> firstHistoryEntries(const std::vector<QuilletHistoryEntry>& entries,
                                                     size_t limit = QuilletPrivateStore::historyLimit);

} // namespace tessary
