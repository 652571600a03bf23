#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/dictation/QuilletService.h"
#include "TessaryCore/dictation/QuilletAudioCapture.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/dictation/BridgeStore.h"
#include "TessaryCore/dictation/QuilletAnalytics.h"
#include "TessaryCore/dictation/QuilletPrivateStore.h"

#include <QObject>
#include <QSettings>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QFileSystemWatcher;

namespace tessary {

class QuilletAPI;

// What the dictation model reaches outside itself.
struct QuilletModelServices {
    std::shared_ptr<QuilletAPI> api;
    std::optional<BridgeStore> bridge; // none: no keyboard exchange is possible
    QSettings* defaults = nullptr; // the user defaults
    std::shared_ptr<QuilletAnalytics> analytics;
    std::optional<QuilletPrivateStore> files; // none: no recents and no recordings
    std::shared_ptr<QuilletAudioCapture> audio;
    Clock* clock = nullptr; // the system clock when null
    // Another part of the application holds the microphone (live voice, in-app dictation).
    std::function<bool()> microphoneBusy;
    std::function<void()> stopCallPlayback;
    // The application is in front (permission is asked and practice served only then).
    std::function<bool()> applicationActive;
    // Hands 401 (session ended) or 403 (no access) with the account's token to the application.
    std::function<void(QString token, int status)> authorizationFailure;
    // The system-wide helper forgets these results.
    std::function<void(const std::set<QUuid>&)> discardHelperResults;
    // A live stream for a dictation; none falls back to the upload.
    std::function<std::shared_ptr<DictationStreaming>(QUuid id, QString token, std::optional<DictationStyle> style)>
        openStream;
    // Wakes the watcher between passes: the keyboard's change notice (D-Bus).
    std::function<void(std::function<void()> wake)> observeChanges;
};

// The engine behind keyboard dictation and the dictation settings: follows the signed-in
// account, mirrors the keyboard's session in the shared bridge record, warms and records the
// microphone, transcribes (live stream or upload and polling), keeps the recents, the writing
// styles and the voice consent, and reports telemetry. Main thread only; `changed` follows
// every change of what it publishes.
class QuilletModel : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr double requestExpiry = 30;
    static constexpr double activationExpiry = 10;
    static constexpr double recordingLimit = 120;
    static constexpr double warmPeriod = 300;
    static constexpr std::chrono::milliseconds tick{200};

    explicit QuilletModel(QuilletModelServices services, QObject* parent = nullptr);
    ~QuilletModel() override;

    // ---- published ----
    const std::optional<QuilletAccount>& account() const { return account_; }
    const std::optional<DictationSession>& current() const { return current_; }
    const std::vector<QuilletHistoryEntry>& history() const { return history_; }
    bool isWarm() const { return isWarm_; }
    bool showKeyboardReturnHint() const { return showKeyboardReturnHint_; }
    // The keyboard-ready screen closed (its button, or the window going to the background).
    void setShowKeyboardReturnHint(bool show) { assign(showKeyboardReturnHint_, show); }
    const std::optional<QString>& problem() const { return problem_; }
    void setProblem(std::optional<QString> problem);
    const std::optional<KeyboardPractice>& keyboardPractice() const { return keyboardPractice_; }
    bool showVoiceConsent() const { return showVoiceConsent_; }
    void setShowVoiceConsent(bool show);
    bool hasUsedKeyboardDictation() const { return hasUsedKeyboardDictation_; }
    const DictationStyle& defaultStyle() const { return defaultStyle_; }
    const std::vector<DictationStyle>& customStyles() const { return customStyles_; }
    bool accountBusy() const { return accountBusy_; }
    bool admitted() const { return admitted_; }
    bool resumeMacSetup() const { return resumeMacSetup_; }
    void setResumeMacSetup(bool resume) { resumeMacSetup_ = resume; }

    bool isAdmitted() const { return account_ && admitted_; }
    bool hasVoiceConsent() const;
    bool engineReady() const { return engineReady_; }
    QuilletAnalytics& analytics() { return *services_.analytics; }
    const std::optional<BridgeStore>& bridge() const { return services_.bridge; }
    const std::optional<QuilletPrivateStore>& files() const { return services_.files; }

    // ---- account ----
    QCoro::Task<> updateAccount(std::optional<QString> token, std::optional<QUuid> user, bool admitted);
    void signOut();
    QCoro::Task<> stopEngine();
    void cancelLiveStream();
    QCoro::Task<> interrupt();
    void fail(const DictationSession& session, const QString& failure, std::optional<RoradedReason> reason = {},
              std::optional<RoradedTransport> transport = {});
    void handleFailure(std::exception_ptr error);
    void setSessionPhase(Phase phase, const std::vector<Phase>& from);
    void dismissPractice(const QUuid& practice);

    // ---- keyboard requests ----
    // Runs passes on every change notice or folder change, and every 0.2 s while a keyboard
    // request is pending or the engine is warm; stops when `stop` is cancelled.
    void watchBridge(CancellationToken stop);
    bool isWatching() const { return running_; }
    QCoro::Task<> refreshFromBridge();

    // ---- styles, consent, recents ----
    void answerVoiceConsent();
    QCoro::Task<> revokeVoiceConsent();
    void setDefaultStyle(const DictationStyle& style);
    bool saveCustomStyle(const DictationStyle& style);
    bool deleteCustomStyle(const QString& id);
    bool storeCustomStyles(const std::vector<DictationStyle>& styles);
    void applyDefaultStyle(const DictationStyle& style, const QUuid& user);
    void persistCustomStyles(const std::vector<DictationStyle>& styles, const QUuid& user);
    std::vector<DictationStyle> loadCustomStyles(const QUuid& user) const;
    DictationStyle loadDefaultStyle(const QUuid& user) const;
    QCoro::Task<QString> previewStyle(QString text, DictationStyle style);
    void deleteHistory(const std::set<QUuid>& ids);
    // Throws QuilletProblem(signedOut) without a matching admitted account; a write failure.
    void addHistory(const QUuid& id, const QString& text, const QUuid& owner);

    // ---- dictation ----
    QCoro::Task<> start(DictationSession session);
    QCoro::Task<> finishRecording(DictationSession session);
    void beginTranscription(const DictationSession& session, bool retry);
    bool isCurrent(const QUuid& id, const std::vector<Phase>& phases) const;
    // The keyboard's activation link arrived.
    void acceptActivation();
    // The running transcription, for tests: done once it ended.
    bool transcribing() const { return operationID_.has_value(); }

    static QString settingsKey(const char* prefix, const QUuid& user);

public slots:
    // The keyboard's change notice arrived.
    void bridgeChanged();

private:
    struct LiveStream {
        QUuid id;
        std::shared_ptr<DictationStreaming> stream;
        QUuid attemptID;
    };

    ReferenceTime now() const;
    Clock& clock() const;
    bool appActive() const { return !services_.applicationActive || services_.applicationActive(); }
    void record(RoradedEvent event, RoradedOutcome outcome, const DictationSession& session,
                RoradedObservation::Details details = {});
    void cancelOperation();
    void dropLiveStream();
    void forwardAuthorization(QuilletAPIProblem problem);
    void wake();
    void updateTicker();
    QCoro::Task<> runPasses();
    QCoro::Task<> startFailed(DictationSession session, std::exception_ptr error);
    static QCoro::Task<> runTranscription(QPointer<QuilletModel> self, QUuid operationID, bool retry,
                                          std::shared_ptr<DictationStreaming> stream, DictationSession session,
                                          std::optional<QUuid> streamAttemptID, QuilletAccount account,
                                          CancellationToken cancel);
    void deliver(const DictationSession& session, const QuilletAccount& account, const QString& text,
                 RoradedTransport transport, const QUuid& operationID);
    bool stillWanted(const QuilletAccount& account) const;

    QuilletModelServices services_;

    bool resumeMacSetup_ = false;
    std::optional<QuilletAccount> account_;
    std::optional<DictationSession> current_;
    std::vector<QuilletHistoryEntry> history_;
    bool isWarm_ = false;
    bool showKeyboardReturnHint_ = false;
    std::optional<QString> problem_;
    std::optional<KeyboardPractice> keyboardPractice_;
    bool showVoiceConsent_ = false;
    bool hasUsedKeyboardDictation_ = false;
    DictationStyle defaultStyle_ = DictationStyle::original();
    std::vector<DictationStyle> customStyles_;
    bool accountBusy_ = false;
    bool admitted_ = false;

    std::optional<LiveStream> liveStream_;
    bool engineReady_ = false;
    std::optional<ReferenceTime> deadline_;
    std::optional<ReferenceTime> recordingStarted_;
    std::optional<CancellationToken> operation_;
    std::optional<QUuid> operationID_;
    bool running_ = false;
    QUuid bindingID_ = QUuid::createUuid();
    std::optional<BridgeState> deferredState_;
    std::optional<QUuid> activeOwner_;

    // The watcher.
    bool wakePending_ = false;
    bool passRunning_ = false;
    QTimer ticker_;
    QFileSystemWatcher* folderWatch_ = nullptr;
    CancellationToken watchStop_;
};

} // namespace tessary
