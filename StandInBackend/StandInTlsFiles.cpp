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
    m_server = std::make_unique<QSslServer>();
    m_server->setSslConfiguration(tls);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        m_server.reset();
        return {};
    }
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QPointer<QTcpSocket> guard(socket);
            new StandInConnection(socket, ConnectionLimits{}, m_bodies, [this, guard](RawRequest raw) {
                if (guard)
                    answer(std::move(raw), guard);
            });
        }
    });
    return baseUrl();
}

bool StandInTlsFiles::isListening() const
{
    return m_server != nullptr;
}

QUrl StandInTlsFiles::baseUrl() const
{
    return m_server ? QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_server->serverPort())) : QUrl();
}

void StandInTlsFiles::put(const QString& path, const QByteArray& contentType, QByteArray bytes)
{
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    r.body = std::move(bytes);
    m_files.insert(path, File{std::move(r)});
}

void StandInTlsFiles::putAnswer(const QString& path, Response response)
{
    m_files.insert(path, File{std::move(response)});
}

void StandInTlsFiles::putEndless(const QString& path, const QByteArray& contentType)
{
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    m_files.insert(path, File{std::move(r), true});
}

void StandInTlsFiles::stream(QTcpSocket* socket, const QByteArray& contentType)
{
    auto writer = std::make_shared<StreamWriter>(socket);
    writer->begin(200, {qMakePair(QByteArray("Content-Type"), contentType)});
    const QByteArray chunk(64 * 1024, 'z');
    const auto more = [this, writer, chunk, guard = QPointer<QTcpSocket>(socket)] {
        // Keeps a little queued, so the body flows only as fast as the client reads it.
        while (guard && writer->isOpen() && unsentBytes(guard) < 256 * 1024) {
            writer->write(chunk);
            m_endlessBytes += chunk.size();
        }
    };
    QObject::connect(socket, &QIODevice::bytesWritten, socket, more);
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, socket, more);
    more();
}

void StandInTlsFiles::answer(RawRequest raw, QTcpSocket* socket)
{
    if (auto* connection = StandInConnection::of(socket))
        connection->answerStarted();
    m_requests.append(RecordedRequest{raw.method, raw.target, raw.headers, raw.body, raw.body.size()});
    const auto it = m_files.constFind(QUrl(QString::fromUtf8(raw.target)).path());
    if (raw.method != "GET" || it == m_files.cend()) {
        writeResponse(socket, Response::error(404, QStringLiteral("Not found")));
        return;
    }
    if (it->endless) {
        stream(socket, it->response.headers.value(0).second);
        return;
    }
    writeResponse(socket, it->response);
}

} // namespace tessary::standin
