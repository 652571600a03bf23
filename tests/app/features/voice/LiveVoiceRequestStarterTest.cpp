#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/voice/LiveVoiceRequestStarter.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"
#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/voice/LiveVoiceFakes.h"

#include <QSettings>
#include <QTemporaryDir>

namespace tessary::test {
namespace {

using State = ConversationLiveVoice::State;

// The voice link routed through the app state starts a call in the chat once it has a voice session.
class LiveVoiceRequestStarterTest : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = &defaults;
        state = std::make_unique<AppState>(services);
        // The aliasing constructor with an empty owner makes a shared_ptr that points at the
        // fixture's conversation client without owning it. Dropping the store therefore deletes
        // nothing, and the client must outlive the store.
        store = std::make_unique<ConversationStore>(
            std::shared_ptr<ConversationClient>(std::shared_ptr<void>(), conversation.get()), [](const QString&) {});
        ConversationLiveVoice::Dependencies deps;
        deps.client = &client;
        // Keeps the latest transport in the fixture so that a test can answer its permission
        // prompt. It stays null until a call asks for one.
        deps.makeTransport = [this] {
            transport = std::make_shared<FakeLiveVoiceTransport>();
            return transport;
        };
        voice = std::make_unique<ConversationLiveVoice>(std::move(deps));
    }
    // The chat's first load comes back before the store stops, and the stopped stream lets go of
    // its request, before the client and the backend go away.
    void TearDown() override
    {
        EXPECT_TRUE(processEventsUntil([&] { return store->isConnected() && !store->isLoadingInitial(); }));
        store->stop();
        settle();
        APIClientFixture::TearDown();
    }

    // Members are destroyed in reverse order, so the voice, store and state go before the client,
    // keychain and settings they were given pointers to.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    InMemoryKeychain keychain;
    QString token;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ConversationStore> store;
    FakeLiveVoiceClient client;
    std::shared_ptr<FakeLiveVoiceTransport> transport;
    std::unique_ptr<ConversationLiveVoice> voice;
};

TEST_F(LiveVoiceRequestStarterTest, TheVoiceLinkStartsACallOnceTheChatHasAVoiceSession)
{
    state->setToken(token);
    state->setHasCompletedOnboarding(true);
    LiveVoiceRequestStarter starter(state.get(), store.get(), *voice);

    state->handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat/voice")));
    EXPECT_EQ(state->liveVoiceRequestToken(), token); // waits for the chat
    EXPECT_EQ(voice->state(), State::idle);

    runTask(store->start(token));
    ASSERT_TRUE(processEventsUntil([&] { return voice->state() == State::permission; }));
    EXPECT_EQ(state->liveVoiceRequestToken(), std::nullopt);
    // Refusing the permission ends the call, which returns to idle without any further signalling.
    transport->permission.resolve(false);
    settle();
    EXPECT_EQ(voice->state(), State::idle);
}

TEST_F(LiveVoiceRequestStarterTest, ARequestOfAnotherSessionIsDropped)
{
    state->setToken(token);
    state->setHasCompletedOnboarding(true);
    runTask(store->start(token));
    ASSERT_TRUE(processEventsUntil([&] { return store->voiceSessionID().has_value(); }));
    // Set before the starter exists, and no events run before the check, so the starter has to
    // drop the request while it is being constructed.
    state->setLiveVoiceRequestToken(QStringLiteral("someone-else"));
    LiveVoiceRequestStarter starter(state.get(), store.get(), *voice);
    EXPECT_EQ(state->liveVoiceRequestToken(), std::nullopt);
    EXPECT_EQ(voice->state(), State::idle);
}

} // namespace
} // namespace tessary::test
