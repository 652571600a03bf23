#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/support/Http.h"
#include "tests/support/StandInFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace tessary;
using standin::PhoneContactsModule;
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
    test::HttpResult upload(const QUuid& installation, const QString& generation, const QJsonArray& contacts)
    {
        const QJsonObject body{{"generation", generation}, {"revision", 0}, {"access", "full"}, {"contacts", contacts}};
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

    QString token;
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
    // A snapshot of nearly the largest body: few records, long names.
    QJsonArray contacts;
    const QString name(16 * 1024, u'n');
    for (int n = 0; QJsonDocument(contacts).toJson(QJsonDocument::Compact).size()
                    < PhoneContactsModule::maxSnapshotBytes - 64 * 1024;
         ++n)
        contacts.append(record(QStringLiteral("id/%1").arg(n), name));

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

} // namespace
