/*
 * Assembles the application: it builds the session state, the chat store, the delegate, the window
 * and the companion in a fixed order, and hands the features their callbacks. From then on,
 * changes of the state, the store and the call meet in sourcesChanged(), which gives the window a
 * fresh set of inputs and then notifies the companion. Token changes and changes of the
 * application's phase have handlers of their own, which renew the push registration and check
 * access again. Callbacks that can run early or late test their pointers first. The destructor
 * takes the window down by hand before the child objects go.
 */
#include "Tessary/app/TessaryApp.h"

#include "Tessary/app/AppDelegate.h"
#include "Tessary/app/ContentView.h"
#include "Tessary/app/DictationIntegration.h"
#include "Tessary/features/dictation/ui/QuilletSettingsView.h"
#include "Tessary/app/QuilletIntegration.h"
#include "Tessary/features/connections/ConnectionsFeature.h"
#include "Tessary/features/contacts/ContactsFeature.h"
#include "Tessary/features/contacts/PhoneContactsFeature.h"
#include "TessaryCore/contacts/PhoneContactSync.h"
#include "Tessary/features/launcher/ui/NativeMiniAppLaunchScreen.h"
#include "Tessary/ui/miniapp/NativeMiniAppSession.h"
#include "Tessary/ui/miniapp/NativeNotesReader.h"
#include "Tessary/features/files/FilesScreen.h"
#include "Tessary/features/files/ui/NativeFilesView.h"
#include "Tessary/api/FilesAPI.h"
#include "Tessary/api/PersonalBrowserAPI.h"
#include "Tessary/features/browser/PersonalBrowserScreen.h"
#include "Tessary/features/browser/ui/NativePersonalBrowserView.h"
#include "Tessary/features/chat/browser/ConversationBrowserScreen.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/base/Clock.h"
#include "Tessary/features/connections/NativeConnectionAuth.h"
#include "Tessary/features/email/EmailFeature.h"
#include "Tessary/features/sms/SmsFeature.h"
#include "Tessary/features/google/GoogleFeature.h"
#include "Tessary/features/notes/NotesFeature.h"
#include "Tessary/features/scheduled/ScheduledFeature.h"
#include "Tessary/features/money/MoneyFeature.h"
#include "Tessary/features/travel/TravelFeature.h"
#include "Tessary/features/vault/VaultFeature.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/features/worktools/WorktoolsFeature.h"
#include "Tessary/features/vaultrequest/VaultrequestFeature.h"
#include "Tessary/app/VaultRequestPresenter.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/kit/PendingScreen.h"
#include "TessaryCore/connectors/CustomMCPLaunchLink.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "Tessary/features/dictation/QuilletModel.h"
#include "TessaryCore/dictation/ConversationDictationModel.h"
#include "TessaryCore/dictation/QuilletLink.h"
#include "Tessary/platform/DesktopNotificationCenter.h"
#include "Tessary/features/companion/FennickController.h"
#include "Tessary/features/companion/ui/FennickSettings.h"
#include "Tessary/features/settings/AssistantPreferencesRequests.h"
#include "Tessary/app/SettingsRoutes.h"
#include "Tessary/app/DesktopWindowHost.h"
#include "Tessary/app/ChatScreenPorts.h"
#include "Tessary/features/chat/ConversationView.h"
#include "Tessary/features/chats/ConversationChats.h"
#include "Tessary/api/SideChatAPI.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/app/HealthSyncHost.h"
#include "Tessary/features/health/HealthFeature.h"
#include "Tessary/ui/navigation/InteractiveLeadingDrawer.h"
#include "Tessary/ui/style/Theme.h"
#include "Tessary/app/TessaryWindow.h"
#include "Tessary/ui/kit/CaretRest.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/style/ThemeTraitsSource.h"
#include "Tessary/platform/UnixSignalQuit.h"
#include "Tessary/api/AccountAPI.h"
#include "Tessary/api/AnalyticsIngestionAPI.h"
#include "Tessary/api/ConversationAPI.h"
#include "Tessary/api/DeviceAPI.h"
#include "Tessary/api/PostHogBatchClient.h"
#include "Tessary/features/onboarding/OnboardingFlowView.h"
#include "Tessary/platform/DesktopNotificationPermission.h"
#include "Tessary/platform/KeychainStore.h"
#include "Tessary/platform/ApplicationFolders.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/analytics/Analytics.h"
#include "Tessary/features/calls/CallsFeature.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/voice/LiveVoiceRequestStarter.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "TessaryCore/navigation/DeepLinkRouter.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

namespace tessary {

namespace {

using DeleteResult = AppDelegateServices::DeleteResult;

// Arguments come by value because the coroutine can outlive the caller's variables. An
// unauthorized answer is kept apart from other API errors so that the delegate can tell them
// apart.
QCoro::Task<DeleteResult> deleteBinding(QString path, QString bearer)
{
    try {
        co_await DeviceAPI::shared().deleteBinding(std::move(path), std::move(bearer));
        co_return DeleteResult::ok;
    } catch (const APIError& error) {
        co_return error.kind() == APIError::Kind::unauthorized ? DeleteResult::unauthorized : DeleteResult::failed;
    }
}

// Any APIError becomes an empty result, so the caller sees a failed registration as a missing
// response and not as an exception.
QCoro::Task<std::optional<DeviceRegisterResponse>> registerBinding(std::optional<QString> previous, QString pushToken,
                                                                   QString token)
{
    try {
        co_return co_await DeviceAPI::shared().registerDevice(std::move(pushToken), std::move(token),
                                                              std::move(previous));
    } catch (const APIError&) {
        co_return std::nullopt;
    }
}

// A late failure of a request made with an earlier session must not touch the current one.
QCoro::Task<> sessionInvalid(QPointer<AppState> state, QString token)
{
    // A token A that is refused after the user signed in with B does not match, and nothing
    // happens. Without a session token() is empty, which does not equal a filled optional either.
    if (state && state->token() == std::optional<QString>(token))
        state->signOut();
    co_return;
}

// Unlike sessionInvalid(), this keeps the session and marks only its access as refused. The same
// token comparison keeps late answers out.
QCoro::Task<> accessDenied(QPointer<AppState> state, QString token)
{
    if (state && state->token() == std::optional<QString>(token))
        state->setAccessAllowed(false);
    co_return;
}

QCoro::Task<AssistantPreferences> loadAssistantPreferences(QString token)
{
    co_return co_await AssistantPreferencesRequests::load(APIClient::shared(), std::move(token));
}

QCoro::Task<> refreshAssistantPreferences(QPointer<AppState> state)
{
    if (state)
        co_await state->refreshAssistantPreferences(&loadAssistantPreferences);
}

// Every check of the session also learns the assistant's name and colour, side by side.
QCoro::Task<> checkAccess(QPointer<AppState> state)
{
    // Not awaited on purpose of running alongside: a QCoro task starts at once, and dropping its
    // handle does not cancel it. The access check below therefore does not wait for the
    // preferences.
    refreshAssistantPreferences(state);
    if (state)
        co_await state->checkAccess(AccountAPI::shared());
}

// An active window checks the account's access, then runs the address book's pass.
QCoro::Task<> checkAccessThenSyncContacts(QPointer<AppState> state)
{
    // The contacts pass waits until the check has ended, whatever access it found, so the two do
    // not run at the same time from here.
    auto checking = checkAccess(state);
    co_await std::move(checking);
    PhoneContactsFeature::syncNow();
}

// Whether the window is one of those opened over `owner` (a sheet, an alert).
bool heldBy(const QWidget* window, const QWidget* owner)
{
    // A sheet or alert is a window of its own yet keeps its parent widget, so the walk goes on
    // past window borders. It begins at the parent, so `owner` is not held by itself.
    for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget())
        if (w == owner)
            return true;
    return false;
}

} // namespace

// The order of construction matters. The delegate is made before appState_, so its callbacks test
// that pointer; the window needs appState_; and updateWindow() must wait for the companion, which
// it may have to connect. Objects created with `this` as parent and not stored in a member stay
// alive through that parent.
TessaryApp::TessaryApp(QObject* parent, Services where) : QObject(parent), services_(where)
{
    // The settings hold the account's e-mail: private before the first write, and so is the data folder.
    ApplicationFolders::prepare(settings());
    ApplicationFolders::dataFolder();

    // SIGTERM and SIGINT end the event loop, so the window saves its size and everything unwinds.
    signals_ = new UnixSignalQuit(this);

    traits_ = new ThemeTraitsSource(QDBusConnection::sessionBus(), this);
    // Sheets stay within the window they open over, however small it is.
    new KitSheetFit(this);
    // The text cursor rests after the desktop's blink timeout, as the portal gives it.
    auto* caret = new CaretRest(Clock::system(), this);
    // Connected before start(), so that a value announced while the source starts up is not
    // missed.
    connect(traits_, &ThemeTraitsSource::cursorBlinkChanged, caret, &CaretRest::setBlink);
    traits_->start();

    notifications_ = new DesktopNotificationCenter(QDBusConnection::sessionBus(), this);
    AppDelegateServices services;
    services.removeAllDeliveredNotifications = [n = notifications_] { n->removeAllDelivered(); };
    services.productionBaseURL = QString::fromLatin1(AppEnvironment::productionBaseURL);
    services.readSecret = [](QString account) { return KeychainStore().string(std::move(account)); };
    // A refused write leaves the earlier binding; the next reconciliation deals with it.
    services.writeSecret = [](const QString& account, const QString& value) { KeychainStore().set(value, account); };
    services.deleteSecret = [](const QString& account) { KeychainStore().deleteKey(account); };
    // The two levels of optional mean different things. An empty outer one says that the URL is
    // not a link the router knows; an empty inner one says that it is, but names no side chat.
    services.chatTarget = [](const QUrl& url) -> std::optional<std::optional<QUuid>> {
        const auto link = DeepLinkRouter::parse(url);
        if (!link)
            return std::nullopt;
        return link->sideChatID();
    };
    // The delegate holds these callbacks before appState_ exists, so each one that uses it tests
    // it at the time of the call, and read() gives an empty snapshot until then.
    AppDelegateSession session{
        .read = [this]() -> std::optional<AppDelegateSession::Snapshot> {
            if (!appState_)
                return std::nullopt;
            return AppDelegateSession::Snapshot{appState_->token(), appState_->userID(), appState_->selectedChatID(),
                                                appState_->isConversationVisible()};
        },
        .reloadConversation =
            [this] {
                if (appState_)
                    appState_->incrementConversationReloadVersion();
            },
        .handleIncomingURL =
            [this](const QUrl& url) {
                // The dictation keyboard's links come first.
                if (appState_ && dictationLink(url))
                    return;
                // A sign-in that waits for its callback is asked before the general handler. This
                // step does not need appState_, so it works even before the state is there.
                if (NativeConnectionAuth::deliverCallback(url))
                    return;
                if (appState_)
                    appState_->handleIncomingURL(url);
            },
    };
    services.deleteDevice = [](QString path, QString bearer) {
        return deleteBinding(std::move(path), std::move(bearer));
    };
    services.registerDevice = [](std::optional<QString> previous, QString push, QString token) {
        return registerBinding(std::move(previous), std::move(push), std::move(token));
    };
    delegate_ = new AppDelegate(std::move(session), std::move(services), this);
    connect(notifications_, &DesktopNotificationCenter::activated, delegate_, &AppDelegate::didReceive);

    // The main chat talks to the shared client; the client outlives it, so the store only borrows it.
    store_ = new ConversationStore(
        std::shared_ptr<ConversationClient>(std::shared_ptr<void>(), &ConversationAPI::shared()), [](const QString&) {},
        Clock::system(), this);

    // Comes before AppState is made, because the analytics callbacks and
    // configureAnalyticsIdentity() further down reach the client configured here.
    configureAnalytics();
    // This device's notification permission is the application's own, kept in its settings.
    if (services_.settings) {
        permission_ = new DesktopNotificationPermission(services_.settings, this);
        DesktopNotificationPermission::install(permission_);
    } else {
        permission_ = &DesktopNotificationPermission::shared();
    }

    // The app-wide state: the session from the keychain, flags from the settings.
    AppStateServices stateServices;
    stateServices.keychain = services_.keychain;
    stateServices.defaults = &settings();
    stateServices.stopCallPlayback = [] { CallsFeature::playback().stop(true); };
    stateServices.resetConnectionStore = [] { ConnectionsFeature::store().reset(); };
    // Made before AppState, whose sign-out callback needs it, and attached to that state once it
    // exists. There is no member for it: makeChat(), dictationLink() and the settings hooks find
    // it with findChild(), so its parent must stay this object.
    auto* dictation = new DictationIntegration(&settings(), this);
    stateServices.quilletSignOut = [dictation = QPointer<DictationIntegration>(dictation)] {
        if (dictation)
            dictation->model().signOut();
    };
    // The share program sends to the backend this run talks to: production, or the local stand-in.
    stateServices.productionBaseURL = APIClient::shared().baseURL();
    // Super properties go to the client directly, so they are dropped when analytics was not
    // configured and client() is null.
    stateServices.analytics = AppStateAnalytics{
        .registerSuperProperties =
            [](const AnalyticsJSONValue::Object& properties) {
                if (AnalyticsSink* client = Analytics::client())
                    client->registerProperties(properties);
            },
        .identify = [](const QUuid& user) { Analytics::identify(user); },
        .reset = [] { Analytics::reset(); },
    };
    appState_ = new AppState(std::move(stateServices), this);
    // Call recordings: the calls screen, and a player that yields to live voice.
    CallsFeature::install();
    // The player asks for the call's state whenever it needs it, so it keeps no copy that could go
    // stale. The call reaches the player through the callback set next.
    CallsFeature::playback().setNeighbours({.liveVoiceState = [] { return ConversationLiveVoice::shared().state(); }});
    // A call takes the audio: a playing recording stops before the microphone opens.
    ConversationLiveVoice::shared().setStopCallPlayback([] { CallsFeature::playback().stop(false); });
    // The signal connected below reports only later changes, so the present status has to be set
    // by hand once.
    appState_->setNotificationStatus(permission_->status());
    connect(permission_, &DesktopNotificationPermission::statusChanged, appState_, &AppState::setNotificationStatus);
    appState_->configureAnalyticsIdentity();
    // Needs appState_, since the handlers capture a guarded pointer to it at this moment.
    installClientHandlers();
    dictation->attach(appState_);

    // The window's actions hold this guarded pointer, so an access check or sign-out that comes
    // after the state has gone does nothing.
    QPointer<AppState> state(appState_);
    window_ = std::make_unique<TessaryWindow>(TessaryWindow::Actions{
        .checkAccess = [state] { return checkAccess(state); },
        .signOut =
            [state] {
                if (state)
                    state->signOut();
            },
        .makeContent = [this](QWidget* parent) -> QWidget* { return makeChat(parent); },
        .makeOnboarding = [this](QWidget* parent) -> QWidget* {
            return new OnboardingFlowView(AccountScreenServices{.appState = appState_,
                                                                .accounts = &AccountAPI::shared(),
                                                                .permission = permission_},
                                          parent);
        },
    });
    // Kept alive by its parent alone; phaseChanged() looks it up with findChild() when the
    // application goes to the background.
    new QuilletIntegration(window_.get(), appState_, &dictation->model(), &dictation->desktop(), this);
    // Vault request links, from the chat or from outside, open their one-time form.
    new VaultRequestPresenter(appState_, window_.get(), this);
    delegate_->buildMenu(window_->menuBar());
    windowHost_ = new DesktopWindowHost(window_.get(), &settings(), this);
    connect(traits_, &ThemeTraitsSource::traitsChanged, window_.get(), &TessaryWindow::themeChanged);
    // The traits source was started earlier, before this connection existed, so the current theme
    // is applied once by hand.
    window_->themeChanged();

    // By now the session callbacks find appState_, and the window and its menu exist for whatever
    // the launch delivers.
    delegate_->finishLaunching();

    companion_ = new FennickController(&settings(), companionSources(), this);
    // The features are registered before updateWindow() runs at the end, because that call can
    // switch the window to the content root, whose screens look them up.
    ConnectionsFeature::install();
    installPhoneContacts();
    ContactsFeature::install();
    GoogleFeature::install();
    NotesFeature::install();
    ScheduledFeature::install();
    EmailFeature::install();
    // The token is read on each request for it, so a new sign-in is seen without installing the
    // feature again.
    SmsFeature::install(ConnectionsFeature::store(),
                        [state = QPointer<AppState>(appState_)] { return state ? state->token() : std::nullopt; });
    // The first service with the given provider wins; an unknown provider gives nullptr and so no
    // page.
    WorktoolsFeature::install([](const QString& provider, QWidget* parent) -> QWidget* {
        for (const ConnectionService& service : ConnectionService::others())
            if (service.provider == provider)
                return ConnectionsFeature::connectionPage(service, false, parent);
        return nullptr;
    });
    // The launch screen names and tints an app from the connector catalogue; the notes screens show the
    // connection page of their provider.
    NativeMiniAppLaunchScreen::setCatalogue([](const QString& id) -> std::optional<ConnectorPresentation> {
        // The catalogue is read at each lookup, so entries that arrive after this start-up are
        // found too. The entry is copied into the result, as the catalogue itself may change
        // later.
        const ConnectorCatalog& catalogue = ConnectionsFeature::store().presentation();
        const auto found = catalogue.find(id);
        return found == catalogue.end() ? std::nullopt : std::optional(found->second);
    });
    // The account's file library, opened from its launcher tile.
    FeatureScreens::add(
        FeatureScreen::files,
        [state = QPointer<AppState>(appState_)](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
            NativeFilesView* view =
                FilesScreen::make(FilesAPI::shared(), state, context.onAsk, Clock::system(), parent);
            // The session is looked up at each call, because the view need not stand inside a mini
            // app. Without a session it counts as presented.
            view->setPresented([view] {
                const NativeMiniAppSession* session = NativeMiniAppSession::of(view);
                return !session || session->isPresented();
            });
            return view;
        });
    // The account's shared browser, opened from its launcher tile; an opened browser shows in the chat's live sheet.
    FeatureScreens::add(
        FeatureScreen::personalBrowser,
        [state = QPointer<AppState>(appState_)](const FeatureScreenContext&, QWidget* parent) -> QWidget* {
            // The callback receives the widget that asks as its anchor, and the live sheet is
            // presented over that one. It carries the guarded state along, since it can run long
            // after this setup.
            auto* view = PersonalBrowserScreen::page(
                PersonalBrowserAPI::shared(), state,
                [state](QWidget* anchor, const QString& browserID) -> QWidget* {
                    return ConversationBrowserScreen::present(anchor, state, browserID);
                },
                parent);
            // The same rule as for the files view: a view outside a mini app session counts as
            // presented.
            view->store().presented = [view] {
                const NativeMiniAppSession* session = NativeMiniAppSession::of(view);
                return !session || session->isPresented();
            };
            return view;
        });
    NativeNotesConnectionSheet::setPageBuilder([](const ConnectionService& service, QWidget* parent) {
        return ConnectionsFeature::connectionPage(service, false, parent);
    });
    // The finance screens' connection sheet: the provider's page, and the app-wide statuses kept fresh while it shows.
    NativeFinanceConnectionSheet::setServices(
        {.page = [](const ConnectionService& service,
                    QWidget* parent) { return ConnectionsFeature::connectionPage(service, false, parent); },
         .refresh = [](const std::optional<QString>& token) { ConnectionsFeature::store().refresh(token); }});
    // Natural payments; a movement whose outcome is unknown is remembered beside the settings.
    MoneyFeature::install(QFileInfo(settings().fileName()).absolutePath()
                          + QStringLiteral("/natural-money-pending.json"));
    MoneyFeature::installLink(ConnectionsFeature::store());
    TravelFeature::install();
    VaultFeature::install(ConnectionsFeature::store());
    // The host comes first, because the feature is installed with the engine that the host owns.
    health_ = new HealthSyncHost(*appState_, settings(), this);
    HealthFeature::install(health_->engine());
    ConnectionsFeature::setHealthPage([](std::function<void()> done, QWidget* parent) {
        return HealthFeature::appleHealthScreen(false, std::move(done), parent);
    });
    // Both hooks hold guarded pointers and return nullptr once their object is gone. The
    // vocabulary is left unset, which selects the application's one client.
    SettingsRoutes::install(
        {.companionRow = [companion = QPointer<FennickController>(companion_)](QWidget* parent) -> QWidget* {
             return companion ? new FennickSettings(companion, parent) : nullptr;
         },
         .dictation = [dictation = QPointer<DictationIntegration>(findChild<DictationIntegration*>())](
                          SettingsDestination destination, QWidget* parent) -> QWidget* {
             if (!dictation)
                 return nullptr;
             return quilletSettingsPage(destination, &dictation->model(), &dictation->desktop(), parent);
         }});
    // A call's state drives the companion's avatar and holds the startup cover back.
    const ConversationLiveVoice* voice = &ConversationLiveVoice::shared();
    // The call's state and the store's changes also matter to the window, so they go through this
    // object's sourcesChanged(). Speaking and activity content go straight to the companion,
    // because updateWindow() reads neither.
    connect(voice, &ConversationLiveVoice::stateChanged, this, &TessaryApp::sourcesChanged);
    connect(voice, &ConversationLiveVoice::speakingChanged, companion_, &FennickController::sourcesChanged);
    connect(voice, &ConversationLiveVoice::activityContentChanged, companion_, &FennickController::sourcesChanged);
    connect(store_, &ConversationStore::changed, this, &TessaryApp::sourcesChanged);
    // "tessaryhq://chat/voice" (the desktop action "Talk to Quibb") starts a call in the chat.
    new LiveVoiceRequestStarter(appState_, store_, ConversationLiveVoice::shared(), this);

    // The handling of a single field runs first and sourcesChanged() after it, for any field, so
    // that the window and the companion see the result. A new user ends the call and binds the
    // contacts to the new pair of token and user.
    connect(appState_, &AppState::didChange, this, [this](AppState::Field field) {
        if (field == AppState::Field::token)
            tokenChanged();
        else if (field == AppState::Field::userID) {
            ConversationLiveVoice::shared().end(false);
            PhoneContactsFeature::bind(appState_->token(), appState_->userID());
        } else if (field == AppState::Field::sessionLoaded)
            appState_->configureAnalyticsIdentity(); // the stored session is known only now
        sourcesChanged();
    });
    // Hidden and Suspended both fall through to background; an application that is merely without
    // focus is inactive.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        phaseChanged(s == Qt::ApplicationActive     ? Phase::active
                     : s == Qt::ApplicationInactive ? Phase::inactive
                                                    : Phase::background);
    });
    // Needs companion_ and the installed features, since the first set of inputs may already bring
    // up the content root.
    updateWindow();
    // The first access check of this launch.
    checkAccess(state);
}

// The parts refer to each other in a circle: the chat screens call the content view and the chats,
// and both are created after the factory that uses them. The shared holders `root` and `chats`
// break the circle. They start empty, are filled further down, and are tested at each use. Being
// guarded pointers, they also turn empty when their widget is destroyed.
QWidget* TessaryApp::makeChat(QWidget* parent)
{
    // The chat area under the root's navigation stack and mini apps: the main chat and every side
    // chat opened so far, with the chat list in a drawer from the leading edge.
    auto root = std::make_shared<QPointer<ContentView>>();
    auto chats = std::make_shared<QPointer<ConversationChats>>();
    // Until the content view exists the binding reads as closed, and a write to it is dropped.
    const KitBinding<bool> launchpad{
        [root] { return *root && (*root)->model().launchpadOpen(); },
        [root](const bool& open) {
            if (*root)
                (*root)->model().setLaunchpadOpen(open);
        },
    };
    // Builds the screen of one chat; an empty chatID stands for the main chat. It is kept and
    // called later, whenever a chat needs its screen, so it captures the holders and not the
    // widgets.
    auto screens = [this, root, chats](ConversationStore* store, std::optional<QUuid> chatID,
                                       QWidget* host) -> QWidget* {
        ConversationView::Inputs in;
        in.appState = appState_;
        in.store = store;
        in.chatID = chatID;
        in.parsers.customMCPLaunch = [](const QUrl& url, AppEnvironment environment) {
            return CustomMCPLaunchLink::parse(url, environment);
        };
        // Created without an owner, because the view that will own it needs it as an input first.
        // The same goes for the companion port and the dictation model; all three are given to the
        // view after it is built.
        auto* voice = new ChatLiveVoicePort(ConversationLiveVoice::shared(), store);
        in.voice = voice;
        // The companion follows the main chat only.
        ChatCompanionPort* companion = companion_ && !chatID ? new ChatCompanionPort(*companion_, *store) : nullptr;
        in.companion = companion;
        in.effects.setLaunchpadOpen = [root](bool open) {
            if (*root)
                (*root)->model().setLaunchpadOpen(open);
        };
        in.effects.openMiniApp = [root](const NativeConnectorDestination& destination) {
            if (*root)
                (*root)->model().openFromChat(destination);
        };
        // The task is started and not awaited, so the chat does not wait for the preferences.
        in.effects.refreshAssistantPreferences = [state = QPointer<AppState>(appState_)] {
            refreshAssistantPreferences(state);
        };
        in.effects.openChats = [chats] {
            if (*chats)
                (*chats)->openDrawer();
        };
        // Call links opened in the chat: a short link is resolved here, the call sheet covers the chat.
        in.network.resolveShortCallLink = [](QUrl url) { return CallsFeature::resolveShortCallLink(std::move(url)); };
        // Vault request and set-up links show as cards with their previews.
        in.network.linkPreview = [](QUrl url, CancellationToken cancel) {
            return VaultrequestFeature::linkPreview(std::move(url), std::move(cancel));
        };
        QPointer<AppState> state(appState_);
        in.presenters.launchpad = [root](QWidget* parent) {
            return ConnectionsFeature::launcher(
                [root](const NativeConnectorDestination& destination) {
                    if (*root)
                        (*root)->model().openFromChat(destination);
                },
                parent);
        };
        // A set-up link lands on its connector's page, the assistant's number or its mailbox settings.
        in.presenters.setupSheet = [this, store](const NativeSetupLink& link, std::function<void()>) -> QWidget* {
            // Has no parent here, so whoever receives the sheet decides its lifetime. The
            // environment, layout and page all hang under it and go with it.
            auto* holder = new QWidget;
            auto* environment = new ScreenEnvironment(appState_, store, {}, holder);
            // Installed before the set-up page is built, so that screens created under the holder
            // can read the session and this chat's store from it.
            environment->install(holder);
            auto* layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            // The factory is looked up when the page is wanted and not when the sheet is built. If
            // no e-mail settings screen is registered, a placeholder page stands in.
            const auto mailbox = [](QWidget* parent) -> QWidget* {
                if (const FeatureScreens::Factory* settings = FeatureScreens::find(FeatureScreen::emailSettings))
                    return (*settings)(FeatureScreenContext{}, parent);
                return new PendingScreen(PendingScreen::unavailableText(), parent);
            };
            const auto sms = [](QWidget* parent) -> QWidget* { return SmsFeature::connectionPage(parent); };
            layout->addWidget(ConnectionsFeature::connectionSetup(link, appState_, sms, mailbox, holder));
            return holder;
        };
        in.presenters.callCover = [state](const ConversationCallDestination& destination, std::function<void()> done) {
            CallsServices services;
            services.appState = state;
            return CallsFeature::callCover(destination, std::move(done), std::move(services));
        };
        // Stays null when there is no dictation integration; the chat then gets no model, and the
        // adoption below is skipped.
        ConversationDictationModel* dictation = nullptr;
        if (auto* integration = findChild<DictationIntegration*>())
            in.dictationModel = dictation = integration->makeComposerDictation(chatID, nullptr);
        auto* chat = new ConversationView(std::move(in), host);
        // The inputs were moved into the view, but the local pointers still name the same objects.
        // Giving them the chat as parent makes each port go when its chat goes.
        voice->setParent(chat);
        if (dictation)
            dictation->setParent(chat);
        if (companion)
            companion->setParent(chat);
        // A chat built while the launchpad is open must start with that flag; the connection at
        // the end of makeChat() reports just later changes to it.
        if (*root)
            chat->setLaunchpadOpen((*root)->model().launchpadOpen());
        return chat;
    };
    // Gives each side chat a client of its own bound to its id, while the main chat uses the
    // shared one. The coroutine waits for nothing and finishes as soon as it is called.
    ConversationChatsModel::ClientFactory clients =
        [](QUuid chatID) -> QCoro::Task<std::shared_ptr<ConversationClient>> {
        co_return std::shared_ptr<ConversationClient>(ConversationAPI::forChat(APIClient::shared(), chatID));
    };

    auto* drawer = new InteractiveLeadingDrawer;
    // Parented to the drawer although it also supplies the drawer's content, so the two share one
    // lifetime.
    auto* area = new ConversationChats(appState_, store_, SideChatAPI::shared(), std::move(clients), launchpad,
                                       std::move(screens), drawer);
    *chats = area;
    drawer->setContent(area->content());
    drawer->setDrawer(area->drawer());
    drawer->setToggleShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Two directions: opening or closing by gesture or shortcut is reported to the chats, and
    // changes of the chats' model are carried back to the drawer.
    connect(drawer, &InteractiveLeadingDrawer::openChanged, area, &ConversationChats::setDrawerOpen);
    connect(area, &ConversationChats::drawerStateChanged, drawer, [drawer, area] {
        drawer->setBusy(area->model().chatsBusy());
        drawer->setOpen(area->model().showsChats());
    });

    auto* content = new ContentView(appState_, store_, &ConnectionsFeature::store(), drawer, parent);
    *root = content;
    // Runs on any change of the content model, not just of the launchpad, and passes the current
    // flag to the chat screens built so far. Side chats that are not in front get it too, so they
    // are right when selected.
    connect(&content->model(), &ContentViewModel::changed, area, [area, content] {
        const bool open = content->model().launchpadOpen();
        for (auto* chat : area->content()->findChildren<ConversationView*>())
            chat->setLaunchpadOpen(open);
    });
    return content;
}

void TessaryApp::configureAnalytics()
{
    // Analytics goes only where this run's settings send it; without them it stays off.
    const auto ingestion = AnalyticsIngestionSettings::fromEnvironment();
    // Without ingestion settings no client is created, which is why code elsewhere tests
    // Analytics::client() before using it.
    if (!ingestion)
        return;
    const QString defaultsPath = services_.settings ? services_.settings->fileName() : QString();
    // Captures two locals by reference, so the factory must be run before configure() returns and
    // must not be stored.
    Analytics::configure([&ingestion, &defaultsPath] {
        PostHogBatchClient::Options options;
        options.projectToken = ingestion->projectKey;
        options.ingestionBaseURL = ingestion->baseURL;
        options.defaultsPath = defaultsPath;
        options.monitorNetwork = true;
        return std::make_unique<PostHogBatchClient>(std::move(options));
    });
}

// The shared client is not owned by this object and may keep the handlers longer than the state
// lives, hence the guarded pointer. The client passes the token of the request that failed, which
// the handlers compare with the current one.
void TessaryApp::installClientHandlers()
{
    QPointer<AppState> state(appState_);
    APIClient::shared().setUserSessionInvalidationHandler(
        [state](QString token) { return sessionInvalid(state, token); });
    APIClient::shared().setAccessDeniedHandler([state](QString token) { return accessDenied(state, token); });
}

// The companion reads the session through these callbacks and not from a copy, so it sees the
// values of the moment. Once the state is gone they answer with false, an empty optional, an empty
// name or an invalid colour.
FennickController::Sources TessaryApp::companionSources()
{
    QPointer<AppState> state(appState_);
    FennickController::Sources s;
    s.token = [state] { return state ? state->token() : std::nullopt; };
    s.hasCompletedOnboarding = [state] { return state && state->hasCompletedOnboarding(); };
    s.accessAllowed = [state] { return state ? state->accessAllowed() : std::nullopt; };
    s.isConversationVisible = [state] { return state && state->isConversationVisible(); };
    s.previewsEnabled = [state] { return state && state->quibbNotificationPreviewsEnabled(); };
    s.assistantName = [state] { return state ? state->assistantPreferences().name : QString(); };
    s.assistantTint = [state] { return state ? state->assistantPreferences().tint() : QColor(); };
    s.handleIncomingURL = [state](const QUrl& url) {
        if (state)
            state->handleIncomingURL(url);
    };
    s.applicationActive = [] { return qGuiApp->applicationState() == Qt::ApplicationActive; };
    // An inactive application is neither active nor in the background, so both this and the
    // callback above can be false at once.
    s.applicationInBackground = [] {
        return qGuiApp->applicationState() == Qt::ApplicationHidden
               || qGuiApp->applicationState() == Qt::ApplicationSuspended;
    };
    s.activateWindow = [this] { show(); };
    // Collects the call's state and its activity content anew for each request, so that the two
    // belong to the same moment.
    s.liveCall = [] {
        const ConversationLiveVoice& voice = ConversationLiveVoice::shared();
        const VoiceActivityAttributes::ContentState& content = voice.activityContent();
        return FennickController::LiveCall{.state = voice.state(),
                                           .speaking = voice.speaking(),
                                           .label = content.label,
                                           .reaction = content.reaction,
                                           .reconnecting = content.reconnecting};
    };
    return s;
}

// Called when the content root appears and each time the application becomes active with that root
// showing. It passes the selected chat of that moment, empty for the main chat.
void TessaryApp::connectCompanion()
{
    companion_->connect(FennickController::storeOf(*store_), appState_->selectedChatID());
}

// The window goes first, because updateWindow() may connect the companion, and the companion
// should then look at its sources with that connection in place.
void TessaryApp::sourcesChanged()
{
    updateWindow();
    companion_->sourcesChanged();
}

// Gathers one complete set of inputs from the state, the store, the theme and the call, so that
// the window decides on its root from values read together and not from single signals.
void TessaryApp::updateWindow()
{
    TessaryWindow::Inputs in;
    in.sessionLoaded = appState_->sessionLoaded();
    in.token = appState_->token();
    in.accessAllowed = appState_->accessAllowed();
    in.accessError = appState_->accessError();
    in.hasCompletedOnboarding = appState_->hasCompletedOnboarding();
    in.assistantAppearanceKnown = appState_->assistantAppearanceKnown();
    in.assistantTint = appState_->assistantPreferences().tint();
    in.reduceMotion = Theme::traits().reduceMotion;
    in.hasPresentedHistory = store_->hasPresentedHistory();
    in.liveVoiceRequestToken = appState_->liveVoiceRequestToken();
    in.liveVoiceIdle = ConversationLiveVoice::shared().state() == ConversationLiveVoice::State::idle;
    in.mainChatSelected = !appState_->selectedChatID();
    in.storeErrorMessage = store_->errorMessage();
    // Many signals lead here without changing anything the window reads; equal inputs stop at this
    // point.
    if (in == window_->inputs())
        return;
    // Has to be read before setInputs(), which can switch the root. Going from onboarding to
    // content connects the companion once; a later change with content on both sides does not
    // connect it again.
    const bool contentShown = window_->root() == RootFlow::Root::content;
    window_->setInputs(in);
    // The chat stands where the content root shows; it binds the companion each time it appears.
    if (!contentShown && window_->root() == RootFlow::Root::content)
        connectCompanion();
}

void TessaryApp::installPhoneContacts()
{
    // The store is made only once an account is signed in; start-up reads nothing of the address book.
    PhoneContactsFeature::install(settings());
    ConnectionsFeature::installDeviceContacts({
        .status = []() -> std::optional<DeviceSyncStatus> {
            // started() is asked first, so sync() is not reached, and no store is needed, before
            // an account has signed in. An empty result means that there is no status to show.
            if (!PhoneContactsFeature::started() || !PhoneContactsFeature::sync().status())
                return std::nullopt;
            const PhoneContactStatus& status = *PhoneContactsFeature::sync().status();
            return DeviceSyncStatus{status.connected, int(status.count)};
        },
        .page =
            [state = QPointer<AppState>(appState_)](QWidget* parent) {
                // The assistant's name is passed as a callback, so the page can pick up a name
                // that arrives after it was opened.
                return PhoneContactsFeature::screen(
                    [state] { return state ? state->assistantPreferences().name : QString(); }, parent);
            },
        .watch = [](QObject* context,
                    std::function<void()> changed) { PhoneContactsFeature::watch(context, std::move(changed)); },
        .sync = [] { PhoneContactsFeature::syncNow(); },
        .disconnect = []() -> QCoro::Task<bool> { return PhoneContactsFeature::sync().disconnect(); },
    });
}

// Runs for a sign-in as well as a sign-out. Without a token the contacts are bound to no session,
// the call ends and the chat store is emptied; the push registration is then brought up to date
// with the new state.
void TessaryApp::tokenChanged()
{
    PhoneContactsFeature::bind(appState_->token(), appState_->userID());
    // A call never outlives the account it was made under.
    ConversationLiveVoice::shared().end(false);
    // A session that ended leaves nothing of its chat behind.
    if (!appState_->token())
        store_->reset();
    delegate_->refreshPushRegistration();
    // Access is checked again for every new session.
    checkAccess(QPointer<AppState>(appState_));
}

void TessaryApp::phaseChanged(Phase phase)
{
    // The reactions depend on the step from the old phase to the new one, so they are worked out
    // before phase_ is overwritten.
    const PhaseReactions r = reactionsTo(phase_, phase);
    phase_ = phase;
    if (r.stampBackground) {
        appState_->setChatBackgroundedAt(QDateTime::currentDateTimeUtc());
        // Asks for the queued events to be sent now, since the application may not run much longer
        // once it is in the background.
        if (AnalyticsSink* analytics = Analytics::client())
            analytics->requestFlush();
        ConversationLiveVoice::shared().handleBackground();
        if (auto* quillet = findChild<QuilletIntegration*>())
            quillet->sceneEnteredBackground();
    }
    if (r.becameActive) {
        // A call being set up, running or ending keeps the chat the user was in.
        const bool keepSelection = ConversationLiveVoice::shared().state() != ConversationLiveVoice::State::idle;
        appState_->sceneDidBecomeActive(QDateTime::currentDateTimeUtc(), keepSelection);
        delegate_->refreshPushRegistration();
        // Started and not awaited: the companion and the health sync below go on without waiting
        // for the access answer.
        checkAccessThenSyncContacts(QPointer<AppState>(appState_));
        // Binds the companion again to the chat selected now, but only where a chat stands. On
        // other roots updateWindow() does it when the content appears.
        if (window_->root() == RootFlow::Root::content)
            connectCompanion();
        if (health_)
            health_->becameActive();
    }
}

// The first handler that recognises the link takes it, in the same order as for links that come
// through the delegate. Here appState_ is used without a test, so the constructor must have
// finished.
void TessaryApp::openURL(const QUrl& url)
{
    if (dictationLink(url))
        return;
    // A provider sign-in's end goes to the sign-in that waits for it.
    if (NativeConnectionAuth::deliverCallback(url))
        return;
    appState_->handleIncomingURL(url);
}

// Depends on its two arguments alone. Active to inactive sets just reloadHomeWidget; active to
// background sets that and stampBackground; inactive to background sets just stampBackground;
// anything to active sets just becameActive.
TessaryApp::PhaseReactions TessaryApp::reactionsTo(Phase from, Phase to)
{
    PhaseReactions r;
    r.reloadHomeWidget = from == Phase::active && to != Phase::active;
    r.stampBackground = to == Phase::background;
    r.becameActive = to == Phase::active;
    return r;
}

// Builds a list to compare, so that a change in any of the four values shows. Unknown access and
// refused access both read "false": token "t", no user, unknown access and finished onboarding
// give "t", an empty text, "false" and "true".
QStringList TessaryApp::dictationBindingKey(const std::optional<QString>& token, const std::optional<QUuid>& userID,
                                            std::optional<bool> accessAllowed, bool hasCompletedOnboarding)
{
    return {token.value_or(QString()), userID ? userID->toString(QUuid::WithoutBraces).toUpper() : QString(),
            accessAllowed == std::optional<bool>(true) ? QStringLiteral("true") : QStringLiteral("false"),
            hasCompletedOnboarding ? QStringLiteral("true") : QStringLiteral("false")};
}

QString TessaryApp::accountSyncKey(const std::optional<QString>& token, const std::optional<QUuid>& userID)
{
    // The key carries a hash and not the token itself. With neither token nor user it is "0-". Qt
    // does not promise the same hash in each of its versions, so the key suits comparisons within
    // a run and not storage.
    const size_t hash = token ? qHash(*token) : 0;
    return QString::number(hash) + QLatin1Char('-')
           + (userID ? userID->toString(QUuid::WithoutBraces).toUpper() : QString());
}

// A true result means that the link was consumed and must go no further. It dereferences
// appState_, so callers must make sure that the state exists.
bool TessaryApp::dictationLink(const QUrl& url)
{
    auto* dictation = findChild<DictationIntegration*>();
    return QuilletIntegration::handleURL(url, *appState_, dictation ? &dictation->model() : nullptr);
}

TessaryApp::~TessaryApp()
{
    // The window goes before the child objects; nothing may reach it from their last signals.
    store_->disconnect(this);
    // Cuts the connections to this object, lambdas with it as context included, so that changes
    // during the teardown no longer run updateWindow() on a window that is going.
    appState_->disconnect(this);
    // It works on the window, and as a child object it would otherwise outlive it, so it is
    // deleted here first.
    delete windowHost_;
    windowHost_ = nullptr;
    // Hidden first, as a quit closes the windows while its loop still runs: what the screens do as they
    // hide then finds a whole window, not one half torn down. The sheets over it go before it.
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (shown != window_.get() && shown->isVisible() && heldBy(shown, window_.get()))
            shown->hide();
    // Comes after the sheets and before the reset, while the parent links that heldBy() follows
    // are still whole.
    window_->hide();
    // The screens inside use the state, the store and the features, so the window is destroyed
    // while those child objects still exist.
    window_.reset();
    // Only a permission object of our own was installed, and it is a child of this object. It is
    // taken out of the shared place before QObject's destructor frees it.
    if (services_.settings)
        DesktopNotificationPermission::install(nullptr);
    // The uploader finishes what it was handed; the queue on disk keeps what was not sent.
    Analytics::shutdown();
}

// Serves the start of the application and also the companion, which calls it through its
// activateWindow source. The window is shown first, since a hidden one cannot take the focus.
void TessaryApp::show()
{
    window_->show();
    window_->activateWindow();
}

} // namespace tessary
