#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace tessary::standin {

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
    // A failing statement is a programming error of the stand-in: it is logged and the query is inactive.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const;
    bool transaction() const;
    bool commit() const;

    // The key a session token is kept under: its SHA-256, so the file never holds a usable token.
    static QString tokenKey(const QString& token);

private:
    void createSchema();

    QString connection_;
    bool open_ = false;
    QString error_;
};

} // namespace tessary::standin
