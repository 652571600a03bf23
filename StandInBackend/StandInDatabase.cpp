#include "StandInBackend/StandInDatabase.h"

#include "StandInBackend/StandInServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

#include <utility>

namespace tessary::standin {

bool WriteFailure::full() const
{
    // Extended result codes keep the primary one in their low byte.
    constexpr int sqliteFull = 13;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == sqliteFull;
}

Response writeFailed(const WriteFailure& failure)
{
    if (failure.full())
        return Response::error(507, QStringLiteral("The server has no room to save this."));
    return Response::error(500, QStringLiteral("The server could not save this."));
}

QVariant textOrNull(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

StandInDatabase::StandInDatabase(const QString& path)
    : connection_(QStringLiteral("standin-") + QUuid::createUuid().toString(QUuid::Id128))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    if (path.isEmpty()) {
        db.setDatabaseName(QStringLiteral(":memory:"));
    } else {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A new file is private from the start; an existing one keeps its own mode.
        if (!QFileInfo::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        db.setDatabaseName(path);
    }
    open_ = db.open();
    if (!open_) {
        error_ = db.lastError().text();
        return;
    }
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    createSchema();
}

StandInDatabase::~StandInDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

void StandInDatabase::createSchema()
{
    const char* statements[] = {
        "CREATE TABLE IF NOT EXISTS accounts ("
        " id TEXT PRIMARY KEY, email TEXT, email_key TEXT UNIQUE, phone TEXT UNIQUE,"
        " access_allowed INTEGER NOT NULL, notifications_enabled INTEGER NOT NULL, previews_enabled INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS sessions (token_key TEXT PRIMARY KEY, user_id TEXT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user_id)",
        "CREATE TABLE IF NOT EXISTS chats (chat_key TEXT PRIMARY KEY, session_id TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS messages ("
        " seq INTEGER PRIMARY KEY AUTOINCREMENT, chat_key TEXT NOT NULL, id TEXT NOT NULL, turn_id TEXT, json TEXT NOT "
        "NULL)",
        "CREATE INDEX IF NOT EXISTS messages_by_chat ON messages(chat_key, seq)",
        "CREATE INDEX IF NOT EXISTS messages_by_id ON messages(chat_key, id)",
        "CREATE INDEX IF NOT EXISTS messages_by_turn ON messages(chat_key, turn_id)",
        // The turn whose reply is being written, per chat, while it is.
        "CREATE TABLE IF NOT EXISTS running_turns (chat_key TEXT PRIMARY KEY, turn_id TEXT NOT NULL)",
        // The account's list of chats in the order they were started; rowid keeps that order.
        "CREATE TABLE IF NOT EXISTS chat_list ("
        " id TEXT PRIMARY KEY, user_id TEXT NOT NULL, title TEXT NOT NULL, is_main INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS chat_list_by_user ON chat_list(user_id)",
        "CREATE TABLE IF NOT EXISTS files ("
        " path TEXT PRIMARY KEY, owner TEXT NOT NULL, name TEXT NOT NULL, content_type TEXT NOT NULL, bytes BLOB NOT "
        "NULL)",
    };
    for (const char* sql : statements) {
        // A database without its tables cannot keep anything: it does not count as open.
        if (const auto failure = write(QString::fromLatin1(sql))) {
            open_ = false;
            error_ = failure->error.text();
            return;
        }
    }
}

QSqlQuery StandInDatabase::run(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // After a failure SQLite may have rolled the transaction back itself: what followed would land
    // on its own, outside it.
    if (transactionFailure_)
        return query;
    if (!query.prepare(sql)) {
        qWarning("[StandIn] SQL prepare failed: %s", qPrintable(query.lastError().text()));
        fail(query.lastError());
        return query;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning("[StandIn] SQL failed: %s", qPrintable(query.lastError().text()));
        fail(query.lastError());
    }
    return query;
}

std::optional<WriteFailure> StandInDatabase::write(const QString& sql, const QVariantList& values,
                                                   int* rowsAffected) const
{
    if (transactionFailure_)
        return transactionFailure_;
    const QSqlQuery query = run(sql, values);
    if (!query.isActive())
        return WriteFailure{query.lastError()};
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return std::nullopt;
}

void StandInDatabase::fail(const QSqlError& error) const
{
    if (transactionDepth_ > 0 && !transactionFailure_)
        transactionFailure_ = WriteFailure{error};
}

bool StandInDatabase::transaction() const
{
    return QSqlDatabase::database(connection_, false).transaction();
}

bool StandInDatabase::commit() const
{
    return QSqlDatabase::database(connection_, false).commit();
}

std::optional<WriteFailure> StandInDatabase::control(const char* statement) const
{
    // Run as a statement of its own, not through QSqlDatabase::commit(): the driver's error for that
    // keeps SQLite's message but not its code, and a full disk found at COMMIT would read as any failure.
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (query.exec(QLatin1StringView(statement)))
        return std::nullopt;
    return WriteFailure{query.lastError()};
}

StandInTransaction::StandInTransaction(const StandInDatabase& database) : database_(database)
{
    if (database_.transactionDepth_++ > 0)
        return;
    if (const auto failure = database_.control("BEGIN")) {
        qWarning("[StandIn] SQL begin failed: %s", qPrintable(failure->error.text()));
        database_.fail(failure->error);
    }
}

StandInTransaction::~StandInTransaction()
{
    if (done_)
        return;
    if (--database_.transactionDepth_ > 0) {
        // A joined part given up: the whole must not land without it.
        database_.fail(QSqlError(QStringLiteral("A part of the change was given up.")));
        return;
    }
    (void)database_.control("ROLLBACK");
    database_.transactionFailure_.reset();
}

std::optional<WriteFailure> StandInTransaction::commit()
{
    if (done_)
        return std::nullopt;
    done_ = true;
    if (--database_.transactionDepth_ > 0)
        return database_.transactionFailure_;
    std::optional<WriteFailure> failure = std::exchange(database_.transactionFailure_, std::nullopt);
    if (!failure) {
        failure = database_.control("COMMIT");
        if (failure)
            qWarning("[StandIn] SQL commit failed: %s", qPrintable(failure->error.text()));
    }
    // SQLite may have rolled back already; a second rollback only finds nothing to do.
    if (failure)
        (void)database_.control("ROLLBACK");
    return failure;
}

QString StandInDatabase::tokenKey(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace tessary::standin
