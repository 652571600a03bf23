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
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        assign(m_##name, std::move(value), Field::name);                                                               \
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
        return m_token;
    }
    void setToken(std::optional<QString> token);
    const std::optional<QUuid>& userID() const
    {
        return m_userID;
    }
    void setUserID(std::optional<QUuid> userID);
    const std::optional<bool>& accessAllowed() const
    {
        return m_accessAllowed;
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
        return m_keychain;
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

    Services m_services;
    Keychain& m_keychain;
    std::unique_ptr<QSettings> m_ownedDefaults;
    QSettings& m_defaults;

    bool m_showQuillet = false;
    bool m_quilletShowRecents = false;
    std::optional<NativeVaultRequestLink> m_vaultRequestLink;
    QString m_email;
    std::optional<QString> m_suggestedEmailPrefill;
    QString m_pendingAuthIdentifier;
    AuthIdentifierType m_pendingAuthIdentifierType = AuthIdentifierType::phone;
    NotificationStatus m_notificationStatus = NotificationStatus::notDetermined;
    bool m_quibbNotificationPreviewsEnabled = false;
    AssistantPreferences m_assistantPreferences;
    bool m_assistantAppearanceKnown = false;
    std::optional<QString> m_token;
    std::optional<QUuid> m_userID;
    std::optional<bool> m_accessAllowed;
    std::optional<QString> m_accessError;
    bool m_hasCompletedOnboarding = false;
    AppTab m_selectedTab = AppTab::chat;
    std::optional<AnalyticsScreen> m_currentAnalyticsScreen;
    std::optional<DeepLinkRoute> m_pendingDeepLink;
    std::optional<QString> m_liveVoiceRequestToken;
    std::optional<ChatFocusRequest> m_chatFocusRequest;
    std::optional<QuibbHandoff> m_pendingQuibbHandoff;
    qint64 m_connectorReturnVersion = 0;
    bool m_isConversationVisible = false;
    std::optional<QUuid> m_selectedChatID;
    bool m_chatNavigationPending = false;
    std::optional<QDateTime> m_chatBackgroundedAt;
    qint64 m_conversationReloadVersion = 0;
    qint64 m_conversationResetVersion = 0;
    bool m_sessionLoaded = false;
};

} // namespace tessary
