/*
 * Builds the connection screens around a single store and keeps them in step with the signed-in
 * account. Builders look up the application state from the parent widget, give the screen a
 * function that returns the current token, and reset or reload the screen when the token changes.
 * The launcher can be built before it has a place in the window, so it repeats that lookup until
 * it succeeds. The address-book functions and the health page are supplied through setters, which
 * have to run before the screens that use them open. Provider pages opened from the list,
 * launcher, store, sheet, set-up link and router all go through `connectionPage`.
 */
#include "Tessary/features/connections/ConnectionsFeature.h"

#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/CustomMCPAPI.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/features/connections/ConnectionScreens.h"
#include "Tessary/features/connections/ConnectorIconSource.h"
#include "Tessary/features/connections/ConnectionDetailStore.h"
#include "Tessary/features/connections/NativeLauncherModel.h"
#include "Tessary/features/connections/ui/ConnectionSheet.h"
#include "Tessary/features/connections/ui/NativeConnectorStoreView.h"
#include "Tessary/features/connections/ui/NativeLauncherView.h"
#include "Tessary/features/connections/ui/ConnectionDetailView.h"
#include "Tessary/features/connections/ui/NativeConnectionSetupView.h"
#include "Tessary/features/connections/ui/NativeConnectionsView.h"
#include "Tessary/features/connections/NativeCustomMCPModel.h"
#include "Tessary/features/connections/ui/NativeCustomMCPView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <utility>

namespace tessary::ConnectionsFeature {

namespace {

// The catalogue cache is the user's alone: the settings file is kept at 0600.
QSettings& privateSettings()
{
    // Set up once, on the first call, and never deleted, so the returned reference stays valid
    // until the process ends.
    static QSettings* settings = [] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        PrivateFiles::makeFolder(folder);
        const QString path = folder + QStringLiteral("/connections.ini");
        // Made 0600 before the settings write it: their atomic saves keep the file's mode.
        if (!QFile::exists(path))
            PrivateFiles::write(path, QByteArray());
        // Runs for a file from an earlier launch too, so wider permissions on it are narrowed
        // before QSettings opens it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return new QSettings(path, QSettings::IniFormat);
    }();
    return *settings;
}

// The state is looked up once, here, so `parent` must already sit where it can be found; if none
// is found now, the function returns no token for good. The token itself is read on each call, and
// there is none once the state has been destroyed.
std::function<std::optional<QString>()> tokenOf(const QWidget* parent)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    return [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; };
}

// Runs `then` with the state once the widget sits under the chat root: at once when it already does,
// otherwise on its first show there.
void whenInEnvironment(QWidget* widget, std::function<void(AppState*)> then)
{
    // A child of the widget, so if the widget dies before it ever reaches the chat root, the
    // watcher goes with it and `then` never runs.
    class Watcher : public QObject {
    public:
        Watcher(QWidget* widget, std::function<void(AppState*)> then) : QObject(widget), then_(std::move(then))
        {
            widget->installEventFilter(this);
        }
        bool tryNow(QWidget* widget)
        {
            const ScreenEnvironment* env = ScreenEnvironment::of(widget);
            if (!env || !env->appState())
                return false;
            // Removed before `then_` runs, so a show or reparenting caused by `then_` cannot start
            // it a second time.
            widget->removeEventFilter(this);
            then_(env->appState());
            // Not a plain delete, because this may be running inside the watcher's own
            // `eventFilter`.
            deleteLater();
            return true;
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // ParentChange reaches the widget only when its own parent changes. When an ancestor
            // is moved under the chat root instead, the Show event that follows is what triggers
            // the lookup.
            if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
                tryNow(static_cast<QWidget*>(watched));
            // The event is only observed; returning true would keep it from the widget.
            return false;
        }

    private:
        std::function<void(AppState*)> then_;
    };
    auto* watcher = new Watcher(widget, std::move(then));
    watcher->tryNow(widget);
}

} // namespace

NativeConnectionStore& store()
{
    // Never deleted, because screens and the icon source hold references to it.
    static NativeConnectionStore* made = new NativeConnectionStore(ConnectionsAPI::shared(), CustomMCPAPI::shared(),
                                                                   AssistantNumberAPI::shared(), privateSettings());
    return *made;
}

// The one slot for the address-book functions. Its members are empty until `installDeviceContacts`
// runs, so callers test a function before calling it.
static DeviceContacts& deviceContacts()
{
    static DeviceContacts installed;
    return installed;
}

void installDeviceContacts(DeviceContacts contacts)
{
    // Replaces the whole set at once. A list built earlier keeps the `status` function it was
    // given, while the other functions are looked up here when they are needed.
    deviceContacts() = std::move(contacts);
}

QWidget* connectionPage(const ConnectionService& service, bool reportsInitialLoad, QWidget* parent)
{
    // The address book brings its own page, which gets neither a detail store nor the token
    // handling below. Without an installed page, the service falls through to the ordinary one.
    if (service.provider == u"native-contacts" && deviceContacts().page)
        return deviceContacts().page(parent);
    ConnectionPageServices services{&store(), tokenOf(parent), {}};
    auto* view = ConnectionScreens::detail(new ConnectionDetailStore(service, services, reportsInitialLoad), parent);
    if (const ScreenEnvironment* env = ScreenEnvironment::of(parent); env && env->appState()) {
        QObject::connect(env->appState(), &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token) {
                // Cancelled first, so an operation begun for the previous account is stopped
                // before the connection is read for the new one.
                view->model().cancelOperation();
                view->model().loadConnection();
            }
        });
    }
    return view;
}

QWidget* connectionSetup(const NativeSetupLink& link, AppState* appState, std::function<QWidget*(QWidget*)> sms,
                         std::function<QWidget*(QWidget*)> mailbox, QWidget* parent)
{
    NativeConnectionSetupView::Pages pages{
        std::move(sms), std::move(mailbox),
        [](const ConnectionService& service, QWidget* holder) { return connectionPage(service, false, holder); }};
    return ConnectionScreens::setup(link, appState, store(), std::move(pages), parent);
}

QWidget* customMCPScreen(const std::optional<QUuid>& activeID, bool startSignIn, QWidget* parent)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    // The URL callback holds the state weakly: an address that arrives after the state is gone is
    // dropped.
    CustomMCPScreenServices services{&store().customMCP(), tokenOf(parent), {}, [state](const QUrl& url) {
                                         if (state)
                                             state->handleIncomingURL(url);
                                     }};
    auto* view = new NativeCustomMCPView(new NativeCustomMCPModel(activeID, startSignIn, services), parent);
    if (state) {
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token) {
                // The model has to learn of the new token before `autoSignIn` runs, or the sign-in
                // would start from the previous session's state.
                view->model().tokenChanged();
                view->model().autoSignIn();
            }
        });
    }
    return view;
}

namespace {
std::function<QWidget*(std::function<void()>, QWidget*)>& healthPage()
{
    // Empty until `setHealthPage` runs; the list's page factory then returns null for the health
    // service.
    static std::function<QWidget*(std::function<void()>, QWidget*)> page;
    return page;
}
} // namespace

void setHealthPage(std::function<QWidget*(std::function<void()> done, QWidget* parent)> page)
{
    healthPage() = std::move(page);
}

QWidget* connectionsList(QWidget* parent)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    NativeConnectionsListModel::Sources sources{
        &store(),
        [state] { return state ? state->assistantPreferences().name : QString(); },
        deviceContacts().status,
        {}};
    // The health page opens inside the list, not on the settings' stack: its "Done" closes it there.
    auto list = std::make_shared<QPointer<NativeConnectionsView>>();
    // The factory needs the list to close its page, but the list does not exist until this call
    // returns. The shared pointer is therefore captured empty and filled just after; it turns null
    // again when the list is destroyed.
    auto* view = ConnectionScreens::connectionsList(
        sources, tokenOf(parent),
        [list](const ConnectionService& service, QWidget* holder) -> QWidget* {
            if (service.provider == u"apple-health") {
                if (!healthPage())
                    return nullptr;
                return healthPage()(
                    [list] {
                        if (NativeConnectionsView* shown = *list)
                            shown->closeOpened();
                    },
                    holder);
            }
            return connectionPage(service, false, holder);
        },
        [](const std::optional<QUuid>& server, QWidget* holder) { return customMCPScreen(server, false, holder); },
        parent);
    *list = view;
    if (state) {
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token)
                view->refresh();
        });
    }
    // Only a change of what the list shows of the address book draws it again: connected, and how many.
    if (deviceContacts().watch && deviceContacts().status) {
        // Folds the status into one number: connected with 12 contacts gives 12, connected with
        // none gives 0, and disconnected or unknown gives -1. An empty address book thus still
        // differs from a disconnected one.
        const auto shownOf = [] {
            const auto status = deviceContacts().status();
            return status && status->connected ? qint64(status->count) : qint64(-1);
        };
        auto shown = std::make_shared<qint64>(shownOf());
        // Registered before `sync` is called below, so a change that pass announces is compared
        // with the value taken above.
        deviceContacts().watch(view, [view, shown, shownOf] {
            const qint64 now = shownOf();
            // The exchange stores the new value and compares the old one: 12 to 12 draws nothing,
            // while 12 to 13, or 12 to -1 on a disconnect, redraws once.
            if (std::exchange(*shown, now) != now)
                view->devicesChanged();
        });
    }
    // The list loading its summary runs the address book's pass.
    if (deviceContacts().sync)
        deviceContacts().sync();
    return view;
}

QWidget* launcher(std::function<void(const NativeConnectorDestination&)> onOpen, QWidget* parent)
{
    // The chat builds its launchpad before it joins the window: the state is looked up from where the grid
    // sits each time it is needed, not once at construction.
    auto where = std::make_shared<QPointer<QWidget>>(parent);
    // `where` starts as the parent and becomes the grid once that is made. After the grid is
    // destroyed it is null, and callers get no state, so no token and no user.
    auto stateOf = [where]() -> AppState* {
        const ScreenEnvironment* env = *where ? ScreenEnvironment::of(where->data()) : nullptr;
        return env ? env->appState() : nullptr;
    };
    auto* model = new NativeLauncherModel(store(), [stateOf]() -> std::optional<QString> {
        AppState* state = stateOf();
        return state ? state->token() : std::nullopt;
    });
    model->setDeviceDisconnect([](const ConnectionService& service) -> QCoro::Task<bool> {
        // `service` is a reference, so it is read before the first suspension; the caller's object
        // may be gone after a `co_await`. False is the answer for other services and when no
        // disconnect is installed.
        if (service.provider != u"native-contacts" || !deviceContacts().disconnect)
            co_return false;
        auto disconnecting = deviceContacts().disconnect();
        co_return co_await std::move(disconnecting);
    });
    // The next launch of the same account shows as many placeholders as it last showed tiles.
    model->rememberIn(&privateSettings(), [stateOf]() -> std::optional<QUuid> {
        AppState* state = stateOf();
        return state ? state->userID() : std::nullopt;
    });
    auto* view = new NativeLauncherView(
        model, ConnectorArtworkCache::shared(), std::move(onOpen),
        [](const ConnectionService& service, QWidget* holder) { return connectionPage(service, false, holder); },
        parent);
    *where = view;
    whenInEnvironment(view, [view](AppState* state) {
        view->setAssistantName(assistantName(state));
        followAssistantName(state, view, [view](const QString& name) { view->setAssistantName(name); });
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field != AppState::Field::token)
                return;
            // Another account: the search and every management step start over.
            view->searchField()->clear();
            view->searchField()->clearFocus();
            view->model().resetManagement();
            // Comes after the reset, so the read for the new account starts once the old account's
            // management steps are dropped.
            view->model().refreshConnections();
        });
    });
    return view;
}

void presentConnectionSheet(const QString& serviceID, QWidget* parent, std::function<void()> dismissed)
{
    const auto& all = ConnectionService::all();
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const ConnectionService& s) { return s.id == serviceID; });
    // `dismissed` is not called in this case, so a caller must not count on it for an id it has
    // not checked.
    if (found == all.end())
        return;
    auto* sheet = new ConnectionSheet(found->name, parent);
    // `open` below returns at once and the sheet outlives this function, so it deletes itself on
    // closing, together with the page parented to it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setPage(connectionPage(*found, false, sheet));
    QObject::connect(sheet, &QDialog::finished, sheet, [dismissed = std::move(dismissed)] {
        if (dismissed)
            dismissed();
    });
    sheet->open();
}

QWidget* connectorStore(QWidget* parent)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    auto* view = ConnectionScreens::connectorStore(
        store(), tokenOf(parent),
        [](const ConnectionService& service, QWidget* holder) { return connectionPage(service, false, holder); },
        [](QWidget* holder) { return customMCPScreen(std::nullopt, false, holder); }, parent);
    if (state) {
        // Covers account changes only; the first read was already started by
        // `ConnectionScreens::connectorStore`.
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token)
                view->tokenChanged();
        });
    }
    return view;
}

// Calling this creates the store, and with it the settings file. A second call would keep the same
// icon source but register the page again.
void install()
{
    // Lives as long as the application; icons read it while they paint.
    static auto* icons = new ConnectorIconSource(store(), ConnectorArtworkCache::shared());
    MiniAppIconArt::setSource(icons);
    FeatureScreens::add(FeatureScreen::connectionDetail,
                        [](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
                            // An id without a connector, or a connector without a service, gives
                            // no page.
                            const auto connector = NativeConnector::find(context.id);
                            const auto service = connector ? connector->service() : std::nullopt;
                            if (!service)
                                return nullptr;
                            // The router's page is the one that reports its initial load; the
                            // other callers here pass false.
                            return connectionPage(*service, true, parent);
                        });
}

} // namespace tessary::ConnectionsFeature
