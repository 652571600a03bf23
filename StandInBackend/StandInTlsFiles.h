#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QSslConfiguration>
#include <QUrl>

#include <memory>

class QSslServer;

namespace tessary::standin {

// Files served over TLS alone on a loopback port of their own, the way outside media hosts
// serve recordings and samples: GET of a known path gives its bytes, anything else 404.
class StandInTlsFiles {
public:
    StandInTlsFiles();
    ~StandInTlsFiles();

    // Starts listening; returns the https base URL, or an empty URL when it can't listen.
    QUrl listen(const QSslConfiguration& tls);
    bool isListening() const;
    QUrl baseUrl() const;

    void put(const QString& path, const QByteArray& contentType, QByteArray bytes);
    // A whole answer of its own for a path: a redirect, a cookie, a failure.
    void putAnswer(const QString& path, Response response);
    // A body that never ends, sent as fast as the client takes it, until the client goes.
    void putEndless(const QString& path, const QByteArray& contentType);
    // Bytes of endless bodies written so far.
    qint64 endlessBytesSent() const { return endlessBytes_; }
    // The requests answered, as received.
    const QList<RecordedRequest>& requests() const { return requests_; }

private:
    struct File {
        Response response;
        bool endless = false;
    };
    void answer(RawRequest raw, QTcpSocket* socket);
    void stream(QTcpSocket* socket, const QByteArray& contentType);

    // Declared before the server: its connections give their bytes back as they go.
    BodyBudget bodies_{1024 * 1024};
    std::unique_ptr<QSslServer> server_;
    QHash<QString, File> files_;
    QList<RecordedRequest> requests_;
    qint64 endlessBytes_ = 0;
};

} // namespace tessary::standin
