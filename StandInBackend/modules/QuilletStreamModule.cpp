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
    m_server = &server;
    m_sockets = std::make_unique<QWebSocketServer>(QStringLiteral("standin"), QWebSocketServer::NonSecureMode);
    m_sockets->setMaxPendingConnections(64);
    QObject::connect(m_sockets.get(), &QWebSocketServer::newConnection, [this] {
        while (QWebSocket* socket = m_sockets->nextPendingConnection())
            serve(socket);
    });
    upgradeRoute(server, QStringLiteral("/api/v1/quillet/dictations/stream"),
                 [this](QTcpSocket* socket) { m_sockets->handleConnection(socket); });
}

void QuilletStreamModule::serve(QWebSocket* socket)
{
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->setMaxAllowedIncomingMessageSize(1 << 20);
    const Script script = m_scripts.empty() ? Script{} : m_scripts.front();
    if (!m_scripts.empty())
        m_scripts.pop_front();
    const QByteArray authorization = socket->request().rawHeader("Authorization");
    const bool known = authorization.startsWith("Bearer ")
                       && m_server->accounts().userForToken(QString::fromUtf8(authorization.mid(7)));
    const auto send = [socket](const QJsonObject& object) {
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    };
    if (!known) {
        send({{"type", "error"}, {"status", 401}});
        socket->close();
        return;
    }
    auto id = std::make_shared<QUuid>();
    auto heard = std::make_shared<qint64>(0);
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [this, heard](const QByteArray& chunk) {
        *heard += chunk.size();
        m_bytesHeard += chunk.size();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [=](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value("type").toString() == u"finish") {
            if (script.cut) {
                socket->abort();
                return;
            }
            const QUuid named = script.foreignID ? QUuid::createUuid() : *id;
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
        QTimer::singleShot(script.readyDelayMs, socket, [send, answer] { send(answer); });
    });
}

} // namespace tessary::standin
