#pragma once

#include "Tessary/platform/Keychain.h"
#include "Tessary/state/AssistantPreferences.h"
#include "TessaryCore/account/NotificationStatus.h"
#include "TessaryCore/base/AppBundle.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/analytics/AnalyticsModels.h"
#include "TessaryCore/analytics/AnalyticsWireModels.h"
#include "TessaryCore/navigation/AppNavigationTypes.h"
#include "TessaryCore/navigation/DeepLinkRouter.h"
#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tessary {

class AccountClient;

// Analytics as the state uses it; absent when analytics is not configured.
struct AppStateAnalytics {
    std::function<void(const AnalyticsJSONValue::Object&)> registerSuperProperties;
    std::function<void(const QUuid&)> identify;
    std::function<void()> reset;
};

// What the state reaches outside itself. Subsystems that are not part of this build are
// callbacks, so they can be wired in (and observed in tests).
struct AppStateServices {
    Keychain* keychain = nullptr; // the session items; the system keychain when null
    Keychain* widgetKeychain = nullptr; // the widget session item; `keychain` when null
    QSettings* defaults = nullptr; // the user defaults; the application's settings when null
    AppBundle bundle = AppBundle::main();
    QUrl productionBaseURL; // the production API base URL given to the widget
    std::optional<AppStateAnalytics> analytics;
    std::function<void()> quilletSignOut; // keyboard dictation forgets the account
    std::function<void()> stopCallPlayback; // call-recording playback stops
    std::function<void()> resetConnectionStore; // the connection store forgets the account
    std::function<void(const QString& kind)> reloadWidgetTimelines;
};

// The application's one app-wide observable state: session, access, onboarding, tabs, the
// hand-over slots of incoming links and the assistant's appearance. Main thread only.
// Every field announces willChange/didChange only when an assignment changes its value;
// counters changed in place always announce.
class AppState : public QObject {
    Q_OBJECT
public:
    enum class Field {
        showQuillet,
        quilletShowRecents,
        vaultRequestLink,
        email,
        suggestedEmailPrefill,
        pendingAuthIdentifier,
        pendingAuthIdentifierType,
        notificationStatus,
        quibbNotificationPreviewsEnabled,
        assistantPreferences,
        assistantAppearanceKnown,
        token,
        userID,
        accessAllowed,
        accessError,
        hasCompletedOnboarding,
        selectedTab,
        currentAnalyticsScreen,
        pendingDeepLink,
        liveVoiceRequestToken,
        chatFocusRequest,
        pendingQuibbHandoff,
        connectorReturnVersion,
        isConversationVisible,
        selectedChatID,
        chatNavigationPending,
        chatBackgroundedAt,
        conversationReloadVersion,
        conversationResetVersion,
        sessionLoaded
    };
    Q_ENUM(Field)

    using Analytics = AppStateAnalytics;
    using Services = AppStateServices;

    static constexpr qint64 backgroundThresholdSeconds = 1800;

    explicit AppState(Services services = {}, QObject* parent = nullptr);
    ~AppState() override;

#define TESSARY_APPSTATE_FIELD(Type, name, Name)                                                                       \
    const Type& name() const                                                                                           \
    {                                                                                                                  \
        return name##_;                                                                                                \
    }                                                                                                                  \
    void set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        assign(name##_, std::move(value), Field::name);                                                                \
    }

    TESSARY_APPSTATE_FIELD(bool, showQuillet, ShowQuillet)
    TESSARY_APPSTATE_FIELD(bool, quilletShowRecents, QuilletShowRecents)
    TESSARY_APPSTATE_FIELD(std::optional<NativeVaultRequestLink>, vaultRequestLink, VaultRequestLink)
    TESSARY_APPSTATE_FIELD(QString, email, Email)
    TESSARY_APPSTATE_FIELD(std::optional<QString>, suggestedEmailPrefill, SuggestedEmailPrefill)
    TESSARY_APPSTATE_FIELD(QString, pendingAuthIdentifier, PendingAuthIdentifier)
    TESSARY_APPSTATE_FIELD(AuthIdentifierType, pendingAuthIdentifierType, PendingAuthIdentifierType)
    TESSARY_APPSTATE_FIELD(NotificationStatus, notificationStatus, NotificationStatus)
    TESSARY_APPSTATE_FIELD(bool, quibbNotificationPreviewsEnabled, QuibbNotificationPreviewsEnabled)
    TESSARY_APPSTATE_FIELD(AssistantPreferences, assistantPreferences, AssistantPreferences)
    TESSARY_APPSTATE_FIELD(bool, assistantAppearanceKnown, AssistantAppearanceKnown)
    TESSARY_APPSTATE_FIELD(std::optional<QString>, accessError, AccessError)
    TESSARY_APPSTATE_FIELD(bool, hasCompletedOnboarding, HasCompletedOnboarding)
    TESSARY_APPSTATE_FIELD(AppTab, selectedTab, SelectedTab)
    TESSARY_APPSTATE_FIELD(std::optional<AnalyticsScreen>, currentAnalyticsScreen, CurrentAnalyticsScreen)
    TESSARY_APPSTATE_FIELD(std::optional<DeepLinkRoute>, pendingDeepLink, PendingDeepLink)
    TESSARY_APPSTATE_FIELD(std::optional<QString>, liveVoiceRequestToken, LiveVoiceRequestToken)
    TESSARY_APPSTATE_FIELD(std::optional<ChatFocusRequest>, chatFocusRequest, ChatFocusRequest)
    TESSARY_APPSTATE_FIELD(std::optional<QuibbHandoff>, pendingQuibbHandoff, PendingQuibbHandoff)
    TESSARY_APPSTATE_FIELD(qint64, connectorReturnVersion, ConnectorReturnVersion)
    TESSARY_APPSTATE_FIELD(bool, isConversationVisible, IsConversationVisible)
    TESSARY_APPSTATE_FIELD(std::optional<QUuid>, selectedChatID, SelectedChatID)
    TESSARY_APPSTATE_FIELD(bool, chatNavigationPending, ChatNavigationPending)
    TESSARY_APPSTATE_FIELD(std::optional<QDateTime>, chatBackgroundedAt, ChatBackgroundedAt)
    TESSARY_APPSTATE_FIELD(qint64, conversationReloadVersion, ConversationReloadVersion)
    TESSARY_APPSTATE_FIELD(qint64, conversationResetVersion, ConversationResetVersion)
    // The stored session has been read from the keychain (found or not); until then the window
    // cannot tell a signed-in launch from a new one.
    TESSARY_APPSTATE_FIELD(bool, sessionLoaded, SessionLoaded)
#undef TESSARY_APPSTATE_FIELD

    // Fields whose assignment runs a rule, changed or not.
    const std::optional<QString>& token() const
    {
        return token_;
    }
    void setToken(std::optional<QString> token);
    const std::optional<QUuid>& userID() const
    {
        return userID_;
    }
    void setUserID(std::optional<QUuid> userID);
    const std::optional<bool>& accessAllowed() const
    {
        return accessAllowed_;
    }
    void setAccessAllowed(std::optional<bool> allowed);

    // In-place increments, always announced.
    void incrementConversationReloadVersion();
    void incrementConversationResetVersion();
    void incrementConnectorReturnVersion();
    // A mini app hands context to the chat: the root closes it and the chat takes the hand-off.
    void returnToChat(const QuibbHandoff& handoff);

    // ---- session, access and scene activation ----
    // Where the session items are kept.
    Keychain& keychain() const
    {
        return keychain_;
    }
    void updateToken(const QString& token);
    // The signed-in account, kept in the keychain for the next launch.
    void storeUserID(const QUuid& userID);
    void completeSignIn(const QString& token, std::optional<AppTab> tab = std::nullopt);
    void setPendingAuthIdentifier(AuthIdentifierType type, const QString& identifier);
    // The account's e-mail address as the backend reports it, kept for the next launch.
    void storeEmail(const QString& email);
    void signOut();
    QCoro::Task<> checkAccess(AccountClient& client);
    // Loads the assistant's preferences for a session token; throws on failure.
    using AssistantPreferencesLoader = std::function<QCoro::Task<AssistantPreferences>(QString token)>;
    // Applies the account's preferences unless the session or the local value changed meanwhile.
    QCoro::Task<> refreshAssistantPreferences(AssistantPreferencesLoader load);
    void configureAnalyticsIdentity();
    void sceneDidBecomeActive(const QDateTime& now, bool keepSelection);
    std::optional<bool> consumeChatFocusRequest(const QUuid& id);
    bool takeLiveVoiceRequest();

    // ---- incoming links and tabs ----
    void handleIncomingURL(const QUrl& url);
    void selectTab(AppTab tab, bool reloadConversation);

    // ---- assistant appearance and widget session ----
    void publishWidgetSession();
    void restoreCachedAssistantAppearance();
    void applyAssistantPreferences(const AssistantPreferences& preferences);

    static constexpr const char* accessCheckFailureText = "Couldn't check access. Please try again.";

signals:
    void willChange(AppState::Field field);
    void didChange(AppState::Field field);

private:
    template <typename T>
    void assign(T& slot, T value, Field field)
    {
        if (slot == value) {
            slot = std::move(value);
            return;
        }
        emit willChange(field);
        slot = std::move(value);
        emit didChange(field);
    }

    QCoro::Task<> loadSession();
    void tokenDidChange(const std::optional<QString>& previous);
    void userIDDidChange(const std::optional<QUuid>& previous);
    void accessDidChange();
    void registerSuperProperty(const QString& key, AnalyticsJSONValue value);
    QString appearanceKey() const;
    static void call(const std::function<void()>& hook);

    Services services_;
    Keychain& keychain_;
    std::unique_ptr<QSettings> ownedDefaults_;
    QSettings& defaults_;

    bool showQuillet_ = false;
    bool quilletShowRecents_ = false;
    std::optional<NativeVaultRequestLink> vaultRequestLink_;
    QString email_;
    std::optional<QString> suggestedEmailPrefill_;
    QString pendingAuthIdentifier_;
    AuthIdentifierType pendingAuthIdentifierType_ = AuthIdentifierType::phone;
    NotificationStatus notificationStatus_ = NotificationStatus::notDetermined;
    bool quibbNotificationPreviewsEnabled_ = false;
    AssistantPreferences assistantPreferences_;
    bool assistantAppearanceKnown_ = false;
    std::optional<QString> token_;
    std::optional<QUuid> userID_;
    std::optional<bool> accessAllowed_;
    std::optional<QString> accessError_;
    bool hasCompletedOnboarding_ = false;
    AppTab selectedTab_ = AppTab::chat;
    std::optional<AnalyticsScreen> currentAnalyticsScreen_;
    std::optional<DeepLinkRoute> pendingDeepLink_;
    std::optional<QString> liveVoiceRequestToken_;
    std::optional<ChatFocusRequest> chatFocusRequest_;
    std::optional<QuibbHandoff> pendingQuibbHandoff_;
    qint64 connectorReturnVersion_ = 0;
    bool isConversationVisible_ = false;
    std::optional<QUuid> selectedChatID_;
    bool chatNavigationPending_ = false;
    std::optional<QDateTime> chatBackgroundedAt_;
    qint64 conversationReloadVersion_ = 0;
    qint64 conversationResetVersion_ = 0;
    bool sessionLoaded_ = false;
};

} // namespace tessary
