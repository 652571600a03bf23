#include "tests/share/ShareFixture.h"

#include "StandInBackend/modules/SideChatModule.h"
#include "tests/support/Wait.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace tessary;
using Fixture = tessary::test::ShareFixture;
using Destination = ShareModel::Destination;

namespace {

struct ModelFixture : Fixture {
    std::unique_ptr<ShareModel> model;

    void SetUp() override
    {
        // The base goes first: services() needs the server's address, and a start needs the
        // session published there.
        Fixture::SetUp();
        model = std::make_unique<ShareModel>(services());
    }
    // Returns once the whole start has run, so tests can look at the content and the chats
    // directly afterwards.
    void start(std::vector<ShareAttachment> attachments = {ShareAttachment::ofText("shared")})
    {
        test::runTask(model->start(std::move(attachments)));
    }
    bool send() { return test::runTask(model->send()); }
    int chatCreations() const
    {
        int n = 0;
        // Listing and creating share one path, so the method tells them apart. The comparison adds
        // 1 for a POST and 0 for a GET.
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
    // The loader raises this count on every call, so an unchanged number shows that the second
    // start doesn't even read the session.
    const int reads = sessionReads;
    start({ShareAttachment::ofText("again")});
    EXPECT_EQ(model->content()->text, QStringLiteral("shared")) << "a second start does nothing";
    EXPECT_EQ(sessionReads, reads);
}

TEST_F(ModelFixture, WithoutASessionNothingCanBeSent)
{
    // The model was built while a session was in place, but the loader reads `published` only when
    // called, so start() finds it empty.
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
    // The instruction and the blank line after it count towards the limit: 12 + 2 + 3,990 makes
    // 4,004 and is refused, while "hi" makes 3,994 and may be sent.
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

    // With these 17 characters the message would come to 4,009 units, so canSend() below can be
    // true only because a retry ignores the new instruction.
    model->setInstruction("changed meanwhile");
    EXPECT_TRUE(model->canSend()) << "a retry";
    EXPECT_TRUE(send());
    EXPECT_EQ(model->submission()->id, id);
    const auto retry = sent("/api/v1/conversations/turns").last();
    EXPECT_EQ(retry.target, QByteArray("/api/v1/conversations/turns"));
    // The message travels as JSON, where a line break is written as a backslash and an n, hence
    // the doubled backslashes.
    EXPECT_TRUE(retry.body.contains("hi\\n\\naaa")) << "the frozen message, not the new instruction";
    EXPECT_TRUE(retry.body.contains(id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
}

TEST_F(ModelFixture, ANewSideChatIsMadeOnceAndAFailedOneCannotBeSentTo)
{
    start();
    model->setDestination(Destination::newChat());
    server->script("POST", "/api/v1/conversations/chats", {.status = 500});
    EXPECT_FALSE(send());
    // An answer of 500 leaves open whether the chat was made. Sending stays blocked, so a second
    // attempt can't create another one.
    EXPECT_TRUE(model->newChatUnconfirmed());
    EXPECT_EQ(model->error(), std::optional(ShareError::text(ShareError::Kind::newChatUnconfirmed)));
    EXPECT_FALSE(model->submission());
    EXPECT_FALSE(model->canSend());
    EXPECT_EQ(sent("/api/v1/conversations/chats").size(), 3) << "the list, the creation, the list again";

    // Created, then the turn fails: the retry goes to that chat and makes no other.
    ModelFixture::TearDown();
    // Set up again by hand so that the first half's requests don't count. The refused creation
    // would otherwise make chatCreations() below give 2.
    ModelFixture::SetUp();
    start();
    model->setDestination(Destination::newChat());
    server->script("POST", "/api/v1/conversations/turns", {.status = 503});
    EXPECT_FALSE(send());
    // Once the chat is created the destination changes from a new chat to that existing one. This
    // is what keeps the retry from creating a second.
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
    // Still refused while the tokens differ, and no submission was stored by the first attempt
    // that a retry could send under the other account.
    EXPECT_FALSE(send());
    EXPECT_TRUE(sent("/api/v1/conversations/turns").isEmpty());

    // One send at a time.
    published->token = token;
    // The delay holds the answer back, so the second send() below meets a turn that is still out.
    server->script("POST", "/api/v1/conversations/turns", {.delayMs = 200});
    // A QCoro task starts running when it is called, up to its first wait, so the model is already
    // busy on the next line.
    auto first = model->send();
    EXPECT_TRUE(model->busy());
    EXPECT_FALSE(test::runTask(model->send()));
    EXPECT_TRUE(test::runTask(std::move(first)));
}

// The sheet closes while the stand-in holds an answer: the answer, once it comes, is applied to nothing.
TEST_F(ModelFixture, ASheetClosedWhileItsChatsOrItsTurnAreOutKeepsNothingOfTheAnswer)
{
    const struct {
        const char* what;
        QByteArray method;
        QByteArray path;
    } cases[] = {
        {"the chat list", "GET", "/api/v1/conversations/chats"},
        {"the turn", "POST", "/api/v1/conversations/turns"},
    };
    for (const auto& held : cases) {
        SCOPED_TRACE(held.what);
        model = std::make_unique<ShareModel>(services());
        // The server's record is not cleared between the rounds, so arrival is judged by growth
        // over this count.
        const qsizetype before = sent(held.path).size();
        server->script(held.method, held.path, {.delayMs = 300});
        std::optional<QCoro::Task<>> starting;
        std::optional<QCoro::Task<bool>> sending;
        // For the chat list, start() itself is the call left hanging. For the turn, start() has to
        // finish first, as there would be no content to send.
        if (held.method == "GET") {
            starting.emplace(model->start({ShareAttachment::ofText("shared")}));
        } else {
            start();
            sending.emplace(model->send());
        }
        // The model may go only after the request has reached the server. Destroyed earlier, it
        // would test a request that was never sent.
        ASSERT_TRUE(test::waitUntil([&] { return sent(held.path).size() > before; }, 5000));
        // Connected only now, so the signals of the start or the send so far are not counted, only
        // those from the closing on.
        int announced = 0;
        QObject::connect(model.get(), &ShareModel::changed, [&] { ++announced; });
        QObject::connect(model.get(), &ShareModel::chatsChanged, [&] { ++announced; });
        model.reset();
        EXPECT_EQ(announced, 0) << "a closing sheet announces nothing";
        // The task outlives its model. Running it to the end lets the held answer arrive and shows
        // that the coroutine stops without the model: a start just returns, and a send gives
        // false.
        if (starting)
            test::runTask(std::move(*starting));
        if (sending) {
            EXPECT_FALSE(test::runTask(std::move(*sending)));
        }
        EXPECT_EQ(sent(held.path).size(), before + 1) << "nothing is asked again for a closed sheet";
    }
}

// A session that names another server, or that the application's own origin would not take, gets its token
// sent nowhere: the sheet asks for a sign-in, and a client handed such a session directly sends nothing.
TEST_F(ModelFixture, ASessionOffTheApplicationsOriginSendsItsTokenNowhere)
{
    // Plays the other server. Port 0 lets the system pick a free one, and a connection alone is
    // counted, since no token can arrive without it.
    QTcpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QObject::connect(&elsewhere, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = elsewhere.nextPendingConnection()) {
            ++connections;
            socket->deleteLater();
        }
    });
    const QString other = QStringLiteral("127.0.0.1:") + QString::number(elsewhere.serverPort());
    const QString own = QStringLiteral("127.0.0.1:") + QString::number(baseUrl.port());
    const QString injected = token + QStringLiteral("\r\nX-Injected: 1");
    const struct {
        const char* what;
        QString base;
        std::optional<APIOrigin> origin = std::nullopt; // the stand-in's own when none
        std::optional<QString> token = std::nullopt;
    } cases[] = {
        {"another server", "http://" + other},
        {"localhost for the loopback address", "http://localhost:" + QString::number(elsewhere.serverPort())},
        {"the own origin as user info", "http://" + own + "@" + other},
        {"user info before the own host", "http://user:pass@" + own},
        {"a base ending in ?", "http://" + own + "?"},
        {"a base with a query", "http://" + own + "/?@" + other},
        {"a path of its own", "http://" + own + "/elsewhere/"},
        {"a fragment", "http://" + own + "#" + other},
        {"plain http where the origin is https", "http://" + other, APIOrigin(QUrl("https://" + other), true)},
        {"plain http outside the local stand-in", "http://" + other, APIOrigin(QUrl("http://" + other), false)},
        {"a token holding CR LF", baseUrl.toString(), std::nullopt, injected},
    };
    for (const auto& c : cases) {
        // The local name hides the fixture's method of the same name already in its own
        // initialiser, hence `this->`.
        const APIOrigin origin = c.origin.value_or(this->origin());
        published = QuibbWidgetSession{c.token.value_or(token), QUrl(c.base), QUuid::createUuid()};
        // Qt accepts every one of these addresses, so a refusal comes from the comparison with the
        // origin and not from a malformed URL.
        ASSERT_TRUE(published->baseURL.isValid()) << c.what;
        server->clearRequests();
        connections = 0;

        ShareModel sheet({.loadSession = loader(), .transport = {}, .origin = origin});
        test::runTask(sheet.start({ShareAttachment::ofText("shared")}));
        EXPECT_EQ(sheet.error(), std::optional(ShareError::text(ShareError::Kind::signIn))) << c.what;
        EXPECT_FALSE(sheet.canSend()) << c.what;

        // The same session handed to a client directly: each request is checked as it is built.
        ShareClient client(*published, origin, loader());
        // Any exception will do: what counts is that nothing leaves, which the two checks at the
        // end of the round confirm.
        EXPECT_ANY_THROW(test::runTask(client.chats())) << c.what;
        EXPECT_ANY_THROW(test::runTask(client.submitTurn({QUuid::createUuid(), "hi", {}, std::nullopt}))) << c.what;

        // A connection is reported through the event loop. Without this a count of 0 could just
        // mean that it hadn't been noticed yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(connections, 0) << c.what;
        EXPECT_TRUE(server->requests().isEmpty()) << c.what;
    }

    // The session the application publishes still goes through.
    published = QuibbWidgetSession{token, baseUrl, QUuid::createUuid()};
    // The rounds above used sheets of their own, so the fixture's model has not been started and
    // this first start takes effect. It shows that the refusals don't come from the setup.
    start();
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(sent("/api/v1/conversations/chats").size(), 1);
}
