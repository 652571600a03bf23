#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace tessary::standin {

// The provider's end of a live voice call, played by a second webrtcbin on loopback: it answers
// the client's complete offer, opens nothing itself (the client's "oai-events" channel arrives),
// announces the session on that channel, sends a test tone in bursts as if the assistant were
// talking, and records every message the client sends.
class VoicePeer : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Tone on and off for this long each; 0 keeps it on.
        int toneBurstMs = 1000;
        // Announce the session as soon as the control channel opens.
        bool announceSession = true;
    };

    explicit VoicePeer(Options options, QObject* parent = nullptr);
    ~VoicePeer() override;

    // Applies the offer and answers once ICE gathering has completed; `onAnswer` gets the SDP
    // text, or an empty text when the offer could not be answered.
    void answer(const QString& offer, std::function<void(QString)> onAnswer);
    // Sends a control message, when the channel is open.
    void send(const QByteArray& json);
    // Stops everything; nothing more is sent or recorded.
    void stop();

    const QStringList& received() const { return received_; }
    bool channelOpen() const { return channelOpen_; }

signals:
    void messageReceived(const QString& text);
    void channelOpened();

private:
    struct Pipeline;
    friend struct VoicePeerHandlers;

    void onChannel(void* channel, bool open);
    void onMessage(const QString& text);
    void finishAnswer();

    Options options_;
    std::unique_ptr<Pipeline> pipeline_;
    std::function<void(QString)> onAnswer_;
    QStringList received_;
    bool channelOpen_ = false;
    QTimer burst_;
};

} // namespace tessary::standin
