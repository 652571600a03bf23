/*
 * Checks the assistant preferences, voice lists and invites as one signed-in user sees them.
 * `SetUp` signs that user in directly and keeps the token, which `bearer` puts on the requests.
 * State builds up within a test, so the order of the calls matters: later expectations count on
 * what earlier requests changed or were refused.
 */
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AssistantModule.h"
#include "StandInBackend/modules/InvitesModule.h"
#include "tests/support/Http.h"
#include "tests/support/StandInFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace tessary;
using tessary::test::http;

namespace {

class AssistantRoutes : public test::StandInFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because `server` is used on the next line.
        StandInFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15551234567"));
    }
    QList<QPair<QByteArray, QByteArray>> bearer() const { return {{"Authorization", "Bearer " + token.toUtf8()}}; }
    test::HttpResult patch(const QByteArray& body) const
    {
        return http("PATCH", url("/auth/assistant-preferences"), body, bearer());
    }
    QJsonObject current() const { return http("GET", url("/auth/assistant-preferences"), {}, bearer()).json(); }

    QString token;
};

TEST_F(AssistantRoutes, ChangesFollowTheRulesAndARefusedChangeChangesNothing)
{
    EXPECT_EQ(current().value("name").toString(), QStringLiteral("Quibb"));
    EXPECT_FALSE(current().contains("session_id"));

    struct Case {
        const char* body;
        int status;
    };
    const Case refused[] = {
        {R"({"name":"Juniper"})", 409}, // a rename needs the word
        {R"({"name":"Juniper","confirm_session_reset":false})", 409},
        {R"({"name":"Bad\u0007","confirm_session_reset":true})", 422},
        {R"({"name":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","confirm_session_reset":true})", 422},
        {R"({"color":"Blue"})", 422},
        {R"({"color":"blue","voice_id":"nobody"})", 422}, // all or nothing
        {R"({"shared_voice_id":"nova"})", 422},
        {R"({"name":1})", 422},
        {R"([1])", 422},
    };
    for (const Case& c : refused)
        EXPECT_EQ(patch(c.body).status, c.status) << c.body;
    // Still the starting colour: the row pairing blue with an unknown voice must not have applied
    // the blue.
    EXPECT_EQ(current().value("color").toString(), QStringLiteral("green"));

    // One shared id sets both voices: "marin" gives "openai-Marin" for calls and "marin" for live.
    const auto shared = patch(R"({"shared_voice_id":"marin","color":"rose"})");
    ASSERT_EQ(shared.status, 200) << shared.body.constData();
    EXPECT_EQ(shared.json().value("voice_id").toString(), QStringLiteral("openai-Marin"));
    EXPECT_EQ(shared.json().value("live_voice_id").toString(), QStringLiteral("marin"));
    // The padding is trimmed before the name is stored, and rose from the previous patch has to
    // survive the rename.
    const auto renamed = patch(R"({"name":"  Juniper ","confirm_session_reset":true})");
    ASSERT_EQ(renamed.status, 200);
    EXPECT_EQ(current().value("name").toString(), QStringLiteral("Juniper"));
    EXPECT_EQ(current().value("color").toString(), QStringLiteral("rose"));
    EXPECT_FALSE(current().value("session_id").toString().isEmpty()) << "a rename starts a new chat";
    // A patch that names nothing is accepted, not an error.
    EXPECT_EQ(patch("{}").status, 200);
}

TEST_F(AssistantRoutes, VoiceListsLinkEachCallVoiceToItsLiveTwinAndSamplesNeedTLS)
{
    const QJsonArray live =
        http("GET", url("/auth/assistant-live-voices"), {}, bearer()).json().value("voices").toArray();
    const QJsonArray calls = http("GET", url("/auth/assistant-voices"), {}, bearer()).json().value("voices").toArray();
    EXPECT_EQ(live.size(), 10);
    EXPECT_EQ(calls.first().toObject().value("live_voice_id").toString(), QStringLiteral("cedar"));
    EXPECT_FALSE(live.first().toObject().contains("preview_audio_url")) << "no sample address without the TLS route";
    EXPECT_EQ(http("GET", url("/auth/assistant-voices")).status, 401);
}

TEST_F(AssistantRoutes, InvitesCountDownAndRefuseWithTheirDetails)
{
    const auto invite = [this](const QByteArray& body) { return http("POST", url("/api/v1/invites"), body, bearer()); };
    auto summary = http("GET", url("/api/v1/invites"), {}, bearer()).json();
    EXPECT_EQ(summary.value("available").toInt(), standin::InvitesModule::allowance);

    const auto sent = invite(R"({"phone":"(415) 555-0123","name":"Ada Lovelace"})");
    ASSERT_EQ(sent.status, 200) << sent.body.constData();
    EXPECT_EQ(sent.json().value("phone").toString(), QStringLiteral("+14155550123"));
    EXPECT_EQ(sent.json().value("notification").toString(), QStringLiteral("sent"));
    // This is the number `SetUp` signed in with, so the user is inviting themselves.
    EXPECT_EQ(invite(R"({"phone":"+15551234567"})").json().value("detail").toString(),
              QStringLiteral("This number cannot be invited."));
    EXPECT_EQ(invite(R"({"phone":"12"})").status, 422);
    // Gives the number an account first, so the invite finds it already approved.
    server->accounts().signIn(QStringLiteral("+15550000001"));
    EXPECT_EQ(invite(R"({"phone":"+15550000001"})").json().value("status").toString(),
              QStringLiteral("already_approved"));

    summary = http("GET", url("/api/v1/invites"), {}, bearer()).json();
    // Of the four attempts above only the first used up an invite; the user's own number, the
    // invalid one and the approved one cost nothing.
    EXPECT_EQ(summary.value("available").toInt(), standin::InvitesModule::allowance - 1);
    const QJsonObject item = summary.value("items").toArray().first().toObject();
    EXPECT_EQ(item.value("name").toString(), QStringLiteral("Ada Lovelace"));
    // Starts at 1 because one invite is already spent. Each pass invites a new number,
    // +14155551001 and up, so none is a repeat and the allowance ends at exactly zero.
    for (int i = 1; i < standin::InvitesModule::allowance; ++i)
        ASSERT_EQ(invite(QStringLiteral(R"({"phone":"+1415555%1"})").arg(1000 + i).toUtf8()).status, 200);
    // A well-formed number not invited before, so the used-up allowance is the reason left for the
    // 409.
    const auto exhausted = invite(R"({"phone":"+14155559999"})");
    EXPECT_EQ(exhausted.status, 409);
    EXPECT_EQ(exhausted.json().value("detail").toString(), QStringLiteral("No invites available."));
}

} // namespace
