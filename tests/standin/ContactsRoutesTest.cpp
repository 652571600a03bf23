#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "tests/support/Http.h"
#include "StandInBackend/StandInDatabase.h"
#include "tests/support/StandInFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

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

} // namespace
