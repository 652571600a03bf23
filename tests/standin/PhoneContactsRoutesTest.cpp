#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/support/Http.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include "StandInBackend/StandInDatabase.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QThread>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <atomic>
#include <deque>
#include <map>
#include <set>

using namespace tessary;
using standin::PhoneContactsModule;
using Step = PhoneContactsModule::Step;
using tessary::test::http;

namespace {

class PhoneContactsRoutes : public test::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550190000"));
    }

    QList<QPair<QByteArray, QByteArray>> headers() const
    {
        return {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}};
    }
    // Connects a new installation; its generation, or none when refused (with the status in `status`).
    std::optional<QString> connect(const QUuid& installation, int* status = nullptr)
    {
        const auto answer =
            http("POST", url("/api/v1/contacts/connect"),
                 QJsonDocument(QJsonObject{{"installation_id", uuidUpper(installation)}}).toJson(), headers());
        if (status)
            *status = answer.status;
        for (const QJsonValue& source : answer.json().value("sources").toArray())
            if (source.toObject().value("installation_id").toString() == uuidUpper(installation))
                return source.toObject().value("generation").toString();
        return std::nullopt;
    }
    test::HttpResult upload(const QUuid& installation, const QString& generation, const QJsonArray& contacts,
                            int revision = 0)
    {
        const QJsonObject body{
            {"generation", generation}, {"revision", revision}, {"access", "full"}, {"contacts", contacts}};
        return http("POST", url("/api/v1/contacts/sources/" + uuidUpper(installation) + "/snapshot"),
                    QJsonDocument(body).toJson(QJsonDocument::Compact), headers());
    }
    static QJsonObject record(const QString& identifier, const QString& name)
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

    // A snapshot sent without waiting for its answer.
    std::unique_ptr<QNetworkReply> send(const QUuid& installation, const QString& generation, int revision,
                                        const QJsonArray& contacts)
    {
        QNetworkRequest request(url("/api/v1/contacts/sources/" + uuidUpper(installation) + "/snapshot"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        const QJsonObject body{
            {"generation", generation}, {"revision", revision}, {"access", "full"}, {"contacts", contacts}};
        return std::unique_ptr<QNetworkReply>(manager.post(request, QJsonDocument(body).toJson()));
    }
    test::HttpResult get(const QString& path) const { return http("GET", url(path), {}, headers()); }
    // The installations the status lists.
    QStringList listed() const
    {
        QStringList out;
        for (const QJsonValue& source : get("/api/v1/contacts").json().value("sources").toArray())
            out << source.toObject().value("installation_id").toString();
        return out;
    }
    PhoneContactsModule& module() { return server->module<PhoneContactsModule>(); }

    // From now on each slice of a change waits, in order, until it is let go.
    void holdSlices()
    {
        module().betweenSlices = [this](Step step, std::function<void()> next) {
            waiting.emplace_back(step, std::move(next));
        };
    }
    void letGoOne()
    {
        auto next = std::move(waiting.front().second);
        waiting.pop_front();
        next();
    }
    // Lets the slices go, as they come, until `done` holds.
    bool letGoUntil(const std::function<bool()>& done)
    {
        return test::waitUntil([&] {
            if (done())
                return true;
            if (!waiting.empty())
                letGoOne();
            return false;
        });
    }
    qint64 rows(const char* table) const
    {
        QSqlQuery q = server->database().run(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    std::unique_ptr<QNetworkReply> sendDelete(const QString& path)
    {
        QNetworkRequest request(url(path));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        return std::unique_ptr<QNetworkReply>(manager.deleteResource(request));
    }
    static int status(const std::unique_ptr<QNetworkReply>& reply)
    {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    QString token;
    QNetworkAccessManager manager;
    std::deque<std::pair<Step, std::function<void()>>> waiting;
};

// A snapshot is kept in the address-book record's shape: one of any other shape is refused, and what the
// record does not hold is not kept.
TEST_F(PhoneContactsRoutes, OnlyAddressBookRecordsAreKept)
{
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    QJsonObject missing = record("a", "Ada");
    missing.remove("relationships");
    QJsonObject wrong = record("a", "Ada");
    wrong.insert("phones", QJsonArray{QJsonArray{1}});
    for (const QJsonArray& contacts :
         {QJsonArray{QJsonArray{1}, QJsonArray{1}}, QJsonArray{missing}, QJsonArray{wrong}, QJsonArray{1, 2, 3}}) {
        EXPECT_EQ(upload(installation, *generation, contacts).status, 422)
            << QJsonDocument(contacts).toJson().toStdString();
    }
    const qsizetype before = server->module<PhoneContactsModule>().totalBytes();

    QJsonObject extra = record("b", "Bram");
    extra.insert("loose", QJsonArray{QJsonArray{1}});
    extra.insert("phones", QJsonArray{QJsonObject{{"label", "mobile"}, {"value", "+1555"}, {"x", QJsonArray{1}}}});
    ASSERT_EQ(upload(installation, *generation, QJsonArray{extra}).status, 200);
    const auto page = http("GET", url("/api/v1/contacts/directory"), {}, headers());
    ASSERT_EQ(page.status, 200);
    QJsonObject kept = record("b", "Bram");
    kept.insert("phones", QJsonArray{QJsonObject{{"label", "mobile"}, {"value", "+1555"}}});
    EXPECT_EQ(page.json().value("contacts").toArray(), QJsonArray{kept});
    EXPECT_GT(server->module<PhoneContactsModule>().totalBytes(), before);
}

// Installations are free to make, so the whole directory is bounded: past the total, a new snapshot or a
// new installation is refused with 413, and a withdrawn one makes room again.
TEST_F(PhoneContactsRoutes, SnapshotsUnderNewInstallationsStayWithinTheTotal)
{
    // A snapshot of nearly the largest body: few records, long names. The list's text grows by each
    // record's and a comma.
    QJsonArray contacts;
    const QString name(16 * 1024, u'n');
    for (qsizetype size = 2; size < PhoneContactsModule::maxSnapshotBytes - 64 * 1024;) {
        const QJsonObject r = record(QStringLiteral("id/%1").arg(contacts.size()), name);
        size += QJsonDocument(r).toJson(QJsonDocument::Compact).size() + (contacts.isEmpty() ? 0 : 1);
        contacts.append(r);
    }

    std::vector<std::pair<QUuid, QString>> accepted;
    int status = 200;
    for (int n = 0; n < 8 && status == 200; ++n) {
        const QUuid installation = QUuid::createUuid();
        const auto generation = connect(installation, &status);
        if (!generation)
            break;
        status = upload(installation, *generation, contacts).status;
        if (status == 200)
            accepted.emplace_back(installation, *generation);
    }
    EXPECT_EQ(status, 413);
    EXPECT_GE(accepted.size(), 2u);
    EXPECT_LE(qsizetype(accepted.size()) * PhoneContactsModule::maxSnapshotBytes, PhoneContactsModule::maxTotalBytes);
    EXPECT_LE(server->module<PhoneContactsModule>().totalBytes(), PhoneContactsModule::maxTotalBytes);

    // Withdrawn, one makes room for another.
    const auto [gone, goneGeneration] = accepted.front();
    ASSERT_EQ(
        http("DELETE", url("/api/v1/contacts/sources/" + uuidUpper(gone) + "/" + goneGeneration), {}, headers()).status,
        200);
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    EXPECT_EQ(upload(installation, *generation, contacts).status, 200);
    EXPECT_LE(server->module<PhoneContactsModule>().totalBytes(), PhoneContactsModule::maxTotalBytes);
}

// The directory reads as the snapshots do, installation after installation in their order, each
// identifier once as the first snapshot to hold it has it: whatever the query and offset, and however
// the snapshots change, go or come, each page, count and record is that list's.
TEST_F(PhoneContactsRoutes, TheDirectoryIsTheSnapshotsInOrderEachIdentifierOnce)
{
    // Each change written a few records a step, as many steps a slice as fit its time.
    module().recordsPerChunk = 7;
    const QUuid first = QUuid::fromString(QStringLiteral("{10000000-0000-4000-8000-000000000000}"));
    const QUuid second = QUuid::fromString(QStringLiteral("{20000000-0000-4000-8000-000000000000}"));
    std::map<QUuid, QJsonArray> snapshots;
    std::map<QUuid, QString> generations;
    for (const QUuid& installation : {second, first})
        generations[installation] = *connect(installation);
    const auto person = [&](const QString& identifier, const QString& name, const QString& phone = {}) {
        QJsonObject r = record(identifier, name);
        if (!phone.isEmpty())
            r.insert("phones", QJsonArray{QJsonObject{{"label", "mobile"}, {"value", phone}}});
        r.insert("emails", QJsonArray{QJsonObject{{"label", "home"}, {"value", identifier + "@mail.example"}}});
        return r;
    };
    QJsonArray laptop;
    QJsonArray desktop;
    for (int n = 0; n < 60; ++n) {
        laptop.append(person(QStringLiteral("l%1").arg(n), n % 4 ? QStringLiteral("Émile %1").arg(n) : "Ada",
                             QStringLiteral("+1 555 01%1").arg(n, 2, 10, QLatin1Char('0'))));
        desktop.append(
            person(QString::fromLatin1(n % 3 ? "d%1" : "l%1").arg(n), QStringLiteral("Desk ÉMILE %1").arg(n)));
    }
    laptop.append(person("l7", "A second l7")); // the same identifier twice in one snapshot
    laptop.append(person("l90", "Tab\tb\x1f\x01c")); // control characters in a field
    int revision = 0;
    const auto put = [&](const QUuid& installation, const QJsonArray& contacts) {
        ASSERT_EQ(
            upload(installation, generations[installation], contacts, installation == first ? revision : 0).status,
            200);
        snapshots[installation] = contacts;
    };
    const auto check = [&](const char* step) {
        std::vector<QJsonObject> shown;
        QSet<QString> seen;
        for (const auto& [installation, contacts] : snapshots)
            for (const QJsonValue& value : contacts)
                if (!seen.contains(value.toObject().value("identifier").toString())) {
                    seen.insert(value.toObject().value("identifier").toString());
                    shown.push_back(value.toObject());
                }
        EXPECT_EQ(get("/api/v1/contacts").json().value("count").toInteger(), qint64(shown.size())) << step;
        // Control characters count for nothing in a query or in a field.
        const auto plain = [](QString text) {
            return text.remove(QRegularExpression(QStringLiteral("[\\x{0}-\\x{1f}\\x{7f}-\\x{9f}]")));
        };
        const auto found = [&](const QJsonObject& r, const QString& query) {
            for (const char* key : {"name", "company", "given_name", "family_name", "nickname"})
                if (plain(r.value(QLatin1String(key)).toString()).contains(query, Qt::CaseInsensitive))
                    return true;
            for (const char* key : {"phones", "emails"})
                for (const QJsonValue& value : r.value(QLatin1String(key)).toArray())
                    if (plain(value.toObject().value("value").toString()).contains(query, Qt::CaseInsensitive))
                        return true;
            return false;
        };
        for (const char* q :
             {"", "émile", "ADA", "555 010", "l3@mail", "nobody", "Ada\x1f", "1\x1f", "\x1f", "a\nb", "ab\x01c"}) {
            const QString query = QString::fromUtf8(q);
            std::vector<QJsonObject> matching;
            for (const QJsonObject& r : shown)
                if (plain(query).isEmpty() || found(r, plain(query)))
                    matching.push_back(r);
            for (const qsizetype offset : {qsizetype(0), qsizetype(3), qsizetype(50), qsizetype(matching.size())}) {
                QJsonArray expected;
                for (qsizetype i = offset; i < qsizetype(matching.size()) && expected.size() < 50; ++i)
                    expected.append(matching[size_t(i)]);
                QString path = QStringLiteral("/api/v1/contacts/directory?offset=%1").arg(offset);
                if (!query.isEmpty())
                    path += "&query=" + QString::fromUtf8(QUrl::toPercentEncoding(query));
                const QJsonObject page = get(path).json();
                EXPECT_EQ(page.value("contacts").toArray(), expected) << step << " " << q << " at " << offset;
                EXPECT_EQ(page.value("count").toInteger(), qint64(matching.size())) << step << " " << q;
                EXPECT_EQ(page.value("has_more").toBool(), offset + 50 < qsizetype(matching.size()))
                    << step << " " << q;
                EXPECT_TRUE(page.value("connected").toBool());
            }
        }
        for (const QJsonObject& r : shown)
            EXPECT_EQ(get("/api/v1/contacts/directory/" + r.value("identifier").toString()).json(), r) << step;
    };
    put(second, desktop);
    check("one snapshot");
    put(first, laptop);
    check("two snapshots");
    ASSERT_EQ(
        http("DELETE", url("/api/v1/contacts/sources/" + uuidUpper(first) + "/" + generations[first]), {}, headers())
            .status,
        200);
    snapshots.erase(first);
    check("the first withdrawn");
    EXPECT_EQ(get("/api/v1/contacts/directory/l1").status, 404);
    generations[first] = *connect(first);
    laptop.removeAt(0);
    laptop.append(person("d1", "Now the laptop's"));
    put(first, laptop);
    ++revision;
    QJsonArray smaller;
    for (qsizetype i = 20; i < laptop.size(); ++i)
        smaller.append(laptop.at(i));
    put(first, smaller);
    check("the first again, then smaller");
    // Sent again with most records where they were: one changed, one gone from the end, one moved in.
    QJsonArray edited = smaller;
    edited[3] = person("l27", "Changed in place");
    edited[5] = person("d2", "The desktop's d2, now here too");
    edited.removeLast();
    ++revision;
    put(first, edited);
    check("sent again, a few records changed");
    ++revision;
    put(first, edited);
    check("sent again as it was");
    // What a snapshot is counted for does not hang on what was there before it.
    const qsizetype counted = module().totalBytes();
    ASSERT_EQ(
        http("DELETE", url("/api/v1/contacts/sources/" + uuidUpper(first) + "/" + generations[first]), {}, headers())
            .status,
        200);
    generations[first] = *connect(first);
    revision = 0;
    put(first, edited);
    EXPECT_EQ(module().totalBytes(), counted);
    check("the same snapshot, fresh");

    const qsizetype kept = module().totalBytes();
    EXPECT_EQ(http("DELETE", url("/api/v1/contacts"), {}, headers()).status, 200);
    EXPECT_EQ(module().totalBytes(), 0);
    EXPECT_LT(module().totalBytes(), kept);
    const QJsonObject gone = get("/api/v1/contacts/directory").json();
    EXPECT_FALSE(gone.value("connected").toBool());
    EXPECT_EQ(gone.value("count").toInteger(), 0);
    EXPECT_TRUE(gone.value("contacts").toArray().isEmpty());
}

// The body's shape is checked as it is read: a snapshot of any other shape is refused and changes
// nothing, one with values the record does not hold is taken without them, and the texts are read as
// JSON writes them.
TEST_F(PhoneContactsRoutes, ASnapshotIsReadAsJsonWithoutBuildingIt)
{
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    const QByteArray head = R"({"generation":")" + generation->toUtf8() + R"(","revision":0,"access":"full",)";
    const QByteArray ada = R"({"identifier":"a","name":"Ada","given_name":"","family_name":"","nickname":"",)"
                           R"("company":"","phones":[],"emails":[],"addresses":[],"relationships":[]})";
    const auto post = [&](const QByteArray& body) {
        return http("POST", url("/api/v1/contacts/sources/" + uuidUpper(installation) + "/snapshot"), body, headers());
    };
    struct Case {
        QByteArray body;
        int status;
    };
    const Case refused[] = {
        {head + R"("contacts":[[1],[1]]})", 422},
        {head + R"("contacts":[)" + ada + ",[1]]}", 422},
        {head + R"("contacts":[)" + ada + "]", 422},
        {head + R"("contacts":[)" + ada + "]} x", 422},
        {head + R"("contacts":[)" + ada + ",]}", 422},
        {head + R"("contacts":{}})", 422},
        {head + R"("contacts":[)" + QByteArray(ada).replace(R"("name":"Ada")", R"("name":"A\q")") + "]}", 422},
        {head + R"("contacts":[)" + QByteArray(ada).replace(R"("name":"Ada")", "\"name\":\"\xff\"") + "]}", 422},
        {head + R"("contacts":[)" + QByteArray(ada).replace(R"("name":"Ada")", R"("name":null)") + "]}", 422},
        {head + R"("contacts":[)" + QByteArray(ada).replace(R"("phones":[])", R"("phones":[{"label":"x"}])") + "]}",
         422},
        {head + R"("contacts":[)" + QByteArray(ada).replace(R"("phones":[])", R"("birthday":{"month":1.5,"day":2})")
             + "]}",
         422},
        {head + R"("contacts":[)" + QByteArray(ada).replace(R"("phones":[],)", "") + "]}", 422},
        {head + R"("contacts":[)" + ada + R"(],"x":)" + QByteArray(600, '[') + QByteArray(600, ']') + "}", 422},
        {QByteArray(R"({"generation":")") + generation->toUtf8() + R"(","revision":[0],"access":"full","contacts":[]})",
         422},
        {QByteArray(R"({"generation":[],"revision":0,"access":"full","contacts":[]})"), 409},
    };
    const qsizetype before = module().totalBytes();
    for (const Case& c : refused) {
        const auto answer = post(c.body);
        EXPECT_EQ(answer.status, c.status) << c.body.left(300).toStdString();
    }
    EXPECT_EQ(module().totalBytes(), before);
    EXPECT_EQ(module().snapshotsAccepted, 0);

    // Values the record does not hold, however nested, are passed over; escapes are read as written.
    const QByteArray loose =
        head + R"("ignored":{"deep":[[[{"a":[1,2,{"b":null}]}]]],"n":-1.5e3},"contacts":[)"
        + QByteArray(ada)
              .replace(R"("name":"Ada")", R"("name":"A\u00e9\"\\\/\n\ud83d\ude00","loose":[[1],[true,false]])")
              .replace(
                  R"("phones":[])",
                  R"("phones":[{"label":"mobile","value":"+1","x":{"y":[]}}],"birthday":{"month":5,"day":1e0,"year":null})")
        + "]}";
    const auto taken = post(loose);
    ASSERT_EQ(taken.status, 200) << taken.body.toStdString();
    const QJsonObject kept = get("/api/v1/contacts/directory/a").json();
    EXPECT_EQ(kept.value("name").toString(), QStringLiteral("Aé\"\\/\n") + QString::fromUtf8("\xf0\x9f\x98\x80"));
    EXPECT_FALSE(kept.contains("loose"));
    EXPECT_EQ(kept.value("phones").toArray(), (QJsonArray{QJsonObject{{"label", "mobile"}, {"value", "+1"}}}));
    EXPECT_EQ(kept.value("birthday").toObject(), (QJsonObject{{"month", 5}, {"day", 1}}));
    EXPECT_EQ(get("/api/v1/contacts/directory?query=%C3%89").json().value("count").toInteger(), 1);
}

// A birthday keeps its month and day, and its year only when one is given: the last of a repeated key counts,
// and a null year after a number leaves none.
TEST_F(PhoneContactsRoutes, ABirthdayKeepsTheYearOnlyWhenOneIsGiven)
{
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    struct Case {
        QByteArray birthday;
        QJsonObject kept;
    };
    const Case cases[] = {
        {R"({"month":5,"day":1,"year":1990})", QJsonObject{{"month", 5}, {"day", 1}, {"year", 1990}}},
        {R"({"year":-44,"day":15,"month":3})", QJsonObject{{"month", 3}, {"day", 15}, {"year", -44}}},
        {R"({"month":5,"day":1,"year":1990,"year":null})", QJsonObject{{"month", 5}, {"day", 1}}},
        {R"({"month":5,"day":1,"year":null,"year":2001})", QJsonObject{{"month", 5}, {"day", 1}, {"year", 2001}}},
        {R"({"month":5,"day":1,"month":6,"day":0})", QJsonObject{{"month", 6}, {"day", 0}}},
    };
    int revision = 0;
    for (const Case& c : cases) {
        const QByteArray body = R"({"generation":")" + generation->toUtf8() + R"(","revision":)"
                                + QByteArray::number(revision) + R"(,"access":"full","contacts":[)"
                                + R"({"identifier":"a","name":"Ada","given_name":"","family_name":"","nickname":"",)"
                                + R"("company":"","phones":[],"emails":[],"addresses":[],"relationships":[],)"
                                + R"("birthday":)" + c.birthday + "}]}";
        const auto answer =
            http("POST", url("/api/v1/contacts/sources/" + uuidUpper(installation) + "/snapshot"), body, headers());
        ASSERT_EQ(answer.status, 200) << c.birthday.toStdString() << ": " << answer.body.toStdString();
        ++revision;
        EXPECT_EQ(get("/api/v1/contacts/directory/a").json().value("birthday").toObject(), c.kept)
            << c.birthday.toStdString();
    }
}

// Installations are free to make, so at the directory's cap one more is refused, and not listed; one
// already known connects as before.
TEST_F(PhoneContactsRoutes, AtTheCapAnotherInstallationIsRefusedAndNotListed)
{
    const auto one = [](qsizetype length) { return QJsonArray{record("x", QString(length, u'n'))}; };
    // What a snapshot of one record whose name is n characters long counts for: a part of its own, and so
    // much a character.
    const QUuid probe = QUuid::createUuid();
    const auto probeGeneration = connect(probe);
    ASSERT_TRUE(probeGeneration);
    const qsizetype empty = module().totalBytes();
    ASSERT_EQ(upload(probe, *probeGeneration, one(1000)).status, 200);
    const qsizetype at1000 = module().totalBytes() - empty;
    ASSERT_EQ(upload(probe, *probeGeneration, one(3000), 1).status, 200);
    const qsizetype perCharacter = (module().totalBytes() - empty - at1000) / 2000;
    ASSERT_GT(perCharacter, 0);
    const qsizetype base = at1000 - 1000 * perCharacter;
    const qsizetype longest = PhoneContactsModule::maxSnapshotBytes - 1024;

    // Installations holding one record each, the last one sized to leave less room than an installation takes.
    for (int n = 0; n < 16; ++n) {
        const qsizetype room =
            PhoneContactsModule::maxTotalBytes - module().totalBytes() - PhoneContactsModule::rowBytes;
        if (room < base + perCharacter)
            break;
        const QUuid installation = QUuid::createUuid();
        const auto generation = connect(installation);
        ASSERT_TRUE(generation);
        // A few characters less where what an installation takes beside its record was not foreseen.
        int status = 413;
        for (qsizetype length = std::min(longest, (room - base) / perCharacter); status == 413 && length > 0;
             length -= 8)
            status = upload(installation, *generation, one(length)).status;
        ASSERT_EQ(status, 200);
    }
    ASSERT_LT(PhoneContactsModule::maxTotalBytes - module().totalBytes(), PhoneContactsModule::rowBytes);
    const QStringList before = listed();

    int status = 0;
    const QUuid refused = QUuid::createUuid();
    EXPECT_FALSE(connect(refused, &status));
    EXPECT_EQ(status, 413);
    EXPECT_EQ(listed(), before);
    EXPECT_FALSE(listed().contains(uuidUpper(refused)));
    EXPECT_LE(module().totalBytes(), PhoneContactsModule::maxTotalBytes);
    EXPECT_TRUE(connect(probe, &status));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(listed(), before);
}

// The reader takes JSON and nothing else: each row is a body with one fault in it (or a form that is JSON
// after all), and what is refused changes nothing.
TEST_F(PhoneContactsRoutes, TheReaderTakesJsonAndNothingElse)
{
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    const QByteArray ada = R"({"identifier":"a","name":"Ada","given_name":"","family_name":"","nickname":"",)"
                           R"("company":"","phones":[],"emails":[],"addresses":[],"relationships":[]})";
    const auto with = [&](const char* from, const QByteArray& to) {
        return '[' + QByteArray(ada).replace(from, to) + ']';
    };
    // A member the record does not hold, its deepest list `depth` inside the body.
    const auto deep = [](int depth) {
        return "\"ignored\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + ',';
    };
    struct Case {
        const char* name;
        QByteArray contacts;
        QByteArray before = {}; // members before the list
        QByteArray after = {}; // after the body
        int status = 422;
    };
    const Case cases[] = {
        {"an escape of other than four hex digits", with(R"("name":"Ada")", R"("name":"A\u00zz")")},
        {"a raw LF in a string", with(R"("name":"Ada")", "\"name\":\"A\nda\"")},
        {"a raw TAB in a string", with(R"("name":"Ada")", "\"name\":\"A\tda\"")},
        {"a number with a leading zero", '[' + ada + ']', R"("ignored":012,)"},
        {"a key without its colon in a skipped object", '[' + ada + ']', R"("ignored":{"a":1,"b"},)"},
        {"a phone without a label", with(R"("phones":[])", R"("phones":[{"value":"+1 555"}])")},
        {"an email without a label", with(R"("emails":[])", R"("emails":[{"value":"a@mail.example"}])")},
        {"a NUL byte after the body", '[' + ada + ']', {}, QByteArray(1, '\0')},
        {"a body 513 deep", '[' + ada + ']', deep(513)},
        {"a body 512 deep", '[' + ada + ']', deep(512), {}, 200},
        {"a key written with escapes", with(R"("name":"Ada")", R"("n\u0061me":"Ad\u0061")"), {}, {}, 200},
    };
    int revision = 0;
    for (const Case& c : cases) {
        const qsizetype bytes = module().totalBytes();
        const int accepted = module().snapshotsAccepted;
        const QByteArray body = R"({"generation":")" + generation->toUtf8() + R"(","revision":)"
                                + QByteArray::number(revision) + R"(,"access":"full",)" + c.before + R"("contacts":)"
                                + c.contacts + '}' + c.after;
        const auto answer =
            http("POST", url("/api/v1/contacts/sources/" + uuidUpper(installation) + "/snapshot"), body, headers());
        EXPECT_EQ(answer.status, c.status) << c.name;
        if (answer.status == 200) {
            ++revision;
            EXPECT_EQ(get("/api/v1/contacts/directory/a").json().value("name").toString(), "Ada") << c.name;
        } else {
            EXPECT_EQ(module().totalBytes(), bytes) << c.name;
            EXPECT_EQ(module().snapshotsAccepted, accepted) << c.name;
        }
    }
}

// A snapshot's body is read off the thread that answers: while one is being read, /healthz and the
// directory are answered, and the snapshot only after.
TEST_F(PhoneContactsRoutes, OthersAreAnsweredWhileASnapshotIsRead)
{
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    QSemaphore reading;
    QSemaphore proceed;
    std::atomic<bool> offThread{false};
    module().whileReading = [&] {
        offThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        // On the answering thread nothing else could be answered meanwhile: not held there.
        if (!offThread)
            return;
        reading.release();
        proceed.acquire();
    };
    const auto reply = send(installation, *generation, 0, QJsonArray{record("a", "Ada")});
    ASSERT_TRUE(test::waitUntil([&] { return reading.available() > 0 || reply->isFinished(); }));
    ASSERT_TRUE(offThread) << "the body is read on the answering thread";

    EXPECT_EQ(http("GET", url("/healthz")).status, 200);
    EXPECT_EQ(get("/api/v1/contacts/directory").json().value("count").toInteger(), 0);
    EXPECT_FALSE(reply->isFinished()) << "the snapshot is answered once it is read";
    proceed.release();
    ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(get("/api/v1/contacts/directory").json().value("count").toInteger(), 1);
}

// Snapshots sent together for one source land one after the other: a second sent at the same revision
// as one still being read is refused as late, one sent at the revision that one leads to lands after it,
// and nothing is lost between them.
TEST_F(PhoneContactsRoutes, SnapshotsSentTogetherLandInOrder)
{
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    QSemaphore reading;
    QSemaphore proceed;
    module().whileReading = [&] {
        reading.release();
        proceed.acquire();
    };
    const QJsonArray first{record("a", "Ada"), record("b", "Bram")};
    const QJsonArray late{record("c", "Cleo")};
    const QJsonArray next{record("a", "Ada"), record("d", "Dara")};
    const auto one = send(installation, *generation, 0, first);
    ASSERT_TRUE(test::waitUntil([&] { return reading.available() > 0; }));
    const auto two = send(installation, *generation, 0, late);
    const auto three = send(installation, *generation, 1, next);
    // Both come while the first is read.
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("POST", "/api/v1/contacts/sources/").size() == 3; }));
    // Each is read in turn: the first, the late one, and the next one, once more for where the first
    // left the source.
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(test::waitUntil([&] { return reading.available() > 0; })) << n;
        reading.acquire();
        proceed.release();
    }
    ASSERT_TRUE(test::waitUntil([&] { return one->isFinished() && two->isFinished() && three->isFinished(); }));
    EXPECT_EQ(status(one), 200);
    EXPECT_EQ(status(two), 409);
    EXPECT_EQ(status(three), 200);
    const QJsonObject page = get("/api/v1/contacts/directory").json();
    EXPECT_EQ(page.value("contacts").toArray(), next);
    EXPECT_EQ(get("/api/v1/contacts").json().value("sources").toArray().at(0).toObject().value("revision"), 2);
    EXPECT_EQ(module().snapshotsAccepted, 2);
}

// The cap is a bound, not a guess: a snapshot that brings the directory to exactly the cap is taken, one
// a byte larger is refused and changes nothing.
TEST_F(PhoneContactsRoutes, TheCapTakesASnapshotThatReachesItAndNotAByteMore)
{
    // One record whose photo is n characters long: its text holds the photo once, the search text not at
    // all, so it counts for a part of its own and a byte a character.
    const auto one = [](qsizetype length) {
        QJsonObject r = record("x", "");
        r.insert("photo", QString(length, u'p'));
        return QJsonArray{r};
    };
    const QUuid probe = QUuid::createUuid();
    const auto probeGeneration = connect(probe);
    ASSERT_TRUE(probeGeneration);
    const qsizetype empty = module().totalBytes();
    ASSERT_EQ(upload(probe, *probeGeneration, one(1000)).status, 200);
    const qsizetype base = module().totalBytes() - empty - 1000;
    ASSERT_EQ(upload(probe, *probeGeneration, one(3000), 1).status, 200);
    ASSERT_EQ(module().totalBytes() - empty, base + 3000) << "a byte a character";
    const qsizetype longest = PhoneContactsModule::maxSnapshotBytes - 1024;

    // Installations of one large record each, until what is left fits one more.
    qsizetype room = 0;
    std::optional<std::pair<QUuid, QString>> last;
    for (int n = 0; n < 16; ++n) {
        const QUuid installation = QUuid::createUuid();
        const auto generation = connect(installation);
        ASSERT_TRUE(generation);
        last = std::pair(installation, *generation);
        room = PhoneContactsModule::maxTotalBytes - module().totalBytes();
        if (room - base <= longest)
            break;
        const qsizetype before = module().totalBytes();
        ASSERT_EQ(upload(installation, *generation, one(std::min(longest, room - base - longest / 2))).status, 200);
        ASSERT_LT(before, module().totalBytes());
        last.reset();
    }
    ASSERT_TRUE(last);
    const qsizetype length = room - base;
    ASSERT_GT(length, 0);

    const QByteArray status = get("/api/v1/contacts").body;
    EXPECT_EQ(upload(last->first, last->second, one(length + 1)).status, 413) << "a byte past the cap";
    EXPECT_EQ(module().totalBytes(), PhoneContactsModule::maxTotalBytes - room);
    EXPECT_EQ(get("/api/v1/contacts").body, status);
    EXPECT_EQ(upload(last->first, last->second, one(length)).status, 200) << "exactly the cap";
    EXPECT_EQ(module().totalBytes(), PhoneContactsModule::maxTotalBytes);
}

// What a snapshot's records are counted for is what the directory stores of them: each record's text,
// its search text and its identifier (in its row and its index), however they were written.
TEST_F(PhoneContactsRoutes, ARecordIsCountedAsItIsStored)
{
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    ASSERT_EQ(upload(installation, *generation, {}).status, 200);
    const qsizetype empty = module().totalBytes();

    // Identifiers and texts written with escapes, letters whose folded form is longer, values beside
    // the record's own.
    const QByteArray head = R"({"generation":")" + generation->toUtf8() + R"(","revision":1,"access":"full",)";
    const QByteArray body =
        head + R"("contacts":[)"
        + R"({"identifier":"a\u0062/\u00e9","name":"Stra\u00dfe \"Ada\"","given_name":"\u0130lkay",)"
          R"("family_name":"","nickname":"\ufb01","company":"Acme","phones":[{"label":"mobile","value":"+1\t555"}],)"
          R"("emails":[{"label":"home","value":"ADA@MAIL.EXAMPLE"}],"addresses":[],"relationships":[],"loose":[1]},)"
        + R"({"identifier":"\ud83d\ude00","name":"Émile","given_name":"","family_name":"","nickname":"","company":"",)"
          R"("phones":[],"emails":[],"addresses":[],"relationships":[],"birthday":{"month":5,"day":1}}]})";
    const auto taken =
        http("POST", url("/api/v1/contacts/sources/" + uuidUpper(installation) + "/snapshot"), body, headers());
    ASSERT_EQ(taken.status, 200) << taken.body.toStdString();
    QSqlQuery stored = server->database().run(
        QStringLiteral("SELECT COUNT(*), SUM(length(CAST(b.json AS BLOB)) + length(CAST(r.search AS BLOB))"
                       " + 2 * length(CAST(r.identifier AS BLOB)))"
                       " FROM phone_directory_records r JOIN phone_directory_bodies b ON b.id = r.body"));
    ASSERT_TRUE(stored.next());
    ASSERT_EQ(stored.value(0).toLongLong(), 2);
    EXPECT_EQ(module().totalBytes() - empty, 2 * PhoneContactsModule::recordBytes + stored.value(1).toLongLong());
}

// A snapshot is written in slices with the thread free between them: at each, /healthz and other clients,
// writers too, are answered, and every read sees the directory as it was until the snapshot lands whole.
TEST_F(PhoneContactsRoutes, OthersAreAnsweredWhileASnapshotIsWritten)
{
    module().recordsPerChunk = 2;
    module().sliceMs = 0;
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    QJsonArray before;
    QJsonArray after;
    for (int n = 0; n < 7; ++n) {
        before.append(record(QStringLiteral("p%1").arg(n), QStringLiteral("Before %1").arg(n)));
        after.append(record(QStringLiteral("p%1").arg((n + 3) % 8), QStringLiteral("After %1").arg(n)));
    }
    ASSERT_EQ(upload(installation, *generation, before).status, 200);
    const QByteArray directory = get("/api/v1/contacts/directory").body;
    const QByteArray listed = get("/api/v1/contacts").body;
    const QByteArray shown = get("/api/v1/contacts/directory/p1").body;
    const QString other = server->accounts().signIn(QStringLiteral("+15550190001"));
    const QList<QPair<QByteArray, QByteArray>> otherHeaders{{"Authorization", "Bearer " + other.toUtf8()},
                                                            {"Content-Type", "application/json"}};

    holdSlices();
    const auto reply = send(installation, *generation, 1, after);
    std::map<Step, int> slices;
    int meanwhile = 0;
    while (true) {
        ASSERT_TRUE(test::waitUntil([&] { return !waiting.empty() || reply->isFinished(); }));
        if (reply->isFinished())
            break;
        ++slices[waiting.front().first];
        EXPECT_EQ(http("GET", url("/healthz")).status, 200);
        EXPECT_EQ(http("POST", url("/api/v1/contacts/saved"),
                       QByteArrayLiteral(R"({"name":"Saved meanwhile )") + QByteArray::number(meanwhile++) + "\"}",
                       otherHeaders)
                      .status,
                  201);
        EXPECT_EQ(http("POST", url("/api/v1/contacts/connect"),
                       QJsonDocument(QJsonObject{{"installation_id", uuidUpper(QUuid::createUuid())}}).toJson(),
                       otherHeaders)
                      .status,
                  200);
        EXPECT_EQ(get("/api/v1/contacts/directory").body, directory);
        EXPECT_EQ(get("/api/v1/contacts").body, listed);
        EXPECT_EQ(get("/api/v1/contacts/directory/p1").body, shown);
        EXPECT_EQ(get("/api/v1/contacts/directory/p7").status, 404);
        EXPECT_FALSE(reply->isFinished());
        letGoOne();
    }
    EXPECT_EQ(status(reply), 200);
    // Seven records in four chunks, eight identifiers in four lists, and the switch.
    EXPECT_EQ(slices[Step::records], 4);
    EXPECT_EQ(slices[Step::shown], 4);
    EXPECT_EQ(slices[Step::landing], 1);
    EXPECT_EQ(get("/api/v1/contacts/directory").json().value("contacts").toArray(), after);
    EXPECT_EQ(get("/api/v1/contacts").json().value("count").toInteger(), 7);
    EXPECT_EQ(get("/api/v1/contacts/directory/p2").status, 404);
    EXPECT_EQ(get("/api/v1/contacts/directory/p7").json().value("name").toString(), "After 4");
    // The rows it replaced are deleted after.
    ASSERT_TRUE(test::waitUntil([&] { return rows("phone_directory_records") == 7; }));
    EXPECT_EQ(rows("phone_directory_bodies"), 7);
}

// What comes for the account while a snapshot is written waits its turn and lands after it, in order: a
// snapshot for the next revision, a withdraw, a disconnect. A snapshot whose client is gone, or whose
// account is deleted meanwhile, lands nothing and leaves nothing of it behind.
TEST_F(PhoneContactsRoutes, WhatComesWhileASnapshotIsWrittenWaitsItsTurn)
{
    module().recordsPerChunk = 2;
    module().sliceMs = 0;
    const QJsonArray first{record("a", "Ada"), record("b", "Bram"), record("c", "Cleo"), record("d", "Dara")};
    const QJsonArray next{record("a", "Ada"), record("e", "Emil")};
    struct Case {
        const char* name;
        int after; // slices of the snapshot that land first
        // Sent, or done, while the snapshot is held at its next slice.
        std::function<std::unique_ptr<QNetworkReply>(const QUuid& installation, const QString& generation)> meanwhile;
        int snapshot; // its answer, 0 for none
        int answer; // the answer to what came meanwhile
        QJsonArray shown; // what the directory shows after both
        bool connected;
        int accepted; // snapshots that landed
    };
    std::unique_ptr<QNetworkReply> reply;
    const Case cases[] = {
        {"a snapshot for the next revision", 1,
         [&](const QUuid& installation, const QString& generation) { return send(installation, generation, 1, next); },
         200, 200, next, true, 2},
        {"a withdraw",
         1,
         [&](const QUuid& installation, const QString& generation) {
             return sendDelete("/api/v1/contacts/sources/" + uuidUpper(installation) + "/" + generation);
         },
         200,
         200,
         {},
         true,
         1},
        {"a disconnect",
         1,
         [&](const QUuid&, const QString&) { return sendDelete("/api/v1/contacts"); },
         200,
         200,
         {},
         false,
         1},
        {"the client gone",
         3,
         [&](const QUuid&, const QString&) {
             reply->abort();
             // Once this is answered the stand-in has seen the connection end.
             EXPECT_EQ(http("GET", url("/healthz")).status, 200);
             return std::unique_ptr<QNetworkReply>();
         },
         0,
         0,
         {},
         true,
         0},
        {"the account deleted",
         3,
         [&](const QUuid&, const QString&) { return sendDelete("/me"); },
         401,
         200,
         {},
         true,
         0},
    };
    for (const Case& c : cases) {
        module().betweenSlices = {};
        const QUuid installation = QUuid::createUuid();
        const auto generation = connect(installation);
        ASSERT_TRUE(generation) << c.name;
        const int accepted = module().snapshotsAccepted;
        holdSlices();
        reply = send(installation, *generation, 0, first);
        for (int n = 0; n <= c.after; ++n) {
            ASSERT_TRUE(test::waitUntil([&] { return !waiting.empty(); })) << c.name;
            if (n < c.after)
                letGoOne();
        }
        const auto other = c.meanwhile(installation, *generation);
        // Unanswered, the snapshot is through once it has landed or what it wrote is taken back.
        ASSERT_TRUE(letGoUntil([&] {
            return reply->isFinished() && (!other || other->isFinished())
                   && (c.snapshot || module().snapshotsAccepted != accepted || rows("phone_directory_records") == 0);
        })) << c.name;
        if (c.snapshot)
            EXPECT_EQ(status(reply), c.snapshot) << c.name;
        if (other)
            EXPECT_EQ(status(other), c.answer) << c.name;
        EXPECT_EQ(module().snapshotsAccepted - accepted, c.accepted) << c.name;
        if (c.snapshot == 401)
            break;
        const QJsonObject page = get("/api/v1/contacts/directory").json();
        EXPECT_EQ(page.value("connected").toBool(), c.connected) << c.name;
        EXPECT_EQ(page.value("contacts").toArray(), c.shown) << c.name;
        EXPECT_EQ(get("/api/v1/contacts").json().value("count").toInteger(), c.shown.size()) << c.name;
        // Only what lands stays: no row staged, replaced or left by a disconnect remains.
        EXPECT_TRUE(letGoUntil([&] { return waiting.empty() && rows("phone_directory_records") == c.shown.size(); }))
            << c.name;
        EXPECT_EQ(rows("phone_directory_bodies"), c.shown.size()) << c.name;
        // The next case starts from nothing.
        module().betweenSlices = {};
        ASSERT_EQ(http("DELETE", url("/api/v1/contacts"), {}, headers()).status, 200) << c.name;
        ASSERT_TRUE(test::waitUntil([&] { return rows("phone_directory_records") == 0; })) << c.name;
        EXPECT_EQ(module().totalBytes(), 0) << c.name;
    }
    // A snapshot of an account deleted meanwhile is counted for nothing and leaves nothing.
    EXPECT_EQ(module().totalBytes(), 2 * PhoneContactsModule::rowBytes);
    EXPECT_TRUE(letGoUntil([&] { return waiting.empty() && rows("phone_directory_records") == 0; }));
    EXPECT_EQ(rows("phone_directory_bodies"), 0);
}

// The room a snapshot takes is counted as the directory stands when it lands: one that fitted when it came
// is refused with 413 once another account's snapshot has taken the room meanwhile, and leaves nothing.
TEST_F(PhoneContactsRoutes, ASnapshotIsCountedAgainstTheRoomLeftWhenItLands)
{
    // Few records with long names: nearly the largest body, counted for about twice its size.
    const auto big = [](const QString& generation, const char* prefix) {
        QByteArray contacts = "[";
        const QByteArray name(16 * 1024, 'n');
        for (int n = 0; contacts.size() < PhoneContactsModule::maxSnapshotBytes - 20 * 1024; ++n) {
            if (n)
                contacts += ',';
            contacts += R"({"identifier":")" + QByteArray(prefix) + QByteArray::number(n) + R"(","name":")" + name
                        + R"(","given_name":"","family_name":"","nickname":"","company":"","phones":[],"emails":[],)"
                          R"("addresses":[],"relationships":[]})";
        }
        return R"({"generation":")" + generation.toUtf8() + R"(","revision":0,"access":"full","contacts":)" + contacts
               + "]}";
    };
    const auto post = [&](const QString& token, const QUuid& installation, const QByteArray& body) {
        QNetworkRequest request(url("/api/v1/contacts/sources/" + uuidUpper(installation) + "/snapshot"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        return std::unique_ptr<QNetworkReply>(manager.post(request, body));
    };
    // The account holds a snapshot already, a fifth of the room.
    const QUuid kept = QUuid::createUuid();
    const auto keptGeneration = connect(kept);
    ASSERT_TRUE(keptGeneration);
    QJsonArray some;
    for (int n = 0; n < 64; ++n)
        some.append(record(QStringLiteral("k%1").arg(n), QString(100 * 1024, u'k')));
    ASSERT_EQ(upload(kept, *keptGeneration, some).status, 200);
    const QUuid installation = QUuid::createUuid();
    const auto generation = connect(installation);
    ASSERT_TRUE(generation);
    const QByteArray listed = get("/api/v1/contacts").body;

    holdSlices();
    const auto mine = post(token, installation, big(*generation, "m"));
    ASSERT_TRUE(test::waitUntil([&] { return !waiting.empty(); }));
    // Another account's, of the same size, comes and lands while the first is held.
    const QString other = server->accounts().signIn(QStringLiteral("+15550190002"));
    const QUuid theirs = QUuid::createUuid();
    const auto connected = http("POST", url("/api/v1/contacts/connect"),
                                QJsonDocument(QJsonObject{{"installation_id", uuidUpper(theirs)}}).toJson(),
                                {{"Authorization", "Bearer " + other.toUtf8()}, {"Content-Type", "application/json"}});
    ASSERT_EQ(connected.status, 200);
    const auto landed =
        post(other, theirs,
             big(connected.json().value("sources").toArray().at(0).toObject().value("generation").toString(), "t"));
    // Its slices come after the first one's held slice.
    ASSERT_TRUE(test::waitUntil([&] {
        if (waiting.size() > 1) {
            auto next = std::move(waiting[1].second);
            waiting.erase(waiting.begin() + 1);
            next();
        }
        return landed->isFinished();
    }));
    ASSERT_EQ(status(landed), 200);
    const qsizetype taken = module().totalBytes();
    ASSERT_LT(taken, PhoneContactsModule::maxTotalBytes);

    ASSERT_TRUE(letGoUntil([&] { return mine->isFinished(); }));
    EXPECT_EQ(status(mine), 413);
    EXPECT_EQ(module().totalBytes(), taken);
    EXPECT_EQ(get("/api/v1/contacts").body, listed);
    EXPECT_EQ(module().snapshotsAccepted, 2);
    // Nothing of it stays: the two snapshots' rows and nothing more.
    const qint64 landedRows = http("GET", url("/api/v1/contacts"), {}, {{"Authorization", "Bearer " + other.toUtf8()}})
                                  .json()
                                  .value("count")
                                  .toInteger();
    EXPECT_TRUE(letGoUntil([&] { return waiting.empty() && rows("phone_directory_records") == 64 + landedRows; }));
    EXPECT_EQ(rows("phone_directory_bodies"), 64 + landedRows);
}

} // namespace
