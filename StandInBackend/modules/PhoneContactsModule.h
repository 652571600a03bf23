#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <QVariant>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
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
// everyone else.
//
// No change holds that thread for long either: an account's records carry the versions of the account
// they are live and shown in, and a change writes what it brings under the account's next version, in
// slices of their own with the thread free between them, while every read goes on at the version the
// account is at. Then one small transaction moves the account to it; the rows it replaced are deleted
// afterwards, in slices again. A change that does not land has what it wrote taken back, at the latest
// on the next open. An account's changes land one at a time, in the order they come.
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
    // Whether a change, or deleting what no version reads any more, is under way.
    bool writing() const { return !changes_.empty() || !slices_.empty(); }
    // Requests held back until released, by method.
    HeldAnswers held;
    // Called on the worker as it starts to read a snapshot's body: a test holds the reading there.
    std::function<void()> whileReading;
    // What a slice of a change does.
    enum class Step { records, shown, landing, cleaning };
    // Called on the stand-in's thread before each slice of a change with what it is to do; the change goes
    // on once `next` is called. A test holds a change there. Deleting the rows a change replaced goes on
    // regardless.
    std::function<void(Step, std::function<void()> next)> betweenSlices;
    // How many records, identifiers or rows to delete one step of a slice takes at most, and how long a
    // slice goes on taking steps: 0 takes one a slice.
    int recordsPerChunk = 128;
    int sliceMs = 20;

private:
    // A connected account's row: its number in the directory's tables, how many records it shows, and
    // the version of its records every read sees.
    struct Directory {
        qint64 id = 0;
        qint64 count = 0;
        qint64 version = 0;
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

    // Where a row stands in an account's records: its source's order, its place, the version it is live from.
    struct RowKey {
        QByteArray order;
        qint64 position = -1;
        qint64 from = -1;
    };
    // Rows no version of an account reads any more, deleted a slice at a time: those a change replaced in
    // one source, or every row of an account that is gone.
    struct Purge {
        qint64 account = 0;
        std::optional<QByteArray> order;
        std::optional<RowKey> done; // the last row deleted
    };
    // A change to one source's records, written in slices.
    struct Staging;
    using Change = std::function<void(std::function<void()> done)>;

    Response status(const QUuid& user);
    Response connect(const Request& request);
    void snapshot(const Request& request, Later later);
    // Starts writing a snapshot whose body was read off the thread against the records the source held at
    // `revision` of `generation`; reads the body again when the source has moved on to where it was sent
    // for.
    void keep(const Request& request, Later later, const QUuid& installation, const QUuid& generation, qint64 revision,
              std::shared_ptr<SnapshotBody> read, std::function<void()> done);
    void withdraw(const Request& request, Later later);
    Response disconnect(const Request& request);
    Response directory(const Request& request);
    Response contact(const Request& request);
    std::optional<Directory> directoryOf(const QUuid& user) const;
    // The account's uploads in installation order.
    std::vector<Kept> sources(qint64 account) const;
    std::optional<Kept> source(qint64 account, const QUuid& installation) const;
    std::optional<Response> noRoom(qsizetype bytes) const;

    // Runs `change` once every change to the user's directory that came before it is through; it calls
    // `done` when it is.
    void change(const QUuid& user, Change change);
    void nextChange(const QUuid& user);
    // A change answered at once, in its turn.
    void inTurn(const Request& request, Later later, std::function<Response(const Request&)> handler);
    // Writes the records of `body` over the source's, or none of a withdraw, in slices.
    void stage(const Request& request, Later later, std::function<void()> done, const QUuid& user,
               const Directory& account, const Kept& source, std::shared_ptr<SnapshotBody> body);
    // Runs `work` as a slice of its own: slices, of whatever change, run one at a time, with a moment
    // between them for everything else.
    void inSlice(std::function<void()> work);
    void nextSlice();
    // The slices of a staged change, one at a time, the thread free between them.
    void schedule(const std::shared_ptr<Staging>& staging);
    void slice(const std::shared_ptr<Staging>& staging);
    void land(const std::shared_ptr<Staging>& staging);
    // Answers the change, when anyone still waits, and takes back what it wrote.
    void abandon(const std::shared_ptr<Staging>& staging, std::optional<Response> answer);
    void clean(const std::shared_ptr<Staging>& staging);
    void finish(const std::shared_ptr<Staging>& staging);
    // Inside an open transaction, one slice's part of a change.
    void writeChunk(Staging& staging, qsizetype chunk);
    void retire(Staging& staging);
    void markShown(Staging& staging);
    // The identifiers of the rows the change wrote or replaced in places `from` to `to`.
    void touch(Staging& staging, qint64 from, qint64 to);
    // Inside an open transaction: writes a chunk of records as a source's rows live from `version`.
    void insertRows(qint64 account, const QByteArray& order, const QByteArray& bodies, const QByteArray& rows,
                    qint64 version);
    // The account's rows after `after` and up to `upTo`, within `order`'s source when given: a condition
    // and its values.
    static std::pair<QString, QVariantList> rowsOf(qint64 account, const std::optional<QByteArray>& order,
                                                   const std::optional<RowKey>& after,
                                                   const std::optional<RowKey>& upTo);
    // The key of the `count`th of those rows after `after`; none when fewer follow.
    std::optional<RowKey> keyAfter(qint64 account, const std::optional<QByteArray>& order,
                                   const std::optional<RowKey>& after, int count) const;
    void purge(qint64 account, std::optional<QByteArray> order);
    void purgeSlice();

    // Brings an earlier run's tables to this layout; the snapshots of the earliest, one text each, into rows.
    void moveLayout();
    void migrate();
    // On open: what no version reads is deleted, and what a change that did not land wrote is taken back.
    void settle();

    StandInServer* server_ = nullptr;
    qsizetype totalBytes_ = 0;
    mutable std::optional<Account> read_;
    // By user, the changes to come, the first one under way.
    std::map<QUuid, std::deque<Change>> changes_;
    std::deque<Purge> purges_;
    std::deque<std::function<void()>> slices_;
    // Accounts whose records may still hold what a change that did not land wrote: the next change of one
    // takes it back first.
    std::set<qint64> residue_;
    // What a snapshot read on the worker, and each slice, comes back to; gone with the module, and what it
    // was for with it.
    QObject context_;
    QTimer slicer_;
    // Destroyed first: it waits for the snapshot it reads.
    QThreadPool reader_;
};

} // namespace tessary::standin
