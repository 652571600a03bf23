/*
 * Keeps calls, voice conversations, contacts, short links and recordings in memory, answers
 * requests about them, and streams a running call as server-sent events. A change to a call is
 * written to its stored detail first and then broadcast to the open streams; a stream opened later
 * replays that stored detail, so early and late listeners learn the same things. Records carry an
 * owner, and the account handlers compare it with the user of the session before they show
 * anything. Install must come first, since handlers and timers use the server pointer. Recordings
 * are served apart from the rest, by a TLS server of their own that has to be started before audio
 * is added if calls are to carry its address.
 */
#include "StandInBackend/modules/PhoneCallModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/InternetDateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace tessary::standin {

namespace {

// The statuses of a call still under way, with both spellings of "in progress". Another value, or
// none, counts as over.
const QString activeStatuses[] = {QStringLiteral("calling"),     QStringLiteral("ringing"),
                                  QStringLiteral("queued"),      QStringLiteral("initiated"),
                                  QStringLiteral("in_progress"), QStringLiteral("in-progress")};

// A completed_at string settles it before the status is looked at, so a call that still says
// "ringing" but has an end time is over.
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
    // The "=" is part of the name, so a cookie whose name merely begins the same way doesn't
    // match. A cookie with an empty value gives an empty string rather than nullopt, and refuse()
    // treats the two differently.
    const QByteArray name = "tessary_web_session=";
    for (const QByteArray& part : request.header("Cookie").split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.startsWith(name))
            return QString::fromUtf8(trimmed.mid(name.size()));
    }
    return std::nullopt;
}

// Compact JSON holds no line breaks, which keeps the data on the one "data:" line. The blank line
// at the end is what closes an event.
QByteArray frame(const char* name, const QJsonObject& data)
{
    return QByteArray("event: ") + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

QString now()
{
    return formatInternetDateTime(QDateTime::currentDateTimeUtc());
}

// The keys of a call that the call list carries.
QJsonObject listed(const QJsonObject& detail)
{
    // Transcript and recording_url are left out, so a client has to ask for the detail to get
    // them. Keys holding null are dropped too.
    static const char* keys[] = {"call_id",   "status",      "disposition",      "created_at",
                                 "to_number", "summary",     "duration_seconds", "completed_at",
                                 "direction", "from_number", "recipient_label",  "objective"};
    QJsonObject out;
    for (const char* key : keys)
        if (detail.contains(QLatin1String(key)) && !detail.value(QLatin1String(key)).isNull())
            out.insert(QLatin1String(key), detail.value(QLatin1String(key)));
    return out;
}

// A missing key reads as an empty string, which can't contain a non-empty query. Callers handle an
// empty query themselves, because it would match everything.
bool mentions(const QJsonObject& detail, const QString& query)
{
    for (const char* key : {"to_number", "from_number", "recipient_label", "summary", "objective"})
        if (detail.value(QLatin1String(key)).toString().contains(query, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// Constructor and destructor are defined where QSslServer is a complete type, which destroying
// recordingServer_ requires.
PhoneCallModule::PhoneCallModule() = default;
PhoneCallModule::~PhoneCallModule() = default;

// The routes and the session callback capture this module, so it must live as long as they can be
// called.
void PhoneCallModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("POST", QStringLiteral("/phone-calls/{id}"), [this](const Request& r) { return detail(r); });
    server.streamRoute("POST", QStringLiteral("/phone-calls/{id}/stream"),
                       [this](const Request& r, std::shared_ptr<StreamWriter> w) { events(r, std::move(w)); });
    server.route("GET", QStringLiteral("/phone-calls"), [this](const Request& r) { return listCalls(r); });
    server.route("GET", QStringLiteral("/l/{code}"), [this](const Request& r) { return shortLink(r); });
    server.route("GET", QStringLiteral("/api/v1/conversations/voice"),
                 [this](const Request& r) { return voicePage(r); });
    server.route("GET", QStringLiteral("/api/v1/conversations/voice/{id}"),
                 [this](const Request& r) { return voiceDetail(r); });
    server.route("POST", QStringLiteral("/api/v1/contacts/identities"),
                 [this](const Request& r) { return identities(r); });
    // Ends the streams opened with this very token and no others, so the same user's streams under
    // another session go on. The entries stay in the list until the next broadcast, endCall or
    // dropStreams removes them.
    server.accounts().onSessionInvalidated([this](const QString& token) {
        for (Call& call : calls_)
            for (Stream& stream : call.streams)
                if (stream.token == token)
                    stream.writer->abort();
    });
}

// The call is stored under its "call_id". Adding the same id again replaces owner and detail and
// starts with no streams, but keeps the call's old place in the list order.
void PhoneCallModule::addCall(const QUuid& owner, QJsonObject detail)
{
    if (!detail.contains(u"transcript"))
        detail.insert(u"transcript", QJsonArray{});
    // The list carries created_at but not started_at, so the start time is copied over when there
    // is one.
    if (!detail.contains(u"created_at"))
        detail.insert(u"created_at", detail.value(u"started_at").isString() ? detail.value(u"started_at") : now());
    const QString id = detail.value(u"call_id").toString();
    if (!calls_.contains(id))
        callOrder_.push_back(id);
    calls_.insert(id, Call{owner, std::move(detail), {}});
}

// Stores the turn and sends the very same object to the listeners, so a later replay matches what
// was heard live. An unknown call is ignored.
void PhoneCallModule::addTurn(const QString& callID, const QString& role, const QString& content)
{
    const auto it = calls_.find(callID);
    if (it == calls_.end())
        return;
    const QJsonObject turn{{"role", role}, {"content", content}, {"created_at", now()}};
    // toArray gives a copy, so the new turn counts only once the array is put back into the
    // detail.
    QJsonArray transcript = it->detail.value(u"transcript").toArray();
    transcript.append(turn);
    it->detail.insert(u"transcript", transcript);
    broadcast(*it, frame("turn", turn));
}

// Records the ending, tells the listeners and closes their streams. The optional values are
// written where given; an omitted one leaves the stored value alone and is missing from the event.
void PhoneCallModule::endCall(const QString& callID, const QString& status, std::optional<double> durationSeconds,
                              std::optional<QString> disposition, std::optional<QString> summary)
{
    const auto it = calls_.find(callID);
    if (it == calls_.end())
        return;
    QJsonObject ended{{"status", status}, {"ended_at", now()}};
    it->detail.insert(u"status", status);
    // The same moment is called completed_at in the detail and ended_at in the event. Once it is
    // stored, isLive is false whatever the status says.
    it->detail.insert(u"completed_at", ended.value(u"ended_at"));
    if (durationSeconds) {
        ended.insert(u"duration_seconds", *durationSeconds);
        it->detail.insert(u"duration_seconds", *durationSeconds);
    }
    if (disposition) {
        ended.insert(u"disposition", *disposition);
        it->detail.insert(u"disposition", *disposition);
    }
    // The summary goes into the detail and not into the event, so a listener has to fetch the
    // detail to read it.
    if (summary)
        it->detail.insert(u"summary", *summary);
    // The event must go out before the writers are finished and the list is cleared, or nobody
    // would receive it.
    broadcast(*it, frame("ended", ended));
    for (Stream& stream : it->streams)
        stream.writer->finish();
    it->streams.clear();
}

// Sends no event: the address shows up in the next answer that carries the detail. An unknown call
// is ignored.
void PhoneCallModule::setRecording(const QString& callID, const QString& url)
{
    const auto it = calls_.find(callID);
    if (it != calls_.end())
        it->detail.insert(u"recording_url", url);
}

// Cuts the streams without an "ended" event and leaves the call as it was. A client that opens the
// stream again gets the transcript replayed and, if the call is still live, follows it further.
void PhoneCallModule::dropStreams(const QString& callID)
{
    const auto it = calls_.find(callID);
    if (it == calls_.end())
        return;
    for (Stream& stream : it->streams)
        stream.writer->abort();
    it->streams.clear();
}

// Returns a copy, so changing it doesn't touch the stored call.
std::optional<QJsonObject> PhoneCallModule::call(const QString& callID) const
{
    const auto it = calls_.constFind(callID);
    if (it == calls_.cend())
        return std::nullopt;
    return it->detail;
}

// Asks each writer whether it is open instead of counting entries, because closed streams linger
// in the lists until something removes them.
int PhoneCallModule::openStreamCount() const
{
    int count = 0;
    for (const Call& call : calls_)
        for (const Stream& stream : call.streams)
            count += stream.writer->isOpen() ? 1 : 0;
    return count;
}

// Streams whose client has gone are swept out here first, so the loop below writes to open ones.
void PhoneCallModule::broadcast(Call& call, const QByteArray& bytes)
{
    std::erase_if(call.streams, [](const Stream& stream) { return !stream.writer->isOpen(); });
    for (Stream& stream : call.streams)
        stream.writer->write(bytes);
}

// The shared gate of detail and events. It returns the refusal, or nullopt with *call set. The
// pointer leads into calls_, so use it at once: adding a call may move the entries.
std::optional<Response> PhoneCallModule::refuse(const Request& request, Call** call)
{
    const auto token = sessionCookie(request);
    const auto user = token ? server_->accounts().userForToken(*token) : std::nullopt;
    if (!user) {
        Response r = Response::error(401, QStringLiteral("Not authenticated"));
        // A session that was given but is no longer known is reported as invalid.
        if (token && !token->isEmpty())
            r.headers.append(qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true")));
        return r;
    }
    // The token never travels in the body.
    const auto body = request.jsonObject();
    // A missing key reads as undefined, which isn't null, so {} is refused and {"token":null}
    // passes, as does a body with further keys.
    if (!body || !body->value(u"token").isNull())
        return Response::error(400, QStringLiteral("Expected {\"token\":null}"));
    // Somebody else's call gets the same 404 as one that doesn't exist, so the answer doesn't
    // reveal which ids are taken.
    const auto it = calls_.find(request.params.value(QStringLiteral("id")));
    if (it == calls_.end() || it->owner != *user)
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

// Sends "connected", then the turns so far, and then either the ending or, for a live call,
// whatever broadcast sends from now on.
void PhoneCallModule::events(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    Call* call = nullptr;
    if (auto refusal = refuse(request, &call)) {
        // A refusal has to go through the writer as well: its status and headers, with the JSON
        // type added, then the body as a single piece.
        writer->begin(refusal->status,
                      refusal->headers
                          + HeaderList{qMakePair(QByteArray("Content-Type"), QByteArray("application/json"))});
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
    // A finished call is never added to the streams, since no endCall is due that would close this
    // one.
    if (!isLive(call->detail)) {
        // The same ending the live stream sent, so a late listener learns the outcome too.
        QJsonObject ended{{"status", call->detail.value(u"status")}};
        if (call->detail.value(u"completed_at").isString())
            ended.insert(u"ended_at", call->detail.value(u"completed_at"));
        // These two are optional in a call, so they are copied when they hold a value, as endCall
        // does.
        for (const char16_t* key : {u"duration_seconds", u"disposition"}) {
            const QJsonValue value = call->detail.value(QStringView(key));
            if (!value.isUndefined() && !value.isNull())
                ended.insert(QStringView(key), value);
        }
        writer->write(frame("ended", ended));
        writer->finish();
        return;
    }
    // The stream joins the list after the replay, so broadcast turns follow the old ones in order.
    // The token is kept so that the stream can be cut when its session is invalidated.
    call->streams.push_back(Stream{std::move(writer), sessionCookie(request).value_or(QString())});
}

// Plays a call on timers. With a step of 1500 ms and four lines it rings at 0, is in progress at
// 1500, speaks at 3000, 4500, 6000 and 7500, and ends at 9000.
void PhoneCallModule::playScriptedCall(const QUuid& owner, QJsonObject detail,
                                       const QList<QPair<QString, QString>>& lines, int stepMs,
                                       const QString& disposition)
{
    // Whatever state the caller passed in, the call has to start out live, or listeners would be
    // told at once that it had ended.
    detail.insert(u"status", QStringLiteral("ringing"));
    detail.remove(u"completed_at");
    // Set before addCall, which takes created_at from it when the caller gave none.
    if (!detail.value(u"started_at").isString())
        detail.insert(u"started_at", now());
    // Read before the detail is moved away in the next step; the timers find the call again by
    // this id.
    const QString id = detail.value(u"call_id").toString();
    addCall(owner, std::move(detail));
    const QDateTime started = QDateTime::currentDateTimeUtc();
    // With the server as context object, a timer that is still waiting is dropped when the server
    // is destroyed. The lambda looks the call up afresh, because a pointer taken now might no
    // longer hold.
    QTimer::singleShot(stepMs, server_, [this, id] {
        const auto it = calls_.find(id);
        // A call ended during the first step must not be turned back to in progress.
        if (it == calls_.end() || it->detail.value(u"completed_at").isString())
            return;
        it->detail.insert(u"status", QStringLiteral("in_progress"));
        // The status change travels as a second "connected" event, so a listener must accept more
        // than one of them in a stream.
        broadcast(*it, frame("connected", QJsonObject{{"status", QStringLiteral("in_progress")}}));
    });
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto [role, content] = lines[i];
        QTimer::singleShot(int(stepMs * (i + 2)), server_, [this, id, role, content] { addTurn(id, role, content); });
    }
    QTimer::singleShot(int(stepMs * (lines.size() + 2)), server_, [this, id, started, disposition] {
        // Measured on the clock rather than worked out from the steps, then rounded to whole
        // seconds: 9.004 becomes 9.
        const double seconds = double(started.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
        endCall(id, QStringLiteral("completed"), std::round(seconds), disposition);
    });
}

// The call id isn't looked up, so a link may lead to a call that doesn't exist. Adding a code
// again replaces its target.
void PhoneCallModule::addShortLink(const QString& code, const QString& callID, const QString& webHost)
{
    shortLinks_.insert(code, qMakePair(callID, webHost));
}

// Works like addCall, but the key is "id" rather than "call_id".
void PhoneCallModule::addVoiceConversation(const QUuid& owner, QJsonObject detail)
{
    if (!detail.contains(u"transcript"))
        detail.insert(u"transcript", QJsonArray{});
    const QString id = detail.value(u"id").toString();
    if (!voices_.contains(id))
        voiceOrder_.push_back(id);
    voices_.insert(id, Voice{owner, std::move(detail)});
}

// Replaces the whole detail, so keys absent from the new one are gone. Owner and place in the list
// stay, and an unknown id is ignored.
void PhoneCallModule::setVoiceConversation(const QString& id, QJsonObject detail)
{
    const auto it = voices_.find(id);
    if (it != voices_.end())
        it->detail = std::move(detail);
}

// Contacts are appended without a check for duplicates; identities takes the first that fits.
void PhoneCallModule::addContact(const QUuid& owner, const QString& number, const QString& name)
{
    contacts_.push_back(Contact{owner, QStringLiteral("phone"), number, name});
}

void PhoneCallModule::addEmailContact(const QUuid& owner, const QString& address, const QString& name)
{
    contacts_.push_back(Contact{owner, QStringLiteral("email"), address, name});
}

Response PhoneCallModule::listCalls(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    // Comes before the calls are read, so that even the first list of an account shows the demo
    // data.
    seed(*user);
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    // A missing or unreadable number parses as 0, which is the first page; a negative one is
    // raised to 0.
    const int offset = std::max(0, request.query.queryItemValue(QStringLiteral("offset")).toInt());
    bool limited = false;
    int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&limited);
    // Zero, negative and unreadable limits all fall back to 50.
    if (!limited || limit <= 0)
        limit = 50;
    QJsonArray matching;
    // Newest first.
    for (auto it = callOrder_.rbegin(); it != callOrder_.rend(); ++it) {
        const Call& call = calls_[*it];
        if (call.owner == *user && (query.isEmpty() || mentions(call.detail, query)))
            matching.append(listed(call.detail));
    }
    QJsonArray page;
    for (int i = offset; i < matching.size() && i < offset + limit; ++i)
        page.append(matching[i]);
    // Compared with the count of matches rather than of calls: 51 matches at offset 0 and limit 50
    // give true, 50 give false.
    return Response::json(QJsonObject{{"calls", page}, {"has_more", offset + limit < matching.size()}});
}

// Needs no session: the code alone leads to the redirect, and access to the call is decided
// elsewhere.
Response PhoneCallModule::shortLink(const Request& request)
{
    const auto it = shortLinks_.constFind(request.params.value(QStringLiteral("code")));
    if (it == shortLinks_.cend())
        return Response::error(404, QStringLiteral("Link not found"));
    Response r;
    r.status = 302;
    // The pair holds the call id first and the host second, hence the swapped arguments.
    r.headers.append(
        qMakePair(QByteArray("Location"), QStringLiteral("https://%1/calls/%2").arg(it->second, it->first).toUtf8()));
    return r;
}

// The cursor is a position in the user's own conversations, latest added first. Adding one between
// two requests shifts the positions, so the last conversation of one page then opens the next.
Response PhoneCallModule::voicePage(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    seed(*user);
    const int start = std::max(0, request.query.queryItemValue(QStringLiteral("cursor")).toInt());
    // Points into voices_ to avoid copying whole transcripts. This holds because nothing is added
    // to voices_ before the function returns.
    std::vector<const QJsonObject*> mine;
    for (auto it = voiceOrder_.rbegin(); it != voiceOrder_.rend(); ++it)
        if (voices_[*it].owner == *user)
            mine.push_back(&voices_[*it].detail);
    QJsonArray page;
    // With a cursor beyond the last conversation, end falls below start: the loop doesn't run, and
    // the answer is an empty page without a next cursor.
    const int end = std::min(int(mine.size()), start + voicePageSize);
    for (int i = start; i < end; ++i) {
        const QJsonObject& detail = *mine[size_t(i)];
        QJsonObject summary{{"id", detail.value(u"id")}, {"started_at", detail.value(u"started_at")}};
        // Copied when present, so a conversation without an end time has no ended_at key instead
        // of a null one.
        for (const char* key : {"ended_at", "preview", "duration_seconds"})
            if (detail.contains(QLatin1String(key)))
                summary.insert(QLatin1String(key), detail.value(QLatin1String(key)));
        page.append(summary);
    }
    QJsonObject body{{"calls", page}};
    if (end < int(mine.size()))
        body.insert(u"next_cursor", QString::number(end));
    return Response::json(body);
}

// Doesn't seed demo data itself; that happens when the list is asked for.
Response PhoneCallModule::voiceDetail(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    const auto it = voices_.constFind(request.params.value(QStringLiteral("id")));
    // As with calls, a conversation of another user can't be told from a missing one.
    if (it == voices_.cend() || it->owner != *user)
        return Response::error(404, QStringLiteral("Conversation not found"));
    return Response::json(it->detail);
}

// Gives one result per identity asked about, in the same order, so a client can pair them by
// position.
Response PhoneCallModule::identities(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    const auto body = request.jsonObject();
    if (!body || !body->value(u"identities").isArray())
        return Response::error(400, QStringLiteral("Expected {\"identities\": [...]}"));
    QJsonArray results;
    for (const QJsonValue& value : body->value(u"identities").toArray()) {
        const QJsonObject query = value.toObject();
        // Starts as unmatched with the kind and value echoed back; a hit below overwrites the
        // status and adds the contact.
        QJsonObject result{{"kind", query.value(u"kind")}, {"value", query.value(u"value")}, {"status", "unmatched"}};
        for (const Contact& contact : contacts_) {
            // Kind and value must be equal character for character. A phone number written with
            // spaces or brackets doesn't match the same number stored without them.
            if (contact.owner == *user && query.value(u"kind").toString() == contact.kind
                && query.value(u"value").toString() == contact.value) {
                result.insert(u"status", QStringLiteral("matched"));
                result.insert(u"contact", QJsonObject{{"source", "quibb"},
                                                      {"id", QStringLiteral("contact-") + contact.value},
                                                      {"name", contact.name}});
                // The first contact added wins when several share a value.
                break;
            }
        }
        results.append(result);
    }
    return Response::json(QJsonObject{{"identities", results}});
}

// ---- recordings over TLS ----

QUrl PhoneCallModule::serveRecordings(const QSslConfiguration& tls)
{
    // Starting again replaces the previous server, and addresses already given to calls keep the
    // old port.
    recordingServer_ = std::make_unique<QSslServer>();
    recordingServer_->setSslConfiguration(tls);
    // Port 0 lets the system choose a free one, which the returned address carries. On failure the
    // server is dropped again, so setRecordingAudio sees that none is listening, and the address
    // returned is empty.
    if (!recordingServer_->listen(QHostAddress::LocalHost, 0)) {
        recordingServer_.reset();
        return {};
    }
    // For a QSslServer this signal comes once the TLS handshake is done, so the sockets taken here
    // are ready for requests.
    QObject::connect(recordingServer_.get(), &QTcpServer::pendingConnectionAvailable, recordingServer_.get(), [this] {
        // Several connections may be waiting by the time this runs, so the queue is emptied.
        while (QTcpSocket* socket = recordingServer_->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Turns null when the socket is deleted, so a request delivered after that is dropped
            // instead of being written to a dead socket.
            QPointer<QTcpSocket> guard(socket);
            new StandInConnection(socket, ConnectionLimits{}, recordingBodies_, [this, guard](RawRequest raw) {
                if (guard)
                    answerRecording(std::move(raw), guard);
            });
        }
    });
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(recordingServer_->serverPort()));
}

// The audio is stored in any case, but the call gets its address only if the server is already
// listening and the call was already added.
void PhoneCallModule::setRecordingAudio(const QString& callID, QByteArray audio)
{
    recordings_.insert(callID, std::move(audio));
    if (recordingServer_)
        setRecording(
            callID,
            QStringLiteral("https://127.0.0.1:%1/recordings/%2.wav").arg(recordingServer_->serverPort()).arg(callID));
}

// Serves one stored recording, found by the call id in the path, without looking at a session.
void PhoneCallModule::answerRecording(RawRequest raw, QTcpSocket* socket)
{
    if (auto* connection = StandInConnection::of(socket))
        connection->answerStarted();
    // Recorded before any check, so requests that end in a 404 are kept too.
    recordingRequests_.append(RecordedRequest{raw.method, raw.target, raw.headers, raw.body, raw.body.size()});
    const QString path = QUrl(QString::fromUtf8(raw.target)).path();
    const QString prefix = QStringLiteral("/recordings/");
    // "/recordings/abc.wav" loses its 12-character prefix and the 4-character ending, leaving
    // "abc". Taking the path from a QUrl has already removed a query string.
    const QString name =
        path.startsWith(prefix) && path.endsWith(u".wav") ? path.mid(prefix.size()).chopped(4) : QString();
    const auto it = recordings_.constFind(name);
    // Other methods get the same 404 as an unknown recording.
    if (raw.method != "GET" || it == recordings_.cend()) {
        writeResponse(socket, Response::error(404, QStringLiteral("Recording not found")));
        return;
    }
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("audio/wav")));
    r.body = *it;
    writeResponse(socket, r);
}

// Makes a mono 16-bit WAV of a 440 Hz tone: a 44-byte header followed by the samples. One second
// at 8000 Hz is 16,000 bytes of sound and 16,044 in all.
QByteArray PhoneCallModule::toneWAV(int milliseconds, int sampleRate)
{
    // Widened before multiplying: a minute at 48,000 Hz gives 2,880,000,000 before the division,
    // too much for a 32-bit int.
    const qsizetype samples = qsizetype(sampleRate) * milliseconds / 1000;
    // Two bytes a sample. They can start uninitialized because the loop fills all of them.
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < samples; ++i) {
        // The peak of 6000 is well inside the 16-bit range of 32,767, so the conversion can't
        // overflow and the tone stays quiet.
        const auto sample = qint16(6000 * std::sin(double(i) * 2 * M_PI * 440 / sampleRate));
        qToLittleEndian(sample, pcm.data() + 2 * i);
    }
    QByteArray wav;
    // WAV numbers are little-endian whatever the machine, so they are converted rather than copied
    // from memory.
    const auto u32 = [&wav](quint32 v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        wav.append(bytes, 4);
    };
    const auto u16 = [&wav](quint16 v) {
        char bytes[2];
        qToLittleEndian(v, bytes);
        wav.append(bytes, 2);
    };
    wav.append("RIFF");
    // The size that follows this field: the 44 header bytes less the first 8, plus the sound.
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    // The length of the format block, which is the six values that follow.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(sampleRate));
    // Bytes per second, then bytes per sample frame (2), then bits per sample (16). All three
    // follow from mono 16-bit sound, so they must change together with the channel count or the
    // sample size.
    u32(quint32(sampleRate * 2));
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    return wav + pcm;
}

// ---- demo data ----

void PhoneCallModule::seed(const QUuid& owner)
{
    // Runs once per owner, from the call list or the voice list, whichever is asked for first.
    if (!seedDemo || seeded_.contains(owner))
        return;
    seeded_.insert(owner);
    // Read once, so that the times below keep exact distances from one another.
    const QDateTime current = QDateTime::currentDateTimeUtc();
    // Takes seconds before now, so a smaller number is a later time: at(7105) is 95 seconds after
    // at(7200).
    const auto at = [&current](qint64 secondsAgo) { return formatInternetDateTime(current.addSecs(-secondsAgo)); };
    // Calls of all accounts share one table, so the first eight hex digits of the owner's id keep
    // the same demo call of two accounts apart.
    const QString prefix = owner.toString(QUuid::Id128).left(8) + u'-';

    QJsonArray dentist;
    const QStringList lines{QStringLiteral("Hi, I'm calling to book a cleaning."),
                            QStringLiteral("Sure, we have Tuesday at 10 am."),
                            QStringLiteral("Tuesday at 10 works, thank you.")};
    // The speakers take turns, starting with the agent, and the lines fall 20, 40 and 60 seconds
    // after the start.
    for (qsizetype i = 0; i < lines.size(); ++i)
        dentist.append(QJsonObject{
            {"role", i % 2 == 0 ? "agent" : "user"}, {"content", lines[i]}, {"created_at", at(7200 - 20 * (i + 1))}});
    // The duration of 95 is the gap between started_at and completed_at; change them together.
    addCall(owner, QJsonObject{{"call_id", prefix + "dentist"},
                               {"status", "completed"},
                               {"direction", "outbound"},
                               {"to_number", "+14155550123"},
                               {"recipient_label", "Bright Smile Dental"},
                               {"objective", "Book a cleaning"},
                               {"summary", "Booked a cleaning for Tuesday at 10 am."},
                               {"duration_seconds", 95},
                               {"started_at", at(7200)},
                               {"created_at", at(7200)},
                               {"completed_at", at(7105)},
                               {"transcript", dentist}});
    // A missed call: it has an end 30 seconds after it came in, but no started_at, duration or
    // summary, and its transcript is the empty one addCall fills in.
    addCall(owner, QJsonObject{{"call_id", prefix + "missed"},
                               {"status", "no_answer"},
                               {"direction", "inbound"},
                               {"from_number", "+14155550188"},
                               {"to_number", "+14155550100"},
                               {"created_at", at(26 * 3600)},
                               {"completed_at", at(26 * 3600 - 30)}});
    // The same number as the missed call's from_number, so that identities can put a name to that
    // caller.
    addContact(owner, QStringLiteral("+14155550188"), QStringLiteral("Sam Rivera"));
    addVoiceConversation(
        owner, QJsonObject{
                   {"id", prefix + "voice-1"},
                   {"started_at", at(3 * 86400)},
                   {"ended_at", at(3 * 86400 - 150)},
                   {"preview", "Planning the weekend trip"},
                   {"duration_seconds", 150},
                   {"transcript",
                    QJsonArray{QJsonObject{{"speaker", "user"}, {"text", "Help me plan the weekend."}},
                               QJsonObject{{"speaker", "assistant"}, {"text", "Happy to. Mountains or coast?"}}}},
                   {"shared_items", QJsonArray{QJsonObject{{"type", "link"}, {"url", "https://example.com/trails"}}}}});
    // Added last, so it heads the list, and its clock starts when the account is first seeded.
    // About nine seconds later it is an ordinary completed call.
    playScriptedCall(owner,
                     QJsonObject{{"call_id", prefix + "live"},
                                 {"direction", "outbound"},
                                 {"to_number", "+14155550199"},
                                 {"recipient_label", "Luigi's Trattoria"},
                                 {"objective", "Reserve a table for two"}},
                     {{QStringLiteral("agent"), QStringLiteral("Hello, I'd like to reserve a table for two tonight.")},
                      {QStringLiteral("user"), QStringLiteral("Of course, what time?")},
                      {QStringLiteral("agent"), QStringLiteral("Seven o'clock, please.")},
                      {QStringLiteral("user"), QStringLiteral("You're all set for seven.")}},
                     1500, QStringLiteral("completed"));
}

} // namespace tessary::standin
