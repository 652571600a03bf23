#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

namespace tessary::standin {

struct Response;

// A statement that did not land, with SQLite's error.
struct WriteFailure {
    QSqlError error;
    // SQLITE_FULL: no room left on the disk (or under the database's page limit).
    bool full() const;
};

// The answer to a request whose write did not land: 507 "The server has no room to save this." for a
// full disk, 500 "The server could not save this." otherwise.
Response writeFailed(const WriteFailure& failure);

// A text to bind, NULL when there is none.
QVariant textOrNull(const std::optional<QString>& text);

// The stand-in's durable state: accounts, sessions and conversations in SQLite. A file keeps them
// across runs; without a path the database lives in memory and ends with the server.
class StandInDatabase {
public:
    explicit StandInDatabase(const QString& path = QString());
    ~StandInDatabase();
    StandInDatabase(const StandInDatabase&) = delete;
    StandInDatabase& operator=(const StandInDatabase&) = delete;

    bool isOpen() const { return open_; }
    const QString& errorText() const { return error_; }

    // Runs one statement with its values bound in order; the query is positioned before the first row.
    // A failing statement is logged and the query is inactive. Inside a transaction that has already
    // failed nothing runs: the query is inactive and the transaction's commit answers the failure.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const;
    // Runs one statement that writes; none when it landed. `rowsAffected`, when given, receives the
    // number of rows it changed.
    [[nodiscard]] std::optional<WriteFailure> write(const QString& sql, const QVariantList& values = {},
                                                    int* rowsAffected = nullptr) const;
    // Plain BEGIN and COMMIT, unchecked; StandInTransaction is the checked form.
    bool transaction() const;
    bool commit() const;

    // The key a session token is kept under: its SHA-256, so the file never holds a usable token.
    static QString tokenKey(const QString& token);

private:
    friend class StandInTransaction;
    void createSchema();
    void fail(const QSqlError& error) const;
    // BEGIN, COMMIT or ROLLBACK; the failure with SQLite's own code, or none.
    std::optional<WriteFailure> control(const char* statement) const;

    QString connection_;
    bool open_ = false;
    QString error_;
    mutable int transactionDepth_ = 0;
    // The first failure inside the open transaction.
    mutable std::optional<WriteFailure> transactionFailure_;
};

// One transaction on the stand-in's database, rolled back unless committed. Every statement run on the
// database while it is open belongs to it; after the first that fails the rest are skipped and commit()
// answers that failure. One opened while another is open joins it: only the outermost commits, and a
// joined one left without commit() makes the outer one roll back.
//
//     StandInTransaction transaction(db);
//     db.run(...); db.run(...);
//     if (const auto failure = transaction.commit())
//         return writeFailed(*failure);
//     // only now count, cache and answer what was written
class StandInTransaction {
public:
    explicit StandInTransaction(const StandInDatabase& database);
    ~StandInTransaction();
    StandInTransaction(const StandInTransaction&) = delete;
    StandInTransaction& operator=(const StandInTransaction&) = delete;

    // None when everything landed and (for the outermost) the commit succeeded; otherwise it has rolled back.
    [[nodiscard]] std::optional<WriteFailure> commit();
    // The failure commit() will answer, once one is known.
    std::optional<WriteFailure> failure() const { return database_.transactionFailure_; }

private:
    const StandInDatabase& database_;
    bool done_ = false;
};

} // namespace tessary::standin
