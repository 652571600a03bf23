#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tessary::standin {

struct SnapshotBody;

// The contacts directory: per account, each installation's last uploaded snapshot under its
// generation; the directory is built from those snapshots, searchable and paged. A withdraw or a
// disconnect really deletes. What it accepts is kept in the stand-in's database, one row a record in
// the contact record's shape as compact text beside the text it is searched by, and counted as stored;
// which record shows an identifier, and how many the directory shows, are kept with each change, so
// that a request reads what it answers. A snapshot is answered only once it has landed whole. Its body is
// read on a worker of the module's own, one snapshot at a time, while the stand-in's thread answers
// everyone else; what was read is written back on that thread, against the source as it stands then.
class PhoneContactsModule : public StandInModule {
public:
    static constexpr int pageSize = 50;
    // One snapshot's body, as large as the application sends; past it, 413.
    static constexpr qsizetype maxSnapshotBytes = 16 * 1024 * 1024;
    // What every account keeps together, each record's texts and `recordBytes` beside them, and
    // `rowBytes` beside each account and installation with its access; installations are free to make,
    // so past it, 413 too.
    static constexpr qsizetype maxTotalBytes = 4 * maxSnapshotBytes;
    static constexpr qsizetype rowBytes = 256;
    static constexpr qsizetype recordBytes = 64;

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
    // Called on the worker as it starts to read a snapshot's body: a test holds the reading there.
    std::function<void()> whileReading;

private:
    // A connected account's row: its number in the directory's tables and how many records it shows.
    struct Directory {
        qint64 id = 0;
        qint64 count = 0;
    };
    // An installation's upload as kept.
    struct Kept {
        QUuid installation;
        QByteArray order; // where its records come in the directory
        QUuid generation;
        qint64 revision = 0;
        QString access;
        QString updatedAt;
        qint64 count = 0;
        qsizetype bytes = 0; // what its records are counted for
    };

    Response status(const QUuid& user);
    Response connect(const Request& request);
    void snapshot(const Request& request, Later later);
    // Writes a snapshot whose body was read off the thread against the records the source held at
    // `revision` of `generation`; none when the source has moved on to where the body was sent for, and
    // the body is to be read again.
    std::optional<Response> keep(const Request& request, const QUuid& installation, const QUuid& generation,
                                 qint64 revision, SnapshotBody& read);
    Response withdraw(const Request& request);
    Response disconnect(const Request& request);
    Response directory(const Request& request);
    Response contact(const Request& request);
    std::optional<Directory> directoryOf(const QUuid& user) const;
    // The account's uploads in installation order.
    std::vector<Kept> sources(qint64 account) const;
    std::optional<Kept> source(qint64 account, const QUuid& installation) const;
    std::optional<Response> noRoom(qsizetype bytes) const;
    // Inside an open transaction: makes the source's records the `count` a snapshot holds, writing those
    // given (their texts, and their rows' values, as two JSON arrays) in their places and keeping the
    // others as they are; keeps which record shows each identifier and the account's count.
    void replaceRecords(const Directory& account, const QByteArray& order, const QByteArray& bodies,
                        const QByteArray& rows, qint64 count);
    // Moves the snapshots an earlier run kept, one text each, into rows.
    void migrate();

    StandInServer* server_ = nullptr;
    qsizetype totalBytes_ = 0;
    mutable std::optional<Account> read_;
    // What a snapshot read on the worker comes back to; gone with the module, and what it was read for
    // with it.
    QObject context_;
    // Destroyed first: it waits for the snapshot it reads.
    QThreadPool reader_;
};

} // namespace tessary::standin
