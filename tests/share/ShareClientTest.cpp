#include "tests/share/ShareFixture.h"

#include "TessaryCore/net/APIError.h"

using namespace tessary;
using Fixture = tessary::test::ShareFixture;
using Kind = ShareError::Kind;

namespace {

// Gives the kind of a thrown ShareError, or nullopt when `run` came to its end. An exception of
// another type passes through, so an APIError can't be taken for a ShareError or for success.
std::optional<Kind> shareFailure(const std::function<void()>& run)
{
    try {
        run();
    } catch (const ShareError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST_F(Fixture, RequestsCarryTheSessionAndTheTurnGoesToItsChat)
{
    ShareClient client(*published, origin(), loader());
    const auto chats = test::runTask(client.chats());
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_TRUE(chats[0].is_main);
    const auto list = sent("/api/v1/conversations/chats");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].method, QByteArray("GET"));
    EXPECT_EQ(list[0].header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(list[0].header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(list[0].header("Content-Type"), QByteArray("application/json")) << "on the GET too";
    EXPECT_EQ(list[0].header("X-Tessary-Client-Platform"), QByteArray("ios"));
    EXPECT_FALSE(list[0].header("X-Tessary-App-Version").isEmpty());

    const ConversationChat side = test::runTask(client.createChat());
    EXPECT_FALSE(side.is_main);
    // The path now holds two requests, the GET of the list and this POST, so last() picks the
    // creation.
    EXPECT_EQ(sent("/api/v1/conversations/chats").last().body, QByteArray("{}"));

    // The main chat has no query; a side chat is named in upper case; both attempts of one turn carry
    // its id with a fresh boundary each.
    const ShareSubmission toMain{QUuid::createUuid(), "to main", {}, std::nullopt};
    test::runTask(client.submitTurn(toMain));
    ConversationPreparedImage pdf{QUuid::createUuid(), "%PDF-1.4 x", "application/pdf", "a.pdf", 0, 0};
    const ShareSubmission toSide{QUuid::createUuid(), "to side", {pdf}, side.id};
    test::runTask(client.submitTurn(toSide));
    test::runTask(client.submitTurn(toSide));
    const auto turns = sent("/api/v1/conversations/turns");
    // One turn to the main chat and two attempts at the side chat. The indexes below rely on this
    // count and on the order of sending.
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[0].target, QByteArray("/api/v1/conversations/turns"));
    EXPECT_EQ(turns[1].target,
              "/api/v1/conversations/turns?chat_id=" + side.id.toString(QUuid::WithoutBraces).toUpper().toUtf8());
    EXPECT_NE(turns[1].header("Content-Type"), turns[2].header("Content-Type"));
    EXPECT_TRUE(turns[1].header("Content-Type").startsWith("multipart/form-data; boundary=Quibb-"));
    const QByteArray id = toSide.id.toString(QUuid::WithoutBraces).toUpper().toUtf8();
    // contains() compares byte for byte, so an id written in lower case would fail here.
    EXPECT_TRUE(turns[1].body.contains(id) && turns[2].body.contains(id));
}

TEST_F(Fixture, TheSessionIsCheckedBeforeAndAfterEveryRequest)
{
    ShareClient client(*published, origin(), loader());
    // Republished with a new revision only: requests go on.
    published->revision = QUuid::createUuid();
    // The client still holds the old revision. Token and base URL are equal, and those are what
    // the loop below changes to make it refuse.
    EXPECT_NO_THROW(test::runTask(client.chats()));

    for (const auto& change :
         std::vector<std::function<void()>>{[&] { published.reset(); }, [&] { published->token = "other"; },
                                            [&] { published->baseURL = QUrl("https://api.tessary.app"); }}) {
        // Put back before each change, since the first one leaves `published` empty and the next
        // ones write through `->`, which needs a value.
        published = QuibbWidgetSession{token, baseUrl, QUuid::createUuid()};
        change();
        server->clearRequests();
        EXPECT_EQ(shareFailure([&] { test::runTask(client.chats()); }), Kind::accountChanged);
        EXPECT_TRUE(server->requests().isEmpty()) << "nothing is sent";
    }

    // Signed out while the request is in flight: even a 2xx answer is dropped.
    published = QuibbWidgetSession{token, baseUrl, QUuid::createUuid()};
    // This transport replaces the network and signs out before it answers. The check before the
    // request has passed by then, and the body is a valid empty list, so only the check afterwards
    // can fail.
    ShareClient racing(*published, origin(), loader(), [this](HTTPRequest) -> QCoro::Task<ShareClient::Response> {
        published.reset();
        co_return ShareClient::Response{200, R"({"items":[]})"};
    });
    EXPECT_EQ(shareFailure([&] { test::runTask(racing.chats()); }), Kind::accountChanged);

    // A session that cannot be read fails as the reader does.
    ShareClient unreadable(QuibbWidgetSession{token, baseUrl, QUuid::createUuid()}, origin(),
                           []() -> QCoro::Task<std::optional<QuibbWidgetSession>> {
                               throw QuibbWidgetSession::KeychainError(QuibbWidgetSession::statusUnavailable);
                               // Never reached, but it makes the lambda a coroutine. Without it
                               // the throw would leave the call of the loader itself instead of
                               // coming out of the awaited task.
                               co_return std::nullopt;
                           });
    EXPECT_THROW(test::runTask(unreadable.chats()), QuibbWidgetSession::KeychainError);
}

TEST_F(Fixture, StatusesAndAnswersMapToTheirFailures)
{
    ShareClient client(*published, origin(), loader());
    const QString chats = QStringLiteral("/api/v1/conversations/chats");
    const struct {
        standin::Scripted script;
        std::optional<Kind> kind;
    } cases[] = {
        {{.status = 401, .body = R"({"detail":"no"})"}, Kind::signIn},
        {{.status = 403}, Kind::failed},
        {{.status = 404}, Kind::failed},
        {{.status = 500}, Kind::failed},
        {{.status = 302, .headers = {{"Location", "https://elsewhere.example/chats"}}}, Kind::failed},
    };
    for (const auto& c : cases) {
        // Cleared in each round so that the count of one below covers this case alone.
        server->clearRequests();
        server->script("GET", chats, c.script);
        EXPECT_EQ(shareFailure([&] { test::runTask(client.chats()); }), c.kind) << *c.script.status;
        EXPECT_EQ(server->requests().size(), 1) << "a redirect is not followed";
    }
    server->script("GET", chats, {.status = 200, .body = R"({"items":[]})"});
    EXPECT_TRUE(test::runTask(client.chats()).empty());
    // The same empty list under another key is no valid answer: a 200 that can't be decoded comes
    // out as an APIError, not as a ShareError.
    server->script("GET", chats, {.status = 200, .body = R"({"chats":[]})"});
    EXPECT_THROW(test::runTask(client.chats()), APIError);

    const QString turns = QStringLiteral("/api/v1/conversations/turns");
    const ShareSubmission turn{QUuid::createUuid(), "hi", {}, std::nullopt};
    // A 200 is not enough for a turn: this body is readable JSON and still counts as failed, while
    // the empty body below can't be decoded and gives an APIError.
    server->script("POST", turns, {.status = 200, .body = R"({"status":"queued"})"});
    EXPECT_EQ(shareFailure([&] { test::runTask(client.submitTurn(turn)); }), Kind::failed);
    server->script("POST", turns, {.status = 200, .body = ""});
    EXPECT_THROW(test::runTask(client.submitTurn(turn)), APIError);
    // A cookie the server sets is never sent back.
    server->script("GET", chats, {.headers = {{"Set-Cookie", "session=abc; Path=/"}}});
    test::runTask(client.chats());
    // The first call receives the cookie and only the second could return it, so last() is the
    // request that tells.
    test::runTask(client.chats());
    EXPECT_TRUE(server->requests().last().header("Cookie").isEmpty());
}
