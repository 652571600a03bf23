#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/StandInConsole.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AnalyticsModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/DeviceModule.h"
#include "StandInBackend/modules/DictationSettingsModule.h"
#include "StandInBackend/modules/SideChatModule.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/support/Http.h"
#include "tests/support/StandInFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using namespace tessary;
using standin::AccountRoom;
using tessary::test::http;
using tessary::test::HttpResult;

namespace tessary::test::kept_texts {
namespace {

class KeptTexts : public StandInFixture {
public:
    void SetUp() override
    {
        StandInFixture::SetUp();
        server->module<standin::ConversationModule>().replyStepMs = 0;
        server->accounts().onCodeIssued([this](const QString& identifier, const QString& code) {
            codedIdentifier = identifier;
            lastCode = code;
        });
        token = server->accounts().signIn(QStringLiteral("+15550170000"));
        ASSERT_FALSE(token.isEmpty());
        user = *server->accounts().userForToken(token);
    }

    QUrl address(const QString& path) const { return url(path); }
    HttpResult call(const QByteArray& method, const QString& path, const QByteArray& body = {}) const
    {
        return http(method, url(path), body,
                    {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}});
    }
    static QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

    QString newSideChat() const
    {
        return call("POST", QStringLiteral("/api/v1/conversations/chats"), "{}").json().value("id").toString();
    }
    QString chatTitle(const QString& id) const
    {
        for (const QJsonValue& c :
             call("GET", QStringLiteral("/api/v1/conversations/chats")).json().value("items").toArray())
            if (c.toObject().value("id").toString() == id)
                return c.toObject().value("title").toString();
        return {};
    }

    // A turn in the main chat: its text and files as (name, type, bytes).
    HttpResult turn(const QString& text, const std::vector<std::tuple<QString, QString, QByteArray>>& files = {}) const
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (files.empty())
            return call("POST", QStringLiteral("/api/v1/conversations/turns"),
                        json(QJsonObject{{"client_turn_id", id}, {"text", text}}));
        const QByteArray boundary = "kept-texts";
        QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"client_turn_id\"\r\n\r\n"
                          + id.toUtf8() + "\r\n--" + boundary
                          + "\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\n" + text.toUtf8() + "\r\n";
        for (const auto& [name, type, bytes] : files)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"attachments\"; filename=\""
                    + name.toUtf8() + "\"\r\nContent-Type: " + type.toUtf8() + "\r\n\r\n" + bytes + "\r\n";
        body += "--" + boundary + "--\r\n";
        return http("POST", url(QStringLiteral("/api/v1/conversations/turns")), body,
                    {{"Authorization", "Bearer " + token.toUtf8()},
                     {"Content-Type", "multipart/form-data; boundary=" + boundary}});
    }
    // The main chat's newest message of the user.
    QJsonObject lastSaid() const
    {
        for (const QJsonValue& m : call("GET", QStringLiteral("/api/v1/conversations")).json().value("data").toArray())
            if (m.toObject().value("role").toString() == u"user")
                return m.toObject();
        return {};
    }
    QString mainSession() const
    {
        return call("POST", QStringLiteral("/api/v1/conversations/session"), "{}").json().value("id").toString();
    }

    HttpResult registerDevice(const QString& pushToken) const
    {
        return call("POST", QStringLiteral("/devices/register"),
                    json(QJsonObject{{"apns_token", pushToken}, {"platform", "ios"}, {"environment", "production"}}));
    }
    std::vector<standin::DeviceModule::Binding> bindings() const
    {
        return server->module<standin::DeviceModule>().bindingsOf(user);
    }
    QJsonArray vocabulary() const
    {
        return call("GET", QStringLiteral("/api/v1/conversations/dictations/vocabulary"))
            .json()
            .value("words")
            .toArray();
    }

    AccountRoom& room() const { return server->room(); }

    QString token;
    QUuid user;
    QString codedIdentifier;
    QString lastCode;
};

// `count` copies of `piece`.
QString times(const QString& piece, qsizetype count)
{
    return piece.repeated(count);
}

// A route that keeps a text from a client: the longest text it keeps, one just past it, how it is sent
// (the status it answers) and what the stand-in reads back of it.
struct TextRoute {
    const char* name;
    QString atBound;
    QString pastBound;
    int refusal = 422;
    // Anything the route needs first; what it makes goes in `made`.
    std::function<void(KeptTexts&, QString& made)> prepare;
    std::function<HttpResult(KeptTexts&, const QString& made, const QString& text)> send;
    std::function<QString(KeptTexts&, const QString& made)> read;
};

class TextRoutes : public KeptTexts {
public:
    std::vector<TextRoute> routes();
};

std::vector<TextRoute> TextRoutes::routes()
{
    const QString installation = uuidUpper(QUuid::createUuid());
    return {
        {"side chat title: 100 characters, however many units each takes", times(QStringLiteral("e\u0301"), 100),
         times(QStringLiteral("e\u0301"), 101), 422, [](KeptTexts& t, QString& made) { made = t.newSideChat(); },
         [](KeptTexts& t, const QString& made, const QString& text) {
             return t.call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + made,
                           json(QJsonObject{{"title", text}}));
         },
         [](KeptTexts& t, const QString& made) { return t.chatTitle(made); }},
        {"side chat title: no more units than 100 characters take", times(QStringLiteral("a"), 100),
         QStringLiteral("a") + times(QStringLiteral("\u0301"), 3200), 422,
         [](KeptTexts& t, QString& made) { made = t.newSideChat(); },
         [](KeptTexts& t, const QString& made, const QString& text) {
             return t.call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + made,
                           json(QJsonObject{{"title", text}}));
         },
         [](KeptTexts& t, const QString& made) { return t.chatTitle(made); }},
        {"address-book access", QStringLiteral("limited"), QStringLiteral("limitedx"), 422,
         [installation](KeptTexts& t, QString& made) {
             const QJsonArray sources = t.call("POST", QStringLiteral("/api/v1/contacts/connect"),
                                               json(QJsonObject{{"installation_id", installation}}))
                                            .json()
                                            .value("sources")
                                            .toArray();
             made = sources.first().toObject().value("generation").toString();
         },
         [installation](KeptTexts& t, const QString& made, const QString& text) {
             const QString path = QStringLiteral("/api/v1/contacts/sources/") + installation + "/snapshot";
             return t.call("POST", path,
                           json(QJsonObject{
                               {"generation", made}, {"revision", 0}, {"access", text}, {"contacts", QJsonArray{}}}));
         },
         [](KeptTexts& t, const QString&) {
             return t.call("GET", QStringLiteral("/api/v1/contacts"))
                 .json()
                 .value("sources")
                 .toArray()
                 .first()
                 .toObject()
                 .value("access")
                 .toString();
         }},
        {"sign-in e-mail address",
         times(QStringLiteral("a"), 242) + QStringLiteral("@example.com"),
         times(QStringLiteral("a"), 241) + QStringLiteral("\u00e9@example.com"),
         422,
         {},
         [](KeptTexts& t, const QString&, const QString& text) {
             return http("POST", t.address(QStringLiteral("/auth/send-code")), json(QJsonObject{{"email", text}}));
         },
         [](KeptTexts& t, const QString&) { return t.codedIdentifier; }},
        {"message text",
         times(QStringLiteral("a"), 4000),
         times(QStringLiteral("a"), 4001),
         422,
         {},
         [](KeptTexts& t, const QString&, const QString& text) { return t.turn(text); },
         [](KeptTexts& t, const QString&) {
             return t.lastSaid().value("content").toArray().first().toObject().value("text").toString();
         }},
        {"attached file's name: as long as a file's name can be",
         times(QStringLiteral("\u00e9"), 127) + "x",
         times(QStringLiteral("\u00e9"), 128),
         422,
         {},
         [](KeptTexts& t, const QString&, const QString& text) {
             return t.turn(QStringLiteral("see"), {{text, QStringLiteral("text/plain"), QByteArray("notes")}});
         },
         [](KeptTexts& t, const QString&) {
             return t.lastSaid()
                 .value("content")
                 .toArray()
                 .last()
                 .toObject()
                 .value("file")
                 .toObject()
                 .value("filename")
                 .toString();
         }},
        {"attached file: 3 MiB",
         QString(QLatin1Char('f')).repeated(3145728),
         QString(QLatin1Char('f')).repeated(3145729),
         413,
         {},
         [](KeptTexts& t, const QString&, const QString& text) {
             return t.turn(QStringLiteral("file"),
                           {{QStringLiteral("big.txt"), QStringLiteral("text/plain"), text.toLatin1()}});
         },
         [](KeptTexts& t, const QString&) {
             const QString url = t.lastSaid()
                                     .value("content")
                                     .toArray()
                                     .last()
                                     .toObject()
                                     .value("file")
                                     .toObject()
                                     .value("url")
                                     .toString();
             return url.isEmpty() ? QString() : QString::fromLatin1(t.call("GET", QUrl(url).path()).body);
         }},
        {"vocabulary word",
         times(QStringLiteral("\U0001F44D\U0001F3FD"), 80),
         times(QStringLiteral("\U0001F44D\U0001F3FD"), 81),
         422,
         {},
         [](KeptTexts& t, const QString&, const QString& text) {
             return t.call("PUT", QStringLiteral("/api/v1/conversations/dictations/vocabulary"),
                           json(QJsonObject{{"words", QJsonArray{text}}}));
         },
         [](KeptTexts& t, const QString&) { return t.vocabulary().first().toString(); }},
        {"push token",
         times(QStringLiteral("0f"), 100),
         times(QStringLiteral("0f"), 100) + "0",
         422,
         {},
         [](KeptTexts& t, const QString&, const QString& text) { return t.registerDevice(text); },
         [](KeptTexts& t, const QString&) {
             const auto all = t.bindings();
             return all.empty() ? QString() : all.back().apnsToken;
         }},
        {"sign-in phone number",
         QStringLiteral("+123456789012345"),
         QStringLiteral("+1234567890123456"),
         422,
         {},
         [](KeptTexts& t, const QString&, const QString& text) {
             return http("POST", t.address(QStringLiteral("/auth/send-code")), json(QJsonObject{{"phone", text}}));
         },
         [](KeptTexts& t, const QString&) { return t.codedIdentifier; }},
    };
}

// Each text a client sends is kept up to its bound and refused past it, and a refused one leaves nothing:
// neither the text nor any room taken.
TEST_F(TextRoutes, ATextPastItsBoundIsRefusedAndOneAtItIsKept)
{
    for (const TextRoute& route : routes()) {
        SCOPED_TRACE(route.name);
        QString made;
        if (route.prepare)
            route.prepare(*this, made);
        ASSERT_FALSE(HasFatalFailure());
        const QString before = route.read(*this, made);
        const qsizetype used = room().used(user);
        const qsizetype pending = server->accounts().pendingCodes();

        const HttpResult refused = route.send(*this, made, route.pastBound);
        EXPECT_EQ(refused.status, route.refusal) << refused.body.toStdString();
        EXPECT_FALSE(refused.json().value("detail").toString().isEmpty());
        EXPECT_EQ(route.read(*this, made), before) << "nothing of the refused text is kept";
        EXPECT_EQ(room().used(user), used);
        EXPECT_EQ(server->accounts().pendingCodes(), pending);

        const HttpResult kept = route.send(*this, made, route.atBound);
        EXPECT_EQ(kept.status / 100, 2) << kept.body.toStdString();
        EXPECT_EQ(route.read(*this, made), route.atBound);
    }
}

// Every kind of text an account keeps shares its room: once turns fill it, the next turn and a longer
// title are refused and leave nothing, and a new conversation gives the room back.
TEST_F(KeptTexts, TheAccountsRoomFillsAndFreesWithADelete)
{
    const QString chat = newSideChat();
    const qsizetype start = room().used(user);
    room().limits.account = start + 64 * 1024;
    const QString said = times(QStringLiteral("\u00e9"), 4000);
    int accepted = 0;
    HttpResult refused;
    while ((refused = turn(said)).status == 200)
        ASSERT_LT(++accepted, 64) << "the room never filled";
    EXPECT_GE(accepted, 3);
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.json().value("detail").toString(),
              "There is no room for more messages. Start a new conversation to make room.");
    EXPECT_LE(room().used(user), room().limits.account) << "what was kept fits the room";
    const qsizetype full = room().used(user);
    EXPECT_EQ(call("GET", QStringLiteral("/api/v1/conversations")).json().value("data").toArray().size(), 2 * accepted)
        << "the refused turn left no message";
    EXPECT_EQ(room().used(user), full);

    room().limits.account = full;
    const QString longer = times(QStringLiteral("\u00e9"), 100);
    const auto rename = [&] {
        return call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + chat,
                    json(QJsonObject{{"title", longer}}));
    };
    EXPECT_EQ(rename().status, 413) << "the chats count in the same room";
    EXPECT_EQ(chatTitle(chat), QStringLiteral("New chat"));

    ASSERT_EQ(call("POST", QStringLiteral("/api/v1/conversations/session/reset"),
                   json(QJsonObject{{"session_id", mainSession()}}))
                  .status,
              200);
    EXPECT_LT(room().used(user), start + 4096) << "the messages' room is given back";
    EXPECT_EQ(turn(said).status, 200);
    EXPECT_EQ(rename().status, 200);
    EXPECT_EQ(chatTitle(chat), longer);
}

// What an account holds in memory is bounded too: its newest devices, and a vocabulary of a bounded
// number of words; each counted while it is kept.
TEST_F(KeptTexts, HeldRegistrationsAndListsAreBounded)
{
    const qsizetype before = room().used(user);
    for (int i = 0; i < standin::DeviceModule::maxBindings + 3; ++i)
        ASSERT_EQ(registerDevice(QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'))).status, 200);
    const auto kept = bindings();
    ASSERT_EQ(kept.size(), size_t(standin::DeviceModule::maxBindings)) << "the oldest made way";
    EXPECT_EQ(kept.front().apnsToken, QStringLiteral("%1").arg(3, 64, 16, QLatin1Char('0')));
    qsizetype counted = 0;
    for (const auto& b : kept)
        counted += b.bytes;
    EXPECT_EQ(room().used(user), before + counted);
    EXPECT_EQ(room().held(), counted);
    ASSERT_EQ(call("DELETE", QStringLiteral("/devices/") + uuidLower(kept.front().id)).status, 204);
    EXPECT_EQ(room().used(user), before + counted - kept.front().bytes) << "a removal gives its room back";

    QJsonArray words;
    for (int i = 0; i <= standin::DictationSettingsModule::maxWords; ++i)
        words.append(QStringLiteral("word%1").arg(i));
    const HttpResult tooMany =
        call("PUT", QStringLiteral("/api/v1/conversations/dictations/vocabulary"), json(QJsonObject{{"words", words}}));
    EXPECT_EQ(tooMany.status, 422);
    EXPECT_TRUE(vocabulary().isEmpty());
    words.removeLast();
    const qsizetype unlisted = room().used(user);
    ASSERT_EQ(
        call("PUT", QStringLiteral("/api/v1/conversations/dictations/vocabulary"), json(QJsonObject{{"words", words}}))
            .status,
        200);
    EXPECT_EQ(vocabulary(), words);
    const qsizetype listed = room().used(user);
    EXPECT_EQ(listed, unlisted + AccountRoom::itemBytes + json(QJsonObject{{"w", words}}).size() - 6)
        << "counted as stored";
    ASSERT_EQ(call("PUT", QStringLiteral("/api/v1/conversations/dictations/vocabulary"), R"({"words":[]})").status,
              200);
    EXPECT_EQ(room().used(user), unlisted + AccountRoom::itemBytes + 2) << "a smaller list gives room back";
}

// Anyone may post analytics: what is kept of them is the newest, within bounds, and a batch far past the
// application's is refused.
TEST_F(KeptTexts, AnalyticsKeepTheNewestWithinBounds)
{
    standin::AnalyticsModule& ingestion = server->module<standin::AnalyticsModule>();
    const auto batch = [](int first, int count) {
        QJsonArray events;
        for (int i = first; i < first + count; ++i)
            events.append(QJsonObject{{"event", "$screen"},
                                      {"distinct_id", "d"},
                                      {"properties", QJsonObject{}},
                                      {"timestamp", "2026-01-31T09:15:00Z"},
                                      {"uuid", QString::number(i)}});
        return json(QJsonObject{{"api_key", "k"}, {"sent_at", "2026-01-31T09:15:02Z"}, {"batch", events}});
    };
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(http("POST", url(QStringLiteral("/ingest/batch")), batch(50 * i, 50)).status, 200);
    const auto events = ingestion.events();
    EXPECT_EQ(events.size(), size_t(standin::AnalyticsModule::maxKeptEvents));
    EXPECT_EQ(events.back().uuid, QStringLiteral("1249"));
    EXPECT_EQ(events.front().uuid, QStringLiteral("250"));

    QByteArray large = batch(0, 1);
    large.insert(large.size() - 1, ",\"padding\":\"" + QByteArray(standin::AnalyticsModule::maxBatchBytes, 'p') + "\"");
    EXPECT_EQ(http("POST", url(QStringLiteral("/ingest/batch")), large).status, 413);
    EXPECT_EQ(ingestion.events().size(), events.size());
}

// A side chat is counted in its account's room by what it keeps, and an account keeps a bounded number.
TEST_F(KeptTexts, SideChatsAreCountedAndBounded)
{
    ASSERT_EQ(call("GET", QStringLiteral("/api/v1/conversations/chats")).status, 200);
    const qsizetype listed = room().used(user);
    const QString id = newSideChat();
    ASSERT_FALSE(id.isEmpty());
    const qsizetype used = room().used(user);
    EXPECT_EQ(used, listed + AccountRoom::itemBytes + qsizetype(sizeof("New chat") - 1));
    const QString title = times(QStringLiteral("\u00e9"), 100);
    ASSERT_EQ(
        call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + id, json(QJsonObject{{"title", title}})).status,
        200);
    EXPECT_EQ(room().used(user), used + 200 - qsizetype(sizeof("New chat") - 1)) << "counted as stored, in UTF-8";

    for (int i = 1; i < standin::SideChatModule::maxSideChats; ++i)
        ASSERT_EQ(call("POST", QStringLiteral("/api/v1/conversations/chats"), "{}").status, 200) << i;
    const HttpResult refused = call("POST", QStringLiteral("/api/v1/conversations/chats"), "{}");
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.json().value("detail").toString(), "There is no room for more chats.");
    EXPECT_EQ(call("GET", QStringLiteral("/api/v1/conversations/chats")).json().value("items").toArray().size(),
              standin::SideChatModule::maxSideChats + 1)
        << "the main chat and the side chats allowed";
}

// A pending code per address, none kept past its time, and a bounded number in all; the console line
// shows no more of an address than an address can be.
TEST_F(KeptTexts, SignInCodesExpireAndAreBounded)
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    standin::AccountModule& accounts = server->accounts();
    accounts.clock = [&now] { return now; };
    accounts.pendingCodeLimit = 3;
    const auto send = [this](const QString& phone) {
        return http("POST", url(QStringLiteral("/auth/send-code")), json(QJsonObject{{"phone", phone}}));
    };

    ASSERT_EQ(send(QStringLiteral("+15550000001")).status, 200);
    const QString first = lastCode;
    ASSERT_EQ(send(QStringLiteral("+15550000001")).status, 200);
    EXPECT_EQ(accounts.pendingCodes(), 1) << "a new code replaces the address's last one";
    if (lastCode != first)
        EXPECT_EQ(http("POST", url(QStringLiteral("/auth/verify")),
                       json(QJsonObject{{"phone", "+15550000001"}, {"code", first}}))
                      .status,
                  400);
    ASSERT_EQ(send(QStringLiteral("+15550000002")).status, 200);
    ASSERT_EQ(send(QStringLiteral("+15550000003")).status, 200);
    const HttpResult full = send(QStringLiteral("+15550000004"));
    EXPECT_EQ(full.status, 429);
    EXPECT_FALSE(full.header("Retry-After").isEmpty());
    EXPECT_EQ(accounts.pendingCodes(), 3);

    now = now.addSecs(standin::AccountModule::codeLifetimeSeconds + 1);
    ASSERT_EQ(send(QStringLiteral("+15550000004")).status, 200) << "expired codes make room";
    EXPECT_EQ(accounts.pendingCodes(), 1);

    const QString hostile = times(QStringLiteral("\n"), 254);
    const QString shown = standin::StandInConsole::escaped(hostile, standin::AccountModule::maxEmailBytes);
    EXPECT_LE(shown.size(), standin::AccountModule::maxEmailBytes + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("\\n\\n")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\\n\u2026")));
    EXPECT_EQ(standin::StandInConsole::escaped(QStringLiteral("a@b.c"), 5), QStringLiteral("a@b.c"));
}

} // namespace
} // namespace tessary::test::kept_texts
