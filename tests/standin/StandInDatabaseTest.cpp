/*
 * Drives the database wrapper through writes that succeed, break a constraint or run out of room,
 * and checks what is left in the tables each time. Every test works on its own temporary file,
 * opened through a test disk that can be told to refuse growth or writing for one path. A write
 * reports failure by returning a value and success by returning none, so ASSERT_FALSE around a
 * write means that it worked. Transactions are tested by leaving their scope first and counting
 * rows afterwards.
 */
#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"
#include "tests/standin/TestDisk.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace tessary::test {
namespace {

using standin::StandInDatabase;
using standin::StandInTransaction;

// Returns -1 when the query gives no row, so a failed count cannot pass for an empty table. The
// table name is joined into the text because SQL cannot bind an identifier.
int count(const StandInDatabase& db, const QString& table)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return q.next() ? q.value(0).toInt() : -1;
}

QString detail(const standin::Response& response)
{
    return QJsonDocument::fromJson(response.body).object().value("detail").toString();
}

// A database file of its own with a few tables, on a disk the test can fill.
struct Scratch {
    Scratch()
    {
        EXPECT_TRUE(db.isOpen()) << db.errorText().toStdString();
        db.run(QStringLiteral("CREATE TABLE t (v TEXT NOT NULL UNIQUE)"));
        db.run(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
        // The deferred reference lets a child without a parent be inserted; SQLite objects only at
        // commit. That gives the tests a commit that fails after every statement has succeeded.
        db.run(QStringLiteral("CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    }
    // No page beyond the ones the file has: anything needing one more fails with SQLITE_FULL.
    void fill() const
    {
        // The cap is the file's present size, so it must be read at the moment of filling. Small
        // rows may still fit into pages that exist, which is why the tests insert big() to force
        // the failure.
        QSqlQuery pages = db.run(QStringLiteral("PRAGMA page_count"));
        ASSERT_TRUE(pages.next());
        db.run(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value(0).toInt()));
    }
    // Room for the statements, none for the pages the commit writes.
    void fillAtCommit() const { disk::stopGrowth(path()); }
    // Room again.
    void clear() const
    {
        // Undoes both ways of filling, so a caller need not know which one was used.
        disk::restore(path());
        db.run(QStringLiteral("PRAGMA max_page_count = 1000000"));
    }
    ~Scratch() { disk::restore(path()); }
    QString path() const { return dir.filePath(QStringLiteral("scratch.sqlite")); }
    // With SQLite's default pages of 4096 bytes, 20000 characters need about five pages, more than
    // the free space in one page could take.
    static QString big() { return QString(20000, u'x'); }
    // Opened through the disk, so that it can fill.
    static QString onTheTestDisk(const QString& path)
    {
        disk::install();
        return path;
    }
    // Must stay declared before db: path() reads it while db is being built, and in destruction
    // the database closes before its directory is removed.
    QTemporaryDir dir;
    StandInDatabase db{onTheTestDisk(path())};
};

TEST(StandInDatabase, AWriteThatFailsSaysWhyAndMapsToItsAnswer)
{
    Scratch s;
    ASSERT_FALSE(s.db.write(QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("a")}));
    // Starts at a value no update can report, so the 1 below must have been set by the write.
    int changed = -1;
    ASSERT_FALSE(s.db.write(QStringLiteral("UPDATE t SET v = ? WHERE v = ?"),
                            {QStringLiteral("b"), QStringLiteral("a")}, &changed));
    EXPECT_EQ(changed, 1);

    // The update turned 'a' into 'b', so this second 'b' breaks the UNIQUE rule. That is a
    // failure, but not one of space, hence 500 here and 507 further down.
    const auto duplicate = s.db.write(QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("b")});
    ASSERT_TRUE(duplicate);
    EXPECT_FALSE(duplicate->full());
    const standin::Response refused = standin::writeFailed(*duplicate);
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(detail(refused), QStringLiteral("The server could not save this."));
    EXPECT_TRUE(s.db.write(QStringLiteral("INSERT INTO nowhere VALUES (1)"))) << "a statement that cannot be prepared";

    s.fill();
    const auto full = s.db.write(QStringLiteral("INSERT INTO t VALUES (?)"), {Scratch::big()});
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->full()) << full->error.text().toStdString();
    const standin::Response noRoom = standin::writeFailed(*full);
    EXPECT_EQ(noRoom.status, 507);
    EXPECT_EQ(detail(noRoom), QStringLiteral("The server has no room to save this."));
    // Only the renamed row is left: neither the duplicate nor the big value got in.
    EXPECT_EQ(count(s.db, QStringLiteral("t")), 1);
}

TEST(StandInDatabase, ATransactionLandsWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        std::function<void(Scratch&)> body; // runs inside the transaction, after one good insert
        bool lands;
        bool full;
        // False where each statement succeeds and only the commit finds the trouble. It has no
        // effect on cases that land.
        bool knownBeforeCommit = true;
    };
    const std::vector<Case> cases = {
        {"every statement ran", [](Scratch& s) { s.db.run(QStringLiteral("INSERT INTO t VALUES ('two')")); }, true,
         false},
        {"a later statement failed",
         [](Scratch& s) {
             // The loop has already inserted 'one' in this transaction, so this breaks the UNIQUE
             // rule.
             s.db.run(QStringLiteral("INSERT INTO t VALUES ('one')"));
             // Skipped: it would otherwise land on its own if SQLite had already rolled back.
             s.db.run(QStringLiteral("INSERT INTO t VALUES ('three')"));
         },
         false, false},
        {"the disk filled",
         [](Scratch& s) {
             s.fill();
             // This fails for lack of pages. The short row after it could fit into an existing
             // page, so its absence shows that it was skipped.
             s.db.run(QStringLiteral("INSERT INTO t VALUES (?)"), {Scratch::big()});
             s.db.run(QStringLiteral("INSERT INTO t VALUES ('three')"));
         },
         false, true},
        {"the commit itself failed", [](Scratch& s) { s.db.run(QStringLiteral("INSERT INTO child VALUES (7)")); },
         false, false, false},
        {"the disk filled at commit",
         [](Scratch& s) {
             s.fillAtCommit();
             s.db.run(QStringLiteral("INSERT INTO t VALUES (?)"), {Scratch::big()});
         },
         false, true, false},
        {"a joined part was given up",
         [](Scratch& s) {
             // A second transaction on the same database joins the open one. This part goes out of
             // scope without a commit, which makes the whole fail although each insert succeeded.
             StandInTransaction part(s.db);
             s.db.run(QStringLiteral("INSERT INTO t VALUES ('two')"));
         },
         false, false},
        {"a joined part's statement failed",
         [](Scratch& s) {
             StandInTransaction part(s.db);
             s.db.run(QStringLiteral("INSERT INTO t VALUES ('one')"));
             // The part hears of it too, not only the whole.
             const auto failure = part.commit();
             ASSERT_TRUE(failure);
             EXPECT_FALSE(failure->full());
         },
         false, false},
        {"a joined part committed",
         [](Scratch& s) {
             StandInTransaction part(s.db);
             s.db.run(QStringLiteral("INSERT INTO t VALUES ('two')"));
             // The rows are counted only after the outer commit, which must land 'one' and 'two'
             // together.
             EXPECT_FALSE(part.commit());
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        std::optional<standin::WriteFailure> failure;
        {
            StandInTransaction transaction(s.db);
            s.db.run(QStringLiteral("INSERT INTO t VALUES ('one')"));
            c.body(s);
            // A failed statement shows up in failure() at once. For the disk that fills at commit,
            // lands and knownBeforeCommit are both false, so nothing may be reported yet and the
            // failure must come from commit() below.
            EXPECT_EQ(bool(transaction.failure()), !c.lands && c.knownBeforeCommit);
            failure = transaction.commit();
        }
        EXPECT_EQ(!failure, c.lands);
        if (failure) {
            EXPECT_EQ(failure->full(), c.full) << failure->error.text().toStdString();
        }
        // A case that lands holds 'one' and 'two'; one that fails must lose even the good first
        // insert.
        EXPECT_EQ(count(s.db, QStringLiteral("t")), c.lands ? 2 : 0);
        EXPECT_EQ(count(s.db, QStringLiteral("child")), 0);
        // The database goes on working after a failed transaction.
        s.clear();
        EXPECT_FALSE(s.db.write(QStringLiteral("INSERT INTO t VALUES ('after')")));
    }
}

TEST(StandInDatabase, ATransactionLeftWithoutCommitRollsBack)
{
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "after a failed statement" : "every statement ran");
        Scratch s;
        {
            StandInTransaction transaction(s.db);
            s.db.run(QStringLiteral("INSERT INTO t VALUES ('one')"));
            if (failed)
                s.db.run(QStringLiteral("INSERT INTO t VALUES ('one')"));
        }
        // The same connection would see its own uncommitted row, so 0 means the insert was really
        // undone.
        EXPECT_EQ(count(s.db, QStringLiteral("t")), 0);
        // What went wrong in it ended with it.
        EXPECT_FALSE(s.db.write(QStringLiteral("INSERT INTO t VALUES ('after')")));
        EXPECT_EQ(count(s.db, QStringLiteral("t")), 1);
    }
}

TEST(StandInDatabase, ADatabaseWhoseTablesCannotBeMadeIsNotOpenAndSaysWhy)
{
    disk::install();
    struct Case {
        const char* name;
        std::function<void(const QString& path)> disk;
        const char* why;
    };
    // The words looked for come from SQLite's own messages, "attempt to write a readonly database"
    // and "database or disk is full".
    const Case cases[] = {
        {"a file that may not be written", disk::openReadOnly, "readonly"},
        {"a disk without room", disk::stopGrowth, "full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
        // The fault is set for the path before any file exists there, so it strikes while the
        // tables are being made.
        c.disk(path);
        {
            const StandInDatabase db(path);
            EXPECT_FALSE(db.isOpen());
            EXPECT_TRUE(db.errorText().contains(QLatin1StringView(c.why))) << db.errorText().toStdString();
        }
        disk::restore(path);
        // The same path opens normally once the disk is restored, so the failed attempt must leave
        // nothing behind that blocks a later one.
        const StandInDatabase again(path);
        EXPECT_TRUE(again.isOpen()) << again.errorText().toStdString();
    }
}

} // namespace
} // namespace tessary::test
