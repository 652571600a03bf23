#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/SmsModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

using namespace tessary;
using tessary::test::runTask;

namespace {
using AssistantNumberOverHTTP = tessary::test::StandInFixture;
}

TEST_F(AssistantNumberOverHTTP, ActivatesThenBecomesReady)
{
    APIClient client(baseUrl);
    AssistantNumberAPI api(client);
    NativeSMSNumberStore store(api);
    const QString token = server->accounts().signIn(QStringLiteral("+15550167"));
    runTask(store.load(token));
    ASSERT_TRUE(store.summary());
    EXPECT_EQ(store.summary()->statusLabel(), QStringLiteral("Number disabled"));

    runTask(store.enable(token));
    EXPECT_FALSE(store.error());
    EXPECT_EQ(store.summary()->statusLabel(), QStringLiteral("Activating texting"));
    const auto posts = requestsTo("POST", "/api/v1/sms/number/enable");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].body, QByteArray("{}"));
    // Activation finishes on the server's side, so the store learns of it just by loading again;
    // three loads must be enough to reach ready.
    for (int i = 0; i < 3; ++i)
        runTask(store.load(token));
    EXPECT_EQ(store.summary()->statusLabel(), QStringLiteral("Texting ready"));
    EXPECT_EQ(store.summary()->number, QStringLiteral("+15550142000"));

    // From here the GET is answered with a 500, so the load sets an error while the summary
    // fetched earlier stays in place.
    server->script("GET", QStringLiteral("/api/v1/sms/number"), standin::Scripted{.status = 500, .body = "{}"});
    runTask(store.load(token));
    EXPECT_EQ(store.error(), QString::fromLatin1(NativeSMSNumberStore::loadFailedText));
    EXPECT_EQ(store.summary()->statusLabel(), QStringLiteral("Texting ready")) << "the summary survives a failure";
}
