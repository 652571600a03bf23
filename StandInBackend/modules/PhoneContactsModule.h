#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace tessary::standin {

// The contacts directory: per account, each installation's last uploaded snapshot under its
// generation; the directory is built from those snapshots, searchable and paged. A withdraw or a
// disconnect really deletes. What it accepts is kept in the stand-in's database, as compact text in the
// contact record's shape, and counted as stored.
class PhoneContactsModule : public StandInModule {
public:
    static constexpr int pageSize = 50;
    // One snapshot's body, as large as the application sends; past it, 413.
    static constexpr qsizetype maxSnapshotBytes = 16 * 1024 * 1024;
    // What every account keeps together, each snapshot's text and `rowBytes` beside each account and
    // installation; installations are free to make, so past it, 413 too.
    static constexpr qsizetype maxTotalBytes = 4 * maxSnapshotBytes;
    static constexpr qsizetype rowBytes = 256;

    struct Source {
        QUuid generation;
        qint64 revision = 0;
        QString access = QStringLiteral("full");
        QJsonArray contacts;
        QString updatedAt;
    };
    struct Account {
        bool connected = false;
        std::map<QUuid, Source> sources; // by installation
    };

    void install(StandInServer& server) override;

    // The account as the database holds it, read anew on each call; none before its first connect. The
    // answer stays until the next call.
    const Account* account(const QUuid& user) const;
    // What every account keeps, counted as `maxTotalBytes` counts it.
    qsizetype totalBytes() const { return totalBytes_; }
    // Snapshots accepted so far, for every account.
    int snapshotsAccepted = 0;
    // Requests held back until released, by method.
    HeldAnswers held;

private:
    // An installation's upload as kept, its contacts still as stored text.
    struct Kept {
        QUuid installation;
        QUuid generation;
        qint64 revision = 0;
        QString access;
        QString updatedAt;
        qint64 count = 0;
        QByteArray contacts;
    };

    Response status(const QUuid& user);
    Response connect(const Request& request);
    Response snapshot(const Request& request);
    Response withdraw(const Request& request);
    Response disconnect(const Request& request);
    Response directory(const Request& request);
    Response contact(const Request& request);
    bool connected(const QUuid& user) const;
    // The account's uploads in installation order.
    std::vector<Kept> sources(const QUuid& user) const;
    std::optional<Kept> source(const QUuid& user, const QUuid& installation) const;
    // The directory's records, each identifier once, in upload order.
    QJsonArray records(const std::vector<Kept>& sources) const;
    std::optional<Response> noRoom(qsizetype bytes) const;
    // Drops `user`'s uploads (one installation's, or all of them and the account).
    void forget(const QUuid& user, const std::optional<QUuid>& installation);

    StandInServer* server_ = nullptr;
    qsizetype totalBytes_ = 0;
    mutable std::optional<Account> read_;
};

} // namespace tessary::standin
