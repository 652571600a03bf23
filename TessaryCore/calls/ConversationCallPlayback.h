#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/calls/CallRecordingMedia.h"
#include "TessaryCore/calls/PhoneCallDetail.h"
#include "TessaryCore/voice/LiveVoiceState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tessary {

// The application's one player of call recordings. Other audio users stop it before they take
// the audio; before it plays it asks them to let go (system-wide dictation is cancelled, the
// keyboard dictation engine is awaited) and it never plays while a live voice call is under
// way. Main thread only; `changed` is emitted when a field changes value.
//
// Stale work is cut off by comparison: `generation` is renewed by every stop (so by every new
// recording) and guards the media's callbacks and the play task; `playRequest` is renewed by
// every play, pause and stop and guards the play task against a later decision.
class ConversationCallPlayback : public ChangeNotifier {
    Q_OBJECT
public:
    // What the player needs of the other audio users; each may be left unset.
    struct Neighbours {
        // Where live voice stands; idle when unset.
        std::function<LiveVoice::State()> liveVoiceState;
        // Cancels a system-wide dictation in the dictation helper.
        std::function<void()> cancelHelperDictation;
        // Finishes once keyboard dictation has let go of the microphone.
        std::function<QCoro::Task<>()> stopKeyboardDictation;
        // Readies the audio output; false when it can't be had.
        std::function<QCoro::Task<bool>()> activateAudio;
    };

    static constexpr std::array<float, 4> playbackSpeeds{1.0f, 1.25f, 1.5f, 2.0f};
    static constexpr double skipSeconds = 10;

    explicit ConversationCallPlayback(CallRecordingMediaFactory factory = {}, Neighbours neighbours = {},
                                      QObject* parent = nullptr);
    ~ConversationCallPlayback() override;

    // The process-wide player, created on first use.
    static ConversationCallPlayback& shared();

    void setMediaFactory(CallRecordingMediaFactory factory) { factory_ = std::move(factory); }
    bool hasMediaFactory() const { return bool(factory_); }
    void setNeighbours(Neighbours neighbours) { neighbours_ = std::move(neighbours); }

    const std::optional<QString>& callID() const { return callID_; }
    bool playing() const { return playing_; }
    bool loading() const { return loading_; }
    bool failed() const { return failed_; }
    double position() const { return position_; }
    double duration() const { return duration_; }
    float speed() const { return speed_; }
    const QString& title() const { return title_; }
    bool hasRecording() const { return media_ != nullptr; }

    // Loads the call's recording, replacing any other; nothing changes when the call has no
    // usable recording address or its recording is already loaded for this token.
    void prepare(const PhoneCallDetail& call, const QString& ownerToken);
    // Starts playback of the loaded recording once the audio is ours; from the start again
    // when it had played to its end.
    void play();
    void pause();
    // Moves within 0 … duration; ignored while the length is unknown or for a time that is not finite.
    void seek(double seconds);
    // Kept for the next recording too.
    void setSpeed(float speed);
    // Unloads the recording. The desktop keeps no audio session to give back, so
    // `deactivateSession` changes nothing here; callers say what they mean all the same.
    void stop(bool deactivateSession = false);

private:
    // `request` holds the recording's generation and the play request's.
    QCoro::Task<> runPlay(GenerationGuard request, CallRecordingMedia* media);
    void statusChanged(qint64 generation);
    void tick(qint64 generation, double seconds);
    LiveVoice::State liveVoiceState() const;

    CallRecordingMediaFactory factory_;
    Neighbours neighbours_;

    std::optional<QString> callID_;
    bool playing_ = false;
    bool loading_ = false;
    bool failed_ = false;
    double position_ = 0;
    double duration_ = 0;
    float speed_ = 1.0f;
    std::unique_ptr<CallRecordingMedia> media_;
    std::optional<QString> ownerToken_;
    QString title_ = QStringLiteral("Call recording");
    // Moves with every recording stopped; the play request's with every play or pause.
    Generation generation_;
    Generation playRequest_;
};

} // namespace tessary
