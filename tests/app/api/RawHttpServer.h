#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <vector>

namespace tessary::test {

// A loopback HTTP server that answers each request with raw bytes from a script, so a test can
// send what a well-behaved server never would: bodies cut mid-event, odd line ends, oversized
// lines, redirects. Requests are answered in arrival order; a request with no script left gets
// no answer and its connection stays open.
class RawHttpServer : public QObject {
public:
    struct Answer {
        QList<QByteArray> pieces; // written one after another
        int pieceDelayMs = 0; // pause before each piece after the first
        bool close = true; // drop the connection after the last piece
    };

    struct Received {
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const
        {
            for (const auto& [key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
        bool hasHeader(const QByteArray& name) const
        {
            for (const auto& pair : headers)
                if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        }
    };

    RawHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    ++disconnects;
                    buffers_.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

    // ---- answers ----

    static QByteArray head(int status, const QList<QByteArray>& headers = {})
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
        for (const QByteArray& header : headers)
            out += header + "\r\n";
        return out + "Connection: close\r\n";
    }
    // A whole answer with a Content-Length body.
    static Answer whole(int status, const QByteArray& body = {}, const QList<QByteArray>& headers = {})
    {
        return Answer{
            {head(status, headers) + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body}};
    }
    // A streamed answer: the head, one chunk per piece, and the final chunk when `finish` is set;
    // without it the connection is dropped mid-body.
    static Answer chunked(int status, const QList<QByteArray>& pieces, bool finish, int pieceDelayMs = 0)
    {
        Answer answer;
        answer.pieceDelayMs = pieceDelayMs;
        answer.pieces.append(head(status, {"Content-Type: text/event-stream"}) + "Transfer-Encoding: chunked\r\n\r\n");
        for (const QByteArray& piece : pieces)
            answer.pieces.append(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        if (finish)
            answer.pieces.append("0\r\n\r\n");
        return answer;
    }

    std::deque<Answer> answers;
    std::vector<Received> received;
    int disconnects = 0;

private:
    void readFrom(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Received request;
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon < 0)
                    continue;
                request.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
                if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            if (buffer.size() < headEnd + 4 + length)
                return;
            request.body = buffer.mid(headEnd + 4, length);
            buffer.remove(0, headEnd + 4 + length);
            received.push_back(request);
            if (answers.empty())
                return; // held open without an answer
            Answer answer = answers.front();
            answers.pop_front();
            write(socket, answer, 0);
        }
    }

    void write(QPointer<QTcpSocket> socket, Answer answer, qsizetype index)
    {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (index == answer.pieces.size()) {
            if (answer.close) {
                socket->flush();
                socket->disconnectFromHost();
            }
            return;
        }
        socket->write(answer.pieces[index]);
        socket->flush();
        if (answer.pieceDelayMs > 0 && index + 1 < answer.pieces.size())
            QTimer::singleShot(answer.pieceDelayMs, this,
                               [this, socket, answer, index] { write(socket, answer, index + 1); });
        else
            write(socket, answer, index + 1);
    }

    // Declared first so it outlives the sockets, which report their disconnection as they go.
    QHash<QTcpSocket*, QByteArray> buffers_;
    QTcpServer server_;
};

} // namespace tessary::test
