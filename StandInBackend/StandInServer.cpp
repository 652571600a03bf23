#include "StandInBackend/StandInServer.h"

#include "StandInBackend/StandInUpgrade.h"

#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/modules/AccountModule.h"

#include <QHostAddress>
#include <QSslServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QScopeGuard>
#include <QTimer>

namespace tessary::standin {
namespace {

QByteArray findHeader(const HeaderList& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QStringList splitPath(const QString& encodedPath)
{
    QStringList out;
    for (const QString& part : encodedPath.split(u'/', Qt::SkipEmptyParts))
        out << QUrl::fromPercentEncoding(part.toUtf8());
    return out;
}

std::optional<Request> makeRequest(RawRequest raw)
{
    const QUrl url = QUrl::fromEncoded("http://127.0.0.1" + raw.target);
    if (!url.isValid())
        return std::nullopt;
    Request r;
    r.method = std::move(raw.method);
    const QString encodedPath = url.path(QUrl::FullyEncoded);
    r.path = url.path();
    r.target = encodedPath.toUtf8();
    if (url.hasQuery())
        r.target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    r.query = QUrlQuery(url);
    r.headers = std::move(raw.headers);
    r.body = std::move(raw.body);
    return r;
}

// "application/json; charset=utf-8" → "application/json".
QByteArray mediaType(const QByteArray& contentType)
{
    const qsizetype parameters = contentType.indexOf(';');
    return (parameters < 0 ? contentType : contentType.left(parameters)).trimmed().toLower();
}

qsizetype headerBytes(const HeaderList& headers)
{
    qsizetype bytes = 0;
    for (const auto& [key, value] : headers)
        bytes += key.size() + value.size();
    return bytes;
}

qsizetype loggedBytes(const RecordedRequest& r)
{
    return r.method.size() + r.target.size() + headerBytes(r.headers) + r.body.size();
}

} // namespace

QByteArray Request::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

std::optional<QString> Request::bearerToken() const
{
    const QByteArray value = header("Authorization");
    if (!value.startsWith("Bearer "))
        return std::nullopt;
    const QByteArray token = value.mid(7).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(token);
}

std::optional<QJsonObject> Request::jsonObject() const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

Response Response::json(const QJsonValue& value, int status)
{
    Response r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    r.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return r;
}

Response Response::error(int status, const QString& detail)
{
    return json(QJsonObject{{QStringLiteral("detail"), detail}}, status);
}

Response Response::unauthenticated(const Request& request)
{
    Response r = error(401, QStringLiteral("Not authenticated"));
    if (request.bearerToken())
        r.headers.append(qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true")));
    return r;
}

Response Response::empty(int status)
{
    Response r;
    r.status = status;
    return r;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

void writeResponse(QTcpSocket* socket, const Response& response)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    const auto ended = qScopeGuard([socket] {
        if (auto* connection = StandInConnection::of(socket))
            connection->answerEnded();
    });
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool saysClose = false;
    for (const auto& [key, value] : response.headers) {
        out += key + ": " + value + "\r\n";
        saysClose = saysClose || key.compare("Connection", Qt::CaseInsensitive) == 0;
    }
    const StandInConnection* connection = StandInConnection::of(socket);
    if (!saysClose && connection && connection->closesAfterAnswer())
        out += "Connection: close\r\n";
    if (response.chunked) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        for (qsizetype at = 0; at < response.body.size(); at += 4096) {
            const QByteArray piece = response.body.mid(at, 4096);
            out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        out += "0\r\n\r\n";
    } else {
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        out += response.body;
    }
    socket->write(out);
}

StreamWriter::StreamWriter(QTcpSocket* socket) : socket_(socket) { }

StreamWriter::~StreamWriter()
{
    if (!finished_)
        if (auto* connection = StandInConnection::of(socket_))
            connection->answerEnded();
}

void StreamWriter::begin(int status, const HeaderList& headers)
{
    if (begun_ || !isOpen())
        return;
    begun_ = true;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [key, value] : headers)
        out += key + ": " + value + "\r\n";
    if (const StandInConnection* connection = StandInConnection::of(socket_);
        connection && connection->closesAfterAnswer())
        out += "Connection: close\r\n";
    out += "Transfer-Encoding: chunked\r\n\r\n";
    socket_->write(out);
    socket_->flush();
}

void StreamWriter::write(const QByteArray& bytes)
{
    if (!begun_ || finished_ || !isOpen() || bytes.isEmpty())
        return;
    socket_->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    socket_->flush();
    const StandInConnection* connection = StandInConnection::of(socket_);
    if (connection && unsentBytes(socket_) > connection->limits().maxUnsentBytes)
        abort();
}

void StreamWriter::finish()
{
    if (!begun_ || finished_ || !isOpen())
        return;
    finished_ = true;
    socket_->write("0\r\n\r\n");
    socket_->flush();
    if (auto* connection = StandInConnection::of(socket_))
        connection->answerEnded();
}

void StreamWriter::respond(const Response& response)
{
    if (begun_ || !isOpen())
        return;
    begun_ = true;
    finished_ = true;
    writeResponse(socket_, response);
}

void StreamWriter::abort()
{
    finished_ = true;
    if (socket_)
        socket_->abort();
}

bool StreamWriter::isOpen() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

namespace {

using UpgradeRoutes = std::vector<std::pair<QByteArray, std::function<void(QTcpSocket*)>>>;

QHash<const StandInServer*, UpgradeRoutes>& upgrades()
{
    static QHash<const StandInServer*, UpgradeRoutes> routes;
    return routes;
}

} // namespace

void upgradeRoute(StandInServer& server, const QString& path, std::function<void(QTcpSocket*)> handler)
{
    upgrades()[&server].emplace_back(path.toUtf8(), std::move(handler));
}

StandInServer::StandInServer(QObject* parent, const QString& databasePath)
    : QObject(parent), database_(std::make_unique<StandInDatabase>(databasePath)),
      room_(std::make_unique<AccountRoom>(*database_))
{
    listener_ = std::make_unique<QTcpServer>();
    connect(listener_.get(), &QTcpServer::newConnection, this, [this] { accept(listener_.get()); });
    route("GET", QStringLiteral("/healthz"), [](const Request&) { return Response::json(QJsonObject{{"ok", true}}); });
    installModules(*this);
}

StandInServer::~StandInServer()
{
    upgrades().remove(this);
}

quint16 StandInServer::listenLoopback(quint16 port)
{
    port_ = listener_->listen(QHostAddress::LocalHost, port) ? listener_->serverPort() : 0;
    return port_;
}

quint16 StandInServer::listenLoopbackTls(const QSslConfiguration& tls, quint16 port)
{
    // Connections come out of the TLS listener only once their handshake is done.
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    QSslServer* listener = server.get();
    connect(listener, &QTcpServer::pendingConnectionAvailable, this, [this, listener] { accept(listener); });
    listener_ = std::move(server);
    tls_ = true;
    return listenLoopback(port);
}

quint16 StandInServer::listenTlsAlso(const QSslConfiguration& tls, const QHostAddress& address, quint16 port)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    QSslServer* listener = server.get();
    connect(listener, &QTcpServer::pendingConnectionAvailable, this, [this, listener] { accept(listener); });
    if (!address.isLoopback() || !listener->listen(address, port))
        return 0;
    extraListeners_.push_back(std::move(server));
    return listener->serverPort();
}

QUrl StandInServer::baseUrl() const
{
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_));
}

void StandInServer::route(const QByteArray& method, const QString& pattern, Handler handler,
                          QList<QByteArray> bodyTypes)
{
    routes_.push_back(
        Route{method, pattern.split(u'/', Qt::SkipEmptyParts), std::move(handler), {}, std::move(bodyTypes)});
}

void StandInServer::streamRoute(const QByteArray& method, const QString& pattern, StreamHandler handler)
{
    routes_.push_back(Route{
        method, pattern.split(u'/', Qt::SkipEmptyParts), {}, std::move(handler), {QByteArray("application/json")}});
}

void StandInServer::script(const QByteArray& method, const QString& path, Scripted behaviour)
{
    scripts_.push_back(Script{method, path, std::move(behaviour)});
}

std::optional<Scripted> StandInServer::takeScript(const QByteArray& method, const QString& path)
{
    for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
        if (it->method != method || it->path != path)
            continue;
        Scripted found = it->behaviour;
        if (it->behaviour.times > 0 && --it->behaviour.times == 0)
            scripts_.erase(it);
        return found;
    }
    return std::nullopt;
}

void StandInServer::addModule(std::unique_ptr<StandInModule> module)
{
    module->install(*this);
    modules_.push_back(std::move(module));
}

AccountModule& StandInServer::accounts()
{
    return module<AccountModule>();
}

std::optional<QUuid> StandInServer::authenticate(const Request& request)
{
    const auto token = request.bearerToken();
    if (!token)
        return std::nullopt;
    return accounts().userForToken(*token);
}

std::optional<QUuid> StandInServer::signedInAccount(const Request& request)
{
    const auto user = authenticate(request);
    return user && accounts().account(*user) ? user : std::nullopt;
}

void StandInServer::accept(QTcpServer* listener)
{
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QTcpSocket> guard(socket);
        const auto serve = [this, guard] {
            new StandInConnection(guard, connectionLimits_, bodyBudget_, [this, guard](RawRequest raw) {
                if (guard)
                    handleRequest(std::move(raw), guard);
            });
        };
        if (!upgrades().contains(this)) {
            serve();
            continue;
        }
        // The request head decides: a WebSocket upgrade leaves the HTTP layer before it reads a byte.
        // Only a GET of an upgrade route waits for its whole head; anything else is HTTP at once,
        // and a client that never finishes is left to the HTTP layer's own deadlines.
        auto waiting = std::make_shared<QMetaObject::Connection>();
        const auto decide = [this, guard, waiting, serve](bool timedOut) {
            if (!guard || !*waiting)
                return;
            const QByteArray head = guard->peek(4096);
            const bool whole = head.contains("\r\n\r\n") || head.size() >= 4096;
            bool candidate = false;
            for (const auto& [path, handler] : upgrades().value(this)) {
                const QByteArray line = "GET " + path + " ";
                if (head.startsWith(line) || line.startsWith(head))
                    candidate = true;
            }
            if (candidate && !whole && !timedOut)
                return;
            QObject::disconnect(*waiting);
            if (candidate && whole) {
                const QByteArray lower = head.toLower();
                for (const auto& [path, handler] : upgrades().value(this)) {
                    if (head.startsWith("GET " + path + " ") && lower.contains("\r\nupgrade: websocket")) {
                        handler(guard);
                        return;
                    }
                }
            }
            serve();
            if (guard->bytesAvailable() > 0)
                emit guard->readyRead();
        };
        *waiting = connect(socket, &QTcpSocket::readyRead, this, [decide] { decide(false); });
        QTimer::singleShot(connectionLimits_.idleTimeoutMs + connectionLimits_.headerTimeoutMs, socket,
                           [decide] { decide(true); });
    }
}

void StandInServer::clearRequests()
{
    log_.clear();
    logBytes_ = 0;
}

void StandInServer::setRequestLogLimits(const RequestLogLimits& limits)
{
    logLimits_ = limits;
    trimLog();
}

void StandInServer::record(const Request& request)
{
    RecordedRequest entry{request.method, request.target, request.headers, {}, request.body.size()};
    const qsizetype room = std::max<qsizetype>(0, logLimits_.maxBytes - loggedBytes(entry));
    entry.body = request.body.left(room);
    logBytes_ += loggedBytes(entry);
    log_.append(std::move(entry));
    trimLog();
}

void StandInServer::trimLog()
{
    // Oldest first out; QList drops its front without moving the rest.
    while (!log_.isEmpty() && (log_.size() > logLimits_.maxRequests || logBytes_ > logLimits_.maxBytes)) {
        logBytes_ -= loggedBytes(log_.first());
        log_.removeFirst();
    }
}

void StandInServer::handleRequest(RawRequest raw, QTcpSocket* socket)
{
    if (auto* connection = StandInConnection::of(socket))
        connection->answerStarted();
    const std::optional<Request> parsed = makeRequest(std::move(raw));
    if (!parsed) {
        writeResponse(socket, Response::error(400, QStringLiteral("Malformed request target")));
        return;
    }
    const Request& request = *parsed;
    record(request);

    std::optional<Scripted> scripted = takeScript(request.method, request.path);
    if (!scripted) {
        dispatch(request, socket);
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    auto answer = [this, request, guard, behaviour = *scripted]() {
        if (!guard)
            return;
        if (behaviour.drop) {
            guard->abort();
            return;
        }
        if (behaviour.status) {
            Response r;
            r.status = *behaviour.status;
            r.headers = behaviour.headers;
            r.body = behaviour.body;
            writeResponse(guard, r);
            return;
        }
        dispatch(request, guard, behaviour.headers);
    };
    if (scripted->delayMs > 0)
        QTimer::singleShot(scripted->delayMs, this, answer);
    else
        answer();
}

void StandInServer::dispatch(const Request& incoming, QTcpSocket* socket, const HeaderList& extraHeaders)
{
    const QStringList segments = splitPath(QUrl(QString::fromUtf8(incoming.target)).path(QUrl::FullyEncoded));
    bool pathMatched = false;
    for (const Route& route : routes_) {
        if (route.segments.size() != segments.size())
            continue;
        QMap<QString, QString> params;
        bool match = true;
        for (qsizetype i = 0; i < segments.size() && match; ++i) {
            const QString& want = route.segments[i];
            if (want.startsWith(u'{') && want.endsWith(u'}'))
                params.insert(want.mid(1, want.size() - 2), segments[i]);
            else
                match = want == segments[i];
        }
        if (!match)
            continue;
        pathMatched = true;
        if (route.method != incoming.method)
            continue;
        const bool sendsBody = incoming.method == "POST" || incoming.method == "PUT" || incoming.method == "PATCH";
        if (sendsBody && !incoming.body.isEmpty()
            && !route.bodyTypes.contains(mediaType(incoming.header("Content-Type")))) {
            writeResponse(socket, Response::error(415, QStringLiteral("The body must be one of: ")
                                                           + QString::fromLatin1(route.bodyTypes.join(", ")) + u'.'));
            return;
        }
        Request request = incoming;
        request.params = params;
        if (route.streamHandler) {
            route.streamHandler(request, std::make_shared<StreamWriter>(socket));
            return;
        }
        Response response = route.handler(request);
        response.headers += extraHeaders;
        writeResponse(socket, response);
        return;
    }
    writeResponse(socket, pathMatched ? Response::error(405, QStringLiteral("Method not allowed"))
                                      : Response::error(404, QStringLiteral("Not found")));
}

} // namespace tessary::standin
