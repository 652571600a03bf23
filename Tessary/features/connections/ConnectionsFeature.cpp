#include "Tessary/features/connections/ConnectionsFeature.h"

#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/CustomMCPAPI.h"
#include "Tessary/features/connections/ConnectorArtworkCache.h"
#include "Tessary/features/connections/ConnectorIconSource.h"
#include "Tessary/features/connections/NativeConnectionDetailModel.h"
#include "Tessary/features/connections/NativeLauncherModel.h"
#include "Tessary/features/connections/ui/NativeConnectorStoreView.h"
#include "Tessary/features/connections/ui/NativeLauncherView.h"
#include "Tessary/features/connections/ui/NativeConnectionDetailView.h"
#include "Tessary/features/connections/ui/NativeConnectionsView.h"
#include "Tessary/features/connections/NativeCustomMCPModel.h"
#include "Tessary/features/connections/ui/NativeCustomMCPView.h"
#include "Tessary/features/connections/ConnectorArtworkCache.h"
#include "Tessary/features/connections/NativeLauncherModel.h"
#include "Tessary/features/connections/ui/NativeLauncherView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

namespace tessary::ConnectionsFeature {

namespace {

// The catalogue cache is the user's alone: the settings file is kept at 0600.
QSettings& privateSettings()
{
    static QSettings* settings = [] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        PrivateFiles::makeFolder(folder);
        const QString path = folder + QStringLiteral("/connections.ini");
        // Made 0600 before the settings write it: their atomic saves keep the file's mode.
        if (!QFile::exists(path))
            PrivateFiles::write(path, QByteArray());
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return new QSettings(path, QSettings::IniFormat);
    }();
    return *settings;
}

std::function<std::optional<QString>()> tokenOf(const QWidget* parent)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(parent);
    QPointer<AppState> state(env ? env->appState() : nullptr);
    return [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; };
}

} // namespace

NativeConnectionStore& store()
{
    static NativeConnectionStore* made
        = new NativeConnectionStore(ConnectionsAPI::shared(), CustomMCPAPI::shared(), privateSettings());
    return *made;
}

QWidget* connectionPage(const ConnectionService& service, bool reportsInitialLoad, QWidget* parent)
{
    ConnectionPageServices services{&store(), tokenOf(parent), {}};
    auto* view = new NativeConnectionDetailView(new NativeConnectionDetailModel(service, services, reportsInitialLoad), parent);
    if (const ScreenEnvironment* env = ScreenEnvironment::of(parent); env && env->appState()) {
        QObject::connect(env->appState(), &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token) {
                view->model().cancelOperation();
                view->reload();
            }
        });
    }
    return view;
}

QWidget* connectionsList(QWidget* parent)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(parent);
    QPointer<AppState> state(env ? env->appState() : nullptr);
    NativeConnectionsListModel::Sources sources{
        &store(), [state] { return state ? state->assistantPreferences().name : QString(); }, {}, {}};
    auto* view = new NativeConnectionsView(
        sources, tokenOf(parent),
        [](const ConnectionService& service, QWidget* holder) { return connectionPage(service, false, holder); }, parent);
    if (state) {
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token)
                view->refresh();
        });
    }
    return view;
}

QWidget* customMCPScreen(const std::optional<QUuid>& activeID, bool startSignIn, QWidget* parent)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(parent);
    QPointer<AppState> state(env ? env->appState() : nullptr);
    CustomMCPScreenServices services{&store().customMCP(), tokenOf(parent), {}, [state](const QUrl& url) {
                                         if (state)
                                             state->handleIncomingURL(url);
                                     }};
    auto* view = new NativeCustomMCPView(new NativeCustomMCPModel(activeID, startSignIn, services), parent);
    if (state) {
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token) {
                view->model().tokenChanged();
                view->model().autoSignIn();
            }
        });
    }
    return view;
}

QWidget* launcher(std::function<void(const NativeConnectorDestination&)> onOpen, QWidget* parent)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(parent);
    QPointer<AppState> state(env ? env->appState() : nullptr);
    auto* model = new NativeLauncherModel(store(), tokenOf(parent));
    // The next launch of the same account shows as many placeholders as it last showed tiles.
    model->rememberIn(&privateSettings(), [state]() -> std::optional<QUuid> {
        return state ? state->userID() : std::nullopt;
    });
    auto* view = new NativeLauncherView(
        model, ConnectorArtworkCache::shared(), std::move(onOpen),
        [](const ConnectionService& service, QWidget* holder) { return connectionPage(service, false, holder); }, parent);
    if (state) {
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field != AppState::Field::token)
                return;
            // Another account: the search and every management step start over.
            view->searchField()->clear();
            view->searchField()->clearFocus();
            view->model().resetManagement();
            view->model().refreshConnections();
        });
    }
    return view;
}

QWidget* connectorStore(QWidget* parent)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(parent);
    QPointer<AppState> state(env ? env->appState() : nullptr);
    auto* view = new NativeConnectorStoreView(
        store(), tokenOf(parent),
        [](const ConnectionService& service, QWidget* holder) { return connectionPage(service, false, holder); },
        [](QWidget* holder) { return customMCPScreen(std::nullopt, false, holder); }, parent);
    if (state) {
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token)
                view->tokenChanged();
        });
    }
    return view;
}

void install()
{
    // Lives as long as the application; icons read it while they paint.
    static auto* icons = new ConnectorIconSource(store(), ConnectorArtworkCache::shared());
    MiniAppIconArt::setSource(icons);
    FeatureScreens::add(FeatureScreen::connectionDetail, [](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
        const auto connector = NativeConnector::find(context.id);
        const auto service = connector ? connector->service() : std::nullopt;
        if (!service)
            return nullptr;
        return connectionPage(*service, true, parent);
    });
}

} // namespace tessary::ConnectionsFeature
