#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/StandInConsole.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AnalyticsModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/DeviceModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/DictationSettingsModule.h"
#include "StandInBackend/modules/HealthModule.h"
#include "StandInBackend/modules/LinearModule.h"
#include "StandInBackend/modules/LinkModule.h"
#include "StandInBackend/modules/NaturalModule.h"
#include "StandInBackend/modules/QuilletModule.h"
#include "StandInBackend/modules/TodoistModule.h"
#include "StandInBackend/modules/VaultModule.h"
#include "StandInBackend/modules/VaultRequestModule.h"
#include "StandInBackend/modules/VoiceModule.h"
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

// Signs in one account and wraps its requests. The members are public because the lambdas in the
// tables reach them through a KeptTexts& and not through an object of their own.
class KeptTexts : public StandInFixture {
public:
    using StandInFixture::server;
    void SetUp() override
    {
        // The base has to be set up first, since everything after it uses the server.
        StandInFixture::SetUp();
        // No delay between the steps of a reply: the room test counts two messages a turn right
        // after its posts.
        server->module<standin::ConversationModule>().replyStepMs = 0;
        // The codes are caught here because the send-code answer is not where the tests read them.
        // A refused send issues no code and so leaves both members as they were, which is how the
        // sign-in rows see that nothing was kept.
        server->accounts().onCodeIssued([this](const QString& identifier, const QString& code) {
            codedIdentifier = identifier;
            lastCode = code;
        });
        token = server->accounts().signIn(QStringLiteral("+15550170000"));
        // Ends SetUp before the next line dereferences the optional user, which an empty token
        // could not be relied on to give.
        ASSERT_FALSE(token.isEmpty());
        user = *server->accounts().userForToken(token);
    }

    QUrl address(const QString& path) const { return url(path); }
    // Sends as the signed-in account and always as JSON. Multipart bodies therefore go through
    // http directly, with headers of their own.
    HttpResult call(const QByteArray& method, const QString& path, const QByteArray& body = {}) const
    {
        return http(method, url(path), body,
                    {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}});
    }
    // Compact output has no spaces or line breaks, so its size can be used as an exact byte count.
    // vaultNote, the padded bodies and the vocabulary check rely on that.
    static QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

    // Gives an empty string when the answer has no id, so a test that needs the chat has to check.
    QString newSideChat() const
    {
        return call("POST", QStringLiteral("/api/v1/conversations/chats"), "{}").json().value("id").toString();
    }
    // Looks the chat up in the list route, so a title is seen as a client would see it. An unknown
    // id gives an empty string.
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
        // A fresh id for each call makes each a turn of its own and not a repeat of an earlier
        // one.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (files.empty())
            return call("POST", QStringLiteral("/api/v1/conversations/turns"),
                        json(QJsonObject{{"client_turn_id", id}, {"text", text}}));
        // The boundary is fixed, so no text or file sent here may contain "--kept-texts" on a line
        // of its own.
        const QByteArray boundary = "kept-texts";
        QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"client_turn_id\"\r\n\r\n"
                          + id.toUtf8() + "\r\n--" + boundary
                          + "\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\n" + text.toUtf8() + "\r\n";
        // Each file becomes one more part under the same field name, "attachments". The name goes
        // in as raw UTF-8, so its length in bytes is what the caller built.
        for (const auto& [name, type, bytes] : files)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"attachments\"; filename=\""
                    + name.toUtf8() + "\"\r\nContent-Type: " + type.toUtf8() + "\r\n\r\n" + bytes + "\r\n";
        // The two dashes after the boundary close the body; without them the last part has no end.
        body += "--" + boundary + "--\r\n";
        return http("POST", url(QStringLiteral("/api/v1/conversations/turns")), body,
                    {{"Authorization", "Bearer " + token.toUtf8()},
                     {"Content-Type", "multipart/form-data; boundary=" + boundary}});
    }
    // The main chat's newest message of the user.
    QJsonObject lastSaid() const
    {
        // Takes the first user message it meets, which is the newest because the route lists
        // newest first. With no turn kept the result is an empty object.
        for (const QJsonValue& m : call("GET", QStringLiteral("/api/v1/conversations")).json().value("data").toArray())
            if (m.toObject().value("role").toString() == u"user")
                return m.toObject();
        return {};
    }
    // The file the newest message of the user carries last.
    QJsonObject lastFile() const
    {
        // The text comes first in the content and the files after it, hence last(). On an empty
        // array last() gives an undefined value, so with no message this ends as an empty object
        // and does not fail.
        return lastSaid().value("content").toArray().last().toObject().value("file").toObject();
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
        // Ordered from oldest to newest: the tests take back() for the latest registration and
        // front() for the next one to make way.
        return server->module<standin::DeviceModule>().bindingsOf(user);
    }
    QJsonArray vocabulary() const
    {
        return call("GET", QStringLiteral("/api/v1/conversations/dictations/vocabulary"))
            .json()
            .value("words")
            .toArray();
    }

    void connectProvider(const QString& provider) const
    {
        // Sets the state in the module directly, so a test of a provider's routes need not go
        // through a sign-in first.
        server->module<standin::ConnectionsModule>().setConnection(user, provider,
                                                                   QJsonObject{{"status", "connected"}});
    }
    HttpResult propose(const QString& recipient) const
    {
        // All fields but the recipient are fixed and acceptable, so a 422 can only be about the
        // recipient. The "natural" provider has to be connected before this is called.
        return call("POST", QStringLiteral("/api/v1/connections/natural/money/proposals"),
                    json(QJsonObject{{"kind", "send"},
                                     {"amount", "1.00"},
                                     {"currency", "USD"},
                                     {"recipient", recipient},
                                     {"wallet_id", "wal_usd_everyday"}}));
    }
    // A dictation of the system's dictation, under `id`.
    HttpResult dictate(const QString& id, const QString& instructions = QStringLiteral("Be brief.")) const
    {
        const QByteArray boundary = "dictation";
        QByteArray body;
        // Each pair becomes a plain form field. The style is "custom" so that the instructions go
        // with it, and they are the one text here whose length a test varies.
        for (const auto& [name, value] :
             std::vector<std::pair<QByteArray, QByteArray>>{{"dictation_id", id.toUtf8()},
                                                            {"mode", "system_dictation"},
                                                            {"style", "custom"},
                                                            {"style_instructions", instructions.toUtf8()}})
            body +=
                "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        // The audio part holds just the four bytes "RIFF", so the size of the recording plays no
        // part in these tests.
        body += "--" + boundary
                + "\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"a.wav\"\r\nContent-Type: audio/wav"
                  "\r\n\r\nRIFF\r\n--"
                + boundary + "--\r\n";
        return http("POST", url(QStringLiteral("/api/v1/quillet/dictations")), body,
                    {{"Authorization", "Bearer " + token.toUtf8()},
                     {"Content-Type", "multipart/form-data; boundary=" + boundary}});
    }
    static QByteArray vaultItem(const QString& note)
    {
        return json(QJsonObject{{"title", "Note"},
                                {"fields", QJsonArray{QJsonObject{{"id", "f1"}, {"label", "Note"}, {"value", note}}}}});
    }
    // A note that makes the item as kept exactly `bytes` long.
    static QString vaultNote(qsizetype bytes)
    {
        // Builds the item as it will be kept, with an empty note and a nil UUID in place of the
        // id, since every UUID in this form has 36 characters. That frame is 109 bytes, and each
        // 'v' adds one, so for 1000 bytes the note gets 891.
        const QJsonObject kept{{"title", "Note"},
                               {"fields", QJsonArray{QJsonObject{{"id", "f1"}, {"label", "Note"}, {"value", ""}}}},
                               {"id", QUuid().toString(QUuid::WithoutBraces)}};
        return QString(bytes - json(kept).size(), QLatin1Char('v'));
    }
    QString vaultNoteKept() const
    {
        // Finds the item by the title vaultItem gives it, as the account may hold others. The
        // first match wins, so a test that reads through this should save only one such item.
        for (const QJsonObject& item : server->module<standin::VaultModule>().items(user))
            if (item.value("title").toString() == u"Note")
                return item.value("fields").toArray().first().toObject().value("value").toString();
        return {};
    }
    QJsonObject customServer(const QString& address) const
    {
        // Matches the whole address as text, so an address that was refused, or an empty one,
        // finds nothing and gives an empty object.
        for (const QJsonValue& s : server->module<standin::ConnectionsModule>().servers(user))
            if (s.toObject().value("url").toString() == address)
                return s.toObject();
        return {};
    }

    AccountRoom& room() const { return server->room(); }
    // Emptied before each list is tested. An add that uses it pushes exactly once per request, so
    // index i belongs to request i.
    std::vector<QString> made; // what a table's rows made, by their number

    QString token;
    QUuid user;
    // Whom the last code was issued for, an e-mail address or a phone number.
    QString codedIdentifier;
    QString lastCode;
};

// `count` copies of `piece`.
QString times(const QString& piece, qsizetype count)
{
    // Counts pieces, not units: 100 copies of "e" with its combining accent are 200 UTF-16 units.
    return piece.repeated(count);
}

// A route that keeps a text from a client: the longest text it keeps, one just past it, how it is sent
// (the status it answers) and what the stand-in reads back of it.
struct TextRoute {
    const char* name;
    QString atBound;
    QString pastBound;
    // 422 is for a text that is too long for its field; the rows about sheer size, the file and
    // the vault item, set 413.
    int refusal = 422;
    // Anything the route needs first; what it makes goes in `made`.
    std::function<void(KeptTexts&, QString& made)> prepare;
    // May write to `made` when the read that follows needs something only the request gives, such
    // as the id of a proposal.
    std::function<HttpResult(KeptTexts&, QString& made, const QString& text)> send;
    // Is also called before anything was sent, so it has to cope with there being nothing to read.
    std::function<QString(KeptTexts&, const QString& made)> read;
};

// A fixture of its own, so that the table can be built in a member function and use the helpers of
// KeptTexts by their plain names.
class TextRoutes : public KeptTexts {
public:
    std::vector<TextRoute> routes();
};

std::vector<TextRoute> TextRoutes::routes()
{
    // One installation for both the connect and the snapshot, which names it in its path. The
    // lambdas copy it, because they are called after this function has returned.
    const QString installation = uuidUpper(QUuid::createUuid());
    return {
        {"side chat title: 100 characters, however many units each takes", times(QStringLiteral("e\u0301"), 100),
         times(QStringLiteral("e\u0301"), 101), 422, [](KeptTexts& t, QString& made) { made = t.newSideChat(); },
         [](KeptTexts& t, QString& made, const QString& text) {
             // An "e" with a combining accent is one character of two units, so the row passes 200
             // units and refuses 202. A bound of 100 units would wrongly stop the text that has to
             // be kept.
             return t.call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + made,
                           json(QJsonObject{{"title", text}}));
         },
         [](KeptTexts& t, const QString& made) { return t.chatTitle(made); }},
        {"side chat title: no more units than 100 characters take", times(QStringLiteral("a"), 100),
         QStringLiteral("a") + times(QStringLiteral("\u0301"), 3200), 422,
         [](KeptTexts& t, QString& made) { made = t.newSideChat(); },
         [](KeptTexts& t, QString& made, const QString& text) {
             // The refused title is a single character to a reader, an "a" with 3200 marks on it,
             // but 3201 units long. Counting characters alone would let it in, so this row needs
             // the second bound on units.
             return t.call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + made,
                           json(QJsonObject{{"title", text}}));
         },
         [](KeptTexts& t, const QString& made) { return t.chatTitle(made); }},
        {"address-book access", QStringLiteral("limited"), QStringLiteral("limitedx"), 422,
         [installation](KeptTexts& t, QString& made) {
             // Connecting is what gives the source its generation, and the snapshot below has to
             // name it.
             const QJsonArray sources = t.call("POST", QStringLiteral("/api/v1/contacts/connect"),
                                               json(QJsonObject{{"installation_id", installation}}))
                                            .json()
                                            .value("sources")
                                            .toArray();
             made = sources.first().toObject().value("generation").toString();
         },
         [installation](KeptTexts& t, QString& made, const QString& text) {
             const QString path = QStringLiteral("/api/v1/contacts/sources/") + installation + "/snapshot";
             // Both sends carry the same generation and revision 0, so the kept one goes out as if
             // the refused one had never been sent. The contacts are empty to leave the access
             // word as the only thing at issue.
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
         [](KeptTexts& t, QString&, const QString& text) {
             // The bound counts UTF-8 bytes. Both addresses have 254 characters, as "@example.com"
             // is 12 of them, but the "é" in the second takes two bytes and makes it 255. No token
             // is sent, since this is a route for people not yet signed in.
             return http("POST", t.address(QStringLiteral("/auth/send-code")), json(QJsonObject{{"email", text}}));
         },
         [](KeptTexts& t, const QString&) { return t.codedIdentifier; }},
        {"message text",
         times(QStringLiteral("a"), 4000),
         times(QStringLiteral("a"), 4001),
         422,
         {},
         [](KeptTexts& t, QString&, const QString& text) { return t.turn(text); },
         [](KeptTexts& t, const QString&) {
             // The text is the first entry of the message's content; files follow it.
             return t.lastSaid().value("content").toArray().first().toObject().value("text").toString();
         }},
        {"attached file's name: as long as a file's name can be",
         times(QStringLiteral("\u00e9"), 127) + "x",
         times(QStringLiteral("\u00e9"), 128),
         422,
         {},
         [](KeptTexts& t, QString&, const QString& text) {
             // Both names have 128 characters and differ only in bytes: 127 times two plus one is
             // 255, while 128 times two is 256. A check that counted characters would not tell
             // them apart.
             return t.turn(QStringLiteral("see"), {{text, QStringLiteral("text/plain"), QByteArray("notes")}});
         },
         [](KeptTexts& t, const QString&) { return t.lastFile().value("filename").toString(); }},
        {"attached file: 3 MiB",
         QString(QLatin1Char('f')).repeated(3145728),
         QString(QLatin1Char('f')).repeated(3145729),
         413,
         {},
         [](KeptTexts& t, QString&, const QString& text) {
             // One Latin-1 byte per character, so the lengths in the row are the file's size: 3 ×
             // 1,048,576 = 3,145,728 bytes, and one more.
             return t.turn(QStringLiteral("file"),
                           {{QStringLiteral("big.txt"), QStringLiteral("text/plain"), text.toLatin1()}});
         },
         [](KeptTexts& t, const QString&) {
             // Fetches the file back, so that the comparison covers its bytes and not just its
             // entry in the message. Only the path of the address is used, because call adds the
             // server's own base. With no file there is no address and the result is empty.
             const QString url = t.lastFile().value("url").toString();
             return url.isEmpty() ? QString() : QString::fromLatin1(t.call("GET", QUrl(url).path()).body);
         }},
        {"vocabulary word",
         times(QStringLiteral("\U0001F44D\U0001F3FD"), 80),
         times(QStringLiteral("\U0001F44D\U0001F3FD"), 81),
         422,
         {},
         [](KeptTexts& t, QString&, const QString& text) {
             // A thumb with a skin tone is two code points and four UTF-16 units but one
             // character. The kept word is thus 80 characters in 320 units, which shows that the
             // bound counts characters.
             return t.call("PUT", QStringLiteral("/api/v1/conversations/dictations/vocabulary"),
                           json(QJsonObject{{"words", QJsonArray{text}}}));
         },
         [](KeptTexts& t, const QString&) { return t.vocabulary().first().toString(); }},
        {"push token",
         times(QStringLiteral("0f"), 100),
         times(QStringLiteral("0f"), 100) + "0",
         422,
         {},
         [](KeptTexts& t, QString&, const QString& text) { return t.registerDevice(text); },
         [](KeptTexts& t, const QString&) {
             // The list is empty before the first registration, and back() on an empty vector is
             // undefined, hence the check. The row's tokens are 200 and 201 hex digits long.
             const auto all = t.bindings();
             return all.empty() ? QString() : all.back().apnsToken;
         }},
        {"invite's name",
         times(QStringLiteral("a"), 80),
         times(QStringLiteral("a"), 81),
         422,
         {},
         [](KeptTexts& t, QString&, const QString& text) {
             return t.call("POST", QStringLiteral("/api/v1/invites"),
                           json(QJsonObject{{"phone", "+15557654321"}, {"name", text}}));
         },
         [](KeptTexts& t, const QString&) {
             // Empty until an invite is kept; the refused one must not show up here.
             const QJsonArray items = t.call("GET", QStringLiteral("/api/v1/invites")).json().value("items").toArray();
             return items.isEmpty() ? QString() : items.first().toObject().value("name").toString();
         }},
        {"vault item",
         vaultNote(standin::VaultModule::maxItemBytes),
         vaultNote(standin::VaultModule::maxItemBytes + 1),
         413,
         {},
         [](KeptTexts& t, QString&, const QString& text) {
             // The bound is on the whole item and not on the note, so `text` is a note sized by
             // vaultNote to bring the kept item to maxItemBytes, or one byte past it.
             return t.call("POST", QStringLiteral("/api/v1/vault/items"), vaultItem(text));
         },
         [](KeptTexts& t, const QString&) { return t.vaultNoteKept(); }},
        {"custom server's name",
         times(QStringLiteral("n"), 256),
         times(QStringLiteral("n"), 257),
         422,
         {},
         [](KeptTexts& t, QString&, const QString& text) {
             // The address is the same in both sends and is not used by the next row, so each row
             // finds its own server again.
             return t.call("POST", QStringLiteral("/api/v1/custom-mcp"),
                           json(QJsonObject{{"url", "https://mcp.example.com/one"}, {"name", text}}));
         },
         [](KeptTexts& t, const QString&) {
             return t.customServer(QStringLiteral("https://mcp.example.com/one")).value("name").toString();
         }},
        {"custom server's address",
         QStringLiteral("https://mcp.example.com/") + times(QStringLiteral("p"), 2048 - 24),
         QStringLiteral("https://mcp.example.com/") + times(QStringLiteral("p"), 2049 - 24),
         422,
         {},
         [](KeptTexts& t, QString& made, const QString& text) {
             // The address is also the key for reading back, so it is noted before the answer is
             // known. After the refusal the read looks for the refused address itself and must
             // find nothing. The fixed start has 24 characters, and 24 + 2024 = 2048.
             made = text;
             return t.call("POST", QStringLiteral("/api/v1/custom-mcp"),
                           json(QJsonObject{{"url", text}, {"name", "S"}}));
         },
         [](KeptTexts& t, const QString& made) { return t.customServer(made).value("url").toString(); }},
        {"payment's recipient", times(QStringLiteral("r"), 254), times(QStringLiteral("r"), 255), 422,
         [](KeptTexts& t, QString&) { t.connectProvider(QStringLiteral("natural")); },
         [](KeptTexts& t, QString& made, const QString& text) {
             const HttpResult r = t.propose(text);
             // Only an accepted proposal has an id. After a refusal `made` stays empty, and the
             // read below then gives the same empty text as before the send.
             if (r.status == 200)
                 made = r.json().value("approval_id").toString();
             return r;
         },
         [](KeptTexts& t, const QString& made) {
             // Without an id the path would end at the list of proposals and ask for something
             // else.
             if (made.isEmpty())
                 return QString();
             return t.call("GET", QStringLiteral("/api/v1/connections/natural/money/proposals/") + made)
                 .json()
                 .value("recipient")
                 .toString();
         }},
        {"dictation style's instructions",
         times(QStringLiteral("i"), 4000),
         times(QStringLiteral("i"), 4001),
         422,
         {},
         [](KeptTexts& t, QString& made, const QString& text) {
             // Each send is a dictation with a new id. After the refusal the read asks for the
             // refused id, so a job that was kept in spite of the 422 would be found.
             made = QUuid::createUuid().toString(QUuid::WithoutBraces);
             return t.dictate(made, text);
         },
         [](KeptTexts& t, const QString& made) {
             // An empty or unknown id finds no job and gives an empty text.
             const auto job = t.server->module<standin::QuilletModule>().job(QUuid::fromString(made));
             return job ? job->styleInstructions : QString();
         }},
        {"sign-in phone number",
         QStringLiteral("+123456789012345"),
         QStringLiteral("+1234567890123456"),
         422,
         {},
         [](KeptTexts& t, QString&, const QString& text) {
             // Fifteen digits after the plus are kept and sixteen are refused. Before this row's
             // own send, codedIdentifier still holds the e-mail address from the earlier row.
             return http("POST", t.address(QStringLiteral("/auth/send-code")), json(QJsonObject{{"phone", text}}));
         },
         [](KeptTexts& t, const QString&) { return t.codedIdentifier; }},
    };
}

// Each text a client sends is kept up to its bound and refused past it, and a refused one leaves nothing:
// neither the text nor any room taken.
TEST_F(TextRoutes, ATextPastItsBoundIsRefusedAndOneAtItIsKept)
{
    // All rows run on one server and one account, so what a row keeps is still there for the next.
    // That is why the checks compare with a value read beforehand and not with an empty one.
    for (const TextRoute& route : routes()) {
        SCOPED_TRACE(route.name);
        QString made;
        if (route.prepare)
            route.prepare(*this, made);
        // A fatal failure inside a helper returns only from that helper, so it has to be asked for
        // here to stop the test.
        ASSERT_FALSE(HasFatalFailure());
        const QString before = route.read(*this, made);
        // Measured after prepare, so that what prepare itself keeps is not taken for a trace of
        // the refused text.
        const qsizetype used = room().used(user);
        const qsizetype pending = server->accounts().pendingCodes();

        // The refused text goes first, while the state is still the one just measured. After the
        // accepted one these comparisons would no longer hold.
        const HttpResult refused = route.send(*this, made, route.pastBound);
        EXPECT_EQ(refused.status, route.refusal) << refused.body.toStdString();
        // A client has to be told why, so an empty detail counts as a failure.
        EXPECT_FALSE(refused.json().value("detail").toString().isEmpty());
        EXPECT_EQ(route.read(*this, made), before) << "nothing of the refused text is kept";
        EXPECT_EQ(room().used(user), used);
        EXPECT_EQ(server->accounts().pendingCodes(), pending);

        // Any 2xx will do, since the routes differ: a vault item, for one, is answered with 201.
        const HttpResult kept = route.send(*this, made, route.atBound);
        EXPECT_EQ(kept.status / 100, 2) << kept.body.toStdString();
        // Compares the whole text, so one that was cut short or changed on the way in fails too.
        EXPECT_EQ(route.read(*this, made), route.atBound);
    }
}

// A body far past anything a route keeps is refused before it is read, and changes nothing.
TEST_F(KeptTexts, ABodyNoRouteCouldKeepIsRefusedUnread)
{
    // With the providers connected, a missing connection cannot be the reason for a refusal below.
    connectProvider(QStringLiteral("natural"));
    connectProvider(QStringLiteral("link"));
    connectProvider(QStringLiteral("linear"));
    connectProvider(QStringLiteral("todoist"));
    const QString chat = newSideChat();
    // A body of the route's shape whose one text makes it `bytes` long.
    const auto padded = [](QJsonObject body, const char* key, qsizetype bytes) {
        // The key goes in with an empty text first, so that the size counts the key and its quotes
        // as well. For "email" that frame, {"email":""}, is 12 bytes, and a body of 20 gets 8
        // letters. The second insert replaces the first.
        body.insert(QLatin1StringView(key), QString());
        body.insert(QLatin1StringView(key), QString(bytes - json(body).size(), QLatin1Char('p')));
        return json(body);
    };
    // One byte past the bound for small bodies, the least that has to be refused.
    const qsizetype small = standin::smallBodyBytes + 1;
    // The other fields are acceptable where a row has any, which leaves the size as the reason to
    // refuse. Two rows go to routes that keep longer texts and so need larger bodies: 8 × 16000 +
    // 1 = 128,001 bytes for the task, and eight bytes for each unit of a message plus the small
    // bound.
    const struct {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
    } routes[] = {
        {"sign-in code", "POST", QStringLiteral("/auth/send-code"), padded({}, "email", small)},
        {"side chat's title", "PATCH", QStringLiteral("/api/v1/conversations/chats/") + chat,
         padded({}, "title", small)},
        {"push registration", "POST", QStringLiteral("/devices/register"),
         padded({{"platform", "ios"}, {"environment", "production"}}, "apns_token", small)},
        {"invite", "POST", QStringLiteral("/api/v1/invites"), padded({{"phone", "+15557654321"}}, "name", small)},
        {"assistant's name", "PATCH", QStringLiteral("/auth/assistant-preferences"), padded({}, "name", small)},
        {"custom server", "POST", QStringLiteral("/api/v1/custom-mcp"),
         padded({{"url", "https://mcp.example.com"}}, "name", small)},
        {"payment", "POST", QStringLiteral("/api/v1/connections/natural/money/proposals"),
         padded({{"kind", "send"}, {"amount", "1.00"}, {"currency", "USD"}, {"wallet_id", "wal_usd_everyday"}},
                "recipient", small)},
        {"balance set-up", "POST", QStringLiteral("/link/balance/setup"),
         padded({{"desired_balance_amount", 100}}, "note", small)},
        {"issue's state", "PATCH", QStringLiteral("/api/v1/linear/issues/") + standin::LinearModule::issueID(0),
         padded({}, "state_id", small)},
        {"task", "PATCH", QStringLiteral("/api/v1/todoist/tasks/") + standin::TodoistModule::taskID(1),
         padded({{"content", "c"}, {"priority", "p1"}}, "description", 8 * 16000 + 1)},
        {"message", "POST", QStringLiteral("/api/v1/conversations/turns"),
         padded({{"client_turn_id", QUuid::createUuid().toString(QUuid::WithoutBraces)}}, "text",
                8 * standin::ConversationModule::maxTextUnits + small)},
    };
    // Taken after the side chat was made, as that takes room too.
    const qsizetype used = room().used(user);
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        const HttpResult refused = call(route.method, route.path, route.body);
        EXPECT_EQ(refused.status, 413) << refused.body.left(200).toStdString();
        // The same words on each route, and 413 where a text slightly too long for its field gets
        // 422, show that the size of the body was what counted.
        EXPECT_EQ(refused.json().value("detail").toString(), "The request body is too large.");
    }
    EXPECT_EQ(room().used(user), used);
    // The chat still has the title it was created with, so the oversized rename did not reach it.
    EXPECT_EQ(chatTitle(chat), QStringLiteral("New chat"));
    EXPECT_TRUE(lastSaid().isEmpty());
    EXPECT_TRUE(bindings().empty());
}

// Every kind of text an account keeps shares its room: once turns fill it, the next turn and a longer
// title are refused and leave nothing, and a new conversation gives the room back.
TEST_F(KeptTexts, TheAccountsRoomFillsAndFreesWithADelete)
{
    const QString chat = newSideChat();
    // The side chat is part of the starting point, so the 64 KiB added below are free for
    // messages.
    const qsizetype start = room().used(user);
    room().limits.account = start + 64 * 1024;
    // 4000 units, the longest message allowed, but 8000 bytes in UTF-8. Eight such texts take
    // 64,000 of the 65,536 bytes, so the loop is bound to end soon.
    const QString said = times(QStringLiteral("\u00e9"), 4000);
    int accepted = 0;
    HttpResult refused;
    // Keeps the last answer, so after the loop `refused` is the first one that was not 200. The
    // assertion stops a server that never refuses from looping for ever.
    while ((refused = turn(said)).status == 200)
        ASSERT_LT(++accepted, 64) << "the room never filled";
    // Several turns have to fit first; otherwise a refusal of the very first one would pass as a
    // full room.
    EXPECT_GE(accepted, 3);
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.json().value("detail").toString(),
              "There is no room for more messages. Start a new conversation to make room.");
    EXPECT_LE(room().used(user), room().limits.account) << "what was kept fits the room";
    const qsizetype full = room().used(user);
    // Two messages for each accepted turn, what was said and the reply. An odd number would mean
    // that half a turn was kept.
    EXPECT_EQ(call("GET", QStringLiteral("/api/v1/conversations")).json().value("data").toArray().size(), 2 * accepted)
        << "the refused turn left no message";
    // Reading the conversation must not take any room itself.
    EXPECT_EQ(room().used(user), full);

    // Leaves not one byte free, so that any growth is refused. The new title is 200 bytes in place
    // of the 8 of "New chat".
    room().limits.account = full;
    const QString longer = times(QStringLiteral("\u00e9"), 100);
    const auto rename = [&] {
        return call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + chat,
                    json(QJsonObject{{"title", longer}}));
    };
    EXPECT_EQ(rename().status, 413) << "the chats count in the same room";
    EXPECT_EQ(chatTitle(chat), QStringLiteral("New chat"));

    // The reset runs while the room is full, so making room must not depend on having some.
    ASSERT_EQ(call("POST", QStringLiteral("/api/v1/conversations/session/reset"),
                   json(QJsonObject{{"session_id", mainSession()}}))
                  .status,
              200);
    // The 4096 bytes allow for what the new conversation keeps of its own; the messages took far
    // more than that.
    EXPECT_LT(room().used(user), start + 4096) << "the messages' room is given back";
    // The limit is still the lowered one. The same turn and the same title that were refused now
    // fit, so it is the freed room that lets them in.
    EXPECT_EQ(turn(said).status, 200);
    EXPECT_EQ(rename().status, 200);
    EXPECT_EQ(chatTitle(chat), longer);
}

// What the stand-in holds in memory of lists that grow with each request is their newest entries: the
// oldest makes way, and the room it took is given back.
TEST_F(KeptTexts, ListsThatGrowKeepTheirNewest)
{
    connectProvider(QStringLiteral("natural"));
    connectProvider(QStringLiteral("link"));
    // `kept` is the most entries the list holds, `add` makes entry number i, and `known` tells
    // whether entry i is still held. Each entry carries its number or an id noted in `made`, so
    // that one can be told from another.
    const struct {
        const char* name;
        int kept;
        std::function<HttpResult(KeptTexts&, int)> add;
        std::function<bool(KeptTexts&, int)> known;
    } lists[] = {
        {"connection sign-ins", standin::ConnectionsModule::maxAttempts,
         [](KeptTexts& t, int) {
             const HttpResult r =
                 t.call("POST", QStringLiteral("/api/v1/connections/google/authorize?capabilities=calendar"), "{}");
             // Drops the scheme and host and leaves the path with its query, which is the form
             // call expects.
             t.made.push_back(QUrl(r.json().value("authorization_url").toString())
                                  .toString(QUrl::RemoveScheme | QUrl::RemoveAuthority));
             return r;
         },
         [](KeptTexts& t, int i) { return t.call("GET", t.made[size_t(i)]).status == 200; }},
        {"payment proposals", standin::NaturalModule::maxProposals,
         [](KeptTexts& t, int i) {
             // The number in the recipient makes each proposal different from the last.
             const HttpResult r = t.propose(QStringLiteral("r%1").arg(i));
             t.made.push_back(r.json().value("approval_id").toString());
             return r;
         },
         [](KeptTexts& t, int i) {
             return t.call("GET", QStringLiteral("/api/v1/connections/natural/money/proposals/") + t.made[size_t(i)])
                        .status
                    == 200;
         }},
        {"balance set-ups", standin::LinkModule::maxSetups,
         [](KeptTexts& t, int i) {
             return t.call("POST", QStringLiteral("/link/balance/setup"),
                           json(QJsonObject{{"desired_balance_amount", 100 + i}}));
         },
         [](KeptTexts& t, int i) {
             // The amount serves as the entry's number: request 0 asks for 100, request 1 for 101,
             // and so on.
             for (const auto& setup : t.server->module<standin::LinkModule>().setups(t.user))
                 if (setup.balance == 100 + i)
                     return true;
             return false;
         }},
        {"dictations", standin::QuilletModule::maxJobs,
         [](KeptTexts& t, int) {
             // Here the client picks the id, so it is noted before the request is sent.
             t.made.push_back(QUuid::createUuid().toString(QUuid::WithoutBraces));
             return t.dictate(t.made.back());
         },
         [](KeptTexts& t, int i) {
             return t.server->module<standin::QuilletModule>().job(QUuid::fromString(t.made[size_t(i)])).has_value();
         }},
        {"voice diagnostics", standin::VoiceModule::maxDiagnostics,
         [](KeptTexts& t, int i) {
             // The call's id is random and not noted; the single event, the number i, is what
             // identifies the entry later.
             return t.call(
                 "POST",
                 QStringLiteral("/api/v1/conversations/voice/%1/diagnostics").arg(uuidLower(QUuid::createUuid())),
                 json(QJsonObject{{"events", QJsonArray{i}}}));
         },
         [](KeptTexts& t, int i) {
             for (const auto& [id, events] : t.server->module<standin::VoiceModule>().diagnostics())
                 if (events == QJsonArray{i})
                     return true;
             return false;
         }},
        {"asked-for site icons", standin::VaultRequestModule::maxDomains,
         [](KeptTexts& t, int i) {
             // Sent without a token, as the icon route does not ask who is calling.
             return http("GET", t.address(QStringLiteral("/api/v1/vault/favicon?domain=d%1.example").arg(i)));
         },
         [](KeptTexts& t, int i) {
             const auto& domains = t.server->module<standin::VaultRequestModule>().faviconDomains();
             return std::find(domains.begin(), domains.end(), QStringLiteral("d%1.example").arg(i)) != domains.end();
         }},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        // The numbers start again at 0 for each list, and ids left from the list before would
        // shift them.
        made.clear();
        const qsizetype before = room().used(user);
        // One more than the list holds, as the loop includes `kept`. With room for 20 it sends 0
        // to 20, which is 21, so entry 0 has to go and 1 to 20 stay.
        for (int i = 0; i <= list.kept; ++i)
            ASSERT_EQ(list.add(*this, i).status / 100, 2) << i;
        const qsizetype full = room().used(user);
        EXPECT_FALSE(list.known(*this, 0)) << "the oldest made way";
        EXPECT_TRUE(list.known(*this, 1));
        EXPECT_TRUE(list.known(*this, list.kept));
        // One more request moves the window by exactly one: entry 1, which was known a moment ago,
        // is now the oldest and goes.
        ASSERT_EQ(list.add(*this, list.kept + 1).status / 100, 2);
        EXPECT_FALSE(list.known(*this, 1));
        // The list was full before and after, so the room may differ by no more than an average
        // entry and 64 bytes. If 20 entries took 2,000 bytes, the limit is 100 + 64 = 164. The
        // limits of the integer division fall within the 64.
        EXPECT_LE(room().used(user) - full, (full - before) / list.kept + 64) << "what made way was given back";
    }

    // A domain of 254 letters is refused as a bad request, so the list of icons is bounded in the
    // length of its entries as well as in their number.
    EXPECT_EQ(
        http("GET", address(QStringLiteral("/api/v1/vault/favicon?domain=") + times(QStringLiteral("d"), 254))).status,
        400);
    // The text alone is as long as the bound, and the quotes and brackets around it take the
    // events past it.
    EXPECT_EQ(call("POST",
                   QStringLiteral("/api/v1/conversations/voice/%1/diagnostics").arg(uuidLower(QUuid::createUuid())),
                   json(QJsonObject{
                       {"events", QJsonArray{times(QStringLiteral("e"), standin::VoiceModule::maxDiagnosticsBytes)}}}))
                  .status,
              413);
    // The other fields are in order, so it is the offer, one byte too long, that is refused. This
    // route answers 400 and not 413.
    EXPECT_EQ(call("POST", QStringLiteral("/api/v1/conversations/voice/session"),
                   json(QJsonObject{{"id", uuidLower(QUuid::createUuid())},
                                    {"session_id", "sess_1"},
                                    {"timezone", "UTC"},
                                    {"sdp", times(QStringLiteral("s"), standin::VoiceModule::maxOfferBytes + 1)}}))
                  .status,
              400);
    EXPECT_TRUE(server->module<standin::VoiceModule>().sessions().empty()) << "a refused call keeps nothing";
}

// What an account holds in memory shares its room: once saves fill it, the next is refused and leaves
// nothing, and a removal gives the room back.
TEST_F(KeptTexts, HeldRoomFillsAndFreesWithADelete)
{
    // Set from what is held already, so exactly 64 KiB are free whatever the set-up left behind.
    room().limits.heldAccount = room().held() + 64 * 1024;
    // The note alone is 8,192 bytes. Eight of them would take all 65,536, so no more than that can
    // fit.
    const QByteArray item = vaultItem(QString(8 * 1024, QLatin1Char('v')));
    std::vector<QString> saved;
    HttpResult refused;
    // A saved item is answered with 201, and the first other answer ends the loop. The ids are
    // noted so that one item can be removed again below.
    while ((refused = call("POST", QStringLiteral("/api/v1/vault/items"), item)).status == 201) {
        saved.push_back(refused.json().value("id").toString());
        ASSERT_LT(saved.size(), 64u) << "the room never filled";
    }
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.json().value("detail").toString(), "There is no room for more items.");
    EXPECT_LE(room().held(), room().limits.heldAccount);
    // Counts what the module holds and not the ids in `saved`, so items that were there before do
    // not disturb the comparison.
    const auto kept = server->module<standin::VaultModule>().items(user).size();
    // All items are the same size, so removing one leaves just enough room for one more.
    ASSERT_EQ(call("DELETE", QStringLiteral("/api/v1/vault/items/") + saved.front()).status, 204);
    EXPECT_EQ(call("POST", QStringLiteral("/api/v1/vault/items"), item).status, 201);
    // One removed and one added, so the number is back where it was.
    EXPECT_EQ(server->module<standin::VaultModule>().items(user).size(), kept);

    // What every account holds together is bounded as well.
    room().limits.heldAccount = AccountRoom::Limits{}.heldAccount;
    // The account's own limit is back at its default, which leaves only the total over all
    // accounts to refuse the item. Set to what is held now, it has no byte to spare.
    room().limits.held = room().held();
    EXPECT_EQ(call("POST", QStringLiteral("/api/v1/vault/items"), item).status, 413);
    EXPECT_EQ(server->module<standin::VaultModule>().items(user).size(), kept);
}

// A Health connection holds what it was sent, within the application's batch, and gives it back when
// it ends.
TEST_F(KeptTexts, HealthUploadsAreBoundedAndHeldUntilTheConnectionEnds)
{
    standin::HealthModule& health = server->module<standin::HealthModule>();
    const QUuid installation = QUuid::createUuid();
    // Taken before connecting, so the last check covers all that the connection brought with it.
    const qsizetype before = room().used(user);
    // Each upload has to name the generation that this returns.
    const QUuid generation = health.connect(user, installation, QStringLiteral("UTC"), 0);
    // A batch of `count` records "s0", "s1", …, each noting `value`.
    const auto batch = [&](const QString& value, int count = 1) {
        // The records are numbered from s0 in every batch, so a second batch sends the same
        // source_id again. The replacement check below depends on that.
        QJsonArray records;
        for (int i = 0; i < count; ++i)
            records.append(QJsonObject{{"source_id", QStringLiteral("s%1").arg(i)},
                                       {"family", "quantity"},
                                       {"type_identifier", "steps"},
                                       {"source", "phone"},
                                       {"schema_version", 1},
                                       {"payload", QJsonObject{{"note", value}}},
                                       {"metadata", QJsonObject{}}});
        // The revision is read at the moment the batch is built, so build a batch only after the
        // one before it was answered. The new batch_id keeps it from being taken for a repeat.
        return json(QJsonObject{{"generation", uuidLower(generation)},
                                {"revision", health.connection(user)->revision},
                                {"batch_id", uuidLower(QUuid::createUuid())},
                                {"records", records},
                                {"deleted_ids", QJsonArray{}},
                                {"summaries", QJsonArray{}},
                                {"coverage", QJsonArray{}}});
    };
    const QString path = QStringLiteral("/api/v1/health/sync/") + uuidLower(installation);
    // The note by itself is as long as a record may be, so the fields around it take the record
    // past the bound.
    EXPECT_EQ(call("POST", path, batch(times(QStringLiteral("x"), standin::HealthModule::maxRecordBytes))).status, 413);
    const QString large = times(QStringLiteral("x"), standin::HealthModule::maxRecordBytes / 2);
    // Here each record is well within its bound and only the batch is too large. With bounds of
    // 1,000 for a record and 10,000 for a batch, it would send 40 notes of 500 bytes, 20,000 in
    // all.
    EXPECT_EQ(call("POST", path, batch(large, 2 * standin::HealthModule::maxBatchBytes / large.size())).status, 413);
    EXPECT_TRUE(health.connection(user)->uploaded.empty());
    // Neither refused batch left anything, and the open connection with no uploads takes no room
    // either.
    EXPECT_EQ(room().used(user), before);

    ASSERT_EQ(call("POST", path, batch(times(QStringLiteral("x"), 1000))).status, 200);
    const qsizetype once = room().used(user);
    EXPECT_GT(once, before + 1000);
    // Same record, new note of the same length. Had both been kept, the room would have grown by
    // more than 1000 again, and only 200 are allowed.
    ASSERT_EQ(call("POST", path, batch(times(QStringLiteral("y"), 1000))).status, 200);
    EXPECT_LT(room().used(user), once + 200) << "a record sent again replaces what it took";
    ASSERT_EQ(call("DELETE", QStringLiteral("/api/v1/health")).status, 200);
    // Equal to the byte, so nothing of the uploads or the connection stays counted.
    EXPECT_EQ(room().used(user), before);
}

// Small records are counted as they are kept too, and a smaller one gives room back.
TEST_F(KeptTexts, SmallRecordsAreCountedAsKept)
{
    qsizetype used = room().used(user);
    // Checks the change since the last step and then moves the mark, even after a mismatch, so one
    // wrong step does not make the later ones fail as well.
    const auto grew = [&](qsizetype expected) {
        const qsizetype now = room().used(user);
        EXPECT_EQ(now - used, expected);
        used = now;
    };
    ASSERT_EQ(call("POST", QStringLiteral("/api/v1/invites"), R"({"phone":"+15557654321","name":"Ada"})").status, 200);
    // A fixed charge for the record, then its texts: 12 bytes for the phone number with its plus
    // and 3 for "Ada".
    grew(AccountRoom::itemBytes + 12 + 3);

    ASSERT_EQ(
        call("PATCH", QStringLiteral("/auth/assistant-preferences"), R"({"name":"Nova","confirm_session_reset":true})")
            .status,
        200);
    // Read after the change, because the new name starts a new session and the length of its id is
    // part of the sum.
    const QString session =
        call("GET", QStringLiteral("/auth/assistant-preferences")).json().value("session_id").toString();
    // The preferences, and the session of the chat the new name starts.
    grew(AccountRoom::itemBytes + 4 + 5 + 12 + 5 + session.size() + AccountRoom::itemBytes);
    ASSERT_EQ(call("PATCH", QStringLiteral("/auth/assistant-preferences"), R"({"color":"blue"})").status, 200);
    // "blue" takes 4 bytes where the colour before it took 5, so the room used falls by one. No
    // second fixed charge appears, as the record was changed and not added.
    grew(4 - 5);

    connectProvider(QStringLiteral("todoist"));
    const QString task = QStringLiteral("/api/v1/todoist/tasks/") + standin::TodoistModule::taskID(1);
    const auto edit = [&](const QString& description) {
        return call("PATCH", task,
                    json(QJsonObject{{"content", "c"}, {"description", description}, {"priority", "p1"}}))
            .status;
    };
    ASSERT_EQ(edit(times(QStringLiteral("d"), 16000)), 200);
    // `used` is left alone here, so the next check measures from the point before either edit and
    // not from the large one.
    EXPECT_GT(room().used(user) - used, 16000);
    ASSERT_EQ(edit(QStringLiteral("d")), 200);
    // If the first description were still counted, this would be above 16,000.
    EXPECT_LT(room().used(user) - used, 1000) << "the smaller change takes the place of the larger";
    used = room().used(user);

    connectProvider(QStringLiteral("linear"));
    const QString issue = QStringLiteral("/api/v1/linear/issues/") + standin::LinearModule::issueID(0);
    // The states come from the issue's own team, so the ids sent below are ones the issue can
    // take.
    const QJsonArray states = call("GET", issue)
                                  .json()
                                  .value("issue")
                                  .toObject()
                                  .value("team")
                                  .toObject()
                                  .value("states")
                                  .toObject()
                                  .value("nodes")
                                  .toArray();
    // Two different states are needed for the changes below to replace one another.
    ASSERT_GE(states.size(), 2);
    // Goes to one state, to another and back. `used` does not move, so after each step there may
    // be one change counted, and not two or three.
    for (const QJsonValue& state : {states[0], states[1], states[0]}) {
        const QString id = state.toObject().value("id").toString();
        ASSERT_EQ(call("PATCH", issue, json(QJsonObject{{"state_id", id}})).status, 200);
        EXPECT_EQ(room().used(user), used + AccountRoom::itemBytes + id.size()) << "one change an issue, as kept";
    }
}

// What an account holds in memory is bounded too: its newest devices, and a vocabulary of a bounded
// number of words; each counted while it is kept.
TEST_F(KeptTexts, HeldRegistrationsAndListsAreBounded)
{
    const qsizetype before = room().used(user);
    // The number is written as 64 hex digits with leading zeros, so the tokens are well formed and
    // all different.
    for (int i = 0; i < standin::DeviceModule::maxBindings + 3; ++i)
        ASSERT_EQ(registerDevice(QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'))).status, 200);
    const auto kept = bindings();
    ASSERT_EQ(kept.size(), size_t(standin::DeviceModule::maxBindings)) << "the oldest made way";
    // With three more than fit, tokens 0, 1 and 2 made way and 3 is now the oldest.
    EXPECT_EQ(kept.front().apnsToken, QStringLiteral("%1").arg(3, 64, 16, QLatin1Char('0')));
    qsizetype counted = 0;
    // Each binding carries the room it was charged, so the total can be checked without knowing
    // how it is worked out.
    for (const auto& b : kept)
        counted += b.bytes;
    EXPECT_EQ(room().used(user), before + counted);
    // Nothing else is held in memory at this point, so the total over all accounts is the same
    // sum.
    EXPECT_EQ(room().held(), counted);
    ASSERT_EQ(call("DELETE", QStringLiteral("/devices/") + uuidLower(kept.front().id)).status, 204);
    // `kept` is a copy taken before the removal, so the size of the removed binding is still at
    // hand.
    EXPECT_EQ(room().used(user), before + counted - kept.front().bytes) << "a removal gives its room back";

    QJsonArray words;
    // Runs up to and including maxWords, which makes one word too many.
    for (int i = 0; i <= standin::DictationSettingsModule::maxWords; ++i)
        words.append(QStringLiteral("word%1").arg(i));
    const HttpResult tooMany =
        call("PUT", QStringLiteral("/api/v1/conversations/dictations/vocabulary"), json(QJsonObject{{"words", words}}));
    EXPECT_EQ(tooMany.status, 422);
    // The list is refused as a whole; it is not cut down to the words that would fit.
    EXPECT_TRUE(vocabulary().isEmpty());
    // Now exactly at the bound, so the same request has to pass.
    words.removeLast();
    const qsizetype unlisted = room().used(user);
    ASSERT_EQ(
        call("PUT", QStringLiteral("/api/v1/conversations/dictations/vocabulary"), json(QJsonObject{{"words", words}}))
            .status,
        200);
    EXPECT_EQ(vocabulary(), words);
    const qsizetype listed = room().used(user);
    // The list is counted as the bytes of its JSON array. It is wrapped in an object to be written
    // out, and {"w": with the closing brace is 6 bytes: for ["a"] the object is 11 bytes and the
    // array 5.
    EXPECT_EQ(listed, unlisted + AccountRoom::itemBytes + json(QJsonObject{{"w", words}}).size() - 6)
        << "counted as stored";
    ASSERT_EQ(call("PUT", QStringLiteral("/api/v1/conversations/dictations/vocabulary"), R"({"words":[]})").status,
              200);
    // The empty list is still stored, as the two bytes "[]" with its fixed charge, so the room
    // does not go all the way back to `unlisted`.
    EXPECT_EQ(room().used(user), unlisted + AccountRoom::itemBytes + 2) << "a smaller list gives room back";
}

// Anyone may post analytics: what is kept of them is the newest, within bounds, and a batch far past the
// application's is refused.
TEST_F(KeptTexts, AnalyticsKeepTheNewestWithinBounds)
{
    standin::AnalyticsModule& ingestion = server->module<standin::AnalyticsModule>();
    // The uuid is just the event's number, so the events that are left can be named exactly.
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
    // 25 batches of 50 make 1,250 events, numbered 0 to 1249. No token is sent.
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(http("POST", url(QStringLiteral("/ingest/batch")), batch(50 * i, 50)).status, 200);
    const auto events = ingestion.events();
    EXPECT_EQ(events.size(), size_t(standin::AnalyticsModule::maxKeptEvents));
    EXPECT_EQ(events.back().uuid, QStringLiteral("1249"));
    // 250 to 1249 are 1,000 events, so the first 250 made way and no gap is left between the two
    // ends.
    EXPECT_EQ(events.front().uuid, QStringLiteral("250"));

    QByteArray large = batch(0, 1);
    // Slips one more member in before the closing brace, so the body stays valid JSON. The padding
    // alone is as long as the bound, and the rest takes it over.
    large.insert(large.size() - 1, ",\"padding\":\"" + QByteArray(standin::AnalyticsModule::maxBatchBytes, 'p') + "\"");
    EXPECT_EQ(http("POST", url(QStringLiteral("/ingest/batch")), large).status, 413);
    EXPECT_EQ(ingestion.events().size(), events.size());
}

// A side chat is counted in its account's room by what it keeps, and an account keeps a bounded number.
TEST_F(KeptTexts, SideChatsAreCountedAndBounded)
{
    // Asks for the list once before measuring, so anything the first look at it keeps is already
    // counted in `listed`.
    ASSERT_EQ(call("GET", QStringLiteral("/api/v1/conversations/chats")).status, 200);
    const qsizetype listed = room().used(user);
    const QString id = newSideChat();
    ASSERT_FALSE(id.isEmpty());
    const qsizetype used = room().used(user);
    // A new chat costs the fixed charge and the 8 bytes of its title; sizeof also counts the
    // closing zero, hence the minus one.
    EXPECT_EQ(used, listed + AccountRoom::itemBytes + qsizetype(sizeof("New chat") - 1));
    const QString title = times(QStringLiteral("\u00e9"), 100);
    ASSERT_EQ(
        call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + id, json(QJsonObject{{"title", title}})).status,
        200);
    // 100 times "é" is 200 bytes and replaces the 8 of the old title, so the room grows by 192 and
    // not by 92.
    EXPECT_EQ(room().used(user), used + 200 - qsizetype(sizeof("New chat") - 1)) << "counted as stored, in UTF-8";

    // Starts at 1 because one side chat exists already. The loop ends with exactly maxSideChats of
    // them.
    for (int i = 1; i < standin::SideChatModule::maxSideChats; ++i)
        ASSERT_EQ(call("POST", QStringLiteral("/api/v1/conversations/chats"), "{}").status, 200) << i;
    const HttpResult refused = call("POST", QStringLiteral("/api/v1/conversations/chats"), "{}");
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.json().value("detail").toString(), "There is no room for more chats.");
    // The main chat is listed too but does not count towards the bound, hence one more.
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
    // The server's time is now the local `now`, so the test can move past a code's lifetime
    // without waiting.
    accounts.clock = [&now] { return now; };
    // Three is enough to reach the bound with a handful of requests.
    accounts.pendingCodeLimit = 3;
    const auto send = [this](const QString& phone) {
        return http("POST", url(QStringLiteral("/auth/send-code")), json(QJsonObject{{"phone", phone}}));
    };

    ASSERT_EQ(send(QStringLiteral("+15550000001")).status, 200);
    const QString first = lastCode;
    ASSERT_EQ(send(QStringLiteral("+15550000001")).status, 200);
    EXPECT_EQ(accounts.pendingCodes(), 1) << "a new code replaces the address's last one";
    // Codes may repeat by chance. If both are the same, the old one is also the valid one and a
    // refusal cannot be expected.
    if (lastCode != first)
        EXPECT_EQ(http("POST", url(QStringLiteral("/auth/verify")),
                       json(QJsonObject{{"phone", "+15550000001"}, {"code", first}}))
                      .status,
                  400);
    ASSERT_EQ(send(QStringLiteral("+15550000002")).status, 200);
    ASSERT_EQ(send(QStringLiteral("+15550000003")).status, 200);
    const HttpResult full = send(QStringLiteral("+15550000004"));
    // The fourth address is turned away and the three pending codes stay; a newcomer does not push
    // out someone else's code. Retry-After tells the client when to come back.
    EXPECT_EQ(full.status, 429);
    EXPECT_FALSE(full.header("Retry-After").isEmpty());
    EXPECT_EQ(accounts.pendingCodes(), 3);

    // One second past the lifetime, so all three codes have run out.
    now = now.addSecs(standin::AccountModule::codeLifetimeSeconds + 1);
    ASSERT_EQ(send(QStringLiteral("+15550000004")).status, 200) << "expired codes make room";
    // Only the new code is left, so the expired ones were dropped and not merely passed over.
    EXPECT_EQ(accounts.pendingCodes(), 1);

    // Each line break is written as two characters when escaped, so 254 of them become 508 and
    // have to be cut.
    const QString hostile = times(QStringLiteral("\n"), 254);
    const QString shown = standin::StandInConsole::escaped(hostile, standin::AccountModule::maxEmailBytes);
    // The one character more is the ellipsis that marks the cut.
    EXPECT_LE(shown.size(), standin::AccountModule::maxEmailBytes + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("\\n\\n")));
    // The ellipsis follows a whole \n, so the cut did not leave half an escape behind.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\\n\u2026")));
    // Exactly five characters with a limit of five: a text that just fits is shown in full,
    // without an ellipsis.
    EXPECT_EQ(standin::StandInConsole::escaped(QStringLiteral("a@b.c"), 5), QStringLiteral("a@b.c"));
}

} // namespace
} // namespace tessary::test::kept_texts
