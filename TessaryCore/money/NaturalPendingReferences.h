#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tessary {

// The approval ids of Natural movements whose outcome must be checked before another is sent: one
// JSON object in a private file (0600, written atomically), keyed by the exact key text
// ("natural.money.pending.<base URL>.<USER ID>"). A file that cannot be read (not JSON, too large,
// not a regular file of this user) holds no id but reads as unreadable, so that what it may hold is
// never taken for nothing; the next write replaces it. Main thread only.
class NaturalPendingReferences {
public:
    static constexpr qint64 maxFileBytes = 256 * 1024;

    explicit NaturalPendingReferences(QString path) : m_path(std::move(path)) { }

    // What is saved under a key: the id, or none; `unreadable` when the file, or what it holds
    // under the key, cannot be read, so whether an id is saved is unknown.
    struct Saved {
        std::optional<QString> id;
        bool unreadable = false;
    };

    const QString& path() const { return m_path; }
    Saved saved(const QString& key) const;
    // The id saved under `key`; none when nothing (or no text) is.
    std::optional<QString> value(const QString& key) const { return saved(key).id; }
    // False when the file could not be written.
    bool setValue(const QString& key, const QString& approvalID);
    bool remove(const QString& key);

private:
    std::optional<QJsonObject> load() const;
    bool store(const QJsonObject& object) const;

    QString m_path;
};

} // namespace tessary
