#pragma once

#include "Tessary/features/voice/VoiceDiagnosticReporter.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/Completion.h"
#include "TessaryCore/conversation/ConversationLiveResults.h"
#include "TessaryCore/net/LiveVoiceClient.h"
#include "TessaryCore/voice/LiveVoiceState.h"
#include "TessaryCore/voice/LiveVoiceTransport.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessary {

class ConversationStore;

// What the controller needs besides its own state.
struct ConversationLiveVoiceDependencies {
    LiveVoiceClient* client = nullptr;
    std::function<std::shared_ptr<LiveVoiceTransport>()> makeTransport;
    Clock* clock = &Clock::system();
    std::chrono::milliseconds connectionTimeout{20000};
    VoiceDiagnosticsEnvironment diagnostics;
    // The other users of the microphone, silenced before a call takes it.
    std::function<void()> cancelHelperDictation;
    std::function<void()> stopCallPlayback;
    std::function<QCoro::Task<>()> stopKeyboardDictation;
};

// The one controller of live voice conversations with the assistant: it runs each call from the
// request to the backend's confirmation of its close and owns what every call view shows. Main
// thread only. After every wait a step checks that its call is still the current one (the very
// object it made) and gives up otherwise; the after-effects of a close apply only while no start
// or end happened since.
class ConversationLiveVoice : public QObject {
    Q_OBJECT
public:
    using State = LiveVoice::State;
    using StartSource = LiveVoice::StartSource;
    using Dependencies = ConversationLiveVoiceDependencies;

    // The current call; views read its id and its transport.
    struct Call {
        std::shared_ptr<LiveVoiceTransport> transport;
        QString token;
        StartSource source = StartSource::phone;
        std::unique_ptr<VoiceDiagnosticReporter> diagnostics;
        std::optional<QUuid> id;
        std::optional<Completion<LiveVoiceAnswer>> startup;
        CancellationToken timeout;
        CancellationToken results;
        QPointer<ConversationStore> activityStore;
        std::optional<QUuid> activityLease;
        QMetaObject::Connection activityWatch;
    };

    // Created on first use, on the main thread; lives until the process ends.
    static ConversationLiveVoice& shared();

    explicit ConversationLiveVoice(Dependencies dependencies = {}, QObject* parent = nullptr);
    ~ConversationLiveVoice() override;

    State state() const { return state_; }
    const std::optional<QDateTime>& startedAt() const { return startedAt_; }
    bool muted() const { return muted_; }
    bool speaking() const { return speaking_; }
    const VoiceActivityAttributes::ContentState& activityContent() const { return activityContent_; }
    const std::vector<ConversationVoiceSharedItem>& sharedItems() const { return sharedItems_; }
    bool minimized() const { return minimized_; }
    const ConversationLiveResults& results() const { return results_; }
    qint64 finalizedCallVersion() const { return finalizedCallVersion_; }
    const std::optional<QString>& notice() const { return notice_; }
    const Call* call() const { return call_.get(); }
    std::optional<QUuid> callID() const { return call_ ? call_->id : std::nullopt; }
    bool isClosing() const { return closing_.has_value(); }
    bool audioReady() const { return audioReady_; }
    qint64 lifecycle() const { return lifecycle_; }
    // Offer the output picker: audio is ready and the call is starting or live.
    bool audioRouteAvailable() const;

    static QString stateName(State state);

    // Starts a call unless one is under way; returns once the answer is applied, or the call
    // failed or was superseded.
    QCoro::Task<> start(QString token, QString sessionID, ConversationStore* store,
                        StartSource source = StartSource::phone);
    // Ends the current call and returns once its close request has finished. Silently: no
    // finalized-call count and no "may still be saving" notice.
    QCoro::Task<> end(bool silently);
    void minimize();
    void setMinimized(bool minimized);
    void setNotice(std::optional<QString> notice);
    void setResults(ConversationLiveResults results);
    void toggleMute();
    // The application's player of call recordings lives in another feature; it is pointed at once at start.
    void setStopCallPlayback(std::function<void()> stop) { deps_.stopCallPlayback = std::move(stop); }
    // The window went to the background: a call that is not live yet ends, unless from the car.
    QCoro::Task<> handleBackground();

    // Stands in for a call under way (for tests of the views and the shell).
    void setStateForTesting(State state, bool speaking = false, VoiceActivityAttributes::ContentState content = {});

signals:
    void stateChanged(tessary::LiveVoice::State state);
    void startedAtChanged();
    void mutedChanged(bool muted);
    void speakingChanged(bool speaking);
    void activityContentChanged();
    void sharedItemsChanged();
    void minimizedChanged(bool minimized);
    void resultsChanged();
    void finalizedCallVersionChanged(qint64 version);
    void noticeChanged();
    void callChanged();
    void audioReadyChanged(bool ready);

private:
    using CallPtr = std::shared_ptr<Call>;

    bool isCurrent(const CallPtr& call) const { return call && call_ == call; }
    void record(const CallPtr& call, VoiceDiagnosticEvent::Name name, std::map<QString, double> metrics = {});
    void recordFailure(const CallPtr& call, VoiceDiagnosticEvent::Name name, std::exception_ptr error);
    QCoro::Task<> startupFailed(CallPtr call, std::exception_ptr error);
    void handleTransportEvent(const QString& name, const CallPtr& call);
    void trackActivityContent(const CallPtr& call);
    void endLater();

    static QCoro::Task<> waitForPrevious(QPointer<ConversationLiveVoice> self, CallPtr call, Completion<bool> previous);
    static QCoro::Task<> connectTimeout(QPointer<ConversationLiveVoice> self, CallPtr call, Clock& clock,
                                        std::chrono::milliseconds after);
    static QCoro::Task<> openSession(LiveVoiceClient& client, QUuid id, QString sessionID, QString sdp, QString token,
                                     Completion<LiveVoiceAnswer> done);
    static QCoro::Task<> followEvents(QPointer<ConversationLiveVoice> self, CallPtr call, LiveVoiceClient& client,
                                      QString token, LiveVoiceAnswer answer, Clock& clock);
    QCoro::Task<> closeCall(std::optional<Completion<bool>> previous, CallPtr call, bool silently, qint64 generation,
                            Completion<bool> done);

    void setState(State state);
    void setStartedAt(std::optional<QDateTime> startedAt);
    void setMuted(bool muted);
    void setSpeaking(bool speaking);
    void setActivityContent(VoiceActivityAttributes::ContentState content);
    void setSharedItems(std::vector<ConversationVoiceSharedItem> items);
    void setCall(CallPtr call);
    void setAudioReady(bool ready);

    Dependencies deps_;
    VoiceLiveActivity activity_;
    State state_ = State::idle;
    std::optional<QDateTime> startedAt_;
    bool muted_ = false;
    bool speaking_ = false;
    VoiceActivityAttributes::ContentState activityContent_;
    std::vector<ConversationVoiceSharedItem> sharedItems_;
    bool minimized_ = false;
    ConversationLiveResults results_{false};
    qint64 finalizedCallVersion_ = 0;
    std::optional<QString> notice_;
    CallPtr call_;
    std::optional<Completion<bool>> closing_;
    bool audioReady_ = false;
    qint64 lifecycle_ = 0;
};

} // namespace tessary
