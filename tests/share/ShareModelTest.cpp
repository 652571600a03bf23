#include "tests/share/ShareFixture.h"

#include "StandInBackend/modules/SideChatModule.h"

using namespace tessary;
using Fixture = tessary::test::ShareFixture;
using Destination = ShareModel::Destination;

namespace {

struct ModelFixture : Fixture {
    std::unique_ptr<ShareModel> model;

    void SetUp() override
    {
        Fixture::SetUp();
        model = std::make_unique<ShareModel>(ShareModel::Services{.loadSession = loader(), .transport = {}});
    }
    void start(std::vector<ShareAttachment> attachments = {ShareAttachment::ofText("shared")})
    {
        test::runTask(model->start(std::move(attachments)));
    }
    bool send() { return test::runTask(model->send()); }
    int chatCreations() const
    {
        int n = 0;
        for (const auto& r : sent("/api/v1/conversations/chats"))
            n += r.method == "POST";
        return n;
    }
};

} // namespace

TEST_F(ModelFixture, StartsOnceAndListsTheSideChatsOnly)
{
    server->module<standin::SideChatModule>().chats(*server->accounts().userForToken(token));
    start();
    ASSERT_TRUE(model->content());
    EXPECT_EQ(model->content()->text, QStringLiteral("shared"));
    EXPECT_TRUE(model->chats().empty()) << "the main chat is not offered as a side chat";
    EXPECT_FALSE(model->chatError());
    EXPECT_FALSE(model->loadingChats());
    EXPECT_TRUE(model->canSend());
    const int reads = sessionReads;
    start({ShareAttachment::ofText("again")});
    EXPECT_EQ(model->content()->text, QStringLiteral("shared")) << "a second start does nothing";
    EXPECT_EQ(sessionReads, reads);
}

TEST_F(ModelFixture, WithoutASessionNothingCanBeSent)
{
    published.reset();
    start();
    EXPECT_EQ(model->error(), std::optional(ShareError::text(ShareError::Kind::signIn)));
    EXPECT_FALSE(model->loadingChats());
    EXPECT_FALSE(model->content());
    EXPECT_FALSE(model->canSend());
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(ModelFixture, AFailedTurnIsRetriedAsTheSameTurn)
{
    start({ShareAttachment::ofText(QString(3990, 'a'))});
    model->setInstruction("twelve chars");
    EXPECT_FALSE(model->canSend()) << "together past 4,000 units";
    model->setInstruction("hi");
    // Dropped twice: Qt sends a request again once when its kept connection closes.
    server->script("POST", "/api/v1/conversations/turns", {.drop = true, .times = 2});
    EXPECT_FALSE(send());
    EXPECT_EQ(model->error(), std::optional(ShareError::text(ShareError::Kind::failed)));
    ASSERT_TRUE(model->submission());
    EXPECT_FALSE(model->submission()->chatID);
    const QUuid id = model->submission()->id;

    model->setInstruction("changed meanwhile");
    EXPECT_TRUE(model->canSend()) << "a retry";
    EXPECT_TRUE(send());
    EXPECT_EQ(model->submission()->id, id);
    const auto retry = sent("/api/v1/conversations/turns").last();
    EXPECT_EQ(retry.target, QByteArray("/api/v1/conversations/turns"));
    EXPECT_TRUE(retry.body.contains("hi\\n\\naaa")) << "the frozen message, not the new instruction";
    EXPECT_TRUE(retry.body.contains(id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
}

TEST_F(ModelFixture, ANewSideChatIsMadeOnceAndAFailedOneCannotBeSentTo)
{
    start();
    model->setDestination(Destination::newChat());
    server->script("POST", "/api/v1/conversations/chats", {.status = 500});
    EXPECT_FALSE(send());
    EXPECT_TRUE(model->newChatUnconfirmed());
    EXPECT_EQ(model->error(), std::optional(ShareError::text(ShareError::Kind::newChatUnconfirmed)));
    EXPECT_FALSE(model->submission());
    EXPECT_FALSE(model->canSend());
    EXPECT_EQ(sent("/api/v1/conversations/chats").size(), 3) << "the list, the creation, the list again";

    // Created, then the turn fails: the retry goes to that chat and makes no other.
    ModelFixture::TearDown();
    ModelFixture::SetUp();
    start();
    model->setDestination(Destination::newChat());
    server->script("POST", "/api/v1/conversations/turns", {.status = 503});
    EXPECT_FALSE(send());
    ASSERT_EQ(model->destination().kind, Destination::Kind::existing);
    const QUuid chat = model->destination().id;
    EXPECT_EQ(model->submission()->chatID, std::optional(chat));
    EXPECT_TRUE(send());
    EXPECT_EQ(chatCreations(), 1);
    EXPECT_TRUE(sent("/api/v1/conversations/turns")
                    .last()
                    .target.endsWith(chat.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
}

TEST_F(ModelFixture, AChangedAccountStopsTheSendBeforeAnythingIsFrozen)
{
    start();
    published->token = "someone else";
    EXPECT_FALSE(send());
    EXPECT_EQ(model->error(), std::optional(ShareError::text(ShareError::Kind::accountChanged)));
    EXPECT_FALSE(model->submission());
    EXPECT_FALSE(send());
    EXPECT_TRUE(sent("/api/v1/conversations/turns").isEmpty());

    // One send at a time.
    published->token = token;
    server->script("POST", "/api/v1/conversations/turns", {.delayMs = 200});
    auto first = model->send();
    EXPECT_TRUE(model->busy());
    EXPECT_FALSE(test::runTask(model->send()));
    EXPECT_TRUE(test::runTask(std::move(first)));
}
