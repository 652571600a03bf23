/*
 * Holds the account session and the navigation state that follows from it, and keeps both in step
 * with the keychain, the defaults, analytics and the widget. Setters for token, user and access
 * announce a change before and after it and run the matching ...DidChange reaction in between,
 * which clears what belonged to the earlier account. Stored values are read asynchronously at
 * construction, and in-memory state changes before the keychain write is finished. Code that
 * resumes after a network or keychain answer first checks that this object and the session it
 * asked for are still there.
 */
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

    TESSARY_JSON_FIELDS(CachedAppearance, name, color)
};

} // namespace

// Keychain and defaults can be supplied by the caller, who then has to keep them alive as long as
// this object. defaults_ may refer to *ownedDefaults_, so ownedDefaults_ has to be declared before
// it in the class.
AppState::AppState(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      keychain_(services_.keychain ? *services_.keychain : Keychain::system()),
      ownedDefaults_(services_.defaults ? nullptr : std::make_unique<QSettings>()),
      defaults_(services_.defaults ? *services_.defaults : *ownedDefaults_)
{
    if (services_.productionBaseURL.isEmpty()) {
        services_.productionBaseURL = AppEnvironment(AppEnvironment::production).baseURL();
    }
    email_ = defaults_.value(QString::fromLatin1(userEmailKey)).toString();
    hasCompletedOnboarding_ = defaults_.value(QString::fromLatin1(onboardingKey), false).toBool();

    // The task is not awaited: the constructor can return before the keychain has answered, and
    // setSessionLoaded(true) marks the end of the read.
    loadSession();
}

QCoro::Task<> AppState::loadSession()
{
    // This object can be destroyed during either co_await, so self is tested after both before a
    // member is touched.
    QPointer<AppState> self(this);
    const std::optional<QString> before = token_;
    const KeychainStore store(keychain_);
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
    if (token_ == before) {
        setToken(token);
        setUserID(user ? parseUuid(*user) : std::nullopt);
        // Needed besides the call in tokenDidChange(): with no stored token the token stays empty,
        // that reaction returns early and nothing would be published.
        publishWidgetSession();
        restoreCachedAssistantAppearance();
    }
    // Runs even when the stored values were passed over for a newer session, because loading is
    // over in both cases.
    setSessionLoaded(true);
}

AppState::~AppState() = default;

void AppState::call(const std::function<void()>& hook)
{
    // Hooks are optional; an empty std::function would throw when called.
    if (hook) {
        hook();
    }
}

// ---- fields with rules ----

void AppState::setToken(std::optional<QString> token)
{
    const std::optional<QString> previous = token_;
    // Setting an equal token emits no signals, and tokenDidChange() returns at once.
    if (previous == token) {
        token_ = std::move(token);
        tokenDidChange(previous);
        return;
    }
    // Listeners to willChange still read the old token. didChange comes after the reaction, so its
    // listeners find the account-bound fields already cleared.
    emit willChange(Field::token);
    token_ = std::move(token);
    tokenDidChange(previous);
    emit didChange(Field::token);
}

void AppState::setUserID(std::optional<QUuid> userID)
{
    const std::optional<QUuid> previous = userID_;
    if (previous == userID) {
        userIDDidChange(previous);
        return;
    }
    emit willChange(Field::userID);
    userID_ = userID;
    userIDDidChange(previous);
    emit didChange(Field::userID);
}

void AppState::setAccessAllowed(std::optional<bool> allowed)
{
    // Unlike an equal token or user, an equal value still has an effect here: setting false or
    // unknown again calls quilletSignOut again.
    if (accessAllowed_ == allowed) {
        accessDidChange();
        return;
    }
    emit willChange(Field::accessAllowed);
    accessAllowed_ = allowed;
    accessDidChange();
    emit didChange(Field::accessAllowed);
}

void AppState::tokenDidChange(const std::optional<QString>& previous)
{
    // Compares against the old value because token_ already holds the new one, which the
    // publishing and restoring below rely on.
    if (token_ == previous) {
        return;
    }
    // The account changed: everything bound to the old one goes.
    setQuibbNotificationPreviewsEnabled(false);
    // One token change can reach this hook twice, since clearing the access state below calls it
    // as well; it has to tolerate repeats.
    call(services_.quilletSignOut);
    setShowQuillet(false);
    setAccessAllowed(std::nullopt);
    setAccessError(std::nullopt);
    publishWidgetSession();
    restoreCachedAssistantAppearance();
    setLiveVoiceRequestToken(std::nullopt);
    setChatFocusRequest(std::nullopt);
    // A chat chosen by a link before the first sign-in survives that sign-in.
    if (!(!previous && chatNavigationPending_)) {
        setSelectedChatID(std::nullopt);
    }
    setPendingQuibbHandoff(std::nullopt);
    call(services_.resetConnectionStore);
}

void AppState::userIDDidChange(const std::optional<QUuid>& previous)
{
    if (userID_ == previous) {
        return;
    }
    call(services_.quilletSignOut);
    // Going from no user to a first one keeps the chosen chat. Changing from one user to another,
    // or to none, drops it.
    if (previous) {
        setSelectedChatID(std::nullopt);
    }
    restoreCachedAssistantAppearance();
}

void AppState::accessDidChange()
{
    // An unknown state counts as not allowed: only an explicit true keeps the hook from being
    // called.
    if (accessAllowed_ != std::optional<bool>(true)) {
        call(services_.quilletSignOut);
    }
}

void AppState::incrementConversationReloadVersion()
{
    // A counter makes two requests in a row two separate changes, which a flag already set to true
    // would not. signOut() puts this one back to 0.
    emit willChange(Field::conversationReloadVersion);
    ++conversationReloadVersion_;
    emit didChange(Field::conversationReloadVersion);
}

void AppState::incrementConversationResetVersion()
{
    emit willChange(Field::conversationResetVersion);
    ++conversationResetVersion_;
    emit didChange(Field::conversationResetVersion);
}

void AppState::incrementConnectorReturnVersion()
{
    emit willChange(Field::connectorReturnVersion);
    ++connectorReturnVersion_;
    emit didChange(Field::connectorReturnVersion);
}

void AppState::returnToChat(const QuibbHandoff& handoff)
{
    // Set before the version is raised, so whoever reacts to the new version finds the handoff in
    // place.
    setPendingQuibbHandoff(handoff);
    incrementConnectorReturnVersion();
}

// ---- session, access and scene activation ----

void AppState::updateToken(const QString& token)
{
    // Compared before setToken() overwrites the old value. Storing the same token again leaves a
    // playing call alone.
    if (token_ != token) {
        call(services_.stopCallPlayback);
    }
    setToken(token);
    // A refused keychain write keeps the session for this run only; the secret is never logged.
    [](Keychain& keychain, QString token) -> QCoro::Task<> {
        // The values come in as parameters because those live in the coroutine's frame. Captures
        // would be gone with the temporary lambda once the coroutine suspends. The keychain is a
        // reference and has to outlive the write.
        if (!co_await KeychainStore(keychain).set(token, QString::fromLatin1(KeychainStore::authTokenKey)))
            qWarning("[Session] Could not save the session in the keychain");
    }(keychain_, token);
    registerSuperProperty(QStringLiteral("authenticated"), AnalyticsJSONValue::fromBool(true));
}

void AppState::storeUserID(const QUuid& userID)
{
    // Memory first, keychain after: loadSession() compares tokens only, while the rest of the
    // class reads the user from memory.
    setUserID(userID);
    [](Keychain& keychain, QString user) -> QCoro::Task<> {
        if (!co_await KeychainStore(keychain).set(user, QString::fromLatin1(KeychainStore::authUserIDKey)))
            qWarning("[Session] Could not save the account in the keychain");
    }(keychain_, uuidLower(userID));
}

void AppState::completeSignIn(const QString& token, std::optional<AppTab> tab)
{
    updateToken(token);
    setHasCompletedOnboarding(true);
    defaults_.setValue(QString::fromLatin1(onboardingKey), true);
    // Saves the address as it stands in memory; after setPendingAuthIdentifier() with a phone
    // number that is an empty string.
    defaults_.setValue(QString::fromLatin1(userEmailKey), email_);
    setSuggestedEmailPrefill(std::nullopt);
    // A waiting link outranks the requested tab: with a link pending, any tab passed in still ends
    // in chat.
    selectTab(pendingDeepLink_ ? AppTab::chat : tab.value_or(AppTab::chat), true);
}

void AppState::setPendingAuthIdentifier(AuthIdentifierType type, const QString& identifier)
{
    setPendingAuthIdentifierType(type);
    setPendingAuthIdentifier(identifier);
    // An identifier of another type clears the email, so an address typed earlier does not stay
    // with it.
    setEmail(type == AuthIdentifierType::email ? identifier : QString());
}

void AppState::storeEmail(const QString& email)
{
    setEmail(email);
    defaults_.setValue(QString::fromLatin1(userEmailKey), email);
}

void AppState::signOut()
{
    // Playback is stopped here because setToken() does not do it; updateToken() has its own call
    // for the same reason.
    call(services_.stopCallPlayback);
    // Removed in the order asked, after any write asked for before.
    const KeychainStore store(keychain_);
    store.deleteKey(QString::fromLatin1(KeychainStore::authTokenKey));
    store.deleteKey(QString::fromLatin1(KeychainStore::authUserIDKey));
    // The cached assistant appearance is not removed. Its key contains the user, so it is found
    // again when the same account returns.
    defaults_.remove(QString::fromLatin1(onboardingKey));
    defaults_.remove(QString::fromLatin1(userEmailKey));
    // Clearing the token runs tokenDidChange(), which drops the account-bound fields and publishes
    // an empty widget session. The lines after it reset what that reaction leaves alone.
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
    if (services_.analytics) {
        call(services_.analytics->reset);
    }
}

QCoro::Task<> AppState::checkAccess(AccountClient& client)
{
    if (!token_) {
        co_return;
    }
    // A copy, because token_ can change while the request runs and the answer is compared with the
    // token it was asked for.
    const QString token = *token_;
    QPointer<AppState> self(this);
    std::optional<ProfileResponse> profile;
    try {
        auto pending = client.profile(token);
        profile = co_await std::move(pending);
    } catch (const std::exception&) {
        profile.reset();
    }
    // The account changed while the request ran: its answer no longer applies.
    if (!self || token_ != token) {
        co_return;
    }
    if (profile) {
        setAccessAllowed(profile->access_allowed);
        setQuibbNotificationPreviewsEnabled(profile->quibb_notification_previews_enabled);
        setAccessError(std::nullopt);
    } else if (accessAllowed_ != std::optional<bool>(true)) {
        // A failed check does not take away access granted earlier: with true it passes silently,
        // with false or unknown it sets the error text.
        setAccessError(QString::fromLatin1(accessCheckFailureText));
    }
}

QCoro::Task<> AppState::refreshAssistantPreferences(AssistantPreferencesLoader load)
{
    if (!token_ || !load) {
        co_return;
    }
    const QString token = *token_;
    // Compared again after the answer. If the name was "A" at the start and "B" is saved
    // meanwhile, a loaded "C" is dropped.
    const AssistantPreferences snapshot = assistantPreferences_;
    QPointer<AppState> self(this);
    std::optional<AssistantPreferences> loaded;
    try {
        auto pending = load(token);
        loaded = co_await std::move(pending);
    } catch (const std::exception&) {
        co_return;
    }
    // Another account, or a value saved while the request ran, wins over this answer.
    if (!self || token_ != token || !(assistantPreferences_ == snapshot)) {
        co_return;
    }
    applyAssistantPreferences(*loaded);
}

void AppState::configureAnalyticsIdentity()
{
    registerSuperProperty(QStringLiteral("authenticated"), AnalyticsJSONValue::fromBool(token_.has_value()));
    registerSuperProperty(QStringLiteral("selected_tab"), AnalyticsJSONValue::fromString(analyticsValue(selectedTab_)));
    // A user is identified only together with a token, so a leftover user ID alone does not count
    // as signed in.
    if (userID_ && token_ && services_.analytics && services_.analytics->identify) {
        services_.analytics->identify(*userID_);
    }
}

void AppState::sceneDidBecomeActive(const QDateTime& now, bool keepSelection)
{
    // A gap of exactly the threshold already counts as long. keepSelection leaves chat and tab as
    // they are however long the gap was.
    if (chatBackgroundedAt_ && chatBackgroundedAt_->secsTo(now) >= backgroundThresholdSeconds && !keepSelection) {
        setSelectedChatID(std::nullopt);
        selectTab(AppTab::chat, false);
    }
    // Cleared in both cases, so another activation without a new background stamp changes nothing.
    setChatBackgroundedAt(std::nullopt);
}

std::optional<bool> AppState::consumeChatFocusRequest(const QUuid& id)
{
    // A request with another id stays in place for whoever it belongs to.
    if (!chatFocusRequest_ || chatFocusRequest_->id != id) {
        return std::nullopt;
    }
    // Copied first, because the next line clears the member it is read from.
    const ChatFocusRequest request = *chatFocusRequest_;
    setChatFocusRequest(std::nullopt);
    // A request made under another session, or before onboarding finished, is dropped.
    if (token_ && *token_ == request.token && hasCompletedOnboarding_) {
        return request.isFocused;
    }
    return std::nullopt;
}

bool AppState::takeLiveVoiceRequest()
{
    if (!liveVoiceRequestToken_) {
        return false;
    }
    // Worked out before the request is cleared. A request from another session is used up too and
    // answers false.
    const bool answer = token_ && *token_ == *liveVoiceRequestToken_ && hasCompletedOnboarding_;
    setLiveVoiceRequestToken(std::nullopt);
    return answer;
}

// ---- incoming links and tabs ----

void AppState::handleIncomingURL(const QUrl& url)
{
    // Vault links are tried first and leave chat, tab and pending link untouched.
    if (auto vault = NativeVaultRequestLink::parse(url)) {
        setVaultRequestLink(*vault);
        return;
    }
    const auto link = DeepLinkRouter::parse(url);
    if (!link) {
        return;
    }
    // Without this, the next sceneDidBecomeActive() after a long pause could drop the chat this
    // link selects.
    setChatBackgroundedAt(std::nullopt);
    const bool onboarded = token_ && hasCompletedOnboarding_;
    if (const auto route = link->routeValue()) {
        setSelectedChatID(std::nullopt);
        setChatNavigationPending(true);
        // Voice and focus requests exclude each other. For an onboarded session, chatVoice sets
        // the voice token and clears the focus request; chatCompose asks for focus and other
        // routes ask for none. Before onboarding both are cleared.
        setLiveVoiceRequestToken(*route == DeepLinkRoute::chatVoice && onboarded ? token_ : std::nullopt);
        if (*route != DeepLinkRoute::chatVoice && onboarded) {
            setChatFocusRequest(ChatFocusRequest(*token_, *route == DeepLinkRoute::chatCompose));
        } else {
            setChatFocusRequest(std::nullopt);
        }
    } else {
        // A link without a route names a side chat, so that chat is selected and no focus or voice
        // request is left over.
        setSelectedChatID(link->sideChatID());
        setChatNavigationPending(true);
        setLiveVoiceRequestToken(std::nullopt);
        setChatFocusRequest(std::nullopt);
    }
    // Stored as the plain chat route whatever the link was, since the details are in the fields
    // above. completeSignIn() tests it to open chat.
    setPendingDeepLink(DeepLinkRoute::chat);
    if (hasCompletedOnboarding_) {
        selectTab(AppTab::chat, true);
    }
}

void AppState::selectTab(AppTab tab, bool reloadConversation)
{
    setSelectedTab(tab);
    registerSuperProperty(QStringLiteral("selected_tab"), AnalyticsJSONValue::fromString(analyticsValue(tab)));
    // The reload version rises only for the chat tab; for another tab the flag has no effect.
    if (tab == AppTab::chat && reloadConversation) {
        incrementConversationReloadVersion();
    }
}

void AppState::registerSuperProperty(const QString& key, AnalyticsJSONValue value)
{
    if (!services_.analytics || !services_.analytics->registerSuperProperties) {
        return;
    }
    AnalyticsJSONValue::Object properties;
    properties.emplace(key, std::move(value));
    services_.analytics->registerSuperProperties(properties);
}

// ---- assistant appearance and widget session ----

void AppState::publishWidgetSession()
{
    // Falls back to the main keychain when no separate one is supplied for the widget.
    Keychain& keychain = services_.widgetKeychain ? *services_.widgetKeychain : keychain_;
    // Without a widget keychain group there is no widget to share the session with: nothing to publish or report.
    const bool widgetConfigured = QuibbWidgetSession::baseQuery(services_.bundle).has_value();
    std::optional<QuibbWidgetSession> session;
    // Without a token the empty optional is still handed to save(), so signing out is published as
    // well. With one, each publication gets a new UUID even if the token is the same.
    if (token_) {
        session = QuibbWidgetSession{*token_, services_.productionBaseURL, QUuid::createUuid()};
    }
    if (widgetConfigured) {
        [](std::optional<QuibbWidgetSession> session, Keychain& keychain, AppBundle bundle) -> QCoro::Task<> {
            try {
                co_await QuibbWidgetSession::save(std::move(session), keychain, std::move(bundle));
            } catch (const std::exception&) {
                qWarning("[Widget] Could not publish active session");
            }
        }(std::move(session), keychain, services_.bundle);
    }
    if (services_.reloadWidgetTimelines) {
        services_.reloadWidgetTimelines(QStringLiteral("QuibbHome"));
    }
}

QString AppState::appearanceKey() const
{
    // The user is part of the key, so accounts on one machine keep separate entries. Both places
    // that use it check userID_ first.
    return QStringLiteral("assistantAppearance.production.") + (userID_ ? uuidLower(*userID_) : QString());
}

void AppState::restoreCachedAssistantAppearance()
{
    // Defaults go in before anything is looked up, so an account without a cache does not keep the
    // previous one's name and colour.
    setAssistantPreferences(AssistantPreferences{});
    setAssistantAppearanceKnown(false);
    if (!token_ || !userID_) {
        return;
    }
    const QByteArray data = defaults_.value(appearanceKey()).toByteArray();
    if (data.isEmpty()) {
        return;
    }
    try {
        // Decoding comes before any setter, so a throw leaves the defaults whole and the
        // appearance marked as not known.
        const auto cached = json::decode<CachedAppearance>(data);
        AssistantPreferences preferences = assistantPreferences_;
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
    // Only name and colour are cached, and only for a signed-in user, because the key needs the
    // user ID.
    if (token_ && userID_) {
        defaults_.setValue(appearanceKey(), json::encodeBytes(CachedAppearance{preferences.name, preferences.color}));
    }
}

} // namespace tessary
