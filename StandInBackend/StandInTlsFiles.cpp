/*
 * Serves a table of prepared answers over TLS on a loopback port that the system picks. listen()
 * wraps each accepted socket in a StandInConnection, which passes parsed requests to answer();
 * that logs the request, looks its path up in files_ and either writes the stored response or
 * leaves the socket to stream() for a body without end. The table is read anew for each request,
 * so paths can be added or replaced while the server is listening.
 */
#include "StandInBackend/StandInTlsFiles.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>

namespace tessary::standin {

StandInTlsFiles::StandInTlsFiles() = default;
StandInTlsFiles::~StandInTlsFiles() = default;

QUrl StandInTlsFiles::listen(const QSslConfiguration& tls)
{
    server_ = std::make_unique<QSslServer>();
    server_->setSslConfiguration(tls);
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        server_.reset();
        return {};
    }
    // QSslServer queues a socket here once its TLS handshake is done. Several may be waiting at
    // one signal, so the loop empties the queue.
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The guard turns null when the socket is deleted, so a request delivered after that
            // is dropped.
            QPointer<QTcpSocket> guard(socket);
            new StandInConnection(socket, ConnectionLimits{}, bodies_, [this, guard](RawRequest raw) {
                if (guard)
                    answer(std::move(raw), guard);
            });
        }
    });
    return baseUrl();
}

bool StandInTlsFiles::isListening() const
{
    return server_ != nullptr;
}

QUrl StandInTlsFiles::baseUrl() const
{
    return server_ ? QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server_->serverPort())) : QUrl();
}

void StandInTlsFiles::put(const QString& path, const QByteArray& contentType, QByteArray bytes)
{
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    r.body = std::move(bytes);
    files_.insert(path, File{std::move(r)});
}

void StandInTlsFiles::putAnswer(const QString& path, Response response)
{
    files_.insert(path, File{std::move(response)});
}

void StandInTlsFiles::putEndless(const QString& path, const QByteArray& contentType)
{
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    files_.insert(path, File{std::move(r), true});
}

void StandInTlsFiles::stream(QTcpSocket* socket, const QByteArray& contentType)
{
    auto writer = std::make_shared<StreamWriter>(socket);
    writer->begin(200, {qMakePair(QByteArray("Content-Type"), contentType)});
    const QByteArray chunk(64 * 1024, 'z');
    // The connections below keep this lambda, and with it the writer, alive as long as the socket;
    // losing the last writer would count as the end of the answer. From an empty queue that does
    // not drain meanwhile, four 64 KiB chunks reach the 256 KiB mark and stop the loop.
    const auto more = [this, writer, chunk, guard = QPointer<QTcpSocket>(socket)] {
        // Keeps a little queued, so the body flows only as fast as the client reads it.
        while (guard && writer->isOpen() && unsentBytes(guard) < 256 * 1024) {
            writer->write(chunk);
            endlessBytes_ += chunk.size();
        }
    };
    QObject::connect(socket, &QIODevice::bytesWritten, socket, more);
    // On a TLS socket bytesWritten tells of plain bytes being encrypted; this signal tells of
    // encrypted bytes leaving for the network, which also makes room.
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, socket, more);
    // Nothing has been sent yet to raise either signal, so the first round is started by hand.
    more();
}

void StandInTlsFiles::answer(RawRequest raw, QTcpSocket* socket)
{
    if (auto* connection = StandInConnection::of(socket))
        connection->answerStarted();
    requests_.append(RecordedRequest{raw.method, raw.target, raw.headers, raw.body, raw.body.size()});
    // Going through QUrl drops the query and decodes the path: "/a%20b.png?x=1" finds the entry
    // "/a b.png".
    const auto it = files_.constFind(QUrl(QString::fromUtf8(raw.target)).path());
    if (raw.method != "GET" || it == files_.cend()) {
        writeResponse(socket, Response::error(404, QStringLiteral("Not found")));
        return;
    }
    if (it->endless) {
        // putEndless stores Content-Type as the only header, so the first one is the type to send.
        stream(socket, it->response.headers.value(0).second);
        return;
    }
    writeResponse(socket, it->response);
}

} // namespace tessary::standin
