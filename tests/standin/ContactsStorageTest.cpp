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

Headers headersFor(const QString& token)
{
    return {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}};
}

// One run of the stand-in on its database file.
struct StandInOnFile {
    explicit StandInOnFile(const QString& path) : server(open(path))
    {
        port = server->listenLoopback(0);
        contacts().seededSaved = 20;
    }
    HttpResult send(const QByteArray& method, const QString& path, const Headers& headers,
                    const QByteArray& body = {}) const
    {
        return http(method, QUrl(server->baseUrl().toString() + path), body, headers);
    }
    standin::ContactsModule& contacts() { return server->module<standin::ContactsModule>(); }
    standin::PhoneContactsModule& directory() { return server->module<standin::PhoneContactsModule>(); }
    const standin::StandInDatabase& database() { return server->database(); }
    // Its files on the disk the test controls.
    static std::unique_ptr<standin::StandInServer> open(const QString& path)
    {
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
    ASSERT_TRUE(count.next());
    db.run(QStringLiteral("PRAGMA max_page_count = %1").arg(count.value(0).toInt() + pages));
}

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
    Headers headers;
    const auto readsBack = [&](const StandInOnFile& run) {
        for (const auto& [id, name] : answered) {
            const auto kept = run.send("GET", "/api/v1/people/" + id, headers);
            EXPECT_EQ(kept.status, 200) << id.toStdString();
            EXPECT_EQ(kept.json().value("name").toString(), name) << id.toStdString();
        }
    };
    const auto saveNew = [&](const StandInOnFile& run, const QString& name) {
        const auto made = run.send(
            "POST", QStringLiteral("/api/v1/contacts/saved"), headers,
            QJsonDocument(QJsonObject{{"name", name}, {"notes", QString(1500, u'n')}}).toJson(QJsonDocument::Compact));
        if (made.status == 201) {
            const QString id = made.json().value("id").toString();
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
        leaveRoomFor(first.database(), 6);
        int refused = 0;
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
        ASSERT_GE(answered.size(), 2u);
        readsBack(first);
        // Nothing refused is counted: the account's count is what its contacts take.
        EXPECT_EQ(first.contacts().account(user).savedBytes, first.contacts().totalSavedBytes());
        const qsizetype counted = first.contacts().totalSavedBytes();
        // An edit that finds no room leaves the contact as it was.
        const QString edited = answered.begin()->first;
        const auto grown = first.send(
            "PATCH", "/api/v1/contacts/saved/" + edited, headers,
            QJsonDocument(QJsonObject{{"name", "Grown"}, {"notes", QString(64 * 1024, u'g')}, {"version", 1}})
                .toJson(QJsonDocument::Compact));
        EXPECT_EQ(grown.status, 507);
        EXPECT_EQ(first.contacts().totalSavedBytes(), counted);

        clearDisk(first.database());
        ASSERT_EQ(saveNew(first, QStringLiteral("After")).status, 201);
        readsBack(first);
    }
    StandInOnFile second(path);
    readsBack(second);
    ASSERT_EQ(saveNew(second, QStringLiteral("Next run")).status, 201);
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
        QString id = QStringLiteral("c3");
        qsizetype counted = 0;
        {
            StandInOnFile first(path);
            headers = headersFor(first.server->accounts().signIn(QStringLiteral("+15551240004")));
            const auto made = first.send("POST", QStringLiteral("/api/v1/contacts/saved"), headers,
                                         R"({"name":"Stays","notes":"a contact of some size"})");
            ASSERT_EQ(made.status, 201);
            if (!c.seeded)
                id = made.json().value("id").toString();
            counted = first.contacts().totalSavedBytes();
            if (c.atCommit) {
                growEveryWrite(first.database());
                disk::stopGrowth(path);
            } else {
                fillDisk(first.database());
            }
            ASSERT_FALSE(HasFatalFailure());
            const auto refused = first.send("DELETE", "/api/v1/contacts/saved/" + id + "?version=1", headers);
            EXPECT_EQ(refused.status, 507) << refused.body.toStdString();
            EXPECT_EQ(refused.json().value("detail").toString(),
                      QStringLiteral("The server has no room to save this."));
            EXPECT_EQ(first.contacts().totalSavedBytes(), counted);
            EXPECT_EQ(first.send("GET", "/api/v1/people/" + id, headers).status, 200);
        }
        disk::restore(path);
        StandInOnFile second(path);
        EXPECT_EQ(second.contacts().totalSavedBytes(), counted);
        EXPECT_EQ(second.send("GET", "/api/v1/people/" + id, headers).status, 200);
        EXPECT_EQ(second.send("DELETE", "/api/v1/contacts/saved/" + id + "?version=1", headers).status, 204);
        EXPECT_EQ(second.send("GET", "/api/v1/people/" + id, headers).status, 404);
    }
}

// What an account is counted for, read from what its rows hold: each contact's texts and a row's share,
// and the account's own row.
qsizetype storedBytes(const standin::StandInDatabase& db, const QUuid& user)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(length(CAST(json AS BLOB))), 0)"
                                        " + COALESCE(SUM(length(CAST(search AS BLOB))), 0)"
                                        " FROM saved_contact_rows WHERE user_id = ?"),
                         {uuidLower(user)});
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
        EXPECT_EQ(run.contacts().account(user).savedBytes, storedBytes(run.database(), user));
        EXPECT_EQ(run.contacts().totalSavedBytes(), storedBytes(run.database(), user));
    }
}

// A snapshot whose write does not land whole, however far it got, is answered with an error and leaves
// the directory, its counts and the source's revision as they were, in this run and the next.
TEST(ContactsStorage, ASnapshotThatIsNotKeptLeavesTheDirectoryAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    Headers headers;
    const QUuid installation = QUuid::createUuid();
    QString generation;
    QJsonArray large;
    for (int n = 0; n < 400; ++n)
        large.append(record(QStringLiteral("large/%1").arg(n), QString(1000, u'l')));
    const auto upload = [&](const StandInOnFile& run, const QJsonArray& contacts, int revision) {
        return run.send("POST", "/api/v1/contacts/sources/" + uuidUpper(installation) + "/snapshot", headers,
                        QJsonDocument(QJsonObject{{"generation", generation},
                                                  {"revision", revision},
                                                  {"access", "full"},
                                                  {"contacts", contacts}})
                            .toJson(QJsonDocument::Compact));
    };
    QByteArray status;
    QByteArray directory;
    {
        StandInOnFile first(path);
        headers = headersFor(first.server->accounts().signIn(QStringLiteral("+15551240001")));
        const auto connected = first.send(
            "POST", QStringLiteral("/api/v1/contacts/connect"), headers,
            QJsonDocument(QJsonObject{{"installation_id", uuidUpper(installation)}}).toJson(QJsonDocument::Compact));
        ASSERT_EQ(connected.status, 200);
        generation = connected.json().value("sources").toArray().first().toObject().value("generation").toString();
        ASSERT_EQ(upload(first, {record("a", "Ada"), record("b", "Bram")}, 0).status, 200);
        status = first.send("GET", QStringLiteral("/api/v1/contacts"), headers).body;
        directory = first.send("GET", QStringLiteral("/api/v1/contacts/directory"), headers).body;
        const qsizetype bytes = first.directory().totalBytes();
        const int accepted = first.directory().snapshotsAccepted;

        // A small snapshot fits where the first one was: only the last steps find no room.
        const QJsonArray small{record("large/0", "Cleo"), record("b", "Bram")};
        struct Case {
            const char* name;
            std::function<void()> fill;
            QJsonArray contacts;
            int status;
        };
        const Case cases[] = {
            {"no room for the records", [&] { leaveRoomFor(first.database(), 2); }, large, 507},
            {"no room for the source's change", [&] { fillDisk(first.database(), "phone_directory_sources"); }, small,
             507},
            {"no room for the account's count", [&] { fillDisk(first.database(), "phone_directory_accounts"); }, small,
             507},
            {"the database refuses writes", [&] { first.database().run(QStringLiteral("PRAGMA query_only = ON")); },
             small, 500},
        };
        for (const Case& c : cases) {
            c.fill();
            const auto refused = upload(first, c.contacts, 1);
            EXPECT_EQ(refused.status, c.status) << c.name << ": " << refused.body.toStdString();
            clearDisk(first.database());
            EXPECT_EQ(first.send("GET", QStringLiteral("/api/v1/contacts"), headers).body, status) << c.name;
            EXPECT_EQ(first.send("GET", QStringLiteral("/api/v1/contacts/directory"), headers).body, directory)
                << c.name;
            EXPECT_EQ(first.send("GET", QStringLiteral("/api/v1/contacts/directory/large%2F0"), headers).status, 404)
                << c.name;
            EXPECT_EQ(first.directory().totalBytes(), bytes) << c.name;
            EXPECT_EQ(first.directory().snapshotsAccepted, accepted) << c.name;
        }
    }
    StandInOnFile second(path);
    EXPECT_EQ(second.send("GET", QStringLiteral("/api/v1/contacts"), headers).body, status);
    EXPECT_EQ(second.send("GET", QStringLiteral("/api/v1/contacts/directory"), headers).body, directory);
    const auto taken = upload(second, large, 1);
    ASSERT_EQ(taken.status, 200);
    EXPECT_EQ(taken.json().value("count").toInteger(), 400);
}

// The child run of the kill test below finds the database, the session and the contact its parent made.
constexpr const char* killedRemoval = "TESSARY_TEST_KILLED_REMOVAL";

// A removal killed halfway leaves the contact with the room it takes, or neither: never the room
// counted for a contact that is gone.
TEST(ContactsStorage, ARemovalKilledHalfwayLeavesTheContactAndItsRoomTogether)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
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
    EXPECT_EXIT(
        {
            StandInOnFile child(path);
            child.contacts().midRemoval = [] { std::raise(SIGKILL); };
            child.send("DELETE", "/api/v1/contacts/saved/" + removed + "?version=1", headers);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    qunsetenv(killedRemoval);

    StandInOnFile after(path);
    const auto found = after.send("GET", "/api/v1/people/" + removed, headers);
    ASSERT_EQ(found.status, 200) << "the removal was cut off before it landed";
    EXPECT_EQ(after.contacts().totalSavedBytes(), withIt);
    ASSERT_EQ(after.send("DELETE", "/api/v1/contacts/saved/" + removed + "?version=1", headers).status, 204);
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
        StandInOnFile first(path);
        token = first.server->accounts().signIn(QStringLiteral("+15551240003"));
        user = *first.server->accounts().userForToken(token);
    }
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
        oldBytes = 4 * standin::ContactsModule::rowBytes + changed.toUtf8().size() + made.toUtf8().size();
        db.run(QStringLiteral("INSERT INTO saved_contacts VALUES (?, 'c3', 3, ?), (?, 'c5', 5, NULL),"
                              " (?, 'c21', 21, ?)"),
               {key, changed, key, key, made});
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
    const QJsonArray found = moved.send("GET", QStringLiteral("/api/v1/contacts/saved?query=%C3%89MILE"), headers)
                                 .json()
                                 .value("contacts")
                                 .toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().toObject().value("id").toString(), QStringLiteral("c3"));
    const QJsonArray byPhone = moved.send("GET", QStringLiteral("/api/v1/contacts/saved?query=0199"), headers)
                                   .json()
                                   .value("contacts")
                                   .toArray();
    ASSERT_EQ(byPhone.size(), 1);
    EXPECT_EQ(byPhone.first().toObject().value("id").toString(), QStringLiteral("c21"));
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
    EXPECT_EQ(directory.value("count").toInteger(), 3);
    QStringList names;
    for (const QJsonValue& shown : directory.value("contacts").toArray())
        names << shown.toObject().value("name").toString();
    EXPECT_EQ(names, (QStringList{"Lena", "From the laptop", "Dara"}));
    EXPECT_EQ(directory.value("updated_at").toString(), QStringLiteral("2025-02-02T03:04:05.000Z"));
    EXPECT_EQ(
        moved.send("GET", QStringLiteral("/api/v1/contacts/directory/shared"), headers).json().value("name").toString(),
        QStringLiteral("From the laptop"));
    const QJsonObject status = moved.send("GET", QStringLiteral("/api/v1/contacts"), headers).json();
    EXPECT_EQ(status.value("count").toInteger(), 3);
    ASSERT_EQ(status.value("sources").toArray().size(), 2);
    EXPECT_EQ(status.value("sources").toArray().at(1).toObject().value("revision").toInteger(), 3);
    EXPECT_GT(moved.directory().totalBytes(), 0);
    EXPECT_FALSE(moved.database()
                     .run(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name IN ('saved_contacts',"
                                         " 'phone_contact_sources', 'phone_contact_accounts')"))
                     .next());
}

} // namespace
} // namespace tessary::test
