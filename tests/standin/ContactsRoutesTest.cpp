#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "tests/support/Http.h"
#include "tests/support/StandInFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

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
    int save(const QString& token)
    {
        static const QByteArray large =
            QJsonDocument(
                QJsonObject{{"name", "Big"}, {"notes", QString(ContactsModule::maxContactBytes - 1024, u'n')}})
                .toJson(QJsonDocument::Compact);
        return http("POST", url("/api/v1/contacts/saved"), large, headers(token)).status;
    }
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

    // A deletion anywhere makes room again.
    const QString removed = large(first).constLast();
    EXPECT_EQ(http("DELETE", url("/api/v1/contacts/saved/" + removed + "?version=1"), {}, headers(first)).status, 204);
    EXPECT_EQ(save(third), 201);
    const QStringList kept = large(third);

    // Accounts are bounded too: the ones asked for least recently are forgotten and start again from their
    // seeds, the one in use keeps what it saved.
    for (int n = 0; n < ContactsModule::maxAccounts; ++n) {
        EXPECT_EQ(large(third), kept);
        EXPECT_TRUE(large(newNumber()).isEmpty());
        EXPECT_LE(contacts().accountsKept(), ContactsModule::maxAccounts);
        EXPECT_LE(contacts().totalSavedBytes(), ContactsModule::maxTotalBytes);
    }
    EXPECT_TRUE(large(first).isEmpty());
    EXPECT_TRUE(large(second).isEmpty());
    EXPECT_EQ(large(third), kept);
    EXPECT_LT(contacts().totalSavedBytes(), 3 * ContactsModule::maxContactBytes)
        << "what the forgotten saved is let go";
}

} // namespace
