#pragma once

#include "StandInBackend/StandInDatabase.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QStringList>

namespace tessary::test {

// From now on every write to the table (or to any table) of the stand-in's database also writes 64 KiB
// to a table of its own, so that it needs pages the file does not have yet.
inline void growEveryWrite(const standin::StandInDatabase& db, const QString& onlyTable = {})
{
    ASSERT_TRUE(db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS filler (b BLOB)")).isActive());
    QStringList tables;
    QSqlQuery q = db.run(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name != 'filler'"));
    while (q.next())
        tables << q.value(0).toString();
    if (!onlyTable.isEmpty())
        tables = QStringList{onlyTable};
    ASSERT_FALSE(tables.isEmpty());
    for (const QString& table : tables)
        for (const char* change : {"INSERT", "UPDATE", "DELETE"})
            ASSERT_TRUE(db.run(QStringLiteral("CREATE TEMP TRIGGER \"full_%1_%2\" BEFORE %2 ON \"%1\" "
                                              "BEGIN INSERT INTO filler VALUES (zeroblob(65536)); END")
                                   .arg(table, QLatin1StringView(change)))
                            .isActive());
}

// From now on every write to the table (or to any table) of the stand-in's database needs pages the
// file may not grow by, as on a full disk: SQLite answers SQLITE_FULL. The limits live on this
// connection only, so the next run on the same file has room again.
inline void fillDisk(const standin::StandInDatabase& db, const QString& onlyTable = {})
{
    growEveryWrite(db, onlyTable);
    if (::testing::Test::HasFatalFailure())
        return;
    QSqlQuery pages = db.run(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.next());
    db.run(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value(0).toInt()));
}

// Room again, on the same connection; also lifts PRAGMA query_only.
inline void clearDisk(const standin::StandInDatabase& db)
{
    QStringList triggers;
    QSqlQuery q = db.run(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'trigger'"));
    while (q.next())
        triggers << q.value(0).toString();
    for (const QString& trigger : triggers)
        db.run(QStringLiteral("DROP TRIGGER temp.\"%1\"").arg(trigger));
    db.run(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    db.run(QStringLiteral("PRAGMA query_only = OFF"));
}

} // namespace tessary::test
