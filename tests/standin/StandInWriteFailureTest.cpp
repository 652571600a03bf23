#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "tests/standin/FullDisk.h"
#include "tests/standin/TestDisk.h"
#include "tests/support/Http.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>

namespace tessary::test::write_failure {
namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One run of the stand-in on its database file.
struct StandInOnFile {
    // The callback for issued codes holds `this`, so an object of this type must stay where it was
    // built, even though its implicit move constructor would allow a move.
    explicit StandInOnFile(const QString& path) : path(path), server(open(path))
    {
        // The tests read a reply straight after posting its turn, so it must not be spread over
        // time. The cancel route raises this again to keep a turn running.
        server->module<standin::ConversationModule>().replyStepMs = 0;
        // A test has no phone to read the code from, so the latest one issued is caught here for
        // /auth/verify.
        server->accounts().onCodeIssued([this](const QString&, const QString& code) { lastCode = code; });
        server->listenLoopback(0);
    }
    // Without a token no Authorization header is sent, which is how the sign-up calls go out.
    // `headers` is taken by value because the token is appended to it.
    HttpResult call(const QByteArray& method, const QString& path, const QByteArray& body = {},
                    Headers headers = {}) const
    {
        if (!token.isEmpty())
            headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8()));
        return http(method, QUrl(server->baseUrl().toString() + path), body, headers);
    }
    const standin::StandInDatabase& db() const { return server->database(); }
    // Its files on the disk the test controls.
    static std::unique_ptr<standin::StandInServer> open(const QString& path)
    {
        // Must come before the server opens its database: a connection stays with the VFS it was
        // opened with, so a later install would not reach it.
        disk::install();
        return std::make_unique<standin::StandInServer>(nullptr, path);
    }
    // Gives the first column of the first row, or -1 when there is no row, so a query without a
    // result is not mistaken for a count of 0.
    int rows(const QString& sql) const
    {
        QSqlQuery q = db().run(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

    QString path;
    std::unique_ptr<standin::StandInServer> server;
    // Empty until someone signs in. The tests copy it from one run to the next to ask as the same
    // account after a restart.
    QString token;
    QString lastCode;
};

// How the next writes of a run end. With `partFull`, only the writes to one table find the disk full;
// with `fullAtCommit`, every statement runs and the disk is found full as the change is committed.
enum class Disk { roomy, full, partFull, fullAtCommit, readOnly };

// Works on a server that is already running, through its own connection. Disk::roomy matches no
// branch and changes nothing; partTable is read only for partFull and may be null otherwise.
void limit(const StandInOnFile& run, Disk room, const char* partTable)
{
    if (room == Disk::full)
        fillDisk(run.db());
    if (room == Disk::partFull)
        fillDisk(run.db(), QString::fromLatin1(partTable));
    if (room == Disk::fullAtCommit) {
        growEveryWrite(run.db());
        // Has to come last: the size of the file at this moment becomes its limit, so whatever is
        // written before still fits and later growth is refused.
        disk::stopGrowth(run.path);
    }
    // SQLite then refuses changes on this connection but still reads, so `kept` can go on asking.
    // The setting is not stored in the file and ends with the connection.
    if (room == Disk::readOnly)
        run.db().run(QStringLiteral("PRAGMA query_only = ON"));
}

QString newTurnID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Each call carries a new client_turn_id, so sending the same text twice still makes two separate
// turns.
QByteArray turn(const QString& text)
{
    return QJsonDocument(QJsonObject{{"client_turn_id", newTurnID()}, {"text", text}}).toJson();
}

// The texts of the main chat's messages, newest first.
QStringList texts(const StandInOnFile& run)
{
    QStringList out;
    // Takes only the first content part of each message, so an attachment is not listed. An answer
    // without "data" gives an empty list, just as an empty chat does.
    for (const QJsonValue& m : run.call("GET", QStringLiteral("/api/v1/conversations")).json().value("data").toArray())
        out << m.toObject().value("content").toArray().first().toObject().value("text").toString();
    return out;
}

// Empty when the answer has no id. Such a value differs from any real id, so a caller that looks
// for a changed session has to rule it out.
QString mainSession(const StandInOnFile& run)
{
    return run.call("POST", QStringLiteral("/api/v1/conversations/session"), "{}").json().value("id").toString();
}

QStringList chatTitles(const StandInOnFile& run)
{
    QStringList out;
    for (const QJsonValue& c :
         run.call("GET", QStringLiteral("/api/v1/conversations/chats")).json().value("items").toArray())
        out << c.toObject().value("title").toString();
    return out;
}

// Whether a change is there: whole (true), not at all (false), or only in part (none).
using Kept = std::optional<bool>;

// Joins two halves of one change: (true, true) gives true, (false, false) gives false, and (true,
// false) gives none. None equals neither Kept(true) nor Kept(false), so a half-kept change fails
// the test with or without room.
Kept whole(bool first, bool second)
{
    return first == second ? Kept(first) : std::nullopt;
}

// What a route writes: `write` runs once the disk is as the case says, `kept` tells whether its change
// is there, asked of the same run and of the next one on the same file.
struct Route {
    const char* name;
    // Empty for routes that need no setup; the test checks before calling it. `saved` carries an
    // id from here or from `write` on to `kept`, and outlives the first run.
    std::function<void(StandInOnFile&, QString& saved)> prepare; // before the disk changes
    std::function<HttpResult(StandInOnFile&, QString& saved)> write;
    // Called twice, on the run that wrote and on a new one, so it must rely only on what a
    // restarted server can still answer, plus `saved` and the token.
    std::function<Kept(const StandInOnFile&, const QString& saved)> kept;
    // Of a write to several tables, the one that fails last.
    const char* partTable = nullptr;
};

// Differs from the number the main test signs in with, so an account under it exists only if the
// code under test made one.
const QString newcomer = QStringLiteral("+15557770001");

std::vector<Route> routes()
{
    // The lambda that needs it captures a copy, because the returned routes outlive this function.
    const QByteArray boundary = "b0undary";
    return {
        {"sign-up and its session",
         [](StandInOnFile& run, QString&) {
             // The code is requested while there is still room, so that only the verify step meets
             // the limit.
             ASSERT_EQ(run.call("POST", QStringLiteral("/auth/send-code"),
                                QJsonDocument(QJsonObject{{"phone", newcomer}}).toJson())
                           .status,
                       200);
         },
         [](StandInOnFile& run, QString&) {
             const HttpResult r =
                 run.call("POST", QStringLiteral("/auth/verify"),
                          QJsonDocument(QJsonObject{{"phone", newcomer}, {"code", run.lastCode}}).toJson());
             // Replaces the token of the account the main test signed in. After a refusal it is
             // empty, so the profile request in `kept` goes out without authorization and cannot
             // pass for the old account's. The test hands this token to the second run too.
             run.token = r.json().value("token").toString();
             return r;
         },
         [](const StandInOnFile& run, const QString&) {
             // An account without a usable session, or the reverse, comes out as none.
             return whole(run.server->accounts().accountWithPhone(newcomer).has_value(),
                          run.call("GET", QStringLiteral("/auth/profile")).status == 200);
         },
         "sessions"},
        {"profile change",
         {},
         [](StandInOnFile& run, QString&) {
             return run.call("PATCH", QStringLiteral("/auth/profile"), R"({"quibb_notifications_enabled":false})");
         },
         [](const StandInOnFile& run, const QString&) {
             // Relies on the setting being on for a new account. A missing field also reads as
             // false and would count as changed.
             return !run.call("GET", QStringLiteral("/auth/profile"))
                         .json()
                         .value("quibb_notifications_enabled")
                         .toBool();
         }},
        {"account deletion",
         {},
         [](StandInOnFile& run, QString&) { return run.call("DELETE", QStringLiteral("/me")); },
         [](const StandInOnFile& run, const QString&) {
             // The session must be refused and the account gone; if only one holds, the deletion
             // was kept in part.
             return whole(run.call("GET", QStringLiteral("/auth/profile")).status == 401,
                          !run.server->accounts().accountWithPhone(QStringLiteral("+15551230000")));
         },
         "sessions"},
        {"a chat's first session",
         {},
         [](StandInOnFile& run, QString& saved) {
             const HttpResult r = run.call(
                 "POST", QStringLiteral("/api/v1/conversations/session?chat_id=5A1D3C2B-0000-4000-8000-00000000F00D"),
                 "{}");
             // Stays empty when the request is refused, which `kept` reads as no session given.
             saved = r.json().value("id").toString();
             return r;
         },
         [](const StandInOnFile& run, const QString& saved) {
             // The id answered is the one kept: never one that another request would answer anew.
             QSqlQuery q = run.db().run(QStringLiteral("SELECT session_id FROM chats"));
             // Counts on the table being empty before the write. After a refusal, a row already
             // there would give whole(true, false), because `saved` is empty, and look like a
             // change kept in part.
             const bool stored = q.next();
             return whole(stored, !saved.isEmpty() && stored && q.value(0).toString() == saved);
         }},
        {"chat message",
         {},
         [](StandInOnFile& run, QString&) {
             return run.call("POST", QStringLiteral("/api/v1/conversations/turns"), turn(QStringLiteral("hello")));
         },
         [](const StandInOnFile& run, const QString&) {
             // contains() compares whole strings, so "You said: hello" does not count as "hello":
             // the message and its reply are checked separately.
             const QStringList said = texts(run);
             return whole(said.contains(QStringLiteral("hello")), said.contains(QStringLiteral("You said: hello")));
         },
         "running_turns"},
        {"cancel of a running reply",
         [](StandInOnFile& run, QString&) {
             // Still writing its reply while the test runs.
             run.server->module<standin::ConversationModule>().replyStepMs = 600000;
             ASSERT_EQ(
                 run.call("POST", QStringLiteral("/api/v1/conversations/turns"), turn(QStringLiteral("hello"))).status,
                 200);
         },
         [](StandInOnFile& run, QString&) {
             return run.call("POST", QStringLiteral("/api/v1/conversations/cancel"),
                             QJsonDocument(QJsonObject{{"client_request_id", newTurnID()}}).toJson());
         },
         [](const StandInOnFile& run, const QString&) {
             // A turn still running when its run ended is found cut off at the next start.
             if (texts(run).contains(QStringLiteral("This reply was interrupted.")))
                 return Kept(false);
             // In the run that refused the cancel, the row is still in running_turns and the
             // session is not idle, so both halves are false. After a restart the branch above
             // answers instead. A cancel that was kept leaves no row and an idle session in both
             // runs.
             return whole(run.rows(QStringLiteral("SELECT COUNT(*) FROM running_turns")) == 0,
                          run.call("POST", QStringLiteral("/api/v1/conversations/session"), "{}").json().value("status")
                              == QStringLiteral("idle"));
         }},
        {"file upload",
         {},
         [boundary](StandInOnFile& run, QString&) {
             // Each part starts with "--" and the boundary, and the closing line has a further
             // "--". The blank line after a part's headers and the line break before the next
             // boundary are not content, so the download must be exactly the 10000 bytes.
             const QByteArray body =
                 "--" + boundary + "\r\nContent-Disposition: form-data; name=\"client_turn_id\"\r\n\r\n"
                 + newTurnID().toUtf8() + "\r\n--" + boundary
                 + "\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\nsee attached\r\n--" + boundary
                 + "\r\nContent-Disposition: form-data; name=\"attachments\"; filename=\"notes.txt\"\r\n"
                   "Content-Type: text/plain\r\n\r\n"
                 + QByteArray(10000, 'n') + "\r\n--" + boundary + "--\r\n";
             return run.call("POST", QStringLiteral("/api/v1/conversations/turns"), body,
                             {qMakePair(QByteArray("Content-Type"), "multipart/form-data; boundary=" + boundary)});
         },
         [](const StandInOnFile& run, const QString&) {
             const QJsonArray data =
                 run.call("GET", QStringLiteral("/api/v1/conversations")).json().value("data").toArray();
             const bool stored = run.rows(QStringLiteral("SELECT COUNT(*) FROM files")) == 1;
             // A kept upload leaves two messages, the user's and the reply. With any other count
             // the message is taken as not kept, and a file row still there then gives
             // whole(false, true), which is none.
             if (data.size() != 2)
                 return whole(false, stored);
             // Messages come newest first, so the last one is the user's; the file is the last of
             // its content parts, after the text.
             const QString url = data.last()
                                     .toObject()
                                     .value("content")
                                     .toArray()
                                     .last()
                                     .toObject()
                                     .value("file")
                                     .toObject()
                                     .value("url")
                                     .toString();
             // The address names the run that wrote it; a later run listens on a port of its own.
             const HttpResult download = run.call("GET", QUrl(url).path());
             return whole(stored, download.status == 200 && download.body == QByteArray(10000, 'n'));
         },
         "running_turns"},
        {"new conversation", [](StandInOnFile& run, QString& saved) { saved = mainSession(run); },
         [](StandInOnFile& run, QString& saved) {
             return run.call("POST", QStringLiteral("/api/v1/conversations/session/reset"),
                             QJsonDocument(QJsonObject{{"session_id", saved}}).toJson());
         },
         [](const StandInOnFile& run, const QString& saved) {
             // After a refused reset the server must still answer with the session from `prepare`,
             // in this run and in the next.
             const QString now = mainSession(run);
             return !now.isEmpty() && now != saved;
         }},
        {"side chat",
         {},
         [](StandInOnFile& run, QString&) {
             return run.call("POST", QStringLiteral("/api/v1/conversations/chats"), "{}");
         },
         [](const StandInOnFile& run, const QString&) {
             // Compares the whole list, in order, so a chat created twice does not pass for one
             // created once.
             return chatTitles(run) == QStringList{QStringLiteral("Main chat"), QStringLiteral("New chat")};
         }},
        {"side chat's name",
         [](StandInOnFile& run, QString& saved) {
             // The chat is made while there is room, so only the renaming meets the limit; its id
             // completes the path of the PATCH.
             saved =
                 run.call("POST", QStringLiteral("/api/v1/conversations/chats"), "{}").json().value("id").toString();
         },
         [](StandInOnFile& run, QString& saved) {
             return run.call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + saved, R"({"title":"Trip"})");
         },
         [](const StandInOnFile& run, const QString&) { return chatTitles(run).contains(QStringLiteral("Trip")); }},
        {"assistant's new name and chat",
         [](StandInOnFile& run, QString& saved) {
             // The old chat needs a message in it: only then does an empty texts(run) tell the new
             // chat from the old one.
             ASSERT_EQ(
                 run.call("POST", QStringLiteral("/api/v1/conversations/turns"), turn(QStringLiteral("hi"))).status,
                 200);
             saved = mainSession(run);
         },
         [](StandInOnFile& run, QString&) {
             return run.call("PATCH", QStringLiteral("/auth/assistant-preferences"),
                             R"({"name":"Nova","confirm_session_reset":true})");
         },
         [](const StandInOnFile& run, const QString& saved) {
             const QJsonObject p = run.call("GET", QStringLiteral("/auth/assistant-preferences")).json();
             // A name without its new chat, or the reverse, is a change kept in part.
             return whole(p.value("name").toString() == u"Nova", mainSession(run) != saved && texts(run).isEmpty());
         },
         "assistant_preferences"},
        {"dictation vocabulary",
         {},
         [](StandInOnFile& run, QString&) {
             return run.call("PUT", QStringLiteral("/api/v1/conversations/dictations/vocabulary"),
                             R"({"words":["Nora"]})");
         },
         [](const StandInOnFile& run, const QString&) {
             // Equality with the full array means that extra or repeated words also count as not
             // kept.
             return run.call("GET", QStringLiteral("/api/v1/conversations/dictations/vocabulary")).json().value("words")
                    == QJsonArray{QStringLiteral("Nora")};
         }},
        {"invite",
         {},
         [](StandInOnFile& run, QString&) {
             return run.call("POST", QStringLiteral("/api/v1/invites"), R"({"phone":"+15557654321","name":"Ada"})");
         },
         [](const StandInOnFile& run, const QString&) {
             // One invite must leave an allowance of 4. A refused one must show no items and some
             // other allowance, since (false, true) would mean it used up a place without being
             // stored.
             const QJsonObject list = run.call("GET", QStringLiteral("/api/v1/invites")).json();
             // The allowance counts only invites that were kept.
             return whole(list.value("items").toArray().size() == 1, list.value("available").toInt() == 4);
         }},
    };
}

// Every pair of disk state and route gets its own folder, database and server, so a failure forced
// in one case cannot reach the next.
TEST(StandInWriteFailure, EachWriteLandsWholeOrIsAnsweredWithAnErrorAndLeavesNothing)
{
    for (const Disk room : {Disk::roomy, Disk::full, Disk::partFull, Disk::fullAtCommit, Disk::readOnly}) {
        for (const Route& route : routes()) {
            // Without a table name there is nothing for limit() to fill, so the route has no
            // partial case.
            if (room == Disk::partFull && !route.partTable)
                continue;
            SCOPED_TRACE(std::string(route.name)
                         + (room == Disk::roomy          ? ", room"
                            : room == Disk::full         ? ", disk full"
                            : room == Disk::partFull     ? ", disk full at the last table"
                            : room == Disk::fullAtCommit ? ", disk full at commit"
                                                         : ", read-only"));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
            QString saved;
            QString token;
            {
                // The inner scope closes this server, and with it the database connection, before
                // the file is restored and opened again.
                StandInOnFile first(path);
                ASSERT_TRUE(first.db().isOpen());
                first.token = first.server->accounts().signIn(QStringLiteral("+15551230000"));
                ASSERT_FALSE(first.token.isEmpty());
                // Asked while the disk has room, so that anything a first listing may need to
                // store is not refused later and blamed on the route.
                ASSERT_EQ(first.call("GET", QStringLiteral("/api/v1/conversations/chats")).status, 200);
                if (route.prepare)
                    route.prepare(first, saved);
                // An ASSERT inside a lambda or helper only returns from that function. Without
                // this check, here and after limit(), the case would carry on from a broken setup.
                ASSERT_FALSE(HasFatalFailure());
                limit(first, room, route.partTable);
                ASSERT_FALSE(HasFatalFailure());
                const HttpResult answer = route.write(first, saved);
                switch (room) {
                case Disk::roomy:
                    EXPECT_GE(answer.status, 200);
                    EXPECT_LT(answer.status, 300) << answer.body.toStdString();
                    break;
                // All three must look the same to the client, whether a statement or the commit
                // ran out of room.
                case Disk::full:
                case Disk::partFull:
                case Disk::fullAtCommit:
                    EXPECT_EQ(answer.status, 507) << answer.body.toStdString();
                    EXPECT_EQ(answer.json().value("detail").toString().toStdString(),
                              "The server has no room to save this.");
                    break;
                case Disk::readOnly:
                    EXPECT_EQ(answer.status, 500) << answer.body.toStdString();
                    EXPECT_EQ(answer.json().value("detail").toString().toStdString(),
                              "The server could not save this.");
                    break;
                }
                // Asked while the disk is still limited, so the running server must not answer
                // with a change it holds only in memory.
                EXPECT_EQ(route.kept(first, saved), Kept(room == Disk::roomy)) << "as the run answers it";
                // Copied after the write, because sign-up puts a new token in place of the first.
                token = first.token;
            }
            // Lifts the size limit that fullAtCommit put on this path; for the other cases there
            // is no rule and nothing happens. The read-only setting went with the first
            // connection.
            disk::restore(path);
            StandInOnFile second(path);
            second.token = token;
            // Shows what the file really holds: a change answered with success but never stored,
            // or refused but stored, is caught here.
            EXPECT_EQ(route.kept(second, saved), Kept(room == Disk::roomy)) << "after a restart";
        }
    }
}

} // namespace
} // namespace tessary::test::write_failure

namespace tessary::test::write_failure {
namespace {

// Sends the same code three times: refused with 507 while the disk is full, accepted once there is
// room, then refused with 400. A code spent on the first try would lock the user out after a
// failure that was not theirs.
TEST(StandInWriteFailure, ACodeStaysGoodUntilItsAccountIsWritten)
{
    QTemporaryDir dir;
    StandInOnFile run(dir.filePath(QStringLiteral("standin.sqlite")));
    ASSERT_EQ(
        run.call("POST", QStringLiteral("/auth/send-code"), QJsonDocument(QJsonObject{{"phone", newcomer}}).toJson())
            .status,
        200);
    // Built once from the only code issued, so the retry cannot succeed by way of a newer code.
    const QByteArray verify = QJsonDocument(QJsonObject{{"phone", newcomer}, {"code", run.lastCode}}).toJson();
    fillDisk(run.db());
    ASSERT_EQ(run.call("POST", QStringLiteral("/auth/verify"), verify).status, 507);
    clearDisk(run.db());
    const HttpResult retried = run.call("POST", QStringLiteral("/auth/verify"), verify);
    ASSERT_EQ(retried.status, 200) << retried.body.toStdString();
    run.token = retried.json().value("token").toString();
    EXPECT_EQ(run.call("GET", QStringLiteral("/auth/profile")).json().value("phone").toString(), newcomer);
    EXPECT_EQ(run.call("POST", QStringLiteral("/auth/verify"), verify).status, 400) << "used up once it was kept";
}

// Here the turn itself is stored and answered with 200, and only its reply meets the full disk.
// The failure can therefore not be told by the status of the request and has to arrive on the
// event stream.
TEST(StandInWriteFailure, AReplyThatCannotBeKeptEndsItsTurnAsFailed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
    QString token;
    // The failed reply, then a turn answered once there is room again.
    const QStringList kept{QStringLiteral("You said: again"), QStringLiteral("again"),
                           QStringLiteral("This reply was interrupted."), QStringLiteral("hello")};
    {
        StandInOnFile first(path);
        first.token = token = first.server->accounts().signIn(QStringLiteral("+15551230000"));
        // The disk fills once the first turn is kept, before its reply is.
        first.server->module<standin::ConversationModule>().replyHooks.push_back(
            [&first](const QUuid&, const QString& text) -> std::optional<QString> {
                // Only the first turn fills the disk; "again" passes through the same hook after
                // clearDisk and must find room.
                if (text == u"hello")
                    fillDisk(first.db());
                // Supplies no text, which leaves the usual "You said: ..." reply in place, as
                // `kept` shows for "again".
                return std::nullopt;
            });
        QTcpSocket stream;
        QByteArray received;
        QObject::connect(&stream, &QTcpSocket::readyRead, [&] { received += stream.readAll(); });
        stream.connectToHost(QHostAddress::LocalHost, first.server->baseUrl().port());
        // The request is written before the connection is up; QTcpSocket holds the bytes until
        // then. A plain socket is used because the events have to be read as they arrive.
        stream.write("GET /api/v1/conversations/events HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + token.toUtf8()
                     + "\r\n\r\n");
        // The turn is posted only after the stream has reported ready, so that none of its events
        // can be missed.
        ASSERT_TRUE(waitUntil([&] { return received.contains("\"ready\""); }));

        ASSERT_EQ(
            first.call("POST", QStringLiteral("/api/v1/conversations/turns"), turn(QStringLiteral("hello"))).status,
            200);
        ASSERT_TRUE(waitUntil([&] { return received.contains("agent.session.turn."); }));
        // Waits for either ending, so a turn wrongly reported as completed fails the checks below
        // at once and not through a timeout.
        ASSERT_TRUE(waitUntil([&] {
            return received.contains("agent.session.turn.failed") || received.contains("agent.session.turn.completed");
        }));
        EXPECT_TRUE(received.contains("agent.session.turn.failed"));
        EXPECT_FALSE(received.contains("agent.session.turn.completed"));
        EXPECT_FALSE(received.contains("final_answer")) << "a reply that was not kept is not given";
        // Even though the failure could not be stored, the session must not stay busy, or the next
        // turn would have no place.
        EXPECT_EQ(first.call("POST", QStringLiteral("/api/v1/conversations/session"), "{}").json().value("status"),
                  QStringLiteral("idle"));
        // Nothing stands for the failed reply yet, because the disk is still full.
        EXPECT_EQ(texts(first), QStringList{QStringLiteral("hello")});

        // The next turn keeps the failure of the one before it.
        clearDisk(first.db());
        ASSERT_EQ(
            first.call("POST", QStringLiteral("/api/v1/conversations/turns"), turn(QStringLiteral("again"))).status,
            200);
        // Newest first: the interrupted reply sits between "hello" and "again", so it was stored
        // ahead of the second turn.
        EXPECT_EQ(texts(first), kept);
    }
    // No disk::restore is needed: this test set no limit by path, and clearDisk has already undone
    // the filling.
    StandInOnFile second(path);
    second.token = token;
    EXPECT_EQ(texts(second), kept);
}

// A sign-in whose account or session is not kept gives no token, and leaves no account behind.
TEST(StandInWriteFailure, ASignInThatIsNotKeptGivesNoToken)
{
    // Disk::roomy is left out, as nothing would fail there.
    for (const Disk room : {Disk::full, Disk::partFull, Disk::fullAtCommit, Disk::readOnly}) {
        SCOPED_TRACE(int(room));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standin.sqlite"));
        {
            StandInOnFile run(path);
            // The table name matters only for partFull, where the account can be written but its
            // session cannot, so the account has to be undone.
            limit(run, room, "sessions");
            ASSERT_FALSE(HasFatalFailure());
            // Called directly and not over HTTP, so failure shows as an empty token instead of a
            // status.
            EXPECT_EQ(run.server->accounts().signIn(newcomer), QString());
            EXPECT_FALSE(run.server->accounts().accountWithPhone(newcomer));
        }
        disk::restore(path);
        StandInOnFile next(path);
        EXPECT_FALSE(next.server->accounts().accountWithPhone(newcomer));
        // A new sign-in must work for the same number, which shows that the failed one left
        // nothing in its way.
        EXPECT_FALSE(next.server->accounts().signIn(newcomer).isEmpty()) << "with room again";
    }
}

} // namespace
} // namespace tessary::test::write_failure
