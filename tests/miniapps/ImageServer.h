#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace tessary::test {

// A loopback server that answers every request with one scripted answer and keeps the request heads,
// for pictures, which the stand-in backend does not serve.
class ImageServer : public QTcpServer {
public:
    // The answer written for a request head; empty writes nothing and leaves the connection open.
    std::function<QByteArray(const QByteArray& head)> answer;
    // A request whose head contains this answers with a picture that comes one byte every 20 ms, for ever.
    QByteArray trickles;
    QList<QByteArray> heads;

    ImageServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray& head = buffers_[socket];
                    head += socket->readAll();
                    if (!head.contains("\r\n\r\n"))
                        return;
                    heads.append(head);
                    if (!trickles.isEmpty() && head.contains(trickles)) {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
                        auto* drip = new QTimer(socket);
                        connect(drip, &QTimer::timeout, socket, [socket] { socket->write("\x89", 1); });
                        drip->start(20);
                        return;
                    }
                    const QByteArray reply = answer ? answer(head) : QByteArray();
                    if (!reply.isEmpty()) {
                        socket->write(reply);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    static QByteArray ok(const QByteArray& body, const QByteArray& type = "image/png")
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    QHash<QTcpSocket*, QByteArray> buffers_;
};

} // namespace tessary::test
