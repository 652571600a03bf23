#include "Tessary/features/companion/FennickController.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/platform/PluginFolder.h"
#include "Tessary/app/TessaryApp.h"
#include "Tessary/app/TessaryWindow.h"
#include "Tessary/state/AppState.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "tests/app/api/APIClientFixture.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "tests/support/LogCapture.h"

namespace tessary::test {
namespace {

// The application against the stand-in backend: the shared client is pointed at it before its first use.
class TessaryAppStore : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        server->module<standin::ConversationModule>().replyStepMs = 0;
        qputenv(AppEnvironment::localBaseURLVariable, baseUrl.toString().toUtf8());
        capture = std::make_unique<test::LogCapture>([](const QString&) {});
        PluginFolder::setOverride(QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/good"));
        // A keychain of its own: the desktop's is the end-to-end sign-in test's.
        app = std::make_unique<TessaryApp>(nullptr, TessaryApp::Services{&keychain, nullptr});
    }
    void TearDown() override
    {
        app->store()->stop();
        app.reset();
        PluginFolder::setOverride({});
        capture.reset();
    }
    QStringList sent() const
    {
        auto* object = dynamic_cast<QObject*>(app->companion()->bridge());
        return object ? object->property("sent").toStringList() : QStringList{};
    }
    InMemoryKeychain keychain;
    std::unique_ptr<TessaryApp> app;
    std::unique_ptr<test::LogCapture> capture;
};

TEST_F(TessaryAppStore, TheMainChatTalksToTheSharedClientAndFeedsTheCompanion)
{
    ASSERT_NE(app->store(), nullptr);
    EXPECT_FALSE(app->store()->hasPresentedHistory());

    const QString token = server->accounts().signIn(QStringLiteral("+15550142"));
    AppState& state = *app->appState();
    state.setHasCompletedOnboarding(true);
    state.setToken(token);
    state.setAccessAllowed(true);
    ASSERT_EQ(app->window()->root(), RootFlow::Root::content);
    // Signed in and opening: the cover waits for the history.
    EXPECT_TRUE(app->window()->startup()->isVisible());

    app->companion()->setEnabled(true);
    ASSERT_NE(app->companion()->bridge(), nullptr);
    // The companion starts the store with the session token; the history comes from the stand-in.
    ASSERT_TRUE(processEventsUntil([&] { return app->store()->canSend(); }));
    EXPECT_TRUE(app->store()->hasPresentedHistory());
    EXPECT_TRUE(app->window()->inputs().hasPresentedHistory);
    bool historyRequested = false;
    for (const auto& request : server->requests())
        historyRequested |= request.target.contains("conversation");
    EXPECT_TRUE(historyRequested);
    QCoreApplication::processEvents();

    runTask([](ConversationStore* store) -> QCoro::Task<> {
        co_await store->send(QStringLiteral("hello there"), {}, QUuid::createUuid(), std::nullopt);
    }(app->store()));
    const auto& messages = app->store()->messages();
    ASSERT_TRUE(processEventsUntil([&] {
        return !messages.empty() && messages.back().status == u"completed" && !sent().isEmpty()
               && sent().last().startsWith(QStringLiteral("reply "));
    }));
    // Away from the chat: the reply reaches the companion, its text only when the account allows previews.
    EXPECT_EQ(sent().last(), QStringLiteral("reply %1 %2")
                                 .arg(messages.back().id,
                                      FennickController::replyText(messages.back().copyableText(),
                                                                   state.quibbNotificationPreviewsEnabled())));
    EXPECT_TRUE(app->companion()->completed());

    // A call being set up holds the cover back; signing out ends it and empties the main chat.
    ConversationLiveVoice::shared().setStateForTesting(ConversationLiveVoice::State::connecting);
    EXPECT_FALSE(app->window()->inputs().liveVoiceIdle);
    state.signOut();
    EXPECT_EQ(ConversationLiveVoice::shared().state(), ConversationLiveVoice::State::idle);
    EXPECT_TRUE(app->store()->messages().empty());
}

} // namespace
} // namespace tessary::test
