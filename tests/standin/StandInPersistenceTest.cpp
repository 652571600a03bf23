#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "tests/support/Http.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

namespace tessary::test {
namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

Headers bearer(const QString& token)
{
    return {qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8())};
}

// One run of the stand-in on its database file.
struct StandInRun {
    // An empty path gives a server without a file, whose data no other run can see.
    explicit StandInRun(const QString& path) : server(std::make_unique<standin::StandInServer>(nullptr, path))
    {
        // No delay between the steps of a reply, so tests that look at finished conversations need
        // not wait. A test that wants a reply still running raises this before it posts a turn.
        server->module<standin::ConversationModule>().replyStepMs = 0;
        // The hook holds a pointer to this object, so a run has to stay where it was built;
        // helpers take it by reference. Sign-in over HTTP needs the code it catches.
        server->accounts().onCodeIssued([this](const QString&, const QString& code) { lastCode = code; });
        // Asking for port 0 lets the system pick a free one, so several runs can exist side by
        // side. A port that is still 0 afterwards means the server is not listening.
        port = server->listenLoopback(0);
    }
    // The path is appended as text, so it must begin with a slash and may carry a query.
    QUrl url(const QString& path) const { return QUrl(server->baseUrl().toString() + path); }

    std::unique_ptr<standin::StandInServer> server;
    quint16 port = 0;
    QString lastCode;
};

TEST(StandInPersistence, ASecondRunKnowsTheSessionAndTheConversation)
{
    QTemporaryDir dir;
    // The data directory does not exist yet. Opening the database has to create it, and its
    // permissions are checked below along with those of the file.
    const QString path = dir.filePath(QStringLiteral("data/standin.sqlite"));
    QString token;
    QString sessionID;
    {
        StandInRun first(path);
        ASSERT_NE(first.port, 0);
        ASSERT_TRUE(first.server->database().isOpen()) << first.server->database().errorText().toStdString();
        ASSERT_EQ(http("POST", first.url("/auth/send-code"), R"({"phone":"+15551230000"})").status, 200);
        ASSERT_EQ(first.lastCode.size(), 6) << "the code reaches the development console hook";
        const auto verified =
            http("POST", first.url("/auth/verify"),
                 QJsonDocument(QJsonObject{{"phone", "+15551230000"}, {"code", first.lastCode}}).toJson());
        ASSERT_EQ(verified.status, 200);
        token = verified.json().value("token").toString();
        // Each turn stores a question and its reply, so 11 turns make 22 messages, two more than a
        // page holds. The last question is "message 10".
        for (int i = 0; i < 11; ++i) {
            // A new id for each turn, so that none can be taken for a repeat of an earlier one.
            const QJsonObject turn{{"client_turn_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                   {"text", QStringLiteral("message %1").arg(i)}};
            ASSERT_EQ(
                http("POST", first.url("/api/v1/conversations/turns"), QJsonDocument(turn).toJson(), bearer(token))
                    .status,
                200);
        }
        // Asks for the current session. The second run must answer the same request with the same
        // id, which shows that it continued the conversation instead of opening another.
        sessionID =
            http("POST", first.url("/api/v1/conversations/session"), "{}", bearer(token)).json().value("id").toString();
        ASSERT_FALSE(sessionID.isEmpty());
    }
    const QFileInfo file(path);
    EXPECT_TRUE(file.exists());
    EXPECT_FALSE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) << "the database is private";
    EXPECT_FALSE(QFileInfo(file.absolutePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    StandInRun second(path);
    const auto profile = http("GET", second.url("/auth/profile"), {}, bearer(token));
    ASSERT_EQ(profile.status, 200) << "still signed in";
    EXPECT_EQ(profile.json().value("phone").toString(), QStringLiteral("+15551230000"));
    EXPECT_EQ(
        http("POST", second.url("/api/v1/conversations/session"), "{}", bearer(token)).json().value("id").toString(),
        sessionID);

    // 22 messages, newest first in pages of 20.
    const QJsonObject newest = http("GET", second.url("/api/v1/conversations"), {}, bearer(token)).json();
    // The page holds turns 10 down to 1, each as reply and then question. Turn 0 is left for the
    // next page.
    const QJsonArray page = newest.value("data").toArray();
    ASSERT_EQ(page.size(), 20);
    EXPECT_TRUE(newest.value("has_more").toBool());
    EXPECT_EQ(page.first().toObject().value("role").toString(), QStringLiteral("assistant"));
    EXPECT_EQ(page.first().toObject().value("content").toArray().first().toObject().value("text").toString(),
              QStringLiteral("You said: message 10"));
    // The last id on a page that runs newest first is its oldest message, and "after" continues
    // from there towards older ones. The two left are the reply to "message 0" and then the
    // question itself, which is why the question is last.
    const QString oldestID = newest.value("last_id").toString();
    const QJsonObject older =
        http("GET", second.url("/api/v1/conversations?after=" + oldestID), {}, bearer(token)).json();
    EXPECT_EQ(older.value("data").toArray().size(), 2);
    EXPECT_FALSE(older.value("has_more").toBool());
    EXPECT_EQ(older.value("data")
                  .toArray()
                  .last()
                  .toObject()
                  .value("content")
                  .toArray()
                  .first()
                  .toObject()
                  .value("text")
                  .toString(),
              QStringLiteral("message 0"));
    // An id that matches no message gives an empty page, not the newest one again, so a client
    // with a stale id does not start over.
    EXPECT_TRUE(http("GET", second.url("/api/v1/conversations?after=unknown"), {}, bearer(token))
                    .json()
                    .value("data")
                    .toArray()
                    .isEmpty());

    // The file never holds a usable token.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains(token.toUtf8()));
}

TEST(StandInPersistence, ServersWithoutAFileShareNothing)
{
    // Both servers live at the same time, so anything they shared would show up at once.
    StandInRun a{QString()};
    StandInRun b{QString()};
    const QString token = a.server->accounts().signIn(QStringLiteral("+15550001111"));
    EXPECT_TRUE(a.server->accounts().userForToken(token));
    EXPECT_FALSE(b.server->accounts().userForToken(token));
    // The status alone says only that the request was refused. The header tells the client that
    // its session is gone.
    const auto refused = http("GET", b.url("/auth/profile"), {}, bearer(token));
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.header("X-Tessary-Session-Invalid"), "true") << "an unknown session is reported as invalid";
}

TEST(StandInPersistence, SideChatsKeepTheirNamesOrderAndConversationsAcrossARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    const QString chats = QStringLiteral("/api/v1/conversations/chats");
    QString token;
    QJsonArray before;
    QString tripID;
    {
        StandInRun first(path);
        token = first.server->accounts().signIn(QStringLiteral("+15551230001"));
        // The list is read once before any side chat is made, and it already has to work then.
        ASSERT_EQ(http("GET", first.url(chats), {}, bearer(token)).status, 200);
        QStringList ids;
        for (int i = 0; i < 3; ++i)
            ids << http("POST", first.url(chats), "{}", bearer(token)).json().value("id").toString();
        // The second of the three is used, so a mistake that always picks the first or the last
        // chat would be noticed.
        tripID = ids[1];
        const auto renamed =
            http("PATCH", first.url(chats + u'/' + tripID.toUpper()), R"({"title":"Trip to Lisbon"})", bearer(token));
        ASSERT_EQ(renamed.status, 200);
        EXPECT_EQ(renamed.json().value("title").toString(), QStringLiteral("Trip to Lisbon"));
        const QJsonObject turn{{"client_turn_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                               {"text", "pack light"}};
        ASSERT_EQ(http("POST", first.url("/api/v1/conversations/turns?chat_id=" + tripID.toUpper()),
                       QJsonDocument(turn).toJson(), bearer(token))
                      .status,
                  200);
        // Taken after the rename and the turn but before the other account tries its own rename.
        // Comparing it with the second run's list therefore also shows that the attempt changed
        // nothing.
        before = http("GET", first.url(chats), {}, bearer(token)).json().value("items").toArray();
        // Another account's list is its own.
        const QString other = first.server->accounts().signIn(QStringLiteral("+15551230002"));
        // The one entry is the new account's main chat; the three side chats of the first account
        // do not appear.
        EXPECT_EQ(http("GET", first.url(chats), {}, bearer(other)).json().value("items").toArray().size(), 1);
        // Another account's chat is answered as one that does not exist, though the id is real.
        EXPECT_EQ(http("PATCH", first.url(chats + u'/' + tripID), R"({"title":"mine"})", bearer(other)).status, 404);
    }
    // The main chat and three side chats.
    ASSERT_EQ(before.size(), 4);

    StandInRun second(path);
    const QJsonArray after = http("GET", second.url(chats), {}, bearer(token)).json().value("items").toArray();
    // Compares the whole arrays, so every field of every chat counts, and so does the order.
    EXPECT_EQ(after, before) << "the same chats, names and order: " << QJsonDocument(after).toJson().toStdString();
    EXPECT_TRUE(after.first().toObject().value("is_main").toBool());
    // The main chat is at index 0 and the side chats fill 1 to 3, so the second one made stands at
    // index 2 whether they are listed oldest or newest first.
    EXPECT_EQ(after[2].toObject().value("title").toString(), QStringLiteral("Trip to Lisbon"));
    const QJsonArray trip =
        http("GET", second.url("/api/v1/conversations?chat_id=" + tripID.toUpper()), {}, bearer(token))
            .json()
            .value("data")
            .toArray();
    ASSERT_FALSE(trip.isEmpty()) << "the side chat's conversation is still there";
    // Messages come newest first, so the question is the last entry, behind its reply.
    EXPECT_EQ(trip.last().toObject().value("content").toArray().first().toObject().value("text").toString(),
              QStringLiteral("pack light"));
}

// Signs in and asks "hello" on a run whose reply is still being written while the test goes on; the
// session's token.
QString askWhileTheReplyRuns(StandInRun& run)
{
    // With a minute for each step, the reply cannot finish within the test. This must be set
    // before the turn is posted, and it replaces the 0 set when the run was built.
    run.server->module<standin::ConversationModule>().replyStepMs = 60000;
    const QString token = run.server->accounts().signIn(QStringLiteral("+15551230001"));
    const QJsonObject turn{{"client_turn_id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"text", "hello"}};
    EXPECT_EQ(http("POST", run.url("/api/v1/conversations/turns"), QJsonDocument(turn).toJson(), bearer(token)).status,
              200);
    return token;
}

TEST(StandInPersistence, AReplyCutByTheServersDeathIsAFailedReplyAtTheNextStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    QString token;
    {
        StandInRun first(path);
        token = askWhileTheReplyRuns(first); // still writing when it dies
        ASSERT_FALSE(HasFatalFailure());
        // Makes sure the reply really is unfinished when the scope ends. Had it completed, the
        // checks on the second run would prove nothing about a cut.
        ASSERT_EQ(http("POST", first.url("/api/v1/conversations/session"), "{}", bearer(token)).json().value("status"),
                  QStringLiteral("in_progress"));
    }
    StandInRun second(path);
    // No server is writing the reply any longer, so a session left in progress would keep clients
    // waiting for it. The next start has to settle it.
    EXPECT_EQ(http("POST", second.url("/api/v1/conversations/session"), "{}", bearer(token)).json().value("status"),
              QStringLiteral("idle"));
    const QJsonArray page =
        http("GET", second.url("/api/v1/conversations"), {}, bearer(token)).json().value("data").toArray();
    // The question and one failed reply. The reply is a message of its own with the question's
    // turn_id, so a client can tell which question went unanswered.
    ASSERT_EQ(page.size(), 2);
    const QJsonObject reply = page.first().toObject();
    const QJsonObject question = page.last().toObject();
    EXPECT_EQ(reply.value("role").toString(), QStringLiteral("assistant"));
    EXPECT_EQ(reply.value("status").toString(), QStringLiteral("failed"));
    EXPECT_EQ(reply.value("turn_id"), question.value("turn_id"));

    // Found once: a third run adds nothing.
    second.server.reset();
    // The second server was destroyed just above, so this run opens a closed file. Were the cut
    // reply found again at each start, there would be three messages here instead of two.
    StandInRun third(path);
    EXPECT_EQ(http("GET", third.url("/api/v1/conversations"), {}, bearer(token)).json().value("data").toArray().size(),
              2);
}

// A new conversation started while a reply is written ends that reply for good: the next start finds
// nothing cut off, and the new session stays empty.
TEST(StandInPersistence, ANewConversationStartedWhileAReplyRunsStaysEmptyAfterARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    QString token;
    QString fresh;
    {
        StandInRun first(path);
        token = askWhileTheReplyRuns(first);
        ASSERT_FALSE(HasFatalFailure());
        // The id of the running session is needed twice: the reset request must name it, and the
        // new session must differ from it.
        const QJsonObject running =
            http("POST", first.url("/api/v1/conversations/session"), "{}", bearer(token)).json();
        ASSERT_EQ(running.value("status"), QStringLiteral("in_progress"));
        const auto reset =
            http("POST", first.url("/api/v1/conversations/session/reset"),
                 QJsonDocument(QJsonObject{{"session_id", running.value("id")}}).toJson(), bearer(token));
        ASSERT_EQ(reset.status, 200);
        fresh = reset.json().value("id").toString();
        // Without a different id the emptiness checked below could be that of the old session.
        ASSERT_NE(fresh, running.value("id").toString());
    }
    StandInRun second(path);
    const QJsonObject page = http("GET", second.url("/api/v1/conversations"), {}, bearer(token)).json();
    // The answer carries the session beside its messages, so one request shows both that the new
    // session is current and that it is idle.
    EXPECT_EQ(page.value("session").toObject().value("id").toString(), fresh);
    EXPECT_EQ(page.value("session").toObject().value("status"), QStringLiteral("idle"));
    // Neither the old question nor a failed reply may turn up. A reply still marked as running at
    // the reset would be found at this start and could be added to the new session.
    EXPECT_EQ(page.value("data").toArray(), QJsonArray{});
}

// Saved contacts and the synced directory are kept as the accounts are: a second run has them, counts
// them against its bounds, and makes no id the first run made.
TEST(StandInPersistence, SavedContactsAndTheDirectoryKeepAcrossARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    Headers headers;
    QString saved;
    QString removed;
    qsizetype savedBytes = 0;
    qsizetype directoryBytes = 0;
    // Made by the test as a client would make it, and used twice: in the connect request and in
    // the snapshot's address.
    const QString installation = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    {
        StandInRun first(path);
        headers = bearer(first.server->accounts().signIn(QStringLiteral("+15551230003")));
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        saved = http("POST", first.url("/api/v1/contacts/saved"), R"({"name":"Ada Keep"})", headers)
                    .json()
                    .value("id")
                    .toString();
        // This contact is made last and deleted at once, so its id is the one most easily handed
        // out again after a restart.
        removed = http("POST", first.url("/api/v1/contacts/saved"), R"({"name":"Gone"})", headers)
                      .json()
                      .value("id")
                      .toString();
        // A delete names the version it means to remove, and a contact that was never edited is at
        // version 1.
        ASSERT_EQ(http("DELETE", first.url("/api/v1/contacts/saved/" + removed + "?version=1"), {}, headers).status,
                  204);
        // The contact c1 was not created by this test. Its removal has to be stored as well, or
        // the next start would bring it back.
        ASSERT_EQ(http("DELETE", first.url("/api/v1/contacts/saved/c1?version=1"), {}, headers).status, 204);
        const QJsonObject connected =
            http("POST", first.url("/api/v1/contacts/connect"),
                 QJsonDocument(QJsonObject{{"installation_id", installation}}).toJson(), headers)
                .json();
        // Connecting returns a generation for the source, and the snapshot must quote it. The
        // calls therefore have to come in this order.
        const QString generation =
            connected.value("sources").toArray().first().toObject().value("generation").toString();
        // Each field is sent even when it has no value, as an empty string or an empty array.
        const QJsonObject ada{{"identifier", "a"},
                              {"name", "Ada Green"},
                              {"given_name", ""},
                              {"family_name", ""},
                              {"nickname", ""},
                              {"company", ""},
                              {"phones", QJsonArray{}},
                              {"emails", QJsonArray{}},
                              {"addresses", QJsonArray{}},
                              {"relationships", QJsonArray{}}};
        ASSERT_EQ(http("POST", first.url("/api/v1/contacts/sources/" + installation + "/snapshot"),
                       QJsonDocument(QJsonObject{{"generation", generation},
                                                 {"revision", 0},
                                                 {"access", "full"},
                                                 {"contacts", QJsonArray{ada}}})
                           .toJson(),
                       headers)
                      .status,
                  200);
        // Read after the last change and before the server goes, so these are the totals the
        // second run has to arrive at from the file alone.
        savedBytes = first.server->module<standin::ContactsModule>().totalSavedBytes();
        directoryBytes = first.server->module<standin::PhoneContactsModule>().totalBytes();
    }
    // An empty id would turn the first request below into one for no person in particular.
    ASSERT_FALSE(saved.isEmpty());

    StandInRun second(path);
    EXPECT_EQ(http("GET", second.url("/api/v1/people/" + saved), {}, headers).json().value("name").toString(),
              QStringLiteral("Ada Keep"));
    EXPECT_EQ(http("GET", second.url("/api/v1/people/" + removed), {}, headers).status, 404);
    EXPECT_EQ(http("GET", second.url("/api/v1/people/c1"), {}, headers).status, 404) << "a removed seed stays removed";
    const QString next =
        http("POST", second.url("/api/v1/contacts/saved"), R"({"name":"Bram"})", headers).json().value("id").toString();
    // An empty id would also differ from the two old ones, so the comparisons mean something only
    // after this check.
    EXPECT_FALSE(next.isEmpty());
    EXPECT_NE(next, saved);
    // An id chosen by looking only at the contacts still stored could repeat the deleted one, and
    // a client that remembered it would then meet a different person.
    EXPECT_NE(next, removed);
    const QJsonObject directory = http("GET", second.url("/api/v1/contacts/directory"), {}, headers).json();
    EXPECT_TRUE(directory.value("connected").toBool());
    EXPECT_EQ(directory.value("contacts").toArray().first().toObject().value("name").toString(),
              QStringLiteral("Ada Green"));
    // Bram comes on top of what was kept, so the total must have grown past the first run's.
    // Nothing was written to the directory in this run, so its total has to match exactly.
    EXPECT_GT(second.server->module<standin::ContactsModule>().totalSavedBytes(), savedBytes);
    EXPECT_EQ(second.server->module<standin::PhoneContactsModule>().totalBytes(), directoryBytes);
}

} // namespace
} // namespace tessary::test
