#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <set>

namespace tessary {

// The health sync's progress for one connection generation, kept on the device so a later pass
// resumes where the last one stopped. Dates are stored as seconds since 2001-01-01T00:00:00Z.
struct AppleHealthLocalState {
    QDateTime floor;
    std::map<QString, QDateTime> summaryRecomputed;
    std::map<QString, QString> anchors; // Base64 of the store's anchor bytes
    std::set<QString> fullRecomputeNeeded;
    std::map<QString, QDateTime> summaryNextBucket;
    std::optional<std::map<QString, QDateTime>> summaryThrough{};
    std::optional<QDateTime> lastCompletedSync{};

    bool operator==(const AppleHealthLocalState&) const = default;

    QByteArray encode() const;
    // None for anything that is not a whole state (a missing key, a wrong type, not JSON).
    static std::optional<AppleHealthLocalState> decode(const QByteArray& bytes);
};

// Where the states live: "<data folder>/AppleHealth/<USER>/<GENERATION>.json", one folder per user
// so that disconnecting one account never touches another's progress.
struct AppleHealthStateFiles {
    // The largest state file read; anything larger is no state of ours.
    static constexpr qint64 maximumBytes = 4 * 1024 * 1024;

    static QString userFolder(const QString& dataFolder, const QUuid& user);
    static QString file(const QString& dataFolder, const QUuid& user, const QUuid& generation);

    // The state at `path`; none when there is no file, or one that is not a readable state of
    // ours (undecodable, too large, a link, another user's). Throws std::runtime_error when the
    // folder cannot be made ours.
    static std::optional<AppleHealthLocalState> read(const QString& path);
    // Atomically, 0600 in 0700 folders; throws std::runtime_error, leaving the old file whole.
    static void write(const QString& path, const AppleHealthLocalState& state);
    // Every generation's state of the user, and its siblings; best effort.
    static void removeUser(const QString& dataFolder, const QUuid& user);
};

// Seconds since 2001-01-01T00:00:00Z, the stored form of a date.
double referenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);

} // namespace tessary
