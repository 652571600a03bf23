#include "Tessary/state/AppState.h"

#include "TessaryCore/net/AccountClient.h"
#include "Tessary/platform/KeychainStore.h"
#include "Tessary/state/QuibbWidgetSession.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "TessaryCore/net/BearerToken.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace tessary {

namespace {

constexpr const char* userEmailKey = "userEmail";
constexpr const char* onboardingKey = "hasCompletedOnboarding";

// The cached name and colour of one account's assistant.
struct CachedAppearance {
    QString name;
    QString color;

    static constexpr auto jsonFields()
    {
        using S = CachedAppearance;
        return std::tuple{json::field("name", &S::name), json::field("color", &S::color)};
    }
};

} // namespace

AppState::AppState(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_keychain(m_services.keychain ? *m_services.keychain : Keychain::system()),
      m_ownedDefaults(m_services.defaults ? nullptr : std::make_unique<QSettings>()),
      m_defaults(m_services.defaults ? *m_services.defaults : *m_ownedDefaults)
{
    if (m_services.productionBaseURL.isEmpty()) {
        m_services.productionBaseURL = AppEnvironment(AppEnvironment::production).baseURL();
    }
    m_email = m_defaults.value(QString::fromLatin1(userEmailKey)).toString();
    m_hasCompletedOnboarding = m_defaults.value(QString::fromLatin1(onboardingKey), false).toBool();

    loadSession();
}

QCoro::Task<> AppState::loadSession()
{
    QPointer<AppState> self(this);
    const std::optional<QString> before = m_token;
    const KeychainStore store(m_keychain);
    std::optional<QString> token = co_await store.string(QString::fromLatin1(KeychainStore::authTokenKey));
    if (!self)
        co_return;
    // A stored token that could not stand in a header is no session.
    if (token && !isBearerToken(*token))
        token.reset();
    const std::optional<QString> user = co_await store.string(QString::fromLatin1(KeychainStore::authUserIDKey));
    if (!self)
        co_return;
    // A session begun or ended while the keychain answered is newer than what it stored.
    if (m_token == before) {
        setToken(token);
        setUserID(user ? parseUuid(*user) : std::nullopt);
        publishWidgetSession();
        restoreCachedAssistantAppearance();
    }
    setSessionLoaded(true);
}

AppState::~AppState() = default;

void AppState::call(const std::function<void()>& hook)
{
    if (hook) {
        hook();
    }
}

// ---- fields with rules ----

void AppState::setToken(std::optional<QString> token)
{
    const std::optional<QString> previous = m_token;
    if (previous == token) {
        m_token = std::move(token);
        tokenDidChange(previous);
        return;
    }
    emit willChange(Field::token);
    m_token = std::move(token);
    tokenDidChange(previous);
    emit didChange(Field::token);
}

void AppState::setUserID(std::optional<QUuid> userID)
{
    const std::optional<QUuid> previous = m_userID;
    if (previous == userID) {
        userIDDidChange(previous);
        return;
    }
    emit willChange(Field::userID);
    m_userID = userID;
    userIDDidChange(previous);
    emit didChange(Field::userID);
}

void AppState::setAccessAllowed(std::optional<bool> allowed)
{
    if (m_accessAllowed == allowed) {
        accessDidChange();
        return;
    }
    emit willChange(Field::accessAllowed);
    m_accessAllowed = allowed;
    accessDidChange();
    emit didChange(Field::accessAllowed);
}

void AppState::tokenDidChange(const std::optional<QString>& previous)
{
    if (m_token == previous) {
        return;
    }
    // The account changed: everything bound to the old one goes.
    setQuibbNotificationPreviewsEnabled(false);
    call(m_services.quilletSignOut);
    setShowQuillet(false);
    setAccessAllowed(std::nullopt);
    setAccessError(std::nullopt);
    publishWidgetSession();
    restoreCachedAssistantAppearance();
    setLiveVoiceRequestToken(std::nullopt);
    setChatFocusRequest(std::nullopt);
    // A chat chosen by a link before the first sign-in survives that sign-in.
    if (!(!previous && m_chatNavigationPending)) {
        setSelectedChatID(std::nullopt);
    }
    setPendingQuibbHandoff(std::nullopt);
    call(m_services.resetConnectionStore);
}

void AppState::userIDDidChange(const std::optional<QUuid>& previous)
{
    if (m_userID == previous) {
        return;
    }
    call(m_services.quilletSignOut);
    if (previous) {
        setSelectedChatID(std::nullopt);
    }
    restoreCachedAssistantAppearance();
}

void AppState::accessDidChange()
{
    if (m_accessAllowed != std::optional<bool>(true)) {
        call(m_services.quilletSignOut);
    }
}

void AppState::incrementConversationReloadVersion()
{
    emit willChange(Field::conversationReloadVersion);
    ++m_conversationReloadVersion;
    emit didChange(Field::conversationReloadVersion);
}

void AppState::incrementConversationResetVersion()
{
    emit willChange(Field::conversationResetVersion);
    ++m_conversationResetVersion;
    emit didChange(Field::conversationResetVersion);
}

void AppState::incrementConnectorReturnVersion()
{
    emit willChange(Field::connectorReturnVersion);
    ++m_connectorReturnVersion;
    emit didChange(Field::connectorReturnVersion);
}

void AppState::returnToChat(const QuibbHandoff& handoff)
{
    setPendingQuibbHandoff(handoff);
    incrementConnectorReturnVersion();
}

// ---- session, access and scene activation ----

void AppState::updateToken(const QString& token)
{
    if (m_token != token) {
        call(m_services.stopCallPlayback);
    }
    setToken(token);
    // A refused keychain write keeps the session for this run only; the secret is never logged.
    [](Keychain& keychain, QString token) -> QCoro::Task<> {
        if (!co_await KeychainStore(keychain).set(token, QString::fromLatin1(KeychainStore::authTokenKey)))
            qWarning("[Session] Could not save the session in the keychain");
    }(m_keychain, token);
    registerSuperProperty(QStringLiteral("authenticated"), AnalyticsJSONValue::fromBool(true));
}

void AppState::storeUserID(const QUuid& userID)
{
    setUserID(userID);
    [](Keychain& keychain, QString user) -> QCoro::Task<> {
        if (!co_await KeychainStore(keychain).set(user, QString::fromLatin1(KeychainStore::authUserIDKey)))
            qWarning("[Session] Could not save the account in the keychain");
    }(m_keychain, uuidLower(userID));
}

void AppState::completeSignIn(const QString& token, std::optional<AppTab> tab)
{
    updateToken(token);
    setHasCompletedOnboarding(true);
    m_defaults.setValue(QString::fromLatin1(onboardingKey), true);
    m_defaults.setValue(QString::fromLatin1(userEmailKey), m_email);
    setSuggestedEmailPrefill(std::nullopt);
    selectTab(m_pendingDeepLink ? AppTab::chat : tab.value_or(AppTab::chat), true);
}

void AppState::setPendingAuthIdentifier(AuthIdentifierType type, const QString& identifier)
{
    setPendingAuthIdentifierType(type);
    setPendingAuthIdentifier(identifier);
    setEmail(type == AuthIdentifierType::email ? identifier : QString());
}

void AppState::storeEmail(const QString& email)
{
    setEmail(email);
    m_defaults.setValue(QString::fromLatin1(userEmailKey), email);
}

void AppState::signOut()
{
    call(m_services.stopCallPlayback);
    // Removed in the order asked, after any write asked for before.
    const KeychainStore store(m_keychain);
    store.deleteKey(QString::fromLatin1(KeychainStore::authTokenKey));
    store.deleteKey(QString::fromLatin1(KeychainStore::authUserIDKey));
    m_defaults.remove(QString::fromLatin1(onboardingKey));
    m_defaults.remove(QString::fromLatin1(userEmailKey));
    setToken(std::nullopt);
    setUserID(std::nullopt);
    setHasCompletedOnboarding(false);
    setEmail(QString());
    setSuggestedEmailPrefill(std::nullopt);
    setPendingAuthIdentifier(QString());
    setPendingAuthIdentifierType(AuthIdentifierType::phone);
    setNotificationStatus(NotificationStatus::notDetermined);
    setSelectedTab(AppTab::chat);
    setCurrentAnalyticsScreen(std::nullopt);
    setPendingDeepLink(std::nullopt);
    setConversationReloadVersion(0);
    setConversationResetVersion(0);
    if (m_services.analytics) {
        call(m_services.analytics->reset);
    }
}

QCoro::Task<> AppState::checkAccess(AccountClient& client)
{
    if (!m_token) {
        co_return;
    }
    const QString token = *m_token;
    QPointer<AppState> self(this);
    std::optional<ProfileResponse> profile;
    try {
        auto pending = client.profile(token);
        profile = co_await std::move(pending);
    } catch (const std::exception&) {
        profile.reset();
    }
    // The account changed while the request ran: its answer no longer applies.
    if (!self || m_token != token) {
        co_return;
    }
    if (profile) {
        setAccessAllowed(profile->access_allowed);
        setQuibbNotificationPreviewsEnabled(profile->quibb_notification_previews_enabled);
        setAccessError(std::nullopt);
    } else if (m_accessAllowed != std::optional<bool>(true)) {
        setAccessError(QString::fromLatin1(accessCheckFailureText));
    }
}

QCoro::Task<> AppState::refreshAssistantPreferences(AssistantPreferencesLoader load)
{
    if (!m_token || !load) {
        co_return;
    }
    const QString token = *m_token;
    const AssistantPreferences snapshot = m_assistantPreferences;
    QPointer<AppState> self(this);
    std::optional<AssistantPreferences> loaded;
    try {
        auto pending = load(token);
        loaded = co_await std::move(pending);
    } catch (const std::exception&) {
        co_return;
    }
    // Another account, or a value saved while the request ran, wins over this answer.
    if (!self || m_token != token || !(m_assistantPreferences == snapshot)) {
        co_return;
    }
    applyAssistantPreferences(*loaded);
}

void AppState::configureAnalyticsIdentity()
{
    registerSuperProperty(QStringLiteral("authenticated"), AnalyticsJSONValue::fromBool(m_token.has_value()));
    registerSuperProperty(QStringLiteral("selected_tab"),
                          AnalyticsJSONValue::fromString(analyticsValue(m_selectedTab)));
    if (m_userID && m_token && m_services.analytics && m_services.analytics->identify) {
        m_services.analytics->identify(*m_userID);
    }
}

void AppState::sceneDidBecomeActive(const QDateTime& now, bool keepSelection)
{
    if (m_chatBackgroundedAt && m_chatBackgroundedAt->secsTo(now) >= backgroundThresholdSeconds && !keepSelection) {
        setSelectedChatID(std::nullopt);
        selectTab(AppTab::chat, false);
    }
    setChatBackgroundedAt(std::nullopt);
}

std::optional<bool> AppState::consumeChatFocusRequest(const QUuid& id)
{
    if (!m_chatFocusRequest || m_chatFocusRequest->id != id) {
        return std::nullopt;
    }
    const ChatFocusRequest request = *m_chatFocusRequest;
    setChatFocusRequest(std::nullopt);
    // A request made under another session, or before onboarding finished, is dropped.
    if (m_token && *m_token == request.token && m_hasCompletedOnboarding) {
        return request.isFocused;
    }
    return std::nullopt;
}

bool AppState::takeLiveVoiceRequest()
{
    if (!m_liveVoiceRequestToken) {
        return false;
    }
    const bool answer = m_token && *m_token == *m_liveVoiceRequestToken && m_hasCompletedOnboarding;
    setLiveVoiceRequestToken(std::nullopt);
    return answer;
}

// ---- incoming links and tabs ----

void AppState::handleIncomingURL(const QUrl& url)
{
    if (auto vault = NativeVaultRequestLink::parse(url)) {
        setVaultRequestLink(*vault);
        return;
    }
    const auto link = DeepLinkRouter::parse(url);
    if (!link) {
        return;
    }
    setChatBackgroundedAt(std::nullopt);
    const bool onboarded = m_token && m_hasCompletedOnboarding;
    if (const auto route = link->routeValue()) {
        setSelectedChatID(std::nullopt);
        setChatNavigationPending(true);
        setLiveVoiceRequestToken(*route == DeepLinkRoute::chatVoice && onboarded ? m_token : std::nullopt);
        if (*route != DeepLinkRoute::chatVoice && onboarded) {
            setChatFocusRequest(ChatFocusRequest(*m_token, *route == DeepLinkRoute::chatCompose));
        } else {
            setChatFocusRequest(std::nullopt);
        }
    } else {
        setSelectedChatID(link->sideChatID());
        setChatNavigationPending(true);
        setLiveVoiceRequestToken(std::nullopt);
        setChatFocusRequest(std::nullopt);
    }
    setPendingDeepLink(DeepLinkRoute::chat);
    if (m_hasCompletedOnboarding) {
        selectTab(AppTab::chat, true);
    }
}

void AppState::selectTab(AppTab tab, bool reloadConversation)
{
    setSelectedTab(tab);
    registerSuperProperty(QStringLiteral("selected_tab"), AnalyticsJSONValue::fromString(analyticsValue(tab)));
    if (tab == AppTab::chat && reloadConversation) {
        incrementConversationReloadVersion();
    }
}

void AppState::registerSuperProperty(const QString& key, AnalyticsJSONValue value)
{
    if (!m_services.analytics || !m_services.analytics->registerSuperProperties) {
        return;
    }
    AnalyticsJSONValue::Object properties;
    properties.emplace(key, std::move(value));
    m_services.analytics->registerSuperProperties(properties);
}

// ---- assistant appearance and widget session ----

void AppState::publishWidgetSession()
{
    Keychain& keychain = m_services.widgetKeychain ? *m_services.widgetKeychain : m_keychain;
    // Without a widget keychain group there is no widget to share the session with: nothing to publish or report.
    const bool widgetConfigured = QuibbWidgetSession::baseQuery(m_services.bundle).has_value();
    std::optional<QuibbWidgetSession> session;
    if (m_token) {
        session = QuibbWidgetSession{*m_token, m_services.productionBaseURL, QUuid::createUuid()};
    }
    if (widgetConfigured) {
        [](std::optional<QuibbWidgetSession> session, Keychain& keychain, AppBundle bundle) -> QCoro::Task<> {
            try {
                co_await QuibbWidgetSession::save(std::move(session), keychain, std::move(bundle));
            } catch (const std::exception&) {
                qWarning("[Widget] Could not publish active session");
            }
        }(std::move(session), keychain, m_services.bundle);
    }
    if (m_services.reloadWidgetTimelines) {
        m_services.reloadWidgetTimelines(QStringLiteral("QuibbHome"));
    }
}

QString AppState::appearanceKey() const
{
    return QStringLiteral("assistantAppearance.production.") + (m_userID ? uuidLower(*m_userID) : QString());
}

void AppState::restoreCachedAssistantAppearance()
{
    setAssistantPreferences(AssistantPreferences{});
    setAssistantAppearanceKnown(false);
    if (!m_token || !m_userID) {
        return;
    }
    const QByteArray data = m_defaults.value(appearanceKey()).toByteArray();
    if (data.isEmpty()) {
        return;
    }
    try {
        const auto cached = json::decode<CachedAppearance>(data);
        AssistantPreferences preferences = m_assistantPreferences;
        preferences.name = cached.name;
        setAssistantPreferences(preferences);
        preferences.color = cached.color;
        setAssistantPreferences(preferences);
        setAssistantAppearanceKnown(true);
    } catch (const json::DecodeError&) {
        // An unreadable cache leaves the defaults.
    }
}

void AppState::applyAssistantPreferences(const AssistantPreferences& preferences)
{
    setAssistantPreferences(preferences);
    publishWidgetSession();
    setAssistantAppearanceKnown(true);
    if (m_token && m_userID) {
        m_defaults.setValue(appearanceKey(), json::encodeBytes(CachedAppearance{preferences.name, preferences.color}));
    }
}

} // namespace tessary
