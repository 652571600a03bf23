#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessary {

// The one saved diagnostics report that could not be posted: a small private file in the
// application's data folder, replaced whole on each save.
class PendingVoiceDiagnostics {
public:
    static constexpr qsizetype maxBytes = 16384;

    explicit PendingVoiceDiagnostics(QString path);
    // "pendingLiveVoiceDiagnostics.json" in the application data folder.
    static PendingVoiceDiagnostics& shared();

    std::optional<QByteArray> read() const;
    // Written atomically, readable by the user alone. False when it could not be written.
    bool save(const QByteArray& data) const;
    // Removes the report only while it still holds exactly `expected`, so a report saved in the
    // meantime by another call survives.
    void remove(const QByteArray& expected) const;

    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace tessary
