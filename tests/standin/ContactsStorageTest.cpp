// Saved contacts and the synced directory on the database file: what is answered is what is kept, on a
// full disk, across a kill and across the move from an earlier run's layout.
#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/standin/FullDisk.h"
#include "tests/standin/TestDisk.h"
#include "tests/support/Http.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <map>

namespace tessary::test {
namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Both headers go on every request that uses this list, GET and DELETE included, so one list
// serves a whole test. The session is kept in the database file, which is why a list made in one
// run is still accepted by the next run on the same path.
Headers headersFor(const QString& token)
{
    return {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}};
}

// One run of the stand-in on its database file.
struct StandInOnFile {
    // One object is one run: building it opens the file and destroying it ends the run. The tests
    // put the first run in a block of its own so that it is gone before the next one opens the
    // same path.
    explicit StandInOnFile(const QString& path) : server(open(path))
    {
        // Port 0 lets the system pick a free port, so runs that follow each other do not compete
        // for one. Requests take the address from baseUrl(), which is why listening comes before
        // any send.
        port = server->listenLoopback(0);
        // Twenty seeded contacts take the ids c1 to c20, so the first contact a test makes is c21.
        // The tests count on this in their ids and page offsets, and it has to be set before the
        // first request.
        contacts().seededSaved = 20;
    }
    // The path is joined to the base address as text and parsed as a URL, so the caller must
    // percent-encode what would split it: the record large/0 is asked for as large%2F0.
    HttpResult send(const QByteArray& method, const QString& path, const Headers& headers,
                    const QByteArray& body = {}) const
    {
        return http(method, QUrl(server->baseUrl().toString() + path), body, headers);
    }
    // Connects the installation to the directory: its generation, empty when refused.
    QString connect(const Headers& headers, const QUuid& installation) const
    {
        const auto connected = send(
            "POST", QStringLiteral("/api/v1/contacts/connect"), headers,
            QJsonDocument(QJsonObject{{"installation_id", uuidUpper(installation)}}).toJson(QJsonDocument::Compact));
        // The answer lists the sources of the account, which may be several, so the one of this
        // installation is picked out by its id. A refusal has no sources, the loop does not run
        // and the empty string is returned.
        for (const QJsonValue& source : connected.json().value("sources").toArray())
            if (source.toObject().value("installation_id").toString() == uuidUpper(installation))
                return source.toObject().value("generation").toString();
        return {};
    }
    // The generation must be the one connect() returned for the same installation. The tests send
    // revision 0 first and count up from there; a snapshot that was refused or killed does not use
    // up its revision, so the same number is sent again.
    HttpResult upload(const Headers& headers, const QUuid& installation, const QString& generation,
                      const QJsonArray& contacts, int revision) const
    {
        return send("POST", "/api/v1/contacts/sources/" + uuidUpper(installation) + "/snapshot", headers,
                    QJsonDocument(QJsonObject{{"generation", generation},
                                              {"revision", revision},
                                              {"access", "full"},
                                              {"contacts", contacts}})
                        .toJson(QJsonDocument::Compact));
    }
    // The name of the record the directory shows for the identifier.
    QString shownName(const Headers& headers, const QString& identifier) const
    {
        // An answer without a name, such as a 404, gives an empty string and not a failure. The
        // identifier goes into the path unescaped, so this is for identifiers without a slash.
        return send("GET", "/api/v1/contacts/directory/" + identifier, headers).json().value("name").toString();
    }
    standin::ContactsModule& contacts() { return server->module<standin::ContactsModule>(); }
    standin::PhoneContactsModule& directory() { return server->module<standin::PhoneContactsModule>(); }
    const standin::StandInDatabase& database() { return server->database(); }
    // Its files on the disk the test controls.
    static std::unique_ptr<standin::StandInServer> open(const QString& path)
    {
        // The test's disk has to be in place before the server opens its database, so both happen
        // here, in the call that initialises the server member, and not in the constructor's body.
        disk::install();
        return std::make_unique<standin::StandInServer>(nullptr, path);
    }

    std::unique_ptr<standin::StandInServer> server;
    quint16 port = 0;
};

// The file may grow by `pages` more pages, as a disk with that little room left. The limit is this
// connection's: the next run on the file has room again.
void leaveRoomFor(const standin::StandInDatabase& db, int pages)
{
    QSqlQuery count = db.run(QStringLiteral("PRAGMA page_count"));
    // A fatal assertion returns from this helper only and the calling test goes on. The limit
    // would then not be set, and the test would fail later for want of a refusal.
    ASSERT_TRUE(count.next());
    // With 40 pages in the file and room for 6, the limit becomes 46, and the write that needs a
    // 47th page fails as on a full disk.
    db.run(QStringLiteral("PRAGMA max_page_count = %1").arg(count.value(0).toInt() + pages));
}

// Every field is present, even when empty, because the tests compare the records the directory
// returns with the ones sent as whole JSON values. A field left out here but filled in by the
// server would make them differ.
QJsonObject record(const QString& identifier, const QString& name)
{
    return QJsonObject{{"identifier", identifier},
                       {"name", name},
                       {"given_name", ""},
                       {"family_name", ""},
                       {"nickname", ""},
                       {"company", ""},
                       {"phones", QJsonArray{}},
                       {"emails", QJsonArray{}},
                       {"addresses", QJsonArray{}},
                       {"relationships", QJsonArray{}}};
}

// Contacts saved until the disk is full: each one answered 201 was kept and reads back, in this run and
// the next, no id is answered twice, and once there is room again the next id is one never answered.
TEST(ContactsStorage, OnAFullDiskOnlyWhatIsKeptIsAnswered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    std::map<QString, QString> answered; // id, name
    // Filled in only after sign-in. The lambdas below hold it by reference, so they send the
    // headers as they are when called, not as they were when the lambdas were made.
    Headers headers;
    const auto readsBack = [&](const StandInOnFile& run) {
        for (const auto& [id, name] : answered) {
            const auto kept = run.send("GET", "/api/v1/people/" + id, headers);
            EXPECT_EQ(kept.status, 200) << id.toStdString();
            EXPECT_EQ(kept.json().value("name").toString(), name) << id.toStdString();
        }
    };
    // Sends one new contact and notes it as answered only on a 201. The long notes use up the
    // little room left within a few saves. The answer is returned whatever its status, so that the
    // caller can judge a refusal.
    const auto saveNew = [&](const StandInOnFile& run, const QString& name) {
        const auto made = run.send(
            "POST", QStringLiteral("/api/v1/contacts/saved"), headers,
            QJsonDocument(QJsonObject{{"name", name}, {"notes", QString(1500, u'n')}}).toJson(QJsonDocument::Compact));
        if (made.status == 201) {
            const QString id = made.json().value("id").toString();
            // Checked before the map is written: the assignment below would replace the earlier
            // name and so hide that the id had been given out before.
            EXPECT_FALSE(answered.contains(id)) << id.toStdString() << " answered twice";
            answered[id] = name;
        }
        return made;
    };
    {
        StandInOnFile first(path);
        const QString token = first.server->accounts().signIn(QStringLiteral("+15551240000"));
        headers = headersFor(token);
        const QUuid user = *first.server->accounts().userForToken(token);
        // The limit comes after sign-in, so the session and its account are already on disk and
        // the room that is left goes to the contacts.
        leaveRoomFor(first.database(), 6);
        int refused = 0;
        // Going on to a third refusal also tries saves that come after a refused one, where a
        // wrong id or count would show. The bound of 400 ends the loop if the disk never fills,
        // and the check after it then fails.
        for (int n = 0; n < 400 && refused < 3; ++n) {
            const auto made = saveNew(first, QStringLiteral("Kept %1").arg(n));
            if (made.status != 201) {
                ASSERT_EQ(made.status, 507) << made.body.toStdString();
                EXPECT_EQ(made.json().value("detail").toString(),
                          QStringLiteral("The server has no room to save this."));
                ++refused;
            }
        }
        ASSERT_EQ(refused, 3);
        // At least two saves must have landed before the disk was full, or the checks on what was
        // kept would prove next to nothing.
        ASSERT_GE(answered.size(), 2u);
        readsBack(first);
        // Nothing refused is counted: the account's count is what its contacts take.
        EXPECT_EQ(first.contacts().account(user).savedBytes, first.contacts().totalSavedBytes());
        // Kept as the measure for the edit below: a refused edit must not change the total,
        // neither by its new size nor by taking off the old one.
        const qsizetype counted = first.contacts().totalSavedBytes();
        // An edit that finds no room leaves the contact as it was.
        const QString edited = answered.begin()->first;
        // 64 KiB of notes cannot fit in what is left. The name changes too, while the map keeps
        // the old one, so the next readsBack would show an edit that was kept in part. Version 1
        // is that of a contact never edited.
        const auto grown = first.send(
            "PATCH", "/api/v1/contacts/saved/" + edited, headers,
            QJsonDocument(QJsonObject{{"name", "Grown"}, {"notes", QString(64 * 1024, u'g')}, {"version", 1}})
                .toJson(QJsonDocument::Compact));
        EXPECT_EQ(grown.status, 507);
        EXPECT_EQ(first.contacts().totalSavedBytes(), counted);

        clearDisk(first.database());
        // Goes through saveNew, so the id is held against every id answered before the disk was
        // full. An id counter that slipped back at a refusal would be caught here.
        ASSERT_EQ(saveNew(first, QStringLiteral("After")).status, 201);
        readsBack(first);
    }
    StandInOnFile second(path);
    readsBack(second);
    ASSERT_EQ(saveNew(second, QStringLiteral("Next run")).status, 201);
    // Offset 20 skips the seeded contacts, so only the ones made in the test remain, the one of
    // this run among them. A refused save that had left a row behind would make this page longer
    // than the map.
    EXPECT_EQ(http("GET", QUrl(second.server->baseUrl().toString() + "/api/v1/contacts/saved?offset=20"), {}, headers)
                  .json()
                  .value("contacts")
                  .toArray()
                  .size(),
              qsizetype(answered.size()));
}

// A removal that finds no room leaves the contact and the room it is counted for, in this run and the
// next; with room again it goes.
TEST(ContactsStorage, ARemovalOnAFullDiskLeavesTheContactAndItsRoom)
{
    // Each case pairs a kind of contact with a moment of failure: the disk is full before the
    // removal starts, or the room runs out only when the removal is committed. Both kinds of
    // contact are tried at both moments.
    struct Case {
        const char* name;
        bool seeded; // a seeded contact is removed by a mark of its own
        bool atCommit;
    };
    for (const Case c :
         {Case{"a contact made, full disk", false, false}, Case{"a seeded one, full disk", true, false},
          Case{"a contact made, full at commit", false, true}, Case{"a seeded one, full at commit", true, true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
        Headers headers;
        // One of the twenty seeded contacts. The cases that are not seeded replace it with the id
        // of the contact they make.
        QString id = QStringLiteral("c3");
        qsizetype counted = 0;
        {
            StandInOnFile first(path);
            headers = headersFor(first.server->accounts().signIn(QStringLiteral("+15551240004")));
            // Made in the seeded cases too, so that the account has a stored contact and a count
            // above zero to compare in each case.
            const auto made = first.send("POST", QStringLiteral("/api/v1/contacts/saved"), headers,
                                         R"({"name":"Stays","notes":"a contact of some size"})");
            ASSERT_EQ(made.status, 201);
            if (!c.seeded)
                id = made.json().value("id").toString();
            // Taken before the disk is filled, since this is the value that must survive the
            // refused removal, both in memory and on the file.
            counted = first.contacts().totalSavedBytes();
            if (c.atCommit) {
                growEveryWrite(first.database());
                disk::stopGrowth(path);
            } else {
                fillDisk(first.database());
            }
            // A fatal failure inside a helper ends only the helper. This check stops the test
            // there, before it judges a removal on a disk that was never filled.
            ASSERT_FALSE(HasFatalFailure());
            // Neither contact has been edited, so version 1 is right for both, and the refusal
            // comes from the disk and not from a version that does not match.
            const auto refused = first.send("DELETE", "/api/v1/contacts/saved/" + id + "?version=1", headers);
            EXPECT_EQ(refused.status, 507) << refused.body.toStdString();
            EXPECT_EQ(refused.json().value("detail").toString(),
                      QStringLiteral("The server has no room to save this."));
            EXPECT_EQ(first.contacts().totalSavedBytes(), counted);
            EXPECT_EQ(first.send("GET", "/api/v1/people/" + id, headers).status, 200);
        }
        // Done between the runs: the first has closed the file at the end of its block, and the
        // second must open it with room to write.
        disk::restore(path);
        StandInOnFile second(path);
        // Read before any request, so the count comes from what the file holds and not from what a
        // request has worked out.
        EXPECT_EQ(second.contacts().totalSavedBytes(), counted);
        EXPECT_EQ(second.send("GET", "/api/v1/people/" + id, headers).status, 200);
        // The same removal with the same version now lands, which shows that the refused one
        // neither raised the version nor left a half-made mark in the way.
        EXPECT_EQ(second.send("DELETE", "/api/v1/contacts/saved/" + id + "?version=1", headers).status, 204);
        EXPECT_EQ(second.send("GET", "/api/v1/people/" + id, headers).status, 404);
    }
}

// What an account is counted for, read from what its rows hold: each contact's texts and a row's share,
// and the account's own row.
qsizetype storedBytes(const standin::StandInDatabase& db, const QUuid& user)
{
    // The casts make length() count bytes: on text it counts characters, so "Zoë" would be 3 and
    // not the 4 bytes it takes in UTF-8. SUM skips a null text, but COUNT(*) still counts its row.
    QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(length(CAST(json AS BLOB))), 0)"
                                        " + COALESCE(SUM(length(CAST(search AS BLOB))), 0)"
                                        " FROM saved_contact_rows WHERE user_id = ?"),
                         {uuidLower(user)});
    // No count can be -1, so a query that failed makes the comparison fail instead of passing as
    // zero.
    if (!q.next())
        return -1;
    return (q.value(0).toLongLong() + 1) * standin::ContactsModule::rowBytes + q.value(1).toLongLong();
}

// Whatever is saved over, made or removed, the owner's card among them, is counted as it is stored.
TEST(ContactsStorage, EachContactIsCountedAsItIsStored)
{
    QTemporaryDir dir;
    StandInOnFile run(dir.filePath(QStringLiteral("standin.sqlite")));
    const QString token = run.server->accounts().signIn(QStringLiteral("+15551240005"));
    const Headers headers = headersFor(token);
    const QUuid user = *run.server->accounts().userForToken(token);
    struct Step {
        const char* method;
        const char* path;
        QByteArray body;
        int status;
    };
    // The order matters. The second edit of the owner's card needs the version the first one left,
    // and c21 is the id the POST gets after twenty seeded contacts, so it can be removed only
    // after that. Between them the steps make a text longer, make it shorter, change and remove
    // seeded contacts and remove a made one.
    const Step steps[] = {
        {"PATCH", "/api/v1/contacts/saved/owner", R"({"name":"Émile Ørsted","notes":"über","version":1})", 200},
        {"PATCH", "/api/v1/contacts/saved/owner", R"({"name":"Ém","version":2})", 200},
        {"POST", "/api/v1/contacts/saved",
         R"({"name":"Zoë","phones":[{"label":"mobile","value":"+1 555 0100"}],"notes":"ß"})", 201},
        {"PATCH", "/api/v1/contacts/saved/c2", R"({"name":"Bram Ålund","version":1})", 200},
        {"DELETE", "/api/v1/contacts/saved/c4?version=1", {}, 204},
        {"DELETE", "/api/v1/contacts/saved/c21?version=1", {}, 204},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.method) + " " + step.path);
        const auto answer = run.send(step.method, QString::fromLatin1(step.path), headers, step.body);
        ASSERT_EQ(answer.status, step.status) << answer.body.toStdString();
        // Checked after each step and not just at the end, so that two wrong counts cannot cancel
        // out. There is only one account, so its count and the total must both equal the stored
        // size.
        EXPECT_EQ(run.contacts().account(user).savedBytes, storedBytes(run.database(), user));
        EXPECT_EQ(run.contacts().totalSavedBytes(), storedBytes(run.database(), user));
    }
}

// Rows of the account in the directory's tables: its records, and their texts.
std::pair<qint64, qint64> directoryRows(const standin::StandInDatabase& db, const QUuid& user)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*), COUNT(b.id) FROM phone_directory_records r"
                                        " JOIN phone_directory_accounts a ON a.id = r.account"
                                        " LEFT JOIN phone_directory_bodies b ON b.id = r.body WHERE a.user_id = ?"),
                         {uuidLower(user)});
    return q.next() ? std::pair(q.value(0).toLongLong(), q.value(1).toLongLong()) : std::pair(-1LL, -1LL);
}

// Counts the whole table, whoever the rows belong to, and so also finds rows that no account or
// record points to, which directoryRows cannot see. A table name cannot be bound as a value, so it
// is joined into the statement; pass only fixed names.
qint64 rowsOf(const standin::StandInDatabase& db, const char* table)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    return q.next() ? q.value(0).toLongLong() : -1;
}

// A snapshot whose write does not land whole, at whichever slice it stopped, is answered with an error and
// leaves the directory, its counts and the source's revision as they were, in this run and the next;
// what it wrote is taken back by the account's next change at the latest, which lands whole.
TEST(ContactsStorage, ASnapshotThatIsNotKeptLeavesTheDirectoryAsItWas)
{
    using Step = standin::PhoneContactsModule::Step;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    // 400 records with names of 1000 characters need far more room than the cases leave. In chunks
    // of 64 they take seven, six full ones and one of 16, so a stop at the second or third slice
    // still falls within the records.
    QJsonArray large;
    for (int n = 0; n < 400; ++n)
        large.append(record(QStringLiteral("large/%1").arg(n), QString(1000, u'l')));
    // A small snapshot fits where the first one was: only the last steps find no room.
    const QJsonArray small{record("large/0", "Cleo"), record("b", "Bram")};
    // One way for a write to fail. Without a step in "at", the fill runs before the upload starts;
    // with one, it runs when the write comes to that step for the nth time. A full disk is
    // answered 507, and a database that refuses writes 500.
    struct Case {
        const char* name;
        std::function<void(const standin::StandInDatabase&)> fill;
        std::optional<Step> at = {}; // the fill comes before this slice of the write, not before the upload
        int nth = 1;
        QJsonArray contacts = {};
        int status = 507;
    };
    const Case cases[] = {
        {"no room for the records", [](const auto& db) { leaveRoomFor(db, 2); }, {}, 1, large},
        {"no room halfway through the records", [](const auto& db) { fillDisk(db, "phone_directory_bodies"); },
         Step::records, 3, large},
        {"no room while marking what shows", [](const auto& db) { fillDisk(db, "phone_directory_records"); },
         Step::shown, 2, large},
        {"no room for the source's change",
         [](const auto& db) { fillDisk(db, "phone_directory_sources"); },
         {},
         1,
         small},
        {"no room for the account's count",
         [](const auto& db) { fillDisk(db, "phone_directory_accounts"); },
         {},
         1,
         small},
        {"the database refuses writes",
         [](const auto& db) { db.run(QStringLiteral("PRAGMA query_only = ON")); },
         {},
         1,
         small,
         500},
        {"the database refuses writes halfway",
         [](const auto& db) { db.run(QStringLiteral("PRAGMA query_only = ON")); }, Step::records, 2, large, 500},
    };
    // What is needed to ask for this account again once its run is over. The vector keeps one for
    // each case, so the second run can check them all against the last answers of the first.
    struct Account {
        Headers headers;
        QUuid user;
        QUuid installation;
        QString generation;
        QByteArray status; // as the last snapshot left it
        QByteArray directory;
    };
    std::vector<Account> accounts;
    const auto upload = [](const StandInOnFile& run, const Account& account, const QJsonArray& contacts, int revision) {
        return run.upload(account.headers, account.installation, account.generation, contacts, revision);
    };
    // Called twice for each account: before the failing upload, to know what must stay, and after
    // the upload that lands, to know what the next run must answer. The bodies are kept as bytes,
    // so any difference counts.
    const auto read = [](const StandInOnFile& run, Account& account) {
        account.status = run.send("GET", QStringLiteral("/api/v1/contacts"), account.headers).body;
        account.directory = run.send("GET", QStringLiteral("/api/v1/contacts/directory"), account.headers).body;
    };
    {
        StandInOnFile first(path);
        // One step a slice: each case stops the write at a slice of its own.
        first.directory().recordsPerChunk = 64;
        first.directory().sliceMs = 0;
        int phone = 0;
        for (const Case& c : cases) {
            // An account of its own, holding a snapshot of two.
            Account account;
            // The number is padded to two digits, so the cases sign in as +15551240100,
            // +15551240101 and so on, each with an account of its own that starts with an empty
            // directory.
            const QString token =
                first.server->accounts().signIn(QStringLiteral("+155512401%1").arg(phone++, 2, 10, QLatin1Char('0')));
            account.headers = headersFor(token);
            account.user = *first.server->accounts().userForToken(token);
            account.installation = QUuid::createUuid();
            account.generation = first.connect(account.headers, account.installation);
            ASSERT_FALSE(account.generation.isEmpty()) << c.name;
            // Neither record is among the large ones, so finding large/0 later can only mean that
            // part of the refused snapshot shows.
            ASSERT_EQ(upload(first, account, {record("a", "Ada"), record("b", "Bram")}, 0).status, 200) << c.name;
            read(first, account);
            // These two cover the whole directory and not just this account, and each case adds to
            // them, so they are read again each time, after the account's first snapshot.
            const qsizetype bytes = first.directory().totalBytes();
            const int accepted = first.directory().snapshotsAccepted;

            // What the cases before freed would leave the full disk room.
            ASSERT_TRUE(first.database().run(QStringLiteral("VACUUM")).isActive());
            int seen = 0;
            if (c.at) {
                // The hook stands between the slices and the write goes on only when it calls
                // next(), so it must do so each time, also after the fill. The count makes sure
                // that the disk is filled just once.
                first.directory().betweenSlices = [&](Step step, std::function<void()> next) {
                    if (step == *c.at && ++seen == c.nth)
                        c.fill(first.database());
                    next();
                };
            } else {
                c.fill(first.database());
            }
            const auto refused = upload(first, account, c.contacts, 1);
            EXPECT_EQ(refused.status, c.status) << c.name << ": " << refused.body.toStdString();
            // Holds for both kinds of case. With a step set, the count must have reached nth;
            // without one, it stays 0 and nth is 1, so both sides are false. It catches an upload
            // that failed before the slice it was meant to fail at.
            EXPECT_EQ(seen >= c.nth, c.at.has_value()) << c.name << ": stopped before the slice";
            // The hook refers to the count and the case of this turn of the loop. It must be gone
            // before the next upload, and before those variables are.
            first.directory().betweenSlices = {};
            // What it wrote is taken back, or stays where the disk has no room for that either.
            ASSERT_TRUE(waitUntil([&] { return !first.directory().writing(); })) << c.name;
            // Comes after the wait, so that taking back what was written also has to cope with the
            // full disk. With room given back sooner, the cases would not try that.
            clearDisk(first.database());
            EXPECT_EQ(first.send("GET", QStringLiteral("/api/v1/contacts"), account.headers).body, account.status)
                << c.name;
            EXPECT_EQ(first.send("GET", QStringLiteral("/api/v1/contacts/directory"), account.headers).body,
                      account.directory)
                << c.name;
            EXPECT_EQ(first.send("GET", QStringLiteral("/api/v1/contacts/directory/large%2F0"), account.headers).status,
                      404)
                << c.name;
            EXPECT_EQ(first.directory().totalBytes(), bytes) << c.name;
            EXPECT_EQ(first.directory().snapshotsAccepted, accepted) << c.name;

            // With room again the next snapshot lands whole, and only its rows stay.
            ASSERT_EQ(upload(first, account, small, 1).status, 200) << c.name;
            const QJsonObject page =
                first.send("GET", QStringLiteral("/api/v1/contacts/directory"), account.headers).json();
            EXPECT_EQ(page.value("contacts").toArray(), small) << c.name;
            EXPECT_EQ(page.value("count").toInteger(), 2) << c.name;
            // Waited for and not checked at once, since the rows this snapshot replaces may go
            // only after it has been answered. In the end just the two records and their texts
            // remain.
            EXPECT_TRUE(waitUntil([&] { return directoryRows(first.database(), account.user) == std::pair(2LL, 2LL); }))
                << c.name;
            read(first, account);
            accounts.push_back(account);
        }
    }
    StandInOnFile second(path);
    for (const Account& account : accounts) {
        EXPECT_EQ(second.send("GET", QStringLiteral("/api/v1/contacts"), account.headers).body, account.status);
        EXPECT_EQ(second.send("GET", QStringLiteral("/api/v1/contacts/directory"), account.headers).body,
                  account.directory);
    }
    // Seven cases with two records each make 14 rows in each table. These counts cover the whole
    // table, so they also catch leftovers of a refused snapshot that belong to no visible record.
    EXPECT_EQ(rowsOf(second.database(), "phone_directory_records"), qint64(2 * accounts.size()));
    EXPECT_EQ(rowsOf(second.database(), "phone_directory_bodies"), qint64(2 * accounts.size()));
    // Each account's last kept snapshot was revision 1, so 2 is the next. It is the same large
    // snapshot that some of the cases could not keep, and it now lands whole.
    const auto taken = upload(second, accounts.front(), large, 2);
    ASSERT_EQ(taken.status, 200);
    EXPECT_EQ(taken.json().value("count").toInteger(), 400);
}

// The child run of the kill test below finds the database, the session and the source its parent made.
constexpr const char* killedSnapshot = "TESSARY_TEST_KILLED_SNAPSHOT";

// A snapshot killed while it is written leaves nothing of it: the next run reads the directory, its counts
// and the source as they were, holds no row of what was written, and takes the next snapshot whole.
TEST(ContactsStorage, ASnapshotKilledWhileItIsWrittenLeavesNothingOfIt)
{
    using Step = standin::PhoneContactsModule::Step;
    // In this style the child is the test program started afresh, which runs this test again from
    // the top up to EXPECT_EXIT. It shares no variables with the parent, so what it needs has to
    // travel in the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    // When the variable is not set, splitting the empty string gives a list of one, so the size
    // tells the runs apart: four parts in the child, one in the parent.
    const QStringList given = qEnvironmentVariable(killedSnapshot).split(u'\n');
    QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    Headers headers;
    QUuid installation;
    QString generation;
    QByteArray status;
    QByteArray directory;
    qsizetype bytes = 0;
    // Starts with a new text for b, which the directory already holds, so the kill also falls on a
    // record being replaced and not only on new ones. With the 400 others that makes 401.
    QJsonArray large{record("b", "Bram, written again")};
    for (int n = 0; n < 400; ++n)
        large.append(record(QStringLiteral("large/%1").arg(n), QString(100, u'l')));
    const auto upload = [&](const StandInOnFile& run, const QJsonArray& contacts, int revision) {
        return run.upload(headers, installation, generation, contacts, revision);
    };
    if (given.size() == 4) {
        // The child has made a temporary directory of its own above, but it has to work on the
        // parent's file.
        path = given[0];
        headers = headersFor(given[1]);
        installation = QUuid(given[2]);
        generation = given[3];
    } else {
        // The parent's run must end with this block: the child opens the same file, and the
        // answers taken here are what the run after the kill is compared with.
        StandInOnFile first(path);
        const QString token = first.server->accounts().signIn(QStringLiteral("+15551240004"));
        headers = headersFor(token);
        installation = QUuid::createUuid();
        generation = first.connect(headers, installation);
        ASSERT_FALSE(generation.isEmpty());
        ASSERT_EQ(upload(first, {record("a", "Ada"), record("b", "Bram")}, 0).status, 200);
        status = first.send("GET", QStringLiteral("/api/v1/contacts"), headers).body;
        directory = first.send("GET", QStringLiteral("/api/v1/contacts/directory"), headers).body;
        bytes = first.directory().totalBytes();
        // Set only once everything is in place and before EXPECT_EXIT, because the child gets its
        // environment when it is started.
        qputenv(killedSnapshot, (path + u'\n' + token + u'\n' + installation.toString() + u'\n' + generation).toUtf8());
    }
    // SIGKILL cannot be caught, so no destructor runs and nothing is rolled back or tidied on the
    // way out. If the upload comes to its end instead, the child exits with 0 and the expectation
    // fails.
    EXPECT_EXIT(
        {
            StandInOnFile child(path);
            child.directory().recordsPerChunk = 64;
            child.directory().sliceMs = 0;
            int marked = 0;
            // Every record written and some of what shows marked: the most a kill can leave behind.
            child.directory().betweenSlices = [&](Step step, std::function<void()> next) {
                if (step == Step::shown && ++marked == 3)
                    std::raise(SIGKILL);
                next();
            };
            upload(child, large, 1);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // Otherwise a repeat of this test in the same process would find four parts, take itself for
    // the child and skip making its own database.
    qunsetenv(killedSnapshot);

    StandInOnFile after(path);
    EXPECT_EQ(after.send("GET", QStringLiteral("/api/v1/contacts"), headers).body, status);
    EXPECT_EQ(after.send("GET", QStringLiteral("/api/v1/contacts/directory"), headers).body, directory);
    EXPECT_EQ(after.shownName(headers, QStringLiteral("b")), QStringLiteral("Bram"));
    EXPECT_EQ(after.directory().totalBytes(), bytes);
    // Counted over the whole table right after opening, so the rows of the killed write must
    // already be gone, not merely hidden from the directory.
    EXPECT_EQ(rowsOf(after.database(), "phone_directory_records"), 2);
    EXPECT_EQ(rowsOf(after.database(), "phone_directory_bodies"), 2);
    // Revision 1 was also the killed upload's number. That it is accepted shows that the source
    // still stood at revision 0.
    const auto taken = upload(after, large, 1);
    ASSERT_EQ(taken.status, 200);
    EXPECT_EQ(taken.json().value("count").toInteger(), 401);
    EXPECT_EQ(after.shownName(headers, QStringLiteral("b")), QStringLiteral("Bram, written again"));
    // The new snapshot replaces the old one as a whole: a is not in it, so it no longer shows.
    EXPECT_EQ(after.send("GET", QStringLiteral("/api/v1/contacts/directory/a"), headers).status, 404);
}

// The child run of the kill test below finds the database, the session and the contact its parent made.
constexpr const char* killedRemoval = "TESSARY_TEST_KILLED_REMOVAL";

// A removal killed halfway leaves the contact with the room it takes, or neither: never the room
// counted for a contact that is gone.
TEST(ContactsStorage, ARemovalKilledHalfwayLeavesTheContactAndItsRoomTogether)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    // Three parts mean the child. The parent finds the variable unset and gets a list with one
    // empty part.
    const QStringList given = qEnvironmentVariable(killedRemoval).split(u'\n');
    QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    Headers headers;
    QString removed;
    qsizetype withoutIt = 0;
    qsizetype withIt = 0;
    if (given.size() == 3) {
        path = given[0];
        headers = headersFor(given[1]);
        removed = given[2];
    } else {
        StandInOnFile first(path);
        const QString token = first.server->accounts().signIn(QStringLiteral("+15551240002"));
        headers = headersFor(token);
        // Saved first, so that whatever the account itself is counted for is already in the total.
        // The difference between the two totals below is then what the second contact takes, and
        // nothing else.
        ASSERT_EQ(first.send("POST", QStringLiteral("/api/v1/contacts/saved"), headers, R"({"name":"Stays"})").status,
                  201);
        withoutIt = first.contacts().totalSavedBytes();
        const auto made = first.send("POST", QStringLiteral("/api/v1/contacts/saved"), headers,
                                     R"({"name":"Goes","notes":"a contact of some size"})");
        ASSERT_EQ(made.status, 201);
        removed = made.json().value("id").toString();
        withIt = first.contacts().totalSavedBytes();
        ASSERT_GT(withIt, withoutIt);
        qputenv(killedRemoval, (path + u'\n' + token + u'\n' + removed).toUtf8());
    }
    // The hook kills the child in the middle of the removal. Were it not reached, the child would
    // exit with 0 and the expectation would fail, so the test cannot pass on a removal that ran
    // through.
    EXPECT_EXIT(
        {
            StandInOnFile child(path);
            child.contacts().midRemoval = [] { std::raise(SIGKILL); };
            child.send("DELETE", "/api/v1/contacts/saved/" + removed + "?version=1", headers);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // Unset so that a repeat in this process starts as the parent again.
    qunsetenv(killedRemoval);

    StandInOnFile after(path);
    const auto found = after.send("GET", "/api/v1/people/" + removed, headers);
    // Of the two outcomes that would keep contact and room together, this point of the kill must
    // give the first: the contact is still there, so the total must still include it.
    ASSERT_EQ(found.status, 200) << "the removal was cut off before it landed";
    EXPECT_EQ(after.contacts().totalSavedBytes(), withIt);
    ASSERT_EQ(after.send("DELETE", "/api/v1/contacts/saved/" + removed + "?version=1", headers).status, 204);
    // Back to the exact total from before the contact was made: its room was neither lost nor
    // taken off twice.
    EXPECT_EQ(after.contacts().totalSavedBytes(), withoutIt);
}

// A database an earlier run kept, each contact and each snapshot as one text, is moved on open: what it
// held reads back, searches, pages and counts as if it had been saved now.
TEST(ContactsStorage, AnEarlierRunsLayoutIsMovedOnOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    QString token;
    QUuid user;
    {
        // This run only makes the account and its session. Its tables in the present layout are
        // replaced below, while the session stays, so the same token works after the move.
        StandInOnFile first(path);
        token = first.server->accounts().signIn(QStringLiteral("+15551240003"));
        user = *first.server->accounts().userForToken(token);
    }
    // Fixed ids make the order of the two sources the same in each run. The laptop has both the
    // lower id and, further down, the later date.
    const QUuid laptop = QUuid::fromString(QStringLiteral("{11111111-0000-4000-8000-000000000000}"));
    const QUuid desktop = QUuid::fromString(QStringLiteral("{22222222-0000-4000-8000-000000000000}"));
    qsizetype oldBytes = 0;
    {
        // The earlier layout, as that run wrote it.
        standin::StandInDatabase db(path);
        const QString key = uuidLower(user);
        db.run(QStringLiteral("DROP TABLE saved_contact_rows"));
        db.run(QStringLiteral("DROP TABLE phone_directory_records"));
        db.run(QStringLiteral("DROP TABLE phone_directory_sources"));
        db.run(QStringLiteral("DROP TABLE phone_directory_accounts"));
        db.run(QStringLiteral("DROP TABLE phone_directory_bodies"));
        db.run(QStringLiteral("CREATE TABLE saved_contacts (user_id TEXT NOT NULL, id TEXT NOT NULL, seq INTEGER NOT"
                              " NULL, json TEXT, PRIMARY KEY (user_id, id))"));
        const auto text = [](const QJsonObject& contact) {
            return QString::fromUtf8(QJsonDocument(contact).toJson(QJsonDocument::Compact));
        };
        const QString changed = text(standin::ContactsModule::savedContact(
            QStringLiteral("c3"), 2, QJsonObject{{"name", "Émile Old"}, {"company", "Harbor"}}));
        const QString made = text(standin::ContactsModule::savedContact(
            QStringLiteral("c21"), 1,
            QJsonObject{{"name", "Made Before"},
                        {"phones", QJsonArray{QJsonObject{{"label", "mobile"}, {"value", "+1 555 0199"}}}}}));
        // Four shares of a row: the three contacts inserted below and the account's own row. The
        // removed c5 has no text and so adds only its share; the search texts are not in this
        // older count.
        oldBytes = 4 * standin::ContactsModule::rowBytes + changed.toUtf8().size() + made.toUtf8().size();
        // Three kinds of row: c3 is a seeded contact that was changed, c5 a seeded one that was
        // removed, marked by a null text, and c21 one the user made.
        db.run(QStringLiteral("INSERT INTO saved_contacts VALUES (?, 'c3', 3, ?), (?, 'c5', 5, NULL),"
                              " (?, 'c21', 21, ?)"),
               {key, changed, key, key, made});
        // 20 is the number of seeded contacts and 22 the number for the next new one, as c21 is
        // taken. The POST near the end of the test expects c22 because of it.
        db.run(QStringLiteral("INSERT INTO saved_contact_accounts VALUES (?, 20, 22, ?)"), {key, qint64(oldBytes)});
        db.run(QStringLiteral("CREATE TABLE phone_contact_accounts (user_id TEXT PRIMARY KEY)"));
        db.run(QStringLiteral("CREATE TABLE phone_contact_sources (user_id TEXT NOT NULL, installation TEXT NOT NULL,"
                              " generation TEXT NOT NULL, revision INTEGER NOT NULL, access TEXT NOT NULL,"
                              " updated_at TEXT NOT NULL, count INTEGER NOT NULL, contacts BLOB NOT NULL,"
                              " PRIMARY KEY (user_id, installation))"));
        db.run(QStringLiteral("INSERT INTO phone_contact_accounts VALUES (?)"), {key});
        const auto snapshot = [](const QJsonArray& records) {
            return QJsonDocument(records).toJson(QJsonDocument::Compact);
        };
        // Both sources hold a record named shared, with different names in it, so the move also
        // has to settle which one shows. The revisions differ, 3 and 1, so that the two can be
        // told apart afterwards.
        db.run(
            QStringLiteral("INSERT INTO phone_contact_sources VALUES (?, ?, ?, 3, 'full', '2025-01-02T03:04:05.000Z',"
                           " 2, ?), (?, ?, ?, 1, 'limited', '2025-02-02T03:04:05.000Z', 2, ?)"),
            {key, uuidLower(desktop), uuidLower(QUuid::createUuid()),
             snapshot({record("shared", "From the desktop"), record("d", "Dara")}), key, uuidLower(laptop),
             uuidLower(QUuid::createUuid()), snapshot({record("l", "Lena"), record("shared", "From the laptop")})});
    }

    StandInOnFile moved(path);
    const Headers headers = headersFor(token);
    EXPECT_EQ(moved.send("GET", QStringLiteral("/api/v1/people/c3"), headers).json().value("name").toString(),
              QStringLiteral("Émile Old"));
    EXPECT_EQ(moved.send("GET", QStringLiteral("/api/v1/people/c5"), headers).status, 404);
    // The query is ÉMILE in percent-encoded UTF-8, while the contact is stored as Émile. Finding
    // it shows that the search text built in the move ignores case for letters outside ASCII as
    // well.
    const QJsonArray found = moved.send("GET", QStringLiteral("/api/v1/contacts/saved?query=%C3%89MILE"), headers)
                                 .json()
                                 .value("contacts")
                                 .toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().toObject().value("id").toString(), QStringLiteral("c3"));
    // The digits occur only in the phone number of c21, so the move must have put phone numbers
    // into the search text too.
    const QJsonArray byPhone = moved.send("GET", QStringLiteral("/api/v1/contacts/saved?query=0199"), headers)
                                   .json()
                                   .value("contacts")
                                   .toArray();
    ASSERT_EQ(byPhone.size(), 1);
    EXPECT_EQ(byPhone.first().toObject().value("id").toString(), QStringLiteral("c21"));
    // The removed c5 leaves 19 of the 20 seeded contacts. Counted from 0, c4 is at 3, c6 at 4 and
    // c20 at 18, with the made c21 after it. Had the removal mark been lost, c19 would be first
    // here.
    EXPECT_EQ(moved.send("GET", QStringLiteral("/api/v1/contacts/saved?offset=18"), headers)
                  .json()
                  .value("contacts")
                  .toArray()
                  .first()
                  .toObject()
                  .value("id")
                  .toString(),
              QStringLiteral("c20"));
    // The search text now counts beside the text; the next id stays past every id made.
    EXPECT_GT(moved.contacts().totalSavedBytes(), oldBytes);
    EXPECT_EQ(moved.contacts().account(user).savedBytes, moved.contacts().totalSavedBytes());
    EXPECT_EQ(moved.send("POST", QStringLiteral("/api/v1/contacts/saved"), headers, R"({"name":"New"})")
                  .json()
                  .value("id")
                  .toString(),
              QStringLiteral("c22"));

    // The laptop's records come first; an identifier both have shows once, as the laptop has it.
    const QJsonObject directory = moved.send("GET", QStringLiteral("/api/v1/contacts/directory"), headers).json();
    // Two records from each source make four, less one because shared shows only once.
    EXPECT_EQ(directory.value("count").toInteger(), 3);
    QStringList names;
    for (const QJsonValue& shown : directory.value("contacts").toArray())
        names << shown.toObject().value("name").toString();
    EXPECT_EQ(names, (QStringList{"Lena", "From the laptop", "Dara"}));
    // The later of the two dates the sources were stored with, so the move kept the dates and did
    // not put in its own.
    EXPECT_EQ(directory.value("updated_at").toString(), QStringLiteral("2025-02-02T03:04:05.000Z"));
    EXPECT_EQ(moved.shownName(headers, QStringLiteral("shared")), QStringLiteral("From the laptop"));
    const QJsonObject status = moved.send("GET", QStringLiteral("/api/v1/contacts"), headers).json();
    EXPECT_EQ(status.value("count").toInteger(), 3);
    ASSERT_EQ(status.value("sources").toArray().size(), 2);
    // Revision 3 is the desktop's, so it is listed second, after the laptop, and its revision came
    // through the move.
    EXPECT_EQ(status.value("sources").toArray().at(1).toObject().value("revision").toInteger(), 3);
    EXPECT_GT(moved.directory().totalBytes(), 0);
    // The old tables must be gone, not just emptied or left aside: sqlite_master would still list
    // them.
    EXPECT_FALSE(moved.database()
                     .run(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name IN ('saved_contacts',"
                                         " 'phone_contact_sources', 'phone_contact_accounts')"))
                     .next());
}

// The directory as the last layout kept it, one flag a record for whether it shows, is moved on open: it
// reads, counts and changes as if it had been written now.
TEST(ContactsStorage, TheLastLayoutOfTheDirectoryIsMovedOnOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    const QUuid laptop = QUuid::fromString(QStringLiteral("{11111111-0000-4000-8000-000000000000}"));
    const QUuid desktop = QUuid::fromString(QStringLiteral("{22222222-0000-4000-8000-000000000000}"));
    Headers headers;
    QByteArray status;
    QByteArray directory;
    qsizetype bytes = 0;
    QString generation; // the laptop's, connected last
    {
        StandInOnFile first(path);
        headers = headersFor(first.server->accounts().signIn(QStringLiteral("+15551240005")));
        // The desktop goes first and the laptop last, so after the loop the variable holds the
        // laptop's generation, which the upload at the end of the test needs.
        for (const QUuid& installation : {desktop, laptop}) {
            generation = first.connect(headers, installation);
            ASSERT_EQ(first
                          .upload(headers, installation, generation,
                                  installation == desktop
                                      ? QJsonArray{record("shared", "From the desktop"), record("d", "Dara")}
                                      : QJsonArray{record("l", "Lena"), record("shared", "From the laptop")},
                                  0)
                          .status,
                      200);
        }
        // Answered from the present layout and compared byte for byte after the move, so the way
        // there and back must not change anything a client sees.
        status = first.send("GET", QStringLiteral("/api/v1/contacts"), headers).body;
        directory = first.send("GET", QStringLiteral("/api/v1/contacts/directory"), headers).body;
        bytes = first.directory().totalBytes();
    }
    {
        // The same rows in the last layout, as that run wrote them.
        standin::StandInDatabase db(path);
        // The order matters: the records are copied while the accounts still have their version,
        // which the accounts' own copy then drops. A row counts if the version lies in its range,
        // start included and end not: at version 5 a row from 3 until 5 is left out, and one from
        // 5 is kept. The same rule gives the shown flag as 1 or 0.
        for (const char* statement : {
                 "CREATE TABLE old_records (account INTEGER NOT NULL, source_order BLOB NOT NULL,"
                 " position INTEGER NOT NULL, identifier TEXT NOT NULL, shown INTEGER NOT NULL, search TEXT NOT NULL,"
                 " digest INTEGER NOT NULL, bytes INTEGER NOT NULL, body INTEGER NOT NULL,"
                 " PRIMARY KEY (account, source_order, position)) WITHOUT ROWID",
                 "INSERT INTO old_records SELECT r.account, r.source_order, r.position, r.identifier,"
                 " r.shown_from <= a.version AND a.version < r.shown_until, r.search, r.digest, r.bytes, r.body"
                 " FROM phone_directory_records r JOIN phone_directory_accounts a ON a.id = r.account"
                 " WHERE r.live_from <= a.version AND a.version < r.live_until",
                 "DROP TABLE phone_directory_records",
                 "ALTER TABLE old_records RENAME TO phone_directory_records",
                 "CREATE INDEX phone_directory_by_identifier ON phone_directory_records(account, identifier, shown)",
                 "CREATE TABLE old_accounts (id INTEGER PRIMARY KEY, user_id TEXT NOT NULL UNIQUE,"
                 " count INTEGER NOT NULL)",
                 "INSERT INTO old_accounts SELECT id, user_id, count FROM phone_directory_accounts",
                 "DROP TABLE phone_directory_accounts",
                 "ALTER TABLE old_accounts RENAME TO phone_directory_accounts",
             })
            ASSERT_TRUE(db.run(QString::fromLatin1(statement)).isActive()) << statement;
    }

    StandInOnFile moved(path);
    EXPECT_EQ(moved.send("GET", QStringLiteral("/api/v1/contacts"), headers).body, status);
    EXPECT_EQ(moved.send("GET", QStringLiteral("/api/v1/contacts/directory"), headers).body, directory);
    EXPECT_EQ(moved.shownName(headers, QStringLiteral("shared")), QStringLiteral("From the laptop"));
    EXPECT_EQ(moved.directory().totalBytes(), bytes);
    // Without its shared record the laptop leaves the desktop's to show.
    const auto taken = moved.upload(headers, laptop, generation, {record("l", "Lena")}, 1);
    // The laptop's generation and revision must have come through the move, or this next revision
    // would be refused.
    ASSERT_EQ(taken.status, 200) << taken.body.toStdString();
    EXPECT_EQ(taken.json().value("count").toInteger(), 3);
    QStringList names;
    for (const QJsonValue& shown :
         moved.send("GET", QStringLiteral("/api/v1/contacts/directory"), headers).json().value("contacts").toArray())
        names << shown.toObject().value("name").toString();
    // The directory still has three records: the desktop's shared one, hidden until now, takes the
    // place of the laptop's, and it comes with the desktop's records, after Lena. This works only
    // if the move kept hidden records as well as shown ones.
    EXPECT_EQ(names, (QStringList{"Lena", "From the desktop", "Dara"}));
    EXPECT_EQ(moved.shownName(headers, QStringLiteral("shared")), QStringLiteral("From the desktop"));
    // sqlite_master lists indexes beside tables, so one query covers both names: neither may be
    // left in the file once the move is done.
    EXPECT_FALSE(moved.database()
                     .run(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name IN ('phone_directory_records_shown',"
                                         " 'phone_directory_by_identifier')"))
                     .next());
}

} // namespace
} // namespace tessary::test
