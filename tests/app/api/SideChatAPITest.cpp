#include "Tessary/api/SideChatAPI.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/app/api/APIClientFixture.h"

#include "StandInBackend/modules/AccountModule.h"

namespace tessary::test {
namespace {

// The API holds the base fixture's client, so it is created only after the base SetUp and, as a
// derived member, destroyed before it.
class SideChatAPITest : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        chats = std::make_unique<SideChatAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550190"));
    }
    std::unique_ptr<SideChatAPI> chats;
    QString token;
};

TEST_F(SideChatAPITest, ListsCreatesAndRenamesChats)
{
    std::vector<ConversationChat> listed = runTask(chats->conversationChats(token));
    // A newly signed-in account already has its main chat.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].is_main);

    const ConversationChat created = runTask(chats->createConversationChat(token));
    EXPECT_FALSE(created.is_main);
    auto request = lastRequest();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.body, QByteArray("{}"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toUtf8());

    const ConversationChat renamed =
        runTask(chats->renameConversationChat(created.id, QStringLiteral(" Trip plans "), token));
    EXPECT_EQ(renamed.title, QStringLiteral(" Trip plans ")) << "the title goes exactly as given";
    // Fetched again, because the earlier copy still describes the create request.
    request = lastRequest();
    EXPECT_EQ(request.method, QByteArray("PATCH"));
    // The server writes ids in lower case; the path always carries the canonical upper-case form.
    EXPECT_EQ(request.target, ("/api/v1/conversations/chats/" + uuidUpper(created.id)).toUtf8());
    // Also proves that the two forms differ for this id, so the check above can't pass by
    // accident.
    EXPECT_NE(request.target, ("/api/v1/conversations/chats/" + uuidLower(created.id)).toUtf8());

    listed = runTask(chats->conversationChats(token));
    ASSERT_EQ(listed.size(), 2u);
    // The main chat keeps the first place and the created one follows.
    EXPECT_EQ(listed[1].title, QStringLiteral(" Trip plans "));
    EXPECT_FALSE(lastRequest().target.contains("chat_id"));
}

// A missing or null session_id is accepted, but a record without is_main fails the call, as does a
// body without items. An empty items array is a valid, empty list.
TEST_F(SideChatAPITest, RecordsThatDoNotDecodeFailTheWholeList)
{
    struct Case {
        const char* body;
        bool decodes;
        qsizetype count;
    };
    const Case cases[] = {
        {R"({"items":[]})", true, 0},
        {R"({"items":[{"id":"3f2b8c1e-9a7d-4e21-b5c3-0d6f8a9e1b2c","title":"a","is_main":false}]})", true, 1},
        {R"({"items":[{"id":"3f2b8c1e-9a7d-4e21-b5c3-0d6f8a9e1b2c","title":"a","session_id":null,"is_main":true}]})",
         true, 1},
        {R"({})", false, 0},
        {R"({"items":[{"id":"3f2b8c1e-9a7d-4e21-b5c3-0d6f8a9e1b2c","title":"a"}]})", false, 0},
    };
    for (const Case& c : cases) {
        server->script("GET", QStringLiteral("/api/v1/conversations/chats"), standin::Scripted{200, c.body, {}});
        if (c.decodes) {
            EXPECT_EQ(qsizetype(runTask(chats->conversationChats(token)).size()), c.count) << c.body;
        } else {
            EXPECT_EQ(failure(chats->conversationChats(token)).kind(), APIError::Kind::decodingError) << c.body;
        }
    }
    server->script("POST", QStringLiteral("/api/v1/conversations/chats"), standin::Scripted{500, "{}", {}});
    // The server's status stays readable on the error.
    EXPECT_EQ(failure(chats->createConversationChat(token)).statusCode(), 500);
}

} // namespace
} // namespace tessary::test
