#pragma once

// The local stand-in backend: answers the endpoints the application calls,
// with in-memory state, on a loopback port. Tests embed it; the application
// runs against it through TESSARY_LOCAL_API_BASE_URL.
//
// Each feature area is a StandInModule that installs its routes in one place
// (modules/…Module.cpp) and is listed once in Modules.cpp.

#include "StandInBackend/StandInConnection.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;

namespace tessary::standin {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method; // "GET", "POST", …
    QString path; // decoded path, "/auth/profile"
    QByteArray target; // the request target as sent, path and query
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    QMap<QString, QString> params; // captures of {name} segments, decoded

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when missing
    std::optional<QString> bearerToken() const;
    // The body as a JSON object; absent when it is not one.
    std::optional<QJsonObject> jsonObject() const;
};

struct Response {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    bool chunked = false; // the body goes in chunks, its length not declared

    static Response json(const QJsonValue& value, int status = 200);
    // {"detail": message}, the error shape screens read.
    static Response error(int status, const QString& detail);
    // 401 "Not authenticated"; a bearer token that was given but is not known marks the session invalid.
    static Response unauthenticated(const Request& request);
    static Response empty(int status = 204);
};

// A response whose body is written over time (server-sent events). The answer counts as
// given once it is finished, aborted or the last writer is gone.
class StreamWriter {
public:
    explicit StreamWriter(QTcpSocket* socket);
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;
    void begin(int status, const HeaderList& headers);
    // One chunk, sent at once. A client that lets more than its connection's unsent limit pile
    // up is dropped rather than buffered for.
    void write(const QByteArray& bytes);
    void finish(); // the terminating chunk; the connection stays usable
    // The whole answer at once, with its length, in place of a stream (a held answer let go).
    void respond(const Response& response);
    void abort(); // drop the connection without finishing
    bool isOpen() const;

private:
    QPointer<QTcpSocket> socket_;
    bool begun_ = false;
    bool finished_ = false;
};

using Handler = std::function<Response(const Request&)>;
using StreamHandler = std::function<void(const Request&, std::shared_ptr<StreamWriter>)>;

// A scripted answer for tests and demos: replaces or delays the next matching requests.
struct Scripted {
    std::optional<int> status; // answer with this status and body instead of the route
    QByteArray body;
    HeaderList headers; // added to whatever is answered
    int delayMs = 0; // wait before answering
    bool drop = false; // close the connection without answering
    int times = 1; // how many requests it applies to; -1 for all
};

struct RecordedRequest {
    QByteArray method;
    QByteArray target;
    HeaderList headers;
    QByteArray body; // cut to the log's byte limit
    qsizetype bodySize = 0; // as received
    QByteArray header(const QByteArray& name) const;
};

// What the stand-in keeps of past requests: the newest ones, within both limits.
struct RequestLogLimits {
    qsizetype maxRequests = 1000;
    qsizetype maxBytes = 16 * 1024 * 1024; // bodies and headers together
};

class StandInServer;

class StandInModule {
public:
    virtual ~StandInModule() = default;
    virtual void install(StandInServer& server) = 0;
};

class AccountModule;
class AccountRoom;
class StandInDatabase;

class StandInServer : public QObject {
    Q_OBJECT
public:
    // Keeps its state in the SQLite file at `databasePath`, or in memory when it is empty.
    explicit StandInServer(QObject* parent = nullptr, const QString& databasePath = QString());
    ~StandInServer() override;

    // Listens on 127.0.0.1 only; port 0 lets the system choose. Returns the port, 0 on failure.
    quint16 listenLoopback(quint16 port = 0);
    // The same over TLS with the given certificate: the base URL becomes https.
    quint16 listenLoopbackTls(const QSslConfiguration& tls, quint16 port = 0);
    QUrl baseUrl() const;
    // One more TLS listener with the same routes, on a loopback address (a host that needs port 443,
    // say). Returns the port, 0 on failure.
    quint16 listenTlsAlso(const QSslConfiguration& tls, const QHostAddress& address, quint16 port);

    // A body sent to a route must be of one of its media types ("application/json" unless
    // given); any other is refused with 415 before the handler runs.
    void route(const QByteArray& method, const QString& pattern, Handler handler,
               QList<QByteArray> bodyTypes = {"application/json"});
    void streamRoute(const QByteArray& method, const QString& pattern, StreamHandler handler);

    void script(const QByteArray& method, const QString& path, Scripted behaviour);
    QList<RecordedRequest> requests() const { return log_; }
    void clearRequests();

    // Limits for connections accepted from now on.
    void setConnectionLimits(const ConnectionLimits& limits) { connectionLimits_ = limits; }
    // The most request-body bytes all connections together may hold while they arrive.
    void setTotalBodyLimit(qint64 bytes) { bodyBudget_.setLimit(bytes); }
    void setRequestLogLimits(const RequestLogLimits& limits);

    template <typename M>
    M& module()
    {
        for (auto& m : modules_)
            if (auto* found = dynamic_cast<M*>(m.get()))
                return *found;
        throw std::logic_error("stand-in module not installed");
    }
    void addModule(std::unique_ptr<StandInModule> module);

    // The user a bearer token belongs to; absent for a missing or unknown token.
    std::optional<QUuid> authenticate(const Request& request);
    // The user of a known session whose account still exists; none is answered with Response::unauthenticated.
    std::optional<QUuid> signedInAccount(const Request& request);
    AccountModule& accounts();
    StandInDatabase& database() { return *database_; }
    // What each account keeps, counted.
    AccountRoom& room() { return *room_; }

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        Handler handler;
        StreamHandler streamHandler;
        QList<QByteArray> bodyTypes;
    };
    struct Script {
        QByteArray method;
        QString path;
        Scripted behaviour;
    };

    void accept(QTcpServer* listener);
    void handleRequest(RawRequest raw, QTcpSocket* socket);
    void record(const Request& request);
    void trimLog();
    void dispatch(const Request& request, QTcpSocket* socket, const HeaderList& extraHeaders = {});
    std::optional<Scripted> takeScript(const QByteArray& method, const QString& path);

    // Before the listener, whose connections give their share back as they go.
    BodyBudget bodyBudget_{256 * 1024 * 1024};
    std::unique_ptr<StandInDatabase> database_;
    std::unique_ptr<AccountRoom> room_;
    std::vector<Route> routes_;
    std::vector<Script> scripts_;
    std::vector<std::unique_ptr<StandInModule>> modules_;
    std::unique_ptr<QTcpServer> listener_;
    std::vector<std::unique_ptr<QTcpServer>> extraListeners_;
    bool tls_ = false;
    ConnectionLimits connectionLimits_;
    RequestLogLimits logLimits_;
    QList<RecordedRequest> log_;
    qsizetype logBytes_ = 0;
    quint16 port_ = 0;
};

// Writes a whole response on a socket; the answer owed on it counts as given.
void writeResponse(QTcpSocket* socket, const Response& response);
QByteArray reasonPhrase(int status);

// Every module of the stand-in, installed in order.
void installModules(StandInServer& server);

} // namespace tessary::standin
