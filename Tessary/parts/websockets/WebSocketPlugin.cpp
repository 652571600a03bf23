// Qt WebSockets behind WebSocketPart.
#include "Tessary/platform/WebSocketPart.h"

#include <QObject>
#include <QWebSocket>

namespace tessary {

namespace {

// Joins one QWebSocket to a set of replaceable handlers. The connections are made once, in the
// constructor, and look up events_ when a signal arrives, so setEvents() takes effect without
// reconnecting.
class Client final : public WebSocketClient {
public:
    explicit Client(qint64 maxMessageBytes) : socket_(new QWebSocket)
    {
        // A message can be split over several frames, so a limit on frames alone would not bound
        // the whole message; both get the same value.
        socket_->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
        socket_->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
        QObject::connect(socket_, &QWebSocket::connected, socket_, [this] { run(events_.connected); });
        // Text is turned into UTF-8 so that both kinds of message reach the same handler, which is
        // not told which kind it was.
        QObject::connect(socket_, &QWebSocket::textMessageReceived, socket_,
                         [this](const QString& text) { run(events_.message, text.toUtf8()); });
        QObject::connect(socket_, &QWebSocket::binaryMessageReceived, socket_,
                         [this](const QByteArray& bytes) { run(events_.message, bytes); });
        QObject::connect(socket_, &QWebSocket::disconnected, socket_, [this] { run(events_.disconnected); });
    }
    ~Client() override
    {
        // The socket may be inside one of its own signals: it goes once that returns.
        QObject::disconnect(socket_, nullptr, socket_, nullptr);
        socket_->deleteLater();
    }

    // Signals that arrive while a handler is empty are dropped, so handlers belong in place before
    // open().
    void setEvents(Events events) override { events_ = std::move(events); }
    void open(const QNetworkRequest& request) override { socket_->open(request); }
    void sendText(const QString& text) override { socket_->sendTextMessage(text); }
    void sendBinary(const QByteArray& bytes) override { socket_->sendBinaryMessage(bytes); }
    void close(int closeCode) override { socket_->close(static_cast<QWebSocketProtocol::CloseCode>(closeCode)); }

private:
    // A handler runs from a copy: it may replace the handlers, or end the client, while it runs.
    template <typename Handler, typename... Arguments>
    static void run(Handler handler, const Arguments&... arguments)
    {
        if (handler)
            handler(arguments...);
    }

    // Has no parent: the client owns it and releases it through deleteLater(), which needs a
    // running event loop.
    QWebSocket* socket_;
    Events events_;
};

} // namespace

class WebSocketPlugin final : public QObject, public WebSocketPart {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessaryWebSocketPart_iid)
    Q_INTERFACES(tessary::WebSocketPart)
public:
    std::unique_ptr<WebSocketClient> client(qint64 maxMessageBytes) override
    {
        return std::make_unique<Client>(maxMessageBytes);
    }
};

} // namespace tessary

#include "WebSocketPlugin.moc"
