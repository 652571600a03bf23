#include "tests/app/api/APIClientFixture.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

namespace tessary::test {
namespace {

class ConversationStoreEndToEnd : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        // No pause between the steps of a reply, which keeps the waits below short.
        server->module<standin::ConversationModule>().replyStepMs = 0;
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        // The fixture owns the client; the store only borrows it.
        store = std::make_unique<ConversationStore>(
            std::shared_ptr<ConversationClient>(std::shared_ptr<void>(), conversation.get()), [](const QString&) {});
    }
    void TearDown() override
    {
        // The store's shared_ptr to the client is built from an empty one, so it has no reference
        // count and keeps nothing alive. The store therefore has to stop and go before the base
        // TearDown.
        store->stop();
        store.reset();
        APIClientFixture::TearDown();
    }
    QString token;
    std::unique_ptr<ConversationStore> store;
};

TEST_F(ConversationStoreEndToEnd, AMessageSentThroughTheStoreGetsTheStreamedReply)
{
    int replies = 0;
    store->onReplyArrival = [&] { ++replies; };
    runTask(store->start(token));
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    EXPECT_TRUE(store->session());

    // The sender chooses the turn id; it comes back as clientTurnID and ties the stored message to
    // this send.
    const QUuid turn = QUuid::createUuid();
    bool accepted = false;
    // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
    // parameters in its own frame, while captures live in the temporary lambda object.
    runTask([](ConversationStore* store, QUuid turn, bool* accepted) -> QCoro::Task<> {
        *accepted = co_await store->send(QStringLiteral("hello there"), {}, turn, std::nullopt);
    }(store.get(), turn, &accepted));
    EXPECT_TRUE(accepted);

    auto answered = [&] {
        const auto& messages = store->messages();
        return !messages.empty() && messages.back().role == u"assistant" && messages.back().status == u"completed";
    };
    ASSERT_TRUE(processEventsUntil(answered));
    // A completed message does not by itself mean that the typing sign is gone or that the
    // callback has run, so both are waited for.
    ASSERT_TRUE(processEventsUntil([&] { return !store->showsTyping() && replies == 1; }));
    const auto& messages = store->messages();
    // Two entries mean that the sent turn appears once, with the server's confirmation applied to
    // it, followed by the reply.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].clientTurnID, turn);
    EXPECT_EQ(messages[0].delivery, ConversationDeliveryState::canonical);
    EXPECT_EQ(messages[1].content[0].text, QStringLiteral("You said: hello there"));
    EXPECT_EQ(store->activityState().lifecycle, QuibbActivityLifecycle::idle);
    EXPECT_FALSE(store->errorMessage());
}

TEST_F(ConversationStoreEndToEnd, StoppingClosesAnIdleStreamWithoutWaitingForADelivery)
{
    auto& conversations = server->module<standin::ConversationModule>();
    runTask(store->start(token));
    // The stream must be seen open first; otherwise the count of 0 awaited below could hold
    // without anything having been closed.
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend() && conversations.openStreamCount() == 1; }));

    // Nothing more is sent on the stream: only the client can close it.
    store->stop();
    EXPECT_TRUE(processEventsUntil([&] { return conversations.openStreamCount() == 0; }));
}

} // namespace
} // namespace tessary::test
