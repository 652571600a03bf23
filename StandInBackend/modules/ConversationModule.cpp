/*
 * Answers a chat client's conversation requests from the database and streams replies over
 * server-sent events. A turn is checked and stored in one transaction together with its
 * running_turns row, then announced on the chat's open streams and answered word by word by
 * replyStep, which stores the finished reply and clears the row. Stored state is keyed by account
 * and chat, while chats_ holds what lives only in memory: open streams, the running turn and the
 * reply generation. Writers that change both commit to the database first and touch chats_ and the
 * streams afterwards, so clients hear of what has landed. Bytes written are counted against the
 * account's room as they are written.
 */
#include "StandInBackend/modules/ConversationModule.h"

#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>

#include <limits>

namespace tessary::standin {

namespace {

QString now()
{
    return formatInternetDateTime(QDateTime::currentDateTimeUtc(), FractionalSeconds::milliseconds);
}

// Builds the message shape used for stored rows and for streamed events alike, so both look the
// same to a client. The optional ids are left out when absent rather than written as null.
QJsonObject textMessage(const QString& id, const QString& role, const QString& text, const QString& status,
                        const std::optional<QString>& turnID, const std::optional<QString>& clientTurnID)
{
    QJsonObject message{
        {"id", id},
        {"role", role},
        {"status", status},
        {"created_at", now()},
        {"content", QJsonArray{QJsonObject{{"type", role == u"user" ? "input_text" : "output_text"}, {"text", text}}}},
        {"attachments", QJsonArray{}}};
    if (turnID)
        message.insert("turn_id", *turnID);
    if (clientTurnID)
        message.insert("client_turn_id", *clientTurnID);
    // The phase marks a finished answer only: a reply still in progress, a failed one and the
    // user's own message go without it.
    if (role == u"assistant" && status == u"completed")
        message.insert("phase", "final_answer");
    return message;
}

// What a turn whose reply was lost shows in its place.
QJsonObject interruptedReply(const QString& turnID)
{
    // The id is the one the lost reply would have had, "msg_reply_" and the turn's id, so a client
    // that already showed part of that reply can match the failure to it.
    return textMessage(QStringLiteral("msg_reply_") + turnID, QStringLiteral("assistant"),
                       QStringLiteral("This reply was interrupted."), QStringLiteral("failed"), turnID, std::nullopt);
}

QString newSessionID()
{
    // Id128 text is 32 hex digits without dashes; the first 12 are kept, so an id looks like
    // "sess_" followed by 12 digits.
    return QStringLiteral("sess_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

const QString noRoom = QStringLiteral("There is no room for more messages. Start a new conversation to make room.");

QByteArray compact(const QJsonObject& message)
{
    // Both the stored text and the room counted for it come from this form, so the two agree byte
    // for byte.
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// The account a chat key belongs to.
QUuid userOfChat(const QString& key)
{
    // Undoes chatKey: the account's id is what stands before the first slash. Text that is no UUID
    // gives the null id.
    return parseUuid(key.left(key.indexOf(u'/'))).value_or(QUuid());
}

// The reply to a message no other module answers.
QString echoOf(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("I'm here. What can I do for you?")
                                    : QStringLiteral("You said: ") + text.trimmed();
}

// What a reply of another module's takes at most beside the echo.
constexpr qsizetype maxOwnReplyBytes = 512;

QJsonObject storedMessage(const QVariant& json)
{
    return QJsonDocument::fromJson(json.toString().toUtf8()).object();
}

QByteArray sseFrame(const QJsonObject& event)
{
    // The blank line ends the event. Compact JSON writes a line break inside a string as an
    // escape, so the payload stays on one data line whatever the message holds.
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

// The parts of a multipart/form-data body: name → (filename, content type, bytes).
struct Part {
    QString name;
    QString filename;
    QString contentType;
    QByteArray bytes;
};

// Walks the body from delimiter to delimiter and copies out what lies between. It does not report
// malformed input: it stops at the first part it can't delimit and returns the ones read so far,
// so callers must check that the fields they need arrived.
std::vector<Part> parseMultipart(const QByteArray& body, const QByteArray& boundary)
{
    std::vector<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes straight after the delimiter mark the end of the body: with boundary "x",
        // "--x" opens a part and "--x--" closes the last.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the delimiter
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, not to the part, so it is
        // searched for along with it and stays out of the part's bytes.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (headerEnd < 0 || next < 0)
            break;
        Part part;
        for (const QByteArray& line : body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-type:"))
                part.contentType = QString::fromUtf8(trimmed.mid(13).trimmed());
            for (const char* key : {"name", "filename"}) {
                // The leading space keeps "name" from matching inside "filename": in `form-data;
                // name="text"; filename="a.txt"`, ` name="` is found once, before text.
                const QByteArray marker = QByteArray(" ") + key + "=\"";
                const qsizetype at = trimmed.indexOf(marker);
                if (at >= 0) {
                    const qsizetype start = at + marker.size();
                    const QString value = QString::fromUtf8(trimmed.mid(start, trimmed.indexOf('"', start) - start));
                    (QByteArray(key) == "name" ? part.name : part.filename) = value;
                }
            }
        }
        // The 4 skips the blank line that ends the headers. With headerEnd at 60 and next at 100,
        // the part is the 36 bytes from 64 on; an empty part gives length 0.
        part.bytes = body.mid(headerEnd + 4, next - headerEnd - 4);
        parts.push_back(part);
        // Steps over the line break only, so that the loop begins again exactly on the next
        // delimiter.
        pos = next + 2;
    }
    return parts;
}

} // namespace

// Recounts what is already stored, settles replies a previous run left unfinished, and only then
// registers the routes, so requests meet a settled database.
void ConversationModule::install(StandInServer& server)
{
    server_ = &server;
    // Kept by an earlier run: messages, chat sessions and files, each as it is counted when written.
    const QString itemBytes = QString::number(AccountRoom::itemBytes);
    // Must add up to what appendMessage counts for the same rows. The cast matters because
    // SQLite's length() of text counts characters: "é" would be 1 there but takes 2 bytes. The
    // first 36 characters of a chat key are the account's id, put in lower case as files.owner
    // holds it.
    server.room().recount(QStringLiteral("messages"),
                          QStringLiteral("SELECT lower(substr(chat_key, 1, 36)), SUM(%1 + length(CAST(json AS BLOB)))"
                                         " FROM messages GROUP BY 1")
                              .arg(itemBytes));
    server.room().recount(
        QStringLiteral("chat sessions"),
        QStringLiteral("SELECT lower(substr(chat_key, 1, 36)), %1 * COUNT(*) FROM chats GROUP BY 1").arg(itemBytes));
    server.room().recount(
        QStringLiteral("files"),
        QStringLiteral("SELECT owner, SUM(%1 + length(CAST(name AS BLOB))"
                       " + length(CAST(content_type AS BLOB)) + length(bytes)) FROM files GROUP BY owner")
            .arg(itemBytes));
    // Runs after the recounts, since the messages it writes are counted by appendMessage as they
    // go in, while the query above sums rows that are already in the table.
    failCutReplies();
    const QString base = QStringLiteral("/api/v1/conversations");
    server.route("POST", base + "/session", [this](const Request& r) { return session(r); });
    server.route("POST", base + "/session/reset", [this](const Request& r) { return reset(r); });
    server.route("GET", base + "/snapshot", [this](const Request& r) { return snapshot(r); });
    server.route("GET", base, [this](const Request& r) { return page(r); });
    server.streamRoute("GET", base + "/events",
                       [this](const Request& r, std::shared_ptr<StreamWriter> w) { events(r, std::move(w)); });
    server.route("POST", base + "/turns", [this](const Request& r) { return turn(r); },
                 {"application/json", "multipart/form-data"});
    server.route("POST", base + "/cancel", [this](const Request& r) { return cancel(r); });
    // The whole request path is the lookup key, because addFile stores a file under its full path
    // and not under its last segment.
    server.route("GET", base + "/uploads/{name}", [this](const Request& r) { return file(r, r.path); });
    server.route("GET", base + "/artifacts/{name}", [this](const Request& r) { return file(r, r.path); });
    server.route("GET", QStringLiteral("/api/v1/files/{id}/content"),
                 [this](const Request& r) { return file(r, r.path); });
    // Each stream remembers the bearer token it was opened with, so ending one session leaves the
    // account's streams under other tokens alone. Entries are not erased here; broadcast and
    // forgetIdle drop those no longer open.
    server.accounts().onSessionInvalidated([this](const QString& token) {
        // Streams of a session that ended are closed; the client reconnects and gets a 401.
        for (Chat& chat : chats_)
            for (auto& [writer, streamToken] : chat.streams)
                if (streamToken == token)
                    writer->abort();
    });
}

int ConversationModule::openStreamCount() const
{
    int open = 0;
    for (const Chat& chat : chats_)
        for (const auto& stream : chat.streams)
            open += stream.first->isOpen() ? 1 : 0;
    return open;
}

// Ends the streams but leaves running turns as they are: a reply in progress goes on to be stored,
// with nobody listening until a client connects again.
void ConversationModule::endStreams()
{
    for (Chat& chat : chats_) {
        for (const auto& stream : chat.streams)
            stream.first->finish();
        chat.streams.clear();
    }
}

QString ConversationModule::chatKey(const QUuid& user, const Request& request)
{
    // A request without chat_id gives a key that ends in the slash, which is the account's main
    // chat; resetMainChat and mainChatReset build that same key by hand, so the three must stay
    // alike.
    return uuidUpper(user) + u'/' + request.query.queryItemValue(QStringLiteral("chat_id"));
}

std::optional<Response> ConversationModule::chatRefusal(const Request& request)
{
    // An empty or absent id is accepted as the main chat. Since other values must parse as a UUID,
    // a key's first slash is the one chatKey put there.
    const QString chat = request.query.queryItemValue(QStringLiteral("chat_id"));
    if (chat.isEmpty() || parseUuid(chat))
        return std::nullopt;
    return Response::error(422, QStringLiteral("chat_id must be a chat's id."));
}

StandInDatabase& ConversationModule::db() const
{
    return server_->database();
}

// An empty string means the chat has no row yet; callers use that as the test for whether a
// session must be made.
QString ConversationModule::sessionID(const QString& key) const
{
    QSqlQuery q = db().run(QStringLiteral("SELECT session_id FROM chats WHERE chat_key = ?"), {key});
    return q.next() ? q.value(0).toString() : QString();
}

// Makes the chat's row on first use, in a transaction of its own, and does nothing when there is
// one. Callers must return the refusal if it gives one, since they go on to read the session id.
std::optional<Response> ConversationModule::ensureSession(const QUuid& user, const QString& key)
{
    if (!sessionID(key).isEmpty())
        return std::nullopt;
    StandInTransaction transaction(db());
    if (!server_->room().fits(user, AccountRoom::itemBytes))
        return Response::error(413, noRoom);
    writeSession(user, key);
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    return std::nullopt;
}

// Checks neither for room nor for an existing row, and opens no transaction: the caller does all
// three. ensureSession tests the room beforehand, while turn tests it once at the end for
// everything it wrote.
void ConversationModule::writeSession(const QUuid& user, const QString& key)
{
    db().run(QStringLiteral("INSERT INTO chats (chat_key, session_id) VALUES (?, ?)"), {key, newSessionID()});
    server_->room().count(user, AccountRoom::itemBytes);
}

void ConversationModule::setSessionID(const QString& key, const QString& id)
{
    // Replaces the id of an existing row in place, so it counts no room itself; writeFreshSession
    // counts an item when the row is new.
    db().run(QStringLiteral("INSERT INTO chats (chat_key, session_id) VALUES (?, ?) "
                            "ON CONFLICT(chat_key) DO UPDATE SET session_id = excluded.session_id"),
             {key, id});
}

// Writes and counts one message but does not ask whether it fits, and reports no failure. It
// belongs inside the caller's transaction, whose commit tells whether the row landed.
void ConversationModule::appendMessage(const QString& key, const QJsonObject& message)
{
    // A message without a turn is bound as a typed NULL, which no "turn_id = ?" matches, so
    // snapshot can't pick it up.
    const QJsonValue turn = message.value("turn_id");
    const QByteArray json = compact(message);
    db().run(QStringLiteral("INSERT INTO messages (chat_key, id, turn_id, json) VALUES (?, ?, ?, ?)"),
             {key, message.value("id").toString(),
              turn.isString() ? QVariant(turn.toString()) : QVariant(QMetaType::fromType<QString>()),
              QString::fromUtf8(json)});
    server_->room().count(userOfChat(key), AccountRoom::itemBytes + json.size());
}

// Drops a chat's live state once it has no open stream and no running turn; its stored messages
// are untouched. References to the Chat are dead after this call, so callers make it their last
// use of the entry.
void ConversationModule::forgetIdle(const QString& key)
{
    const auto it = chats_.find(key);
    if (it == chats_.end())
        return;
    std::erase_if(it->streams, [](const auto& stream) { return !stream.first->isOpen(); });
    if (!it->runningTurn && it->streams.empty())
        chats_.erase(it);
}

// Keeps one row per chat: setting a turn replaces whatever row was there, and no turn id deletes
// it. A row still present at the next start means that the turn never got its reply.
std::optional<WriteFailure> ConversationModule::writeRunningTurn(const QString& key,
                                                                 const std::optional<QString>& turnID)
{
    if (turnID)
        return db().write(QStringLiteral("INSERT OR REPLACE INTO running_turns (chat_key, turn_id) VALUES (?, ?)"),
                          {key, *turnID});
    return db().write(QStringLiteral("DELETE FROM running_turns WHERE chat_key = ?"), {key});
}

void ConversationModule::failCutReplies()
{
    QSqlQuery q = db().run(QStringLiteral("SELECT chat_key, turn_id FROM running_turns"));
    // The rows are gathered before anything is written, so the reading query is exhausted by the
    // time its table is emptied.
    QList<QPair<QString, QString>> cut;
    while (q.next())
        cut.append(qMakePair(q.value(0).toString(), q.value(1).toString()));
    // Whole or not at all: a failed message written without its turn cleared would come again next start.
    StandInTransaction transaction(db());
    for (const auto& [key, turnID] : cut)
        appendMessage(key, interruptedReply(turnID));
    db().run(QStringLiteral("DELETE FROM running_turns"));
    if (transaction.commit())
        qWarning("[StandIn] replies cut off by the last run stay running until they can be written");
}

// Takes the status from live state and the id from the database. Callers announcing a change must
// update runningTurn first, or the event would carry the old status.
QJsonObject ConversationModule::sessionJson(const QString& key)
{
    const auto live = chats_.constFind(key);
    const bool running = live != chats_.constEnd() && live->runningTurn;
    return QJsonObject{{"id", sessionID(key)}, {"status", running ? "in_progress" : "idle"}};
}

void ConversationModule::broadcast(Chat& chat, const QJsonObject& event)
{
    // Closed streams are removed before the frame is written, which is also where a chat that
    // stays busy sheds clients that have left.
    std::erase_if(chat.streams, [](const auto& stream) { return !stream.first->isOpen(); });
    const QByteArray frame = sseFrame(event);
    for (const auto& stream : chat.streams)
        stream.first->write(frame);
}

Response ConversationModule::session(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    if (auto refused = chatRefusal(request))
        return *refused;
    const QString key = chatKey(*user, request);
    if (auto refused = ensureSession(*user, key))
        return *refused;
    return Response::json(sessionJson(key));
}

Response ConversationModule::reset(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto body = request.jsonObject();
    if (!body || !body->value("session_id").isString())
        return Response::error(422, QStringLiteral("session_id is required"));
    if (auto refused = chatRefusal(request))
        return *refused;
    const QString key = chatKey(*user, request);
    if (auto refused = ensureSession(*user, key))
        return *refused;
    // Makes a repeated reset harmless: if the session went from A to B, a second request still
    // naming A gets 409 and the messages written under B stay.
    if (body->value("session_id").toString() != sessionID(key))
        return Response::error(409, QStringLiteral("The session has already changed."));
    StandInTransaction transaction(db());
    writeFreshSession(*user, key);
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    freshSessionStarted(key);
    return Response::json(sessionJson(key));
}

// Does the stored half of a reset and must run inside the caller's transaction, so that the new
// id, the removed messages and the freed room land together. freshSessionStarted does the live
// half once that has committed.
QString ConversationModule::writeFreshSession(const QUuid& user, const QString& key)
{
    const QString id = newSessionID();
    // The row is counted only when it is new, as the write below otherwise replaces one already
    // counted. A reset by request has made sure of a session beforehand; a main chat reset may
    // come without one.
    if (sessionID(key).isEmpty())
        server_->room().count(user, AccountRoom::itemBytes);
    setSessionID(key, id);
    // The messages go, and the room they took with them.
    QSqlQuery kept = db().run(
        QStringLiteral("SELECT COALESCE(SUM(? + length(CAST(json AS BLOB))), 0) FROM messages WHERE chat_key = ?"),
        {qint64(AccountRoom::itemBytes), key});
    // The sum mirrors what appendMessage counted: messages of 200 and 300 bytes free 500 plus
    // twice itemBytes. COALESCE turns the NULL that SUM gives for an empty chat into 0. It has to
    // be read before the rows are deleted.
    const qsizetype freed = kept.next() ? qsizetype(kept.value(0).toLongLong()) : 0;
    kept.finish();
    server_->room().count(user, -freed);
    db().run(QStringLiteral("DELETE FROM messages WHERE chat_key = ?"), {key});
    db().run(QStringLiteral("DELETE FROM running_turns WHERE chat_key = ?"), {key});
    return id;
}

// Call only after the fresh session has committed. Raising the generation makes a reply step still
// waiting on its timer return without writing, so an old reply can't appear in the new session.
void ConversationModule::freshSessionStarted(const QString& key)
{
    Chat& current = chats_[key];
    current.runningTurn.reset();
    ++current.replyGeneration;
    broadcast(current, QJsonObject{{"type", "ready"}, {"session", sessionJson(key)}});
    forgetIdle(key);
}

// Stores the reset without committing it, for a caller that has its own transaction open; the
// caller follows up with mainChatReset once that transaction has landed.
QString ConversationModule::resetMainChat(const QUuid& user)
{
    return writeFreshSession(user, uuidUpper(user) + u'/');
}

void ConversationModule::mainChatReset(const QUuid& user)
{
    freshSessionStarted(uuidUpper(user) + u'/');
}

Response ConversationModule::snapshot(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    if (auto refused = chatRefusal(request))
        return *refused;
    const QString key = chatKey(*user, request);
    const auto current = chats_.constFind(key);
    // No running turn is answered as a JSON null, not as an empty object, so a client can tell it
    // from a turn with messages.
    if (current == chats_.cend() || !current->runningTurn)
        return Response{200, {qMakePair(QByteArray("Content-Type"), QByteArray("application/json"))}, "null"};
    QJsonArray data;
    // While a turn runs, its reply exists only in the stream's deltas, so this finds what turn
    // stored under the turn's id and not the partial text.
    QSqlQuery q =
        db().run(QStringLiteral("SELECT json FROM messages WHERE chat_key = ? AND turn_id = ? ORDER BY seq DESC"),
                 {key, *current->runningTurn});
    while (q.next())
        data.append(storedMessage(q.value(0)));
    return Response::json(QJsonObject{{"session_id", sessionID(key)}, {"data", data}});
}

Response ConversationModule::page(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    if (auto refused = chatRefusal(request))
        return *refused;
    const QString key = chatKey(*user, request);
    if (auto refused = ensureSession(*user, key))
        return *refused;
    // Newest first; `after` is the oldest id the client holds. An id the chat does not hold has nothing before it.
    qint64 end = std::numeric_limits<qint64>::max();
    if (request.query.hasQueryItem(QStringLiteral("after"))) {
        QSqlQuery found = db().run(QStringLiteral("SELECT MAX(seq) FROM messages WHERE chat_key = ? AND id = ?"),
                                   {key, request.query.queryItemValue(QStringLiteral("after"))});
        // MAX gives one row holding NULL when nothing matches, hence the null test beside next().
        // An end of 0 then leaves the page empty.
        end = found.next() && !found.value(0).isNull() ? found.value(0).toLongLong() : 0;
    }
    QJsonArray data;
    qint64 oldest = end;
    QSqlQuery q = db().run(QStringLiteral("SELECT seq, json FROM messages WHERE chat_key = ? AND seq < ? "
                                          "ORDER BY seq DESC LIMIT ?"),
                           {key, end, pageSize});
    while (q.next()) {
        oldest = q.value(0).toLongLong();
        data.append(storedMessage(q.value(1)));
    }
    // With seqs 1 to 5 and a page of two, the first page holds 5 and 4, oldest is 4, and 3 makes
    // has_more true; last_id names message 4, which the client sends back as `after`. On an empty
    // page oldest is still end.
    QSqlQuery earlier =
        db().run(QStringLiteral("SELECT 1 FROM messages WHERE chat_key = ? AND seq < ? LIMIT 1"), {key, oldest});
    QJsonObject page{{"data", data},
                     {"has_more", earlier.next()},
                     {"uploads", QJsonArray{}},
                     {"earlier_downloads", QJsonArray{}},
                     {"session", sessionJson(key)}};
    if (!data.isEmpty())
        page.insert("last_id", data.last().toObject().value("id"));
    return Response::json(page);
}

void ConversationModule::events(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    const auto user = server_->authenticate(request);
    if (!user) {
        Response r = Response::unauthenticated(request);
        writer->begin(r.status,
                      r.headers + HeaderList{qMakePair(QByteArray("Content-Type"), QByteArray("application/json"))});
        writer->write(r.body);
        writer->finish();
        return;
    }
    std::optional<Response> refused = chatRefusal(request);
    const QString key = chatKey(*user, request);
    if (!refused)
        refused = ensureSession(*user, key);
    if (refused) {
        writer->respond(*refused);
        return;
    }
    writer->begin(200, {qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream")),
                        qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache"))});
    // Sent before the stream joins the chat's list, so "ready" is the first event a client sees.
    writer->write(sseFrame(QJsonObject{{"type", "ready"}, {"session", sessionJson(key)}}));
    chats_[key].streams.emplace_back(std::move(writer), request.bearerToken().value_or(QString()));
    // Chats whose streams have all gone and that run no reply are kept no longer.
    if (chats_.size() > 2 * qsizetype(openStreamCount()) + 64) {
        const QStringList keys = chats_.keys();
        for (const QString& known : keys)
            forgetIdle(known);
    }
}

// Checks everything that can be judged from the request before writing anything, then stores the
// turn in one transaction, and sets live state and tells the streams only after the commit.
Response ConversationModule::turn(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    if (auto refused = chatRefusal(request))
        return *refused;
    QString clientTurnID, text;
    const QByteArray contentType = request.header("Content-Type");
    std::vector<Part> attachments;
    if (contentType.startsWith("multipart/form-data")) {
        const qsizetype at = contentType.indexOf("boundary=");
        if (at < 0)
            return Response::error(400, QStringLiteral("multipart body without a boundary"));
        if (auto refused =
                bodyTooLarge(request, maxAttachments * maxAttachmentBytes + 8 * maxTextUnits + smallBodyBytes))
            return *refused;
        for (Part& part : parseMultipart(request.body, contentType.mid(at + 9))) {
            // No text of the bound takes more than three bytes a unit.
            if (part.name != u"attachments" && part.bytes.size() > 3 * maxTextUnits)
                return Response::error(422, QStringLiteral("The message is longer than 4,000 characters."));
            if (part.name == u"client_turn_id")
                clientTurnID = QString::fromUtf8(part.bytes);
            else if (part.name == u"text")
                text = QString::fromUtf8(part.bytes);
            else if (part.name == u"attachments")
                attachments.push_back(std::move(part));
        }
    } else {
        // The longest text, every unit of it written as an escape, beside what else a turn names.
        if (auto refused = bodyTooLarge(request, 8 * maxTextUnits + smallBodyBytes))
            return *refused;
        // A missing or non-string field reads as empty text. That refuses the turn for
        // client_turn_id, but is allowed for text, so a message may consist of files alone.
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(422, QStringLiteral("the body must be a JSON object"));
        clientTurnID = body->value("client_turn_id").toString();
        text = body->value("text").toString();
    }
    if (!parseUuid(clientTurnID))
        return Response::error(422, QStringLiteral("client_turn_id must be a UUID"));
    if (!fitsBound(text, maxTextUnits))
        return Response::error(422, QStringLiteral("The message is longer than 4,000 characters."));
    if (qsizetype(attachments.size()) > maxAttachments)
        return Response::error(422, QStringLiteral("A message carries at most 4 files."));
    for (const Part& attachment : attachments) {
        if (attachment.bytes.size() > maxAttachmentBytes)
            return Response::error(413, QStringLiteral("The file is too large."));
        if (storedBytes(attachment.filename) > maxFileNameBytes
            || storedBytes(attachment.contentType) > maxContentTypeBytes)
            return Response::error(422, QStringLiteral("The file's name or type is too long."));
    }

    const QString key = chatKey(*user, request);
    // Looks at live state and not at running_turns: a row left by a reply that could not be stored
    // must not block the chat, and is settled further down.
    if (const auto running = chats_.constFind(key); running != chats_.cend() && running->runningTurn)
        return Response::error(409, QStringLiteral("A request is already running."));
    const QString turnID = QStringLiteral("turn_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // The message, its files and the running turn land together, or the turn is refused and none of its
    // ids is ever shown. Each is counted as it is written; the reply to come must still fit beside them.
    StandInTransaction transaction(db());
    // Written here and not through ensureSession, which would commit on its own and leave a
    // session behind if the turn were then refused.
    if (sessionID(key).isEmpty())
        writeSession(*user, key);
    // A reply that found no room left its turn's row: the failure is kept before this turn's row takes
    // the chat's place.
    QSqlQuery lost = db().run(QStringLiteral("SELECT turn_id FROM running_turns WHERE chat_key = ?"), {key});
    if (lost.next()) {
        const QString lostTurn = lost.value(0).toString();
        lost.finish();
        appendMessage(key, interruptedReply(lostTurn));
    }
    QJsonObject message = textMessage(QStringLiteral("msg_") + QUuid::createUuid().toString(QUuid::Id128).left(12),
                                      QStringLiteral("user"), text, QStringLiteral("completed"), turnID, clientTurnID);
    // QJsonValue hands out copies, so the array is taken out, extended and put back below. The
    // text part stays first, ahead of the files.
    QJsonArray content = message.value("content").toArray();
    for (const Part& attachment : attachments) {
        const QString url =
            addFile(*user, QStringLiteral("uploads"), attachment.filename, attachment.contentType, attachment.bytes);
        // Pictures come back as images; anything else (a PDF, a text file) as a file.
        const bool image = attachment.contentType.startsWith(u"image/", Qt::CaseInsensitive);
        content.append(QJsonObject{
            {"type", image ? "image" : "file"},
            {"text", ""},
            {"file",
             QJsonObject{{"filename", attachment.filename}, {"url", url}, {"content_type", attachment.contentType}}}});
    }
    message.insert("content", content);
    appendMessage(key, message);
    // The echo, or an answer of the stand-in's own, which is short.
    const qsizetype replyBytes =
        AccountRoom::itemBytes + maxOwnReplyBytes
        + compact(textMessage(QStringLiteral("msg_reply_") + turnID, QStringLiteral("assistant"), echoOf(text),
                              QStringLiteral("completed"), turnID, std::nullopt))
              .size();
    // By now the message and its files have been counted, so this asks whether the reply fits
    // beside them. Returning here leaves the transaction uncommitted, and the rows written above
    // go with it.
    if (!server_->room().fits(*user, replyBytes))
        return Response::error(413, noRoom);
    (void)writeRunningTurn(key, turnID);
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    Chat& current = chats_[key];
    current.runningTurn = turnID;

    broadcast(current,
              QJsonObject{{"type", "agent.session.turn.created"}, {"turn_id", turnID}, {"session", sessionJson(key)}});
    broadcast(current, QJsonObject{{"type", "message"}, {"message", message}});
    // With no step delay the whole reply runs inside this call and may end in forgetIdle, so
    // `current` must not be used after it.
    startReply(*user, key, turnID, text);
    return Response::json(QJsonObject{{"status", "accepted"}});
}

void ConversationModule::startReply(const QUuid& user, const QString& chatKey, const QString& turnID,
                                    const QString& text)
{
    QString reply = echoOf(text);
    // Hooks are asked in order and the first that answers wins; the echo stands when none does.
    for (const auto& hook : replyHooks) {
        if (const auto answer = hook(user, text)) {
            reply = *answer;
            break;
        }
    }
    // Splitting keeps empty pieces, so joining restores the text exactly: "a  b" becomes "a", ""
    // and "b". An empty reply is still one piece and goes through one delta.
    replyStep(user, chatKey, turnID, chats_[chatKey].replyGeneration, reply.split(u' '), 0);
}

// Shows one more word per call and stores the reply in the call after the last word. "You said:
// hi" takes four calls: shown 0, 1 and 2 send "You", "You said:" and the full text, and shown 3
// writes the finished message.
void ConversationModule::replyStep(const QUuid& user, const QString& chatKey, const QString& turnID, quint64 generation,
                                   const QStringList& words, int shown)
{
    auto it = chats_.find(chatKey);
    // Looked up afresh on each step, since the entry may have gone in the meantime. The generation
    // alone would not do: an erased entry comes back with its count begun anew, and then the
    // turn's own id tells an old step from a new reply.
    if (it == chats_.end() || it->replyGeneration != generation || it->runningTurn != turnID)
        return; // reset or cancelled meanwhile
    Chat& current = *it;
    const QString messageID = QStringLiteral("msg_reply_") + turnID;
    if (shown < words.size()) {
        const QString soFar = QStringList(words.mid(0, shown + 1)).join(u' ');
        // A text delta carries the whole message so far.
        broadcast(current, QJsonObject{{"type", "text_delta"},
                                       {"turn_id", turnID},
                                       {"message", textMessage(messageID, QStringLiteral("assistant"), soFar,
                                                               QStringLiteral("in_progress"), turnID, std::nullopt)}});
        // Captures copies, because the arguments refer to things the caller may have let go of by
        // the time the timer fires.
        auto next = [this, user, chatKey, turnID, generation, words, shown] {
            replyStep(user, chatKey, turnID, generation, words, shown + 1);
        };
        // A timer bound to server_ does not fire once that object is destroyed. Without a delay
        // the remaining steps run right here and may erase the chat, which is why the function
        // returns at once afterwards.
        if (replyStepMs > 0)
            QTimer::singleShot(replyStepMs, server_, next);
        else
            next();
        return;
    }
    const QJsonObject final = textMessage(messageID, QStringLiteral("assistant"), words.join(u' '),
                                          QStringLiteral("completed"), turnID, std::nullopt);
    StandInTransaction transaction(db());
    appendMessage(chatKey, final);
    (void)writeRunningTurn(chatKey, std::nullopt);
    const auto failure = transaction.commit();
    // Cleared whether or not the commit succeeded, and before the broadcasts, so their session
    // reads "idle" and the chat takes a new turn.
    current.runningTurn.reset();
    if (failure) {
        // The reply is not kept, so it is not shown as given: the turn ends as failed. Its row in
        // running_turns stays, and the chat's next turn, or the next start, writes the turn's failed
        // message.
        broadcast(current, QJsonObject{{"type", "agent.session.turn.failed"},
                                       {"turn_id", turnID},
                                       {"session", sessionJson(chatKey)},
                                       {"latest_request", QJsonObject{{"turn_id", turnID}, {"status", "failed"}}}});
        forgetIdle(chatKey);
        return;
    }
    broadcast(current, QJsonObject{{"type", "message"}, {"message", final}});
    broadcast(current, QJsonObject{{"type", "agent.session.turn.completed"},
                                   {"turn_id", turnID},
                                   {"session", sessionJson(chatKey)},
                                   {"latest_request", QJsonObject{{"turn_id", turnID}, {"status", "completed"}}}});
    forgetIdle(chatKey);
}

Response ConversationModule::cancel(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto body = request.jsonObject();
    if (!body || !parseUuid(body->value("client_request_id").toString()))
        return Response::error(422, QStringLiteral("client_request_id must be a UUID"));
    if (auto refused = chatRefusal(request))
        return *refused;
    const QString key = chatKey(*user, request);
    const auto found = chats_.find(key);
    // Cancelling when nothing runs is no error, so a cancel that arrives just after the reply
    // finished gets a plain "idle".
    if (found == chats_.end() || !found->runningTurn)
        return Response::json(QJsonObject{{"status", "idle"}});
    Chat& current = *found;
    const QString turnID = *current.runningTurn;
    // The row goes first: if that fails, the turn simply keeps running. Were it left behind after
    // a cancel, the next turn or start would add an "interrupted" message for a turn the user had
    // stopped.
    if (const auto failure = writeRunningTurn(key, std::nullopt))
        return writeFailed(*failure);
    current.runningTurn.reset();
    // Stops the pending step. The user's message stays stored, but the words shown so far are not
    // kept, as a reply is written only when complete.
    ++current.replyGeneration;
    broadcast(current, QJsonObject{{"type", "agent.session.turn.cancelled"},
                                   {"turn_id", turnID},
                                   {"session", sessionJson(key)},
                                   {"latest_request", QJsonObject{{"turn_id", turnID}, {"status", "cancelled"}}}});
    forgetIdle(key);
    return Response::json(QJsonObject{{"status", "cancelled"}});
}

// Stores the file under a random path and returns its absolute URL. It neither checks room nor
// opens a transaction; turn does both around it.
QString ConversationModule::addFile(const QUuid& owner, const QString& folder, const QString& name,
                                    const QString& contentType, const QByteArray& bytes)
{
    const QString path =
        QStringLiteral("/api/v1/conversations/") + folder + u'/' + QUuid::createUuid().toString(QUuid::Id128);
    db().run(QStringLiteral("INSERT INTO files (path, owner, name, content_type, bytes) VALUES (?, ?, ?, ?, ?)"),
             // An empty file is still a file: never bound as NULL.
             {path, uuidLower(owner), name.isNull() ? QStringLiteral("") : name,
              contentType.isNull() ? QStringLiteral("") : contentType, bytes.isNull() ? QByteArray("", 0) : bytes});
    // Has to match the sum that install takes over the files table: name, type and content in
    // bytes, plus itemBytes.
    server_->room().count(owner, AccountRoom::itemBytes + storedBytes(name) + storedBytes(contentType) + bytes.size());
    // Files are named by absolute URLs on the backend's own origin, as the client downloads them.
    return server_->baseUrl().toString() + path;
}

Response ConversationModule::file(const Request& request, const QString& key)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    // The owner is part of the lookup, in the lower-case form addFile stores, so another account's
    // file is answered with the same 404 as one that does not exist.
    QSqlQuery q = db().run(QStringLiteral("SELECT content_type, bytes FROM files WHERE path = ? AND owner = ?"),
                           {key, uuidLower(*user)});
    if (!q.next())
        return Response::error(404, QStringLiteral("Not found"));
    return Response{
        200, {qMakePair(QByteArray("Content-Type"), q.value(0).toString().toUtf8())}, q.value(1).toByteArray()};
}

} // namespace tessary::standin
