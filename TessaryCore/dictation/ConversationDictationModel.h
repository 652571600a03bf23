#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/dictation/ConversationDictation.h"
#include "TessaryCore/dictation/ConversationDictationTake.h"
#include "TessaryCore/dictation/DictationClient.h"
#include "TessaryCore/dictation/DictationRecorder.h"

#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// What the composer dictation reaches besides its recorder and its requests.
struct ConversationDictationServices {
    Clock* clock = nullptr; // the system clock when null
    std::function<void()> stopCallPlayback; // a playing call recording gives way to the microphone
};

// Dictation in one chat's composer: the microphone records a take into the chat's own folder,
// the take is transcribed through the backend, and the transcript lands in the composer's text,
// ready for review or sent as soon as it is ready. The take and its recording are mirrored on
// disk so they survive a quit or a crash. The model never sends: it hands a submission to the
// chat screen, which sends it under `turnID()` and reports the outcome back.
//
// Main thread only. Running work is made stale by raising the generation; the start and
// transcription tasks capture it and drop their results once it moved, was cancelled, or the
// model is gone. `changed` follows every change of what the model reports.
class ConversationDictationModel final : public ConversationDictation {
    Q_OBJECT
public:
    using Submission = ConversationDictationSubmission;
    using Take = ConversationDictationTake;
    using Recovery = ConversationDictationRecovery;

    static constexpr int levelCount = 32;
    static constexpr float levelFloor = 0.02f;
    static constexpr double recordingLimitSeconds = 600;
    static constexpr int resultLimit = 60;
    static constexpr qsizetype submissionUnits = 4000;
    static constexpr std::chrono::milliseconds meterInterval{100};
    static constexpr std::chrono::milliseconds pollInterval{2000};

    using Services = ConversationDictationServices;

    ConversationDictationModel(std::shared_ptr<DictationRecorder> recorder, std::shared_ptr<DictationClient> client,
                               QString directory, Services services = {}, QObject* parent = nullptr);
    ~ConversationDictationModel() override;

    // ---- what the composer reads and does ----
    State state() const override { return state_; }
    std::vector<float> levels() const override { return levels_; }
    double seconds() const override { return seconds_; }
    bool hasPendingSubmission() const override { return take_ && take_->submission; }
    bool sendWhenReady() const override { return sendWhenReady_; }
    void setSendWhenReady(bool value) override;
    void start() override;
    void stop(bool sendWhenReady) override;
    void cancel() override;
    void clearBlocked() override;
    void transcribe() override { beginTranscription(); }

    // ---- what the chat screen reads and does ----
    const QString& draft() const { return draft_; }
    // Every assignment, also of the same text, runs unblock().
    void setDraft(QString draft);
    void setState(State state);
    const QUuid& turnID() const { return turnID_; }
    const std::optional<Take>& take() const { return take_; }
    const std::optional<QString>& scope() const { return scope_; }
    const std::optional<QString>& token() const { return token_; }
    qint64 generation() const { return generation_.value(); }
    const QString& directory() const { return writer_.directory(); }

    // Binds the model to the account, the conversation and the session token, and brings back
    // the take kept on disk for them. Without a token the take is discarded (signed out); while
    // the account or the conversation is not known yet the model is left unbound and the folder
    // untouched; a known, different account or conversation discards the previous take.
    void restoreTake(const std::optional<QUuid>& accountID, const std::optional<QString>& conversationID,
                     const std::optional<QString>& token);
    void interrupt();
    void reset(bool discardingTake);
    std::optional<Submission> submit(QString text, std::vector<ConversationPreparedImage> attachments,
                                     std::optional<QuibbHandoff> context);
    void confirmDelivery(const std::optional<QUuid>& turnID, bool delivered);
    void unblock();
    void saveTake();

    // ---- shared with the tasks ----
    void beginTranscription();
    void fail(bool noSpeech);
    void discardTake();
    void finishDelivery();

    // The current take's recording; empty without a take.
    QString recordingPath() const;
    // Blocks until the take file is as the model last saved it.
    void waitForFiles() { writer_.wait(); }

    // The waveform level of an input power: -60 dB and below 0, 0 dB and above 1; 0 when not finite.
    static float levelFor(float power);
    // The state a take read back from disk comes back in.
    static State recoveredState(const Take& take, bool recordingExists);

private:
    // Makes running work stale: a new generation, the tasks cancelled, the recorder stopped.
    void stopWork();
    // Work of the current generation, until `cancel` fires.
    GenerationGuard currentWork(const CancellationToken& cancel) const;
    void setTake(std::optional<Take> take);
    void pushLevel(float level);

    QCoro::Task<> runStart(GenerationGuard guard);
    QCoro::Task<> runMeter(CancellationToken cancel);
    QCoro::Task<> runTranscription(GenerationGuard guard, QString token, Take take, CancellationToken cancel);

    std::shared_ptr<DictationRecorder> recorder_;
    std::shared_ptr<DictationClient> client_;
    Services services_;
    TakeFileWriter writer_;

    State state_ = State::idle;
    QString draft_;
    double seconds_ = 0;
    std::vector<float> levels_ = std::vector<float>(levelCount, levelFloor);
    bool sendWhenReady_ = false;
    QUuid turnID_ = QUuid::createUuid();
    std::optional<CancellationToken> task_;
    std::optional<CancellationToken> meterTask_;
    Generation generation_;
    std::optional<QString> scope_;
    std::optional<QString> token_;
    std::optional<Take> take_;
    // The take's submission as the writer encodes it: once per take.
    std::shared_ptr<const TakeFileWriter::EncodedSubmission> submission_;
};

} // namespace tessary
