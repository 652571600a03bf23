/*
 * Plays the server side of a live dictation over a web socket. The upgrade route hands the raw
 * connection to a socket server that doesn't listen itself, and serve then wires up each finished
 * handshake. Binary messages add to the audio count, a "finish" message ends the dictation, and
 * other text is taken as the start message.
 */
#include "StandInBackend/modules/QuilletStreamModule.h"

#include "StandInBackend/StandInUpgrade.h"
#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

namespace tessary::standin {

void QuilletStreamModule::install(StandInServer& server)
{
    server_ = &server;
    sockets_ = std::make_unique<QWebSocketServer>(QStringLiteral("standin"), QWebSocketServer::NonSecureMode);
    sockets_->setMaxPendingConnections(64);
    QObject::connect(sockets_.get(), &QWebSocketServer::newConnection, [this] {
        while (QWebSocket* socket = sockets_->nextPendingConnection())
            serve(socket);
    });
    upgradeRoute(server, QStringLiteral("/api/v1/quillet/dictations/stream"),
                 [this](QTcpSocket* socket) { sockets_->handleConnection(socket); });
}

void QuilletStreamModule::serve(QWebSocket* socket)
{
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->setMaxAllowedIncomingMessageSize(1 << 20);
    // Each connection takes one script, and does so before the bearer is checked, so a refused
    // connection uses one up too.
    const Script script = scripts_.empty() ? Script{} : scripts_.front();
    if (!scripts_.empty())
        scripts_.pop_front();
    const QByteArray authorization = socket->request().rawHeader("Authorization");
    const bool known = authorization.startsWith("Bearer ")
                       && server_->accounts().userForToken(QString::fromUtf8(authorization.mid(7)));
    const auto send = [socket](const QJsonObject& object) {
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    };
    if (!known) {
        send({{"type", "error"}, {"status", 401}});
        socket->close();
        return;
    }
    // Shared between the handlers, which run long after serve has returned. `heard` counts this
    // stream alone, while bytesHeard_ adds up all of them.
    auto id = std::make_shared<QUuid>();
    auto heard = std::make_shared<qint64>(0);
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [this, heard](const QByteArray& chunk) {
        *heard += chunk.size();
        bytesHeard_ += chunk.size();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [=](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value("type").toString() == u"finish") {
            if (script.cut) {
                socket->abort();
                return;
            }
            const QUuid named = script.foreignID ? QUuid::createUuid() : *id;
            // A second of 16-bit mono sound at 24 kHz is 48,000 bytes, so 72,000 bytes give "Heard
            // 1.50 seconds of audio.".
            send(
                {{"type", "completed"},
                 {"id", uuidUpper(named)},
                 {"status", "completed"},
                 {"text",
                  QStringLiteral("Heard %1 seconds of audio.").arg(static_cast<double>(*heard) / 48000.0, 0, 'f', 2)}});
            return;
        }
        const auto started = parseUuid(message.value("id").toString());
        if (!started) {
            send({{"type", "error"}, {"status", 422}});
            return;
        }
        *id = *started;
        const QJsonObject answer = script.errorStatus ? QJsonObject{{"type", "error"}, {"status", *script.errorStatus}}
                                                      : QJsonObject{{"type", "ready"}};
        // With the socket as its context, the timer's answer is dropped if the socket is destroyed
        // during the delay.
        QTimer::singleShot(script.readyDelayMs, socket, [send, answer] { send(answer); });
    });
}

} // namespace tessary::standin
