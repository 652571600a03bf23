/*
 * Serves live voice calls: a client posts a WebRTC offer, gets the answer made by a VoicePeer,
 * then listens on an event stream until the call ends. Sessions sit in sessions_, oldest first,
 * and stay there after closing until newer calls of the same account push them out. Opening and
 * listening use stream writers because their replies can finish after the handler has returned.
 * Sessions and diagnostics are charged to the account's room, so removing one has to release the
 * bytes held for it.
 */
#include "StandInBackend/modules/VoiceModule.h"

#include "StandInBackend/AccountRoom.h"

#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonDocument>

namespace tessary::standin {

namespace {

// Sends a finished response through a stream writer. Stream handlers return nothing, so their
// refusals go out this way too.
void answerNow(StreamWriter& writer, const Response& response)
{
    writer.begin(response.status, response.headers);
    writer.write(response.body);
    writer.finish();
}

// One server-sent event, ended by the blank line. Compact JSON matters because it has no line
// breaks; indented JSON would spread over lines without the data: prefix.
QByteArray frame(const QJsonObject& event)
{
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

} // namespace

void VoiceModule::install(StandInServer& server)
{
    // The handlers below capture this and reach the room through server_, so the module has to
    // outlive its routes.
    server_ = &server;
    server.streamRoute("POST", QStringLiteral("/api/v1/conversations/voice/session"),
                       [this](const Request& r, std::shared_ptr<StreamWriter> w) { createSession(r, std::move(w)); });
    server.streamRoute("GET", QStringLiteral("/api/v1/conversations/voice/{id}/events"),
                       [this](const Request& r, std::shared_ptr<StreamWriter> w) { events(r, std::move(w)); });
    server.route("POST", QStringLiteral("/api/v1/conversations/voice/{id}/close"),
                 [this](const Request& r) { return close(r); });
    server.route("POST", QStringLiteral("/api/v1/conversations/voice/{id}/diagnostics"),
                 [this](const Request& r) { return postDiagnostics(r); });
}

// Takes either id, as the client knows its own call id before it learns the backend's. Null for an
// unknown id; the pointer holds until a newer call pushes the session out.
VoiceModule::Session* VoiceModule::session(const QUuid& id)
{
    for (const auto& s : sessions_)
        if (s->id == id || s->clientID == id)
            return s.get();
    return nullptr;
}

void VoiceModule::createSession(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    const auto user = server_->authenticate(request);
    if (!user) {
        answerNow(*writer, Response::error(401, QStringLiteral("Not authenticated")));
        return;
    }
    // Checked before parsing. The limit is twice the offer's, 131072 bytes, because JSON escapes
    // lengthen an SDP: each CRLF takes four characters in the body. The decoded offer is held to
    // 65536 below.
    if (auto refused = bodyTooLarge(request, 2 * maxOfferBytes)) {
        answerNow(*writer, *refused);
        return;
    }
    const auto body = request.jsonObject();
    const auto clientID = body ? parseUuid(body->value(u"id").toString()) : std::nullopt;
    if (!body || !clientID || !body->value(u"session_id").isString() || !body->value(u"sdp").isString()
        || !body->value(u"timezone").isString()) {
        answerNow(*writer, Response::error(400, QStringLiteral("Expected id, session_id, sdp and timezone")));
        return;
    }
    const QString offer = body->value(u"sdp").toString();
    const QString voiceSession = body->value(u"session_id").toString();
    const QString timezone = body->value(u"timezone").toString();
    if (storedBytes(offer) > maxOfferBytes || !fitsBound(voiceSession, maxNameCharacters)
        || !fitsBound(timezone, maxNameCharacters)) {
        answerNow(*writer, Response::error(400, QStringLiteral("The offer is too large.")));
        return;
    }
    const qsizetype bytes =
        AccountRoom::itemBytes + storedBytes(offer) + storedBytes(voiceSession) + storedBytes(timezone);
    // The account's oldest sessions make way for this one.
    std::vector<Session*> own;
    for (const auto& s : sessions_)
        if (s->owner == *user)
            own.push_back(s.get());
    // The oldest come first in own, and closed sessions count too. With at most 4 kept, an account
    // that has 4 must end 4 + 1 - 4 = 1. The comparison guards the unsigned subtraction, which
    // would wrap for an account with 2.
    const size_t ending = own.size() >= size_t(maxSessions) ? own.size() + 1 - size_t(maxSessions) : 0;
    qsizetype freed = 0;
    for (size_t i = 0; i < ending; ++i)
        freed += own[i]->bytes;
    // Room is judged as if the old sessions were gone, but before any is ended, so a refused call
    // leaves the running ones untouched.
    if (!server_->room().canHold(*user, bytes - freed)) {
        answerNow(*writer, Response::error(413, QStringLiteral("There is no room for more calls.")));
        return;
    }
    for (size_t i = 0; i < ending; ++i) {
        end(*own[i]);
        server_->room().release(*user, own[i]->bytes);
        // Erased last, since end() and release() still read the session. The other pointers in own
        // survive the shift because the vector holds unique_ptrs.
        std::erase_if(sessions_, [gone = own[i]](const auto& s) { return s.get() == gone; });
    }
    server_->room().addHeld(*user, bytes);
    auto session = std::make_unique<Session>();
    session->bytes = bytes;
    session->id = QUuid::createUuid();
    session->clientID = *clientID;
    session->owner = *user;
    session->voiceSessionID = voiceSession;
    session->timezone = timezone;
    session->offer = offer;
    session->peer = std::make_unique<VoicePeer>(peerOptions);
    Session* s = session.get();
    sessions_.push_back(std::move(session));
    // The session is stored first because answer() can call back before it returns, for example
    // when the offer does not parse. An empty sdp means failure.
    s->peer->answer(s->offer, [writer, id = s->id](const QString& sdp) {
        if (sdp.isEmpty()) {
            answerNow(*writer, Response::error(400, QStringLiteral("The offer could not be answered")));
            return;
        }
        answerNow(*writer, Response::json(QJsonObject{{"id", uuidLower(id)}, {"sdp", sdp}}));
    });
}

// Sets *session only when it returns nothing. Another account's session gets the same 404 as an
// unknown one, so the reply does not reveal that it exists.
std::optional<Response> VoiceModule::refuse(const Request& request, Session** session)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    Session* found = id ? this->session(*id) : nullptr;
    if (!found || found->owner != *user)
        return Response::error(404, QStringLiteral("Voice session not found"));
    *session = found;
    return std::nullopt;
}

void VoiceModule::events(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    Session* session = nullptr;
    if (auto refusal = refuse(request, &session)) {
        answerNow(*writer, *refusal);
        return;
    }
    writer->begin(200, {qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream")),
                        qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache"))});
    // end() has already notified and dropped its streams, so a listener arriving later is told
    // here; otherwise its stream would stay open with nothing left to finish it.
    if (session->closed) {
        writer->write(
            frame(QJsonObject{{"type", "voice.ended"}, {"voice_id", uuidLower(session->id)}, {"ended", true}}));
        writer->finish();
        return;
    }
    session->streams.push_back(std::move(writer));
}

Response VoiceModule::close(const Request& request)
{
    Session* session = nullptr;
    if (auto refusal = refuse(request, &session))
        return *refusal;
    // A repeated close also answers ok, as end() returns early. The session keeps its place and
    // its room until it is pushed out.
    end(*session);
    return Response::json(QJsonObject{{"ok", true}});
}

void VoiceModule::end(Session& session)
{
    if (session.closed)
        return;
    session.closed = true;
    session.peer->stop();
    // Sent before the streams finish, because no event can follow on a finished stream.
    broadcast(session, QJsonObject{{"type", "voice.ended"}, {"voice_id", uuidLower(session.id)}, {"ended", true}});
    for (auto& stream : session.streams)
        stream->finish();
    session.streams.clear();
}

Response VoiceModule::postDiagnostics(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    if (request.body.size() > maxDiagnosticsBytes)
        return Response::error(413, QStringLiteral("The diagnostics are too large."));
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    const auto body = request.jsonObject();
    if (!id || !body || !body->value(u"events").isArray())
        return Response::error(400, QStringLiteral("Expected events"));
    const qsizetype bytes = AccountRoom::itemBytes + request.body.size();
    if (auto refused = server_->room().hold(*user, bytes, QStringLiteral("There is no room for more diagnostics.")))
        return *refused;
    diagnostics_.append(qMakePair(*id, body->value(u"events").toArray()));
    posted_.push_back({*user, bytes});
    // The cap spans all accounts: the 101st batch drops the first, and the bytes go back to
    // whoever posted that one, not necessarily this caller. Both lists must change together, as
    // their entries match by position.
    if (diagnostics_.size() > maxDiagnostics) {
        server_->room().release(posted_.front().poster, posted_.front().bytes);
        posted_.pop_front();
        diagnostics_.removeFirst();
    }
    return Response::empty(204);
}

void VoiceModule::share(const QUuid& id, const QJsonArray& items)
{
    if (Session* s = session(id))
        broadcast(*s, QJsonObject{{"type", "voice.shared"}, {"voice_id", uuidLower(s->id)}, {"shared_items", items}});
}

void VoiceModule::hangUp(const QUuid& id)
{
    // Only sends the message; the session stays open until close() or a newer call ends it. Before
    // the data channel opens, send() drops it.
    if (Session* s = session(id); s && s->peer)
        s->peer->send(R"({"type":"session.closed"})");
}

int VoiceModule::openStreamCount(const QUuid& id)
{
    Session* s = session(id);
    if (!s)
        return 0;
    // Listeners that left are swept out only here and in broadcast(), so the count needs this
    // first.
    std::erase_if(s->streams, [](const auto& w) { return !w->isOpen(); });
    return static_cast<int>(s->streams.size());
}

void VoiceModule::broadcast(Session& session, const QJsonObject& event)
{
    std::erase_if(session.streams, [](const auto& w) { return !w->isOpen(); });
    for (auto& stream : session.streams)
        stream->write(frame(event));
}

} // namespace tessary::standin
