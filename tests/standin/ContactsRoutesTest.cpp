#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "tests/support/Http.h"
#include "StandInBackend/StandInDatabase.h"
#include "tests/support/StandInFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrlQuery>

using namespace tessary;
using standin::ContactsModule;
using tessary::test::http;

namespace {

class ContactsRoutes : public test::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        contacts().seededSaved = 20;
    }

    ContactsModule& contacts() { return server->module<ContactsModule>(); }
    QString newNumber()
    {
        return server->accounts().signIn(QStringLiteral("+1555017%1").arg(numbers++, 4, 10, QLatin1Char('0')));
    }
    static QList<QPair<QByteArray, QByteArray>> headers(const QString& token)
    {
        return {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}};
    }
    test::HttpResult saveLarge(const QString& token)
    {
        static const QByteArray large =
            QJsonDocument(
                QJsonObject{{"name", "Big"}, {"notes", QString(ContactsModule::maxContactBytes - 1024, u'n')}})
                .toJson(QJsonDocument::Compact);
        return http("POST", url("/api/v1/contacts/saved"), large, headers(token));
    }
    int save(const QString& token) { return saveLarge(token).status; }
    // Saves large contacts until the stand-in refuses one; how many it took.
    int fill(const QString& token)
    {
        for (int stored = 0; stored < 40; ++stored) {
            if (const int status = save(token); status != 201) {
                EXPECT_EQ(status, 413);
                return stored;
            }
        }
        ADD_FAILURE() << "never refused";
        return 40;
    }
    // The ids of the contacts named "Big" the number's list shows.
    QStringList large(const QString& token)
    {
        const auto answer = http("GET", url("/api/v1/contacts/saved?limit=50"), {}, headers(token));
        EXPECT_EQ(answer.status, 200);
        QStringList ids;
        for (const QJsonValue& contact : answer.json().value("contacts").toArray())
            if (contact.toObject().value("name").toString() == u"Big")
                ids << contact.toObject().value("id").toString();
        return ids;
    }

    int numbers = 0;
};

TEST_F(ContactsRoutes, NewNumbersTogetherStayWithinTheStandInsBounds)
{
    // Each number fills its contacts; past the total, a number whose own contacts are nearly empty is refused.
    const QString first = newNumber();
    const QString second = newNumber();
    const QString third = newNumber();
    EXPECT_GT(fill(first), 0);
    fill(second);
    EXPECT_LE(fill(third), 1);
    EXPECT_LE(contacts().totalSavedBytes(), ContactsModule::maxTotalBytes);
    const auto refusal = saveLarge(newNumber());
    EXPECT_EQ(refusal.status, 413);
    EXPECT_EQ(refusal.json().value("detail").toString(), QStringLiteral("There is no room for more contacts."));

    // A deletion anywhere makes room again.
    const QStringList firstKept = large(first);
    const QString removed = firstKept.constLast();
    EXPECT_EQ(http("DELETE", url("/api/v1/contacts/saved/" + removed + "?version=1"), {}, headers(first)).status, 204);
    EXPECT_EQ(save(third), 201);

    // Nothing is let go to make room: every number keeps what it saved, however many others come.
    const QStringList secondKept = large(second);
    const QStringList thirdKept = large(third);
    for (int n = 0; n < 20; ++n)
        EXPECT_TRUE(large(newNumber()).isEmpty());
    EXPECT_EQ(large(first), firstKept.mid(0, firstKept.size() - 1));
    EXPECT_EQ(large(second), secondKept);
    EXPECT_EQ(large(third), thirdKept);
    EXPECT_LE(contacts().totalSavedBytes(), ContactsModule::maxTotalBytes);
}

// What a number saved stays, whoever signs in after it, and an id names one contact for good: an edit at
// an old version is refused, never applied to another contact.
TEST_F(ContactsRoutes, WhatANumberSavedIsNeverForgottenAndNoIdIsMadeTwice)
{
    const QString token = newNumber();
    const auto made = http("POST", url("/api/v1/contacts/saved"), R"({"name":"Ada Keep"})", headers(token));
    ASSERT_EQ(made.status, 201);
    const QString id = made.json().value("id").toString();
    const auto edited =
        http("PATCH", url("/api/v1/contacts/saved/" + id), R"({"name":"Ada Kept","version":1})", headers(token));
    ASSERT_EQ(edited.status, 200);
    EXPECT_EQ(edited.json().value("version").toInteger(), 2);

    for (int n = 0; n < 20; ++n) {
        const QString other = newNumber();
        ASSERT_EQ(http("POST", url("/api/v1/contacts/saved"), R"({"name":"Other"})", headers(other)).status, 201);
        ASSERT_EQ(http("GET", url("/api/v1/contacts/saved"), {}, headers(other)).status, 200);
    }
    const auto kept = http("GET", url("/api/v1/people/" + id), {}, headers(token));
    ASSERT_EQ(kept.status, 200);
    EXPECT_EQ(kept.json().value("name").toString(), QStringLiteral("Ada Kept"));
    EXPECT_EQ(kept.json().value("version").toInteger(), 2);

    // An edit made at the first version is stale; the contact stays as it was, and new ones take new ids.
    EXPECT_EQ(
        http("PATCH", url("/api/v1/contacts/saved/" + id), R"({"name":"Lost","version":1})", headers(token)).status,
        409);
    QStringList ids{id};
    for (int n = 0; n < 2; ++n) {
        const auto another = http("POST", url("/api/v1/contacts/saved"), R"({"name":"Bram"})", headers(token));
        ASSERT_EQ(another.status, 201);
        EXPECT_FALSE(ids.contains(another.json().value("id").toString())) << another.body.toStdString();
        ids << another.json().value("id").toString();
        // A removed contact's id is not made again either.
        ASSERT_EQ(
            http("DELETE", url("/api/v1/contacts/saved/" + ids.constLast() + "?version=1"), {}, headers(token)).status,
            204);
    }
    EXPECT_EQ(http("GET", url("/api/v1/people/" + id), {}, headers(token)).json().value("name").toString(),
              QStringLiteral("Ada Kept"));
}

// A body is kept only in the contact record's shapes; a value of another shape is refused, whatever its
// size, and what the record does not hold is not kept.
TEST_F(ContactsRoutes, OnlyTheContactRecordsShapesAreKept)
{
    const QString token = newNumber();
    const QByteArray refused[] = {
        R"({"given_name":"a","custom_fields":[[1],[1],[1]]})",
        R"({"custom_fields":[{"id":"x","label":"Met","type":"date"}]})",
        R"({"phones":[1]})",
        R"({"phones":[{"label":"mobile"}]})",
        R"({"emails":"a@example.com"})",
        R"({"addresses":[{"label":"home","line1":"1 Main St"}]})",
        R"({"birthday":"May 1"})",
        R"({"birthday":{"month":5}})",
        R"({"birthday":{"month":5.5,"day":1}})",
        R"({"gender":{"a":1}})",
        R"({"legal_given_name":[1]})",
        R"({"name":5})",
        R"({"notes":null})",
    };
    for (const QByteArray& body : refused) {
        EXPECT_EQ(http("POST", url("/api/v1/contacts/saved"), body, headers(token)).status, 422) << body.toStdString();
        EXPECT_EQ(http("PATCH", url("/api/v1/contacts/saved/c1"), body.chopped(1) + R"(,"version":1})", headers(token))
                      .status,
                  422)
            << body.toStdString();
    }
    EXPECT_EQ(contacts().totalSavedBytes(), 0) << "nothing was kept";

    const auto made = http("POST", url("/api/v1/contacts/saved"),
                           R"({"name":"Cleo","extra":[1,2,3],"phones":[{"label":"mobile","value":"+1","x":[[1]]}],)"
                           R"("birthday":{"month":3,"day":7,"era":"CE"},"gender":null,)"
                           R"("custom_fields":[{"id":"m","label":"Met","type":"date","value":"2019","y":{}}]})",
                           headers(token));
    ASSERT_EQ(made.status, 201);
    const QJsonObject contact = made.json();
    EXPECT_FALSE(contact.contains("extra"));
    EXPECT_FALSE(contact.contains("gender"));
    EXPECT_EQ(contact.value("phones").toArray(), (QJsonArray{QJsonObject{{"label", "mobile"}, {"value", "+1"}}}));
    EXPECT_EQ(contact.value("birthday").toObject(), (QJsonObject{{"month", 3}, {"day", 7}}));
    EXPECT_EQ(contact.value("custom_fields").toArray(),
              (QJsonArray{QJsonObject{{"id", "m"}, {"label", "Met"}, {"type", "date"}, {"value", "2019"}}}));
    EXPECT_EQ(contacts().saved(*server->accounts().userForToken(token), contact.value("id").toString()), contact);
}

// What the bounds count is what the database holds: contacts of many small values, the kind that take the
// most room beside their text once parsed, take no more room there than they are counted for.
TEST_F(ContactsRoutes, TheCountedBytesAreTheStoredOnes)
{
    const QByteArray field = R"({"id":"","label":"","type":"","value":""})";
    const QByteArray body =
        R"({"custom_fields":[)" + (field + ',').repeated(ContactsModule::maxContactBytes / 44) + field + "]}";
    ASSERT_LE(body.size(), ContactsModule::maxContactBytes);
    const QString token = newNumber();
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(http("POST", url("/api/v1/contacts/saved"), body, headers(token)).status, 201);
    EXPECT_GE(contacts().totalSavedBytes(), 3 * body.size());
    QSqlQuery pages = server->database().run(QStringLiteral("PRAGMA page_count"));
    QSqlQuery size = server->database().run(QStringLiteral("PRAGMA page_size"));
    ASSERT_TRUE(pages.next() && size.next());
    EXPECT_LE(pages.value(0).toLongLong() * size.value(0).toLongLong(),
              contacts().totalSavedBytes() * 11 / 10 + 512 * 1024);
}

// A page and a search read the seeded numbers, what was saved over them and what was made since as one
// list: whatever the mix, each answer is the slice of that list the query, offset and limit name.
TEST_F(ContactsRoutes, PagesAndSearchesAreSlicesOfTheWholeList)
{
    const QString token = newNumber();
    const QUuid user = *server->accounts().userForToken(token);
    const auto save = [&](const QByteArray& body) {
        const auto made = http("POST", url("/api/v1/contacts/saved"), body, headers(token));
        EXPECT_EQ(made.status, 201);
        return made.json().value("id").toString();
    };
    ASSERT_EQ(
        http("PATCH", url("/api/v1/contacts/saved/c3"), R"({"name":"Émile Zed","version":1})", headers(token)).status,
        200);
    ASSERT_EQ(http("DELETE", url("/api/v1/contacts/saved/c5?version=1"), {}, headers(token)).status, 204);
    ASSERT_EQ(http("PATCH", url("/api/v1/contacts/saved/owner"), R"({"name":"Owner Zed","version":1})", headers(token))
                  .status,
              200);
    QStringList made;
    for (int n = 0; n < 30; ++n)
        made << save(n % 3 == 0 ? QByteArrayLiteral(
                         R"({"name":"ÉMILE new","phones":[{"label":"mobile","value":"+1 555 0100"}]})")
                                : QStringLiteral(R"({"company":"Zed Works %1"})").arg(n).toUtf8());
    made << save(R"({"name":"Ted\u0001Woods\nX"})"); // control characters in a field
    ASSERT_EQ(http("DELETE", url("/api/v1/contacts/saved/" + made[4] + "?version=1"), {}, headers(token)).status, 204);
    ASSERT_EQ(
        http("PATCH", url("/api/v1/contacts/saved/" + made[6]), R"({"nickname":"zed","version":1})", headers(token))
            .status,
        200);

    // The list as the account holds it, and the fields a query is looked for in.
    std::vector<QJsonObject> listed;
    for (const QJsonObject& contact : contacts().account(user).saved)
        if (!contact.value("is_owner").toBool())
            listed.push_back(contact);
    ASSERT_EQ(listed.size(), 19u + 30u);
    // Control characters count for nothing in a query or in a field.
    const auto plain = [](QString text) {
        return text.remove(QRegularExpression(QStringLiteral("[\\x{0}-\\x{1f}\\x{7f}-\\x{9f}]")));
    };
    const auto found = [&](const QJsonObject& contact, const QString& query) {
        for (const char* key : {"name", "company", "given_name", "family_name", "nickname"})
            if (plain(contact.value(QLatin1String(key)).toString()).contains(query, Qt::CaseInsensitive))
                return true;
        for (const char* key : {"phones", "emails"})
            for (const QJsonValue& value : contact.value(QLatin1String(key)).toArray())
                if (plain(value.toObject().value("value").toString()).contains(query, Qt::CaseInsensitive))
                    return true;
        return false;
    };
    struct Case {
        const char* query;
        int offset;
        int limit;
    };
    const Case cases[] = {{"", 0, 0},        {"", 15, 10},      {"", 18, 5},      {"", 40, 50},       {"", 47, 50},
                          {"", 48, 50},      {"zed", 0, 50},    {"ZED", 1, 3},    {"émile", 0, 50},   {"émile", 2, 2},
                          {"555 01", 0, 50}, {"nobody", 0, 50}, {"Owner", 0, 50}, {"zed\x1f", 0, 50}, {"zed", 30, 50},
                          {"\x1f", 0, 50},   {"s\x1fw", 0, 50}, {"d\nw", 0, 50}};
    for (const Case& c : cases) {
        const QString query = QString::fromUtf8(c.query);
        std::vector<QJsonObject> matching;
        for (const QJsonObject& contact : listed)
            if (plain(query).trimmed().isEmpty() || found(contact, plain(query).trimmed()))
                matching.push_back(contact);
        const int limit = c.limit == 0 ? ContactsModule::pageSize : c.limit;
        QJsonArray expected;
        for (size_t i = size_t(c.offset); i < matching.size() && expected.size() < limit; ++i)
            expected.append(matching[i]);
        QUrlQuery params;
        if (!query.isEmpty())
            params.addQueryItem("query", QString::fromUtf8(QUrl::toPercentEncoding(query)));
        params.addQueryItem("offset", QString::number(c.offset));
        if (c.limit)
            params.addQueryItem("limit", QString::number(c.limit));
        const auto answer =
            http("GET", url("/api/v1/contacts/saved?" + params.toString(QUrl::FullyEncoded)), {}, headers(token));
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.json().value("contacts").toArray(), expected) << c.query << " at " << c.offset;
        EXPECT_EQ(answer.json().value("has_more").toBool(), size_t(c.offset + limit) < matching.size())
            << c.query << " at " << c.offset;
    }
    const auto owner = http("GET", url("/api/v1/people/me"), {}, headers(token));
    EXPECT_EQ(owner.json().value("name").toString(), QStringLiteral("Owner Zed"));
    EXPECT_EQ(http("GET", url("/api/v1/people/c5"), {}, headers(token)).status, 404);
    EXPECT_EQ(http("GET", url("/api/v1/people/" + made[6]), {}, headers(token)).json(),
              *contacts().saved(user, made[6]));
}

// Saving over a seeded contact keeps the seed's number: the next new contact still takes an id past every
// id the account was ever answered.
TEST_F(ContactsRoutes, ChangingASeededContactNeverLowersTheNextId)
{
    const QString token = newNumber();
    QStringList answered;
    for (int n = 1; n <= 20; ++n)
        answered << QStringLiteral("c%1").arg(n);
    const auto make = [&] {
        const auto made = http("POST", url("/api/v1/contacts/saved"), R"({"name":"New"})", headers(token));
        EXPECT_EQ(made.status, 201);
        const QString id = made.json().value("id").toString();
        EXPECT_FALSE(answered.contains(id)) << id.toStdString();
        answered << id;
    };
    // Saved over before anything was made, and after.
    ASSERT_EQ(http("PATCH", url("/api/v1/contacts/saved/c2"), R"({"name":"Two","version":1})", headers(token)).status,
              200);
    make();
    make();
    ASSERT_EQ(http("PATCH", url("/api/v1/contacts/saved/c7"), R"({"name":"Seven","version":1})", headers(token)).status,
              200);
    ASSERT_EQ(http("DELETE", url("/api/v1/contacts/saved/c9?version=1"), {}, headers(token)).status, 204);
    make();
    EXPECT_EQ(answered.constLast(), QStringLiteral("c23"));
    EXPECT_EQ(http("GET", url("/api/v1/people/c7"), {}, headers(token)).json().value("name").toString(),
              QStringLiteral("Seven"));
}

// An edit replaces what it edits: a large contact changed many times is taken each time, and counted once.
TEST_F(ContactsRoutes, ALargeContactEditedManyTimesIsCountedOnce)
{
    const QString token = newNumber();
    const QUuid user = *server->accounts().userForToken(token);
    const auto body = [](int round, qint64 version) {
        QJsonObject contact{{"name", QStringLiteral("Big %1").arg(round)}, {"notes", QString(1024 * 1024, u'n')}};
        if (version)
            contact.insert("version", version);
        return QJsonDocument(contact).toJson(QJsonDocument::Compact);
    };
    const auto made = http("POST", url("/api/v1/contacts/saved"), body(0, 0), headers(token));
    ASSERT_EQ(made.status, 201);
    const QString id = made.json().value("id").toString();
    const qsizetype once = contacts().totalSavedBytes();
    for (int round = 1; round <= 40; ++round) {
        const auto edited = http("PATCH", url("/api/v1/contacts/saved/" + id), body(round, round), headers(token));
        ASSERT_EQ(edited.status, 200) << "edit " << round << ": " << edited.body.left(200).toStdString();
        EXPECT_EQ(edited.json().value("version").toInteger(), round + 1);
    }
    // Once, as the last edit's few more digits count.
    EXPECT_GE(contacts().totalSavedBytes(), once);
    EXPECT_LE(contacts().totalSavedBytes(), once + 8);
    EXPECT_EQ(contacts().account(user).savedBytes, contacts().totalSavedBytes());
    EXPECT_EQ(contacts().saved(user, id)->value("name").toString(), QStringLiteral("Big 40"));
}

// An account's first contact brings the account's own row: near the total, it is refused when the two do
// not fit together, and taken when they do.
TEST_F(ContactsRoutes, NearTheTotalANewAccountsFirstContactCountsItsOwnRow)
{
    const auto note = [](qsizetype size) {
        return QJsonDocument(QJsonObject{{"name", "Fill"}, {"notes", QString(size, u'n')}})
            .toJson(QJsonDocument::Compact);
    };
    // What a contact with a note of n characters counts for: a part of its own, and n.
    const qsizetype accountRow = ContactsModule::rowBytes;
    const QString probe = newNumber();
    const auto made = http("POST", url("/api/v1/contacts/saved"), note(1000), headers(probe));
    ASSERT_EQ(made.status, 201);
    const qsizetype base = contacts().totalSavedBytes() - accountRow - 1000;
    ASSERT_EQ(http("DELETE", url("/api/v1/contacts/saved/" + made.json().value("id").toString() + "?version=1"), {},
                   headers(probe))
                  .status,
              204);

    // Two accounts filled with large contacts to leave the room of a first contact and its account's row,
    // less one byte.
    const qsizetype first = base + 1000;
    const qsizetype gap = first + accountRow - 1;
    const auto fill = [&](const QString& token, qsizetype target) {
        const qsizetype kept = target - accountRow;
        const qsizetype count =
            (kept + base + ContactsModule::maxContactBytes / 2 - 1) / (base + ContactsModule::maxContactBytes / 2);
        const qsizetype notes = kept - count * base;
        for (qsizetype n = 0; n < count; ++n) {
            const qsizetype size = notes / count + (n < notes % count ? 1 : 0);
            ASSERT_EQ(http("POST", url("/api/v1/contacts/saved"), note(size), headers(token)).status, 201);
        }
    };
    fill(newNumber(), ContactsModule::maxAccountBytes);
    fill(newNumber(), ContactsModule::maxTotalBytes - contacts().totalSavedBytes() - gap);
    ASSERT_EQ(ContactsModule::maxTotalBytes - contacts().totalSavedBytes(), gap);

    const QString fresh = newNumber();
    const auto refused = http("POST", url("/api/v1/contacts/saved"), note(1000), headers(fresh));
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.json().value("detail").toString(), QStringLiteral("There is no room for more contacts."));
    EXPECT_EQ(http("POST", url("/api/v1/contacts/saved"), note(999), headers(fresh)).status, 201);
    EXPECT_EQ(contacts().totalSavedBytes(), ContactsModule::maxTotalBytes);
}

} // namespace
