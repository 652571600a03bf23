#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

namespace tessary {

// One client connection over a WebSocket.
class WebSocketClient {
public:
    struct Events {
        std::function<void()> connected;
        // A text message as UTF-8, or a binary message.
        std::function<void(const QByteArray&)> message;
        std::function<void()> disconnected;
    };

    // Closes nothing by itself: close() first to choose the code.
    virtual ~WebSocketClient() = default;
    // Replaces the handlers, also from inside one of them; empty ones are not called.
    virtual void setEvents(Events events) = 0;
    virtual void open(const QNetworkRequest& request) = 0;
    virtual void sendText(const QString& text) = 0;
    virtual void sendBinary(const QByteArray& bytes) = 0;
    virtual void close(int closeCode) = 0;
};

// Qt WebSockets, a plug-in loaded when the first socket opens (a dictation), so that the first window
// starts without it.
class WebSocketPart {
public:
    virtual ~WebSocketPart() = default;
    // A client that refuses incoming messages and frames over `maxMessageBytes`.
    virtual std::unique_ptr<WebSocketClient> client(qint64 maxMessageBytes) = 0;

    // The part, loaded on first use (main thread); null when it cannot be loaded.
    static WebSocketPart* shared();
};

} // namespace tessary

#define TessaryWebSocketPart_iid "com.tessaryhq.Tessary.WebSocketPart/1"
Q_DECLARE_INTERFACE(tessary::WebSocketPart, TessaryWebSocketPart_iid)
