#include "StandInBackend/modules/PhoneCallModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/InternetDateTime.h"

#include <QJsonArray>
#include <algorithm>
#include <QJsonDocument>

namespace tessary::standin {

namespace {

const QString activeStatuses[] = {QStringLiteral("calling"), QStringLiteral("ringing"), QStringLiteral("queued"),
                                  QStringLiteral("initiated"), QStringLiteral("in_progress"),
                                  QStringLiteral("in-progress")};

bool isLive(const QJsonObject& detail)
{
    if (detail.value(u"completed_at").isString())
        return false;
    const QString status = detail.value(u"status").toString();
    return std::find(std::begin(activeStatuses), std::end(activeStatuses), status) != std::end(activeStatuses);
}

// The session token of the web-session cookie, when one is sent.
std::optional<QString> sessionCookie(const Request& request)
{
    const QByteArray name = "tessary_web_session=";
    for (const QByteArray& part : request.header("Cookie").split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.startsWith(name))
            return QString::fromUtf8(trimmed.mid(name.size()));
    }
    return std::nullopt;
}

QByteArray frame(const char* name, const QJsonObject& data)
{
    return QByteArray("event: ") + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

QString now()
{
    return formatInternetDateTime(QDateTime::currentDateTimeUtc());
}

} // namespace

void PhoneCallModule::install(StandInServer& server)
{
    m_server = &server;
    server.route("POST", QStringLiteral("/phone-calls/{id}"), [this](const Request& r) { return detail(r); });
    server.streamRoute("POST", QStringLiteral("/phone-calls/{id}/stream"),
                       [this](const Request& r, std::shared_ptr<StreamWriter> w) { events(r, std::move(w)); });
    server.accounts().onSessionInvalidated([this](const QString& token) {
        for (Call& call : m_calls)
            for (Stream& stream : call.streams)
                if (stream.token == token)
                    stream.writer->abort();
    });
}

void PhoneCallModule::addCall(const QUuid& owner, QJsonObject detail)
{
    if (!detail.contains(u"transcript"))
        detail.insert(u"transcript", QJsonArray{});
    const QString id = detail.value(u"call_id").toString();
    m_calls.insert(id, Call{owner, std::move(detail), {}});
}

void PhoneCallModule::addTurn(const QString& callID, const QString& role, const QString& content)
{
    const auto it = m_calls.find(callID);
    if (it == m_calls.end())
        return;
    const QJsonObject turn{{"role", role}, {"content", content}, {"created_at", now()}};
    QJsonArray transcript = it->detail.value(u"transcript").toArray();
    transcript.append(turn);
    it->detail.insert(u"transcript", transcript);
    broadcast(*it, frame("turn", turn));
}

void PhoneCallModule::endCall(const QString& callID, const QString& status, std::optional<double> durationSeconds)
{
    const auto it = m_calls.find(callID);
    if (it == m_calls.end())
        return;
    QJsonObject ended{{"status", status}, {"ended_at", now()}};
    it->detail.insert(u"status", status);
    it->detail.insert(u"completed_at", ended.value(u"ended_at"));
    if (durationSeconds) {
        ended.insert(u"duration_seconds", *durationSeconds);
        it->detail.insert(u"duration_seconds", *durationSeconds);
    }
    broadcast(*it, frame("ended", ended));
    for (Stream& stream : it->streams)
        stream.writer->finish();
    it->streams.clear();
}

void PhoneCallModule::setRecording(const QString& callID, const QString& url)
{
    const auto it = m_calls.find(callID);
    if (it != m_calls.end())
        it->detail.insert(u"recording_url", url);
}

void PhoneCallModule::dropStreams(const QString& callID)
{
    const auto it = m_calls.find(callID);
    if (it == m_calls.end())
        return;
    for (Stream& stream : it->streams)
        stream.writer->abort();
    it->streams.clear();
}

std::optional<QJsonObject> PhoneCallModule::call(const QString& callID) const
{
    const auto it = m_calls.constFind(callID);
    if (it == m_calls.cend())
        return std::nullopt;
    return it->detail;
}

int PhoneCallModule::openStreamCount() const
{
    int count = 0;
    for (const Call& call : m_calls)
        for (const Stream& stream : call.streams)
            count += stream.writer->isOpen() ? 1 : 0;
    return count;
}

void PhoneCallModule::broadcast(Call& call, const QByteArray& bytes)
{
    std::erase_if(call.streams, [](const Stream& stream) { return !stream.writer->isOpen(); });
    for (Stream& stream : call.streams)
        stream.writer->write(bytes);
}

std::optional<Response> PhoneCallModule::refuse(const Request& request, Call** call)
{
    const auto token = sessionCookie(request);
    const auto user = token ? m_server->accounts().userForToken(*token) : std::nullopt;
    if (!user) {
        Response r = Response::error(401, QStringLiteral("Not authenticated"));
        // A session that was given but is no longer known is reported as invalid.
        if (token && !token->isEmpty())
            r.headers.append(qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true")));
        return r;
    }
    // The token never travels in the body.
    const auto body = request.jsonObject();
    if (!body || !body->value(u"token").isNull())
        return Response::error(400, QStringLiteral("Expected {\"token\":null}"));
    const auto it = m_calls.find(request.params.value(QStringLiteral("id")));
    if (it == m_calls.end() || it->owner != *user)
        return Response::error(404, QStringLiteral("Call not found"));
    *call = &*it;
    return std::nullopt;
}

Response PhoneCallModule::detail(const Request& request)
{
    Call* call = nullptr;
    if (auto refusal = refuse(request, &call))
        return *refusal;
    return Response::json(call->detail);
}

void PhoneCallModule::events(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    Call* call = nullptr;
    if (auto refusal = refuse(request, &call)) {
        writer->begin(refusal->status, refusal->headers + HeaderList{qMakePair(QByteArray("Content-Type"),
                                                                               QByteArray("application/json"))});
        writer->write(refusal->body);
        writer->finish();
        return;
    }
    writer->begin(200, {qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream")),
                        qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache"))});
    writer->write(frame("connected", QJsonObject{{"status", call->detail.value(u"status")}}));
    // Each opening replays the transcript from its first line.
    for (const QJsonValue& turn : call->detail.value(u"transcript").toArray())
        writer->write(frame("turn", turn.toObject()));
    if (!isLive(call->detail)) {
        QJsonObject ended{{"status", call->detail.value(u"status")}};
        if (call->detail.value(u"completed_at").isString())
            ended.insert(u"ended_at", call->detail.value(u"completed_at"));
        writer->write(frame("ended", ended));
        writer->finish();
        return;
    }
    call->streams.push_back(Stream{std::move(writer), sessionCookie(request).value_or(QString())});
}

} // namespace tessary::standin
