#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tessary {

// The approval ids of Natural movements whose outcome must be checked before another is sent: one
// JSON object in a private file (0600, written atomically), keyed by the exact key text
// ("natural.money.pending.<base URL>.<USER ID>"). A file that cannot be read (not JSON, too large,
// not a regular file of this user) holds no id but reads as unreadable, so that what it may hold is
// never taken for nothing. It is not destroyed either: the write that replaces it first sets it
// aside beside it ("<file>.unreadable", then "-2", "-3"…, the newest `keptSetAside` kept), and until
// each account has forgotten its movement, that account still reads as unreadable, since its id may
// be in the file set aside. A write that fails takes back the name it set the file aside under.
// Main thread only; opening it removes what interrupted writes left.
class NaturalPendingReferences {
public:
    static constexpr qint64 maxFileBytes = 256 * 1024;
    // The files set aside that are kept: the oldest beyond these go once a newer one is.
    static constexpr size_t keptSetAside = 5;
    // After a file was set aside: the keys forgotten since, whose hold the file set aside no longer is.
    static constexpr const char* forgottenSinceSetAside = "natural.money.forgotten-since-set-aside";

    explicit NaturalPendingReferences(QString path);

    // What is saved under a key: the id, or none; `unreadable` when the file, or what it holds
    // under the key, cannot be read, so whether an id is saved is unknown.
    struct Saved {
        std::optional<QString> id;
        bool unreadable = false;
    };

    const QString& path() const { return path_; }
    Saved saved(const QString& key) const;
    // The id saved under `key`; none when nothing (or no text) is.
    std::optional<QString> value(const QString& key) const { return saved(key).id; }
    // False when the file could not be written.
    bool setValue(const QString& key, const QString& approvalID);
    // Forgets the key's movement, also one that cannot be read; false when the file could not be
    // written (or what cannot be read could not be set aside), so that what it holds still counts.
    bool remove(const QString& key);

private:
    // What a write starts from: the object to write, and the name the file was set aside under for it.
    struct Start {
        QJsonObject object;
        std::optional<QByteArray> setAside;
    };

    std::optional<QJsonObject> load() const;
    // What a write under `key` starts from: the file's object, or, when the file or its value under
    // `key` cannot be read, that object or a new one once the file was set aside; none when the
    // setting aside failed.
    std::optional<Start> writable(const QString& key) const;
    // The new name of the file, beside it; none when it could not be given one.
    std::optional<QByteArray> setAside() const;
    void keepNewestSetAside() const;
    // Writes the start's object; the file's new name is kept only when that succeeded.
    bool store(const Start& start) const;

    QString path_;
};

} // namespace tessary
