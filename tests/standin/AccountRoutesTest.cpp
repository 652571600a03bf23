/*
 * Exercises the account endpoints over real HTTP against the server the fixture supplies, from
 * sign-up to deletion. Most tests get a bearer token first, either through the code exchange in
 * `signUp` or directly from `accounts()`, and send it with each later request. The last two tests
 * also reach into `server` itself, to script an answer, read the request log or end a session
 * without a request.
 */
#include "StandInBackend/modules/AccountModule.h"
#include "tests/support/Http.h"
#include "tests/support/StandInFixture.h"

#include <QJsonDocument>

using namespace tessary;
using tessary::test::http;

namespace {

class AccountRoutes : public test::StandInFixture {
protected:
    // Works for a phone or an email alike, because the verify body is the send-code body with the
    // code added: {"phone":"+15551234567"} is sent again with a "code" member beside "phone". The
    // checks are EXPECTs, since a gtest ASSERT cannot be used in a function that returns a value.
    // A failed step therefore still returns, possibly with an empty token, which the caller has to
    // check.
    QString signUp(const QByteArray& identifierJson)
    {
        const auto sent = http("POST", url("/auth/send-code"), identifierJson);
        EXPECT_EQ(sent.status, 200) << sent.body.constData();
        const QString code = sent.json().value("dev_code").toString();
        EXPECT_EQ(code.size(), 6);
        QJsonObject verify = QJsonDocument::fromJson(identifierJson).object();
        verify.insert("code", code);
        const auto verified = http("POST", url("/auth/verify"), QJsonDocument(verify).toJson());
        EXPECT_EQ(verified.status, 200) << verified.body.constData();
        return verified.json().value("token").toString();
    }
    static QList<QPair<QByteArray, QByteArray>> bearer(const QString& token)
    {
        return {{"Authorization", "Bearer " + token.toUtf8()}};
    }
};

TEST_F(AccountRoutes, SignUpReadPatchAndDelete)
{
    const QString token = signUp(R"({"phone":"+15551234567"})");
    ASSERT_FALSE(token.isEmpty());

    auto profile = http("GET", url("/auth/profile"), {}, bearer(token));
    ASSERT_EQ(profile.status, 200);
    EXPECT_EQ(profile.json().value("phone").toString(), "+15551234567");
    EXPECT_TRUE(profile.json().value("access_allowed").toBool());
    // Asks for the key itself, because `value("email").toString()` would be empty for a null
    // member too.
    EXPECT_FALSE(profile.json().contains("email")) << "absent fields are left out";

    auto patched =
        http("PATCH", url("/auth/profile"), R"({"quibb_notification_previews_enabled":false})", bearer(token));
    ASSERT_EQ(patched.status, 200);
    EXPECT_FALSE(patched.json().value("quibb_notification_previews_enabled").toBool());
    // `toBool()` gives false for a missing key, so this shows both that the answer carries the
    // setting and that a patch leaves settings it did not name alone.
    EXPECT_TRUE(patched.json().value("quibb_notifications_enabled").toBool());

    auto deleted = http("DELETE", url("/me"), {}, bearer(token));
    ASSERT_EQ(deleted.status, 200);
    // Compared as raw bytes, so key order and spacing count as well.
    EXPECT_EQ(deleted.body, R"({"deleted":true,"ok":true})");
    EXPECT_EQ(http("GET", url("/auth/profile"), {}, bearer(token)).status, 401) << "the session ends with the account";
}

TEST_F(AccountRoutes, RefusesBadInput)
{
    // Exactly one identifier is wanted: two or none give 400, while a member of the wrong JSON
    // type gives 422 with the field named.
    EXPECT_EQ(http("POST", url("/auth/send-code"), R"({"phone":"+1","email":"a@b.c"})").status, 400);
    EXPECT_EQ(http("POST", url("/auth/send-code"), R"({})").status, 400);
    const auto malformed = http("POST", url("/auth/send-code"), R"({"phone":5})");
    EXPECT_EQ(malformed.status, 422);
    EXPECT_EQ(malformed.json().value("detail").toString(), "phone: expected string, got number");
    // No code was issued for this number, as the only request naming it above was refused.
    EXPECT_EQ(http("POST", url("/auth/verify"), R"({"phone":"+1","code":"000000"})").status, 400);
    EXPECT_EQ(http("GET", url("/auth/profile")).status, 401);
    EXPECT_EQ(http("GET", url("/auth/profile"), {}, bearer("nope")).status, 401);
    // An unknown path is 404, but a known path with an unsupported method is 405.
    EXPECT_EQ(http("GET", url("/no/such/endpoint")).status, 404);
    EXPECT_EQ(http("PUT", url("/auth/profile")).status, 405);
}

TEST_F(AccountRoutes, ChangingAnIdentifierNeedsItsCodeAndChangesNothingOtherwise)
{
    const QString token = signUp(R"({"phone":"+15550000001"})");
    // Pairs a code that was never requested for this address with a setting that would be accepted
    // alone, so a partly applied patch would show in the flag read back below.
    const auto refused =
        http("PATCH", url("/auth/profile"),
             R"({"email":"new@example.com","email_code":"999999","quibb_notifications_enabled":false})", bearer(token));
    EXPECT_EQ(refused.status, 400);
    const auto unchanged = http("GET", url("/auth/profile"), {}, bearer(token)).json();
    EXPECT_TRUE(unchanged.value("quibb_notifications_enabled").toBool());
    EXPECT_FALSE(unchanged.contains("email"));

    const QString code =
        http("POST", url("/auth/send-code"), R"({"email":"new@example.com"})").json().value("dev_code").toString();
    const auto changed =
        http("PATCH", url("/auth/profile"),
             QJsonDocument(QJsonObject{{"email", "new@example.com"}, {"email_code", code}}).toJson(), bearer(token));
    ASSERT_EQ(changed.status, 200);
    EXPECT_EQ(changed.json().value("email").toString(), "new@example.com");

    const QString other = signUp(R"({"phone":"+15550000002"})");
    // The code is fresh and belongs to this address, so the 409 comes from the first account
    // already holding the email, not from a bad code.
    const QString code2 =
        http("POST", url("/auth/send-code"), R"({"email":"new@example.com"})").json().value("dev_code").toString();
    EXPECT_EQ(http("PATCH", url("/auth/profile"),
                   QJsonDocument(QJsonObject{{"email", "new@example.com"}, {"email_code", code2}}).toJson(),
                   bearer(other))
                  .status,
              409);
}

TEST_F(AccountRoutes, ScriptedBehaviourAndRequestLog)
{
    server->script("GET", "/healthz", {.status = 503, .body = "down", .headers = {{"X-Test", "1"}}});
    const auto scripted = http("GET", url("/healthz"));
    EXPECT_EQ(scripted.status, 503);
    EXPECT_EQ(scripted.body, "down");
    EXPECT_EQ(scripted.header("X-Test"), "1");
    EXPECT_EQ(http("GET", url("/healthz")).status, 200) << "a script applies once by default";

    // Sets neither status nor body, and the answer is still 200: the script only adds a header and
    // a delay.
    server->script("GET", "/healthz", {.headers = {{"X-Extra", "yes"}}, .delayMs = 20});
    const auto delayed = http("GET", url("/healthz?probe=a%2Bb"));
    EXPECT_EQ(delayed.status, 200);
    EXPECT_EQ(delayed.header("X-Extra"), "yes");

    const auto log = server->requests();
    // The two requests above and the delayed one. It has to be an ASSERT, as `log[2]` is read
    // next.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[2].method, "GET");
    // The log keeps the target as sent, query included and %2B not decoded to a plus sign.
    EXPECT_EQ(log[2].target, "/healthz?probe=a%2Bb");
}

TEST_F(AccountRoutes, SessionInvalidationRunsHooks)
{
    auto& accounts = server->accounts();
    const QString token = accounts.signIn("+15559999999");
    QStringList dropped;
    // `dropped` is captured by reference, so sessions should end only while this test body runs.
    accounts.onSessionInvalidated([&](const QString& t) { dropped << t; });
    accounts.invalidateSession(token);
    // Repeated on purpose: the token is already ended, so the hook must not run again.
    accounts.invalidateSession(token);
    EXPECT_EQ(dropped, QStringList{token}) << "a hook runs once per ended session";
    EXPECT_EQ(http("GET", url("/auth/profile"), {}, bearer(token)).status, 401);
}

} // namespace
