#include "StandInBackend/modules/VoiceModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonDocument>

namespace tessary::standin {

namespace {

void answerNow(StreamWriter& writer, const Response& response)
{
    writer.begin(response.status, response.headers);
    writer.write(response.body);
    writer.finish();
}

QByteArray frame(const QJsonObject& event)
{
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

} // namespace

void VoiceModule::install(StandInServer& server)
{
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
    const auto body = request.jsonObject();
    const auto clientID = body ? parseUuid(body->value(u"id").toString()) : std::nullopt;
    if (!body || !clientID || !body->value(u"session_id").isString() || !body->value(u"sdp").isString()
        || !body->value(u"timezone").isString()) {
        answerNow(*writer, Response::error(400, QStringLiteral("Expected id, session_id, sdp and timezone")));
        return;
    }
    auto session = std::make_unique<Session>();
    session->id = QUuid::createUuid();
    session->clientID = *clientID;
    session->owner = *user;
    session->voiceSessionID = body->value(u"session_id").toString();
    session->timezone = body->value(u"timezone").toString();
    session->offer = body->value(u"sdp").toString();
    session->peer = std::make_unique<VoicePeer>(peerOptions);
    Session* s = session.get();
    sessions_.push_back(std::move(session));
    s->peer->answer(s->offer, [writer, id = s->id](const QString& sdp) {
        if (sdp.isEmpty()) {
            answerNow(*writer, Response::error(400, QStringLiteral("The offer could not be answered")));
            return;
        }
        answerNow(*writer, Response::json(QJsonObject{{"id", uuidLower(id)}, {"sdp", sdp}}));
    });
}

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
    if (!session->closed) {
        session->closed = true;
        session->peer->stop();
        broadcast(*session,
                  QJsonObject{{"type", "voice.ended"}, {"voice_id", uuidLower(session->id)}, {"ended", true}});
        for (auto& stream : session->streams)
            stream->finish();
        session->streams.clear();
    }
    return Response::json(QJsonObject{{"ok", true}});
}

Response VoiceModule::postDiagnostics(const Request& request)
{
    if (!server_->authenticate(request))
        return Response::error(401, QStringLiteral("Not authenticated"));
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    const auto body = request.jsonObject();
    if (!id || !body || !body->value(u"events").isArray())
        return Response::error(400, QStringLiteral("Expected events"));
    diagnostics_.append(qMakePair(*id, body->value(u"events").toArray()));
    return Response::empty(204);
}

void VoiceModule::share(const QUuid& id, const QJsonArray& items)
{
    if (Session* s = session(id))
        broadcast(*s, QJsonObject{{"type", "voice.shared"}, {"voice_id", uuidLower(s->id)}, {"shared_items", items}});
}

void VoiceModule::hangUp(const QUuid& id)
{
    if (Session* s = session(id); s && s->peer)
        s->peer->send(R"({"type":"session.closed"})");
}

int VoiceModule::openStreamCount(const QUuid& id)
{
    Session* s = session(id);
    if (!s)
        return 0;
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
