#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/dictation/DictationMessage.h"

#include <QLocalSocket>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tessary {

// Where the application and its dictation helper meet: "$XDG_RUNTIME_DIR/tessary/dictation.sock",
// in a folder that is the user's alone.
struct DictationSocket {
    // The folder, made private; empty when it cannot be.
    static QString folder();
    static QString path();
    // The executable of the process at the other end of `socket`, when it runs as this user.
    static std::optional<QString> peerExecutable(qintptr socket);
};

// One connection between the application and its dictation helper. Before any byte passes the
// other end must be this user's process running `expectedPeer`; otherwise nothing is sent, the
// failure code is 3 and the channel is broken. Every request is answered at most once; every
// `send` ends in exactly one call of its reply handler (a broken channel answers "Dictation
// disconnected."). Lives on the thread that made it; reply functions may be called from any thread.
// What one peer can make this end hold is bounded: a frame it begins must be whole within the read
// deadline, no more is read while `maxUnanswered` of its requests wait for their answers, and a
// peer that leaves more than `maxUnsentBytes` unread is dropped (code 0 each).
class DictationChannel : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(const DictationMessage&)>;

    static constexpr std::chrono::milliseconds defaultReadDeadline{10000};
    static constexpr int maxUnanswered = 16;
    static constexpr qint64 maxUnsentBytes = 2 * DictationFrame::maxBytes;
    // What is taken off the connection at a time; the rest waits in the system's buffers.
    static constexpr qint64 readChunkBytes = 256 * 1024;

    // Failure codes: 1 the connection ended, 2 it could not be made or is unusable, 3 the peer
    // failed its check, 0 anything else (a frame that breaks the format).
    DictationChannel(QLocalSocket* socket, QString expectedPeer, QObject* parent = nullptr);
    ~DictationChannel() override;

    // Handles an incoming request; its reply function answers it (once).
    std::function<void(const DictationMessage&, Reply)> receive;
    // Called for every failure seen; may be called more than once for one failure.
    std::function<void()> disconnected;

    void send(const DictationMessage& message, Reply reply = {});
    std::optional<int> failureCode() const { return failureCode_; }
    bool verified() const { return verified_; }
    // Ends the connection; pending replies are answered as disconnected.
    void close();
    // How long a begun frame may take to arrive whole, on `clock`.
    void setReadDeadline(std::chrono::milliseconds deadline, Clock& clock = Clock::system());

private:
    void onConnected();
    void onReadyRead();
    void fail(int code);
    void write(const DictationFrame& frame);
    void answered();
    // Starts the deadline of the frame begun, unless one runs; stops it when none is begun.
    void watchPartialFrame();

    QLocalSocket* socket_;
    QString expectedPeer_;
    bool verified_ = false;
    bool closed_ = false;
    std::optional<int> failureCode_;
    quint64 nextSerial_ = 1;
    std::map<quint64, Reply> pending_;
    std::vector<QByteArray> queued_;
    DictationFrameReader reader_;
    int unanswered_ = 0;
    Clock* clock_ = &Clock::system();
    std::chrono::milliseconds readDeadline_ = defaultReadDeadline;
    std::optional<CancellationToken> partialWatch_;
};

} // namespace tessary
