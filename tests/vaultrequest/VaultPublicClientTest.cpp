// The public client of vault requests against the stand-in as the staging backend.
#include "tests/vaultrequest/VaultRequestFixture.h"

#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/net/APIError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessary;
using Endpoint = standin::VaultRequestModule::Endpoint;
using Kind = NativeVaultPublicFailure::Kind;

namespace {

// Adds nothing of its own and gives these tests a suite name. GoogleTest builds the fixture anew
// for each test, so a client's timeouts and a scripted answer don't carry over from one test to
// the next.
class VaultPublicClient : public test::VaultRequestFixture { };

// Bytes that don't parse, or a JSON array, come back as an empty object, so a malformed body shows
// up as a failed comparison and not as a crash.
QJsonObject bodyOf(const standin::RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

TEST_F(VaultPublicClient, OpensAndSubmitsWithTheTokenInTheBodyOnly)
{
    auto& record = vault().addLogin();
    const NativeVaultRequestLink link = linkOf(record);
    // The title chooses the endpoint: std::nullopt goes to /open, while a title, even an empty
    // one, goes to /submit.
    const NativeVaultRequestResponse opened = test::runTask(client->send(link, std::nullopt, {}));
    EXPECT_EQ(opened.state, QStringLiteral("ready"));
    // Stops the test here when either part is missing, since opened.fields is dereferenced below.
    ASSERT_TRUE(opened.preset && opened.fields);
    const QString path = QStringLiteral("/api/v1/vault/requests/") + uuidLower(record.id);
    const auto opens = received(path + QStringLiteral("/open"));
    ASSERT_EQ(opens.size(), 1);
    // An open has the same three keys as a submission: the missing title is sent as "" and the
    // empty field list as {}.
    EXPECT_EQ(bodyOf(opens[0]), (QJsonObject{{"token", record.token}, {"title", ""}, {"values", QJsonObject()}}));
    EXPECT_EQ(opens[0].header("Content-Type"), QByteArray("application/json"));
    for (const char* header : {"Authorization", "Cookie", "X-Tessary-App-Version", "X-Tessary-Client-Platform"})
        EXPECT_TRUE(opens[0].header(header).isEmpty()) << header;
    // The target is the path with its query, the part of a request that tends to end up in logs
    // and histories, so the token must not appear there.
    EXPECT_FALSE(QString::fromUtf8(opens[0].target).contains(record.token));

    // A copy of what the open returned. Index 0, the website, keeps its preset value; 1 and 2 are
    // the username and the password.
    std::vector<NativeVaultField> fields = *opened.fields;
    fields[1].value = QStringLiteral("ada");
    fields[2].value = QStringLiteral("s3cret");
    const auto saved = test::runTask(client->send(link, QStringLiteral("Acme"), fields));
    EXPECT_EQ(saved.state, QStringLiteral("saved"));
    const auto submits = received(path + QStringLiteral("/submit"));
    ASSERT_EQ(submits.size(), 1);
    // Compares the whole object, so an extra or a lost label fails too. The website is in it
    // although the test never set it: untouched preset values are sent back as well.
    EXPECT_EQ(bodyOf(submits[0]).value(u"values").toObject(),
              (QJsonObject{{"Website", "https://acme.example.com"}, {"Username", "ada"}, {"Password", "s3cret"}}));
    ASSERT_TRUE(record.submitted);
    // Once saved, the request cannot be used again.
    EXPECT_EQ(test::refusal(client->send(link, QStringLiteral("Acme"), fields)), Kind::saved);

    // An empty title is still a submission; a field without a value goes out empty.
    auto& card = vault().addCard();
    NativeVaultField absent = NativeVaultField::make(QStringLiteral("Card number"), QStringLiteral("text"), true);
    // Compared byte for byte. QJsonObject sorts its keys, so the order in which they are listed
    // here doesn't matter.
    EXPECT_EQ(
        NativeVaultPublicClient::body(card.token, QString(), {absent}),
        QJsonDocument(QJsonObject{{"token", card.token}, {"title", ""}, {"values", QJsonObject{{"Card number", ""}}}})
            .toJson(QJsonDocument::Compact));
    // The empty title is passed as a QString and not as std::nullopt, so this is a submit. The
    // count below shows that it did reach the backend.
    EXPECT_EQ(test::refusal(client->send(linkOf(card), QString(), {absent})), Kind::unavailable); // 422
    EXPECT_EQ(
        received(QStringLiteral("/api/v1/vault/requests/") + uuidLower(card.id) + QStringLiteral("/submit")).size(), 1);

    // Two fields with one label are refused before anything is sent.
    const auto before = server->requests().size();
    // The link was used up above, so a send that got as far as the backend would be refused as
    // saved. This exception type and the unchanged request count together place the check before
    // the sending.
    EXPECT_THROW(test::runTask(client->send(link, QString(), {absent, absent})), NativeVaultDuplicateLabels);
    EXPECT_EQ(server->requests().size(), before);
}

TEST_F(VaultPublicClient, StatusesMapToTheRefusalsTheFormTellsApart)
{
    const auto& record = vault().addLogin();
    const NativeVaultRequestLink link = linkOf(record);
    // A 409 means saved just when its body is an object with the one key "detail" and the value
    // "vault_request_saved". With "retry":3 added, or wrapped in an array, the same text reads as
    // expired. A 404 is expired too, and the other statuses here are unavailable.
    const struct {
        std::optional<int> status;
        QByteArray body;
        // Optional to match refusal(), which gives std::nullopt when the task succeeds or throws
        // something else. Either of those then fails the row.
        std::optional<Kind> refusal;
    } cases[] = {
        {409, R"({"detail":"vault_request_saved"})", Kind::saved},
        {409, R"({"detail":"vault_request_saved","retry":3})", Kind::expired},
        {409, "", Kind::expired},
        {409, R"({"detail":"something_else"})", Kind::expired},
        {409, R"(["vault_request_saved"])", Kind::expired},
        {404, "", Kind::expired},
        {302, "", Kind::unavailable},
        {401, "", Kind::unavailable},
        {410, "", Kind::unavailable},
        {500, "", Kind::unavailable},
    };
    for (const auto& c : cases) {
        // Just the 302 row gets a redirect target. Its domain is a marker: a client that followed
        // the redirect would leave "redirected" in faviconDomains().
        vault().script({Endpoint::open, c.status, c.body,
                        c.status == 302 ? QByteArray("/api/v1/vault/favicon?domain=redirected") : QByteArray()});
        EXPECT_EQ(test::refusal(client->send(link, std::nullopt, {})), c.refusal)
            << *c.status << " " << c.body.constData();
    }
    // The redirect's target was never asked for.
    EXPECT_TRUE(vault().faviconDomains().empty());

    // A success without a body: the raw request gives empty bytes, an open cannot decode it.
    vault().script({Endpoint::preview, 200, QByteArray()});
    EXPECT_EQ(
        test::runTask(client->request(QStringLiteral("/api/v1/vault/requests/") + uuidLower(record.id) + "/preview",
                                      AppEnvironment::staging, std::nullopt)),
        QByteArray());
    vault().script({Endpoint::open, 200, QByteArray()});
    // A decoding error is not a NativeVaultPublicFailure. refusal() would swallow it and return
    // std::nullopt, so the type is checked directly.
    EXPECT_THROW(test::runTask(client->send(link, std::nullopt, {})), json::DecodeError);

    // Expired and unavailable requests.
    auto& expired = vault().addLogin();
    expired.state = QStringLiteral("expired");
    EXPECT_EQ(test::refusal(client->send(linkOf(expired), std::nullopt, {})), Kind::expired);
    auto& unavailable = vault().addLogin();
    unavailable.state = QStringLiteral("unavailable");
    EXPECT_EQ(test::refusal(client->send(linkOf(unavailable), std::nullopt, {})), Kind::unavailable);
    // A wrong token reads as a request that does not exist.
    NativeVaultRequestLink forged = link;
    // The id still names a record that can be opened; just the token is different. The answer
    // matches the 404 row, so the form can't tell a wrong token from a missing request.
    forged.token = QString(43, u'x');
    EXPECT_EQ(test::refusal(client->send(forged, std::nullopt, {})), Kind::expired);
}

TEST_F(VaultPublicClient, GetsCarryJSONAndNoCookieSurvives)
{
    const auto& record = vault().addLogin();
    const QString preview =
        QStringLiteral("/api/v1/vault/requests/") + uuidLower(record.id) + QStringLiteral("/preview");
    // The cookie has Path=/, which covers the preview path, so a client that kept cookies would
    // return it with the next call.
    server->script(
        "GET", preview,
        standin::Scripted{.status = 200,
                          .body = R"({"title":"Hello"})",
                          .headers = {qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/"))}});
    test::runTask(client->request(preview, AppEnvironment::staging, std::nullopt));
    // Has to go through the same client as the first call: this is the request that would carry a
    // cookie kept from the first answer.
    test::runTask(client->request(preview, AppEnvironment::staging, std::nullopt));
    const auto gets = received(preview);
    ASSERT_EQ(gets.size(), 2);
    EXPECT_EQ(gets[0].method, QByteArray("GET"));
    // Without a body the request goes out as a GET, and it still names JSON as its content type.
    EXPECT_EQ(gets[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_TRUE(gets[1].header("Cookie").isEmpty());
}

TEST_F(VaultPublicClient, PathsStayOnTheBackendAndAnswersAreBounded)
{
    for (const char* path : {"//evil.example/api", "https://evil.example/api", "api/v1/x", "/\\evil.example", ""})
        EXPECT_FALSE(NativeVaultPublicClient::resolve(QString::fromLatin1(path), AppEnvironment::staging)) << path;
    const auto resolved =
        NativeVaultPublicClient::resolve(QStringLiteral("/api/v1/vault/favicon?domain=a%26b"), AppEnvironment::staging);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->host(), baseUrl.host());
    EXPECT_EQ(resolved->port(), baseUrl.port());
    // %26 has to stay encoded. Decoded to a&b, it would split into domain=a and a second parameter
    // b.
    EXPECT_EQ(resolved->query(QUrl::FullyEncoded), QStringLiteral("domain=a%26b"));
    // Written out instead of EXPECT_THROW because the kind of the error matters, not just its
    // type. ADD_FAILURE catches the case where nothing is thrown.
    try {
        test::runTask(client->request(QStringLiteral("//evil.example/x"), AppEnvironment::staging, std::nullopt));
        ADD_FAILURE() << "sent";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::invalidURL);
    }

    const auto& record = vault().addLogin();
    const QString preview =
        QStringLiteral("/api/v1/vault/requests/") + uuidLower(record.id) + QStringLiteral("/preview");
    // Larger than a record may be.
    vault().script({Endpoint::preview, 200, QByteArray(NativeVaultPublicClient::maximumRecordBytes + 10, 'x')});
    // The body is ten bytes over the limit given as the last argument. That it isn't JSON plays no
    // part, as request() hands back raw bytes without decoding them.
    EXPECT_THROW(test::runTask(client->request(preview, AppEnvironment::staging, std::nullopt,
                                               NativeVaultPublicClient::maximumRecordBytes)),
                 APIError);
    // A body that trickles in past the exchange's time is a failure, not data.
    client->setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(600));
    // With a piece arriving every 100 ms, a timer that restarts on each piece would not run out.
    // It takes a limit on the exchange as a whole: 600 ms leaves room for about six pieces.
    vault().slowIntervalMs = 100;
    vault().script({Endpoint::preview, std::nullopt, {}, {}, true});
    try {
        test::runTask(client->request(preview, AppEnvironment::staging, std::nullopt));
        ADD_FAILURE() << "a slow answer was read";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::networkError);
    }
}
