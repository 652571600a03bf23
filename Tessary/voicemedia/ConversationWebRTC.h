#pragma once

#include "Tessary/platform/VoiceMediaPart.h"
#include "TessaryCore/base/Completion.h"
#include "TessaryCore/voice/LiveVoiceTransport.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace tessary {

// The two audio ends of a call as GStreamer descriptions. The speaker chain mixes what the call
// plays ("speakermix") and hands it to the echo probe; the microphone chain cancels that probe's
// signal and ends at the "inputlevel" meter. An empty probe leaves echo cancellation out.
struct ConversationAudioChains {
    QString probe;

    // A name of its own for this process: the microphone finds its probe by name, process-wide.
    static ConversationAudioChains make(bool echoCancellation);
    QString microphone(const QString& source) const;
    QString speaker(const QString& sink) const;
};

// The live voice transport on GStreamer's webrtcbin: Opus both ways, the "oai-events" control
// channel, no STUN or TURN, and a complete (non-trickled) offer. Runs on the main thread;
// GStreamer's threads hand their work here and nothing arrives after close().
class ConversationWebRTC : public QObject, public LiveVoiceTransport {
    Q_OBJECT
public:
    using Options = ConversationWebRTCOptions;

    explicit ConversationWebRTC(Options options = {}, QObject* parent = nullptr);
    ~ConversationWebRTC() override;

    // Whether the GStreamer elements a call needs are installed.
    static bool isAvailable();

    QCoro::Task<bool> requestMicrophonePermission() override;
    QCoro::Task<QString> start() override;
    QCoro::Task<> answer(QString sdp) override;
    void setMuted(bool muted) override;
    void selectAudioOutput(const LiveVoiceAudioOutput& output) override;
    void close() override;

    // The control channel is open.
    bool channelOpen() const;
    std::optional<QString> networkPath() const { return networkPath_; }

private:
    friend struct ConversationWebRTCHandlers;
    struct Peer;

    void configureAudioSession();
    void emitAudioChanged(const QString& state);
    void buildPeer();
    void createOffer();
    void finishGathering(std::exception_ptr error);
    void onIceConnectionState(int state);
    void onMessage(const QByteArray& text);
    void onPipelineError(const QString& message);
    void sampleStatistics();
    void emitDiagnostic(VoiceDiagnosticEvent::Name name, std::map<QString, double> metrics = {});
    void deliver(const QString& event);
    void applyOutputDevice();
    void watchNetworkPath();

    Options options_;
    VoiceAudioSession* audio_;
    std::unique_ptr<Peer> peer_;
    std::optional<Completion<QString>> gathering_;
    std::optional<Completion<bool>> applyingAnswer_;
    QTimer gatheringTimer_;
    QTimer meter_;
    qint64 samples_ = 0;
    bool audioActive_ = false;
    bool muted_ = false;
    bool offerRequested_ = false;
    bool closed_ = false;
    std::optional<QString> networkPath_;
    QMetaObject::Connection routeWatch_;
    QList<QMetaObject::Connection> networkWatch_;
};

} // namespace tessary
