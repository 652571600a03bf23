#pragma once

#include "Tessary/features/companion/FennickController.h"

#include <QObject>
#include <QWidget>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

namespace tessary {

class AppDelegate;
class AppState;
class ConversationStore;
class DesktopNotificationCenter;
class DesktopNotificationPermission;
class Keychain;
class DesktopWindowHost;
class HealthSyncHost;
class TessaryWindow;
class ThemeTraitsSource;
class UnixSignalQuit;

// Where the application keeps its session and its settings; the system's own when null.
struct TessaryAppServices {
    Keychain* keychain = nullptr;
    QSettings* settings = nullptr;
};

// The application: wires the process-wide services once at start-up and owns the one window.
class TessaryApp : public QObject {
    Q_OBJECT
public:
    using Services = TessaryAppServices;

    explicit TessaryApp(QObject* parent = nullptr, Services services = {});
    ~TessaryApp() override;

    // What a change of the scene's phase asks for.
    enum class Phase { active, inactive, background };
    struct PhaseReactions {
        bool reloadHomeWidget = false; // left the active phase
        bool stampBackground = false; // background: stamp the chat, flush analytics, let live voice react
        bool becameActive = false; // active: selection, watch, push binding, access and syncs
        friend bool operator==(const PhaseReactions&, const PhaseReactions&) = default;
    };
    static PhaseReactions reactionsTo(Phase from, Phase to);

    // The key whose change re-binds system-wide dictation to the account.
    static QStringList dictationBindingKey(const std::optional<QString>& token, const std::optional<QUuid>& userID,
                                           std::optional<bool> accessAllowed, bool hasCompletedOnboarding);
    // The key whose change restarts the contacts and health account sync.
    static QString accountSyncKey(const std::optional<QString>& token, const std::optional<QUuid>& userID);

    AppDelegate* delegate() const { return delegate_; }
    AppState* appState() const { return appState_; }
    // The main chat, alive as long as the process.
    ConversationStore* store() const { return store_; }
    FennickController* companion() const { return companion_; }
    // Binds the companion to the main chat under the current account, as the chat screen does when it shows.
    void connectCompanion();
    // An opened link: dictation's own links first, then the app's router.
    void openURL(const QUrl& url);
    TessaryWindow* window() const { return window_.get(); }
    void show();

private:
    // A dictation link is handled here and goes no further.
    bool dictationLink(const QUrl& url);
    void installClientHandlers();
    QWidget* makeChat(QWidget* parent);
    FennickController::Sources companionSources();
    // The state the window and the companion read changed.
    void sourcesChanged();
    void updateWindow();
    void phaseChanged(Phase phase);
    void installPhoneContacts();
    void tokenChanged();

    QSettings& settings() { return services_.settings ? *services_.settings : settings_; }
    void configureAnalytics();

    Services services_;
    QSettings settings_;
    DesktopNotificationPermission* permission_ = nullptr;
    ConversationStore* store_ = nullptr;
    AppState* appState_ = nullptr;
    FennickController* companion_ = nullptr;
    Phase phase_ = Phase::inactive;
    ThemeTraitsSource* traits_ = nullptr;
    UnixSignalQuit* signals_ = nullptr;
    DesktopNotificationCenter* notifications_ = nullptr;
    AppDelegate* delegate_ = nullptr;
    std::unique_ptr<TessaryWindow> window_;
    DesktopWindowHost* windowHost_ = nullptr;
    HealthSyncHost* health_ = nullptr;
};

} // namespace tessary
