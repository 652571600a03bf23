#pragma once

#include "TessaryCore/dictation/QuilletService.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/dictation/DesktopBrowserHelper.h"
#include "TessaryCore/dictation/DictationChannel.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace tessary {

class QuilletAPI;

class AppState;
class QuilletModel;

// A one-shot deadline: only its latest arming can fire, and an answer that comes in time ends it.
class DictationStartupDeadline {
public:
    // Replaces any earlier arming; the action runs once `after` has passed unless cancelled.
    QUuid arm(std::chrono::milliseconds after, std::function<void()> action);
    void cancel();
    // True (and disarmed) when `id` is the armed deadline: the answer came in time.
    bool finish(const QUuid& id);
    bool armed() const { return current_.has_value(); }

private:
    std::optional<QUuid> current_;
    std::unique_ptr<QTimer> timer_;
};

// The stages of setting up and connecting to the helper, as analytics names them.
enum class DictationLifecycleMetric {
    setupRequested,
    setupBlocked,
    registrationAttempted,
    registrationSucceeded,
    registrationFailed,
    approvalRequired,
    serviceUnavailable,
    connectionStarted,
    connectionReady,
    connectionFailed,
    connectionTimedOut,
    settingsAcknowledged,
    settingsFailed,
    settingsTimedOut
};
QString dictationLifecycleName(DictationLifecycleMetric metric);

// The helper's start-up as the desktop offers it: an XDG autostart entry for the helper (its
// "registration") and one for the application itself ("Launch Quibb at login").
struct DesktopDictationPlatform {
    enum class AgentStatus { notRegistered, enabled, requiresApproval, notFound };

    std::function<AgentStatus()> helperStatus;
    std::function<bool()> registerHelper;
    std::function<bool()> loginItemEnabled;
    std::function<bool(bool)> setLoginItem;
    // Starts the helper when nothing listens on its socket.
    std::function<bool()> launchHelper;
    QString socketPath;
    QString helperExecutable; // the only program the channel accepts at the other end
    std::function<bool()> liveVoiceBusy;
    std::function<bool()> inAppRecorderBusy;
    std::function<void()> stopCallPlayback;

    // The real desktop: autostart entries under the user's config folder, the helper beside the application.
    static DesktopDictationPlatform system(QSettings* settings);
};

// The application's side of dictation in other applications: it registers and starts the helper,
// connects to it over the private helper channel, serves its requests (begin, transcribe with the
// user's session, finished, telemetry, settings changes), opens the helper's browser window and
// drives the settings block. The helper never holds the account. Main thread only.
class DesktopGlobalDictation : public DesktopBrowserHelper {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds startupTimeout{10000};
    static constexpr std::chrono::seconds pollingDeadline{120};

    DesktopGlobalDictation(QuilletModel* quillet, QSettings* defaults, DesktopDictationPlatform platform,
                           std::shared_ptr<QuilletAPI> api, Clock* clock = nullptr, QObject* parent = nullptr);
    ~DesktopGlobalDictation() override;

    // ---- observed ----
    bool enabled() const { return enabled_; }
    bool connected() const override { return connected_; }
    bool busy() const { return busy_; }
    bool openingSettings() const { return openingSettings_; }
    bool setupComplete() const { return setupComplete_; }
    bool setupStarted() const { return setupStarted_; }
    std::optional<QString> notice() const override { return notice_; }
    bool loginItemEnabled() const { return platform_.loginItemEnabled && platform_.loginItemEnabled(); }
    const QUuid& installationID() const { return installationID_; }
    DictationChannel* connection() const { return connection_; }

    // ---- registration and connection ----
    void bind(AppState* appState);
    void setEnabled(bool enabled);
    void startSetup();
    void consentDidChange();
    void setLaunchAtLogin(bool enabled);
    void connectHelper();
    void disconnectHelper();
    bool ensureRegistered(bool openSettings);
    void markSetupComplete(bool complete);

    // ---- the helper's requests ----
    void receive(const DictationMessage& message, DictationChannel::Reply reply);
    void cancelHelperDictation();
    void discardResults(const std::set<QUuid>& ids);
    void resetTake();

    // ---- browser windows ----
    void openBrowser(DesktopBrowserRequest request, QString id, std::function<void()> closed,
                     std::function<void(std::optional<QString>)> completion) override;
    void closeBrowser(std::optional<QString> id) override;

    // Whether the helper's window may show this page: https, no port or user info, an allowed web
    // host with its own API host, "/browser/<uuid>?embedded=1", a token. The session cookie's value.
    static std::optional<QString> sessionCookie(const DesktopBrowserRequest& request);

private:
    struct Take;
    bool hasConsent() const;
    bool usableAccount() const;
    void setNotice(std::optional<QString> notice);
    template <typename T>
    void publish(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }
    void logLifecycle(DictationLifecycleMetric stage, std::optional<int> code = std::nullopt);
    void sendConnect();
    void sendSettings();
    void dial(int attempt, bool launched);
    void attach(QLocalSocket* socket);
    void connectionFailed(DictationChannel* channel);
    void timedOut(DictationChannel* channel, DictationLifecycleMetric stage);
    bool allowsBegin(const QString& id);
    void startTranscription(const QByteArray& audio, const QString& id, DictationChannel::Reply reply);
    void telemetry(const DictationMessage& message);
    DictationMessage settingsAnswer() const;
    static QCoro::Task<> transcribe(QPointer<DesktopGlobalDictation> self, QUuid generation, QString token, QUuid take,
                                    DictationStyle style, std::optional<QUuid> user, QByteArray audio,
                                    DictationChannel::Reply reply, CancellationToken cancel);
    bool isTakeCurrent(const QUuid& generation, const QString& token, const CancellationToken& cancel) const;

    QuilletModel* quillet_;
    QSettings* defaults_;
    DesktopDictationPlatform platform_;
    std::shared_ptr<QuilletAPI> api_;
    Clock* clock_;

    bool enabled_ = false;
    bool connected_ = false;
    bool busy_ = false;
    bool openingSettings_ = false;
    bool setupComplete_ = false;
    bool setupStarted_ = false;
    std::optional<QString> notice_;
    std::optional<QString> browserID_;
    std::function<void()> browserClosed_;
    DictationStartupDeadline browserDeadline_;
    bool pendingSettings_ = false;
    DictationStartupDeadline startupDeadline_;
    QUuid startupID_ = QUuid::createUuid();
    QElapsedTimer startupBegan_;
    QUuid installationID_;
    QPointer<DictationChannel> connection_;
    bool dialing_ = false;
    QPointer<AppState> appState_;
    std::optional<CancellationToken> worker_;
    std::optional<QString> lease_;
    std::optional<QUuid> takeID_;
    DictationStyle takeStyle_ = DictationStyle::original();
    QUuid generation_ = QUuid::createUuid();
};

} // namespace tessary
