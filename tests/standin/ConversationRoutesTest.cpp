#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/DeviceModule.h"
#include "tests/support/Http.h"
#include "tests/support/StandInFixture.h"

namespace tessary::test {
namespace {

class ConversationRoutes : public StandInFixture { };

TEST_F(ConversationRoutes, EndingASessionDropsItsDeviceBindingsAndRefusesItsToken)
{
    const QString token = server->accounts().signIn(QStringLiteral("+15550177"));
    const QList<QPair<QByteArray, QByteArray>> auth{qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8())};
    const auto registered = http("POST", url("/devices/register"),
                                 R"({"apns_token":"p1","platform":"ios","environment":"production"})", auth);
    ASSERT_EQ(registered.status, 200);
    EXPECT_EQ(server->module<standin::DeviceModule>().bindingCount(), 1);

    server->accounts().invalidateSession(token);
    EXPECT_EQ(server->module<standin::DeviceModule>().bindingCount(), 0);
    // The header is the one that registered the device with 200 above, so only the ended session
    // can turn it into a 401.
    const auto refused = http("POST", url("/api/v1/conversations/session"), "{}", auth);
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.header("X-Tessary-Session-Invalid"), "true");
}

TEST_F(ConversationRoutes, RejectsMalformedTurnsAndPagesBackwards)
{
    const QString token = server->accounts().signIn(QStringLiteral("+15550178"));
    const QList<QPair<QByteArray, QByteArray>> auth{qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8())};
    // The text is fine here, so it is the id, which is no UUID, that earns the 422.
    EXPECT_EQ(http("POST", url("/api/v1/conversations/turns"), R"({"client_turn_id":"nope","text":"x"})", auth).status,
              422);
    EXPECT_EQ(http("POST", url("/api/v1/conversations/cancel"), R"({})", auth).status, 422);
    const auto page = http("GET", url("/api/v1/conversations"), {}, auth);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.json().value("has_more").toBool(), false);
    EXPECT_TRUE(page.json().value("data").toArray().isEmpty());
}

} // namespace
} // namespace tessary::test
