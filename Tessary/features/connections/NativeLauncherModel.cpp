#include "Tessary/features/connections/NativeLauncherModel.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

namespace tessary {

NativeLauncherModel::NativeLauncherModel(NativeConnectionStore& store, std::function<std::optional<QString>()> token,
                                         QObject* parent)
    : ChangeNotifier(parent), m_store(store), m_token(std::move(token)), m_runner(new BusyRunner(m_token, this))
{
    connect(&m_store, &ChangeNotifier::changed, this, &ChangeNotifier::changed);
    connect(&m_store.customMCP(), &ChangeNotifier::changed, this, &ChangeNotifier::changed);
    connect(m_runner, &BusyRunner::busyChanged, this, &ChangeNotifier::changed);
}

std::vector<NativeConnector> NativeLauncherModel::launcherConnectors() const
{
    std::vector<NativeConnector> out;
    for (const QString& id : NativeConnector::launcherIDs(m_store.launcherConnectorIDs())) {
        auto app = NativeConnector::find(id);
        if (!app)
            continue;
        if (const auto entry = m_store.presentationFor(app->id))
            app->name = entry->name;
        out.push_back(std::move(*app));
    }
    return out;
}

std::vector<NativeConnector> NativeLauncherModel::visibleConnectors() const
{
    std::vector<NativeConnector> out;
    for (const NativeConnector& app : launcherConnectors()) {
        if (app.matchesSearch(m_search, m_store.presentationFor(app.id)))
            out.push_back(app);
    }
    return out;
}

std::vector<CustomMCPConnection> NativeLauncherModel::visibleCustomConnections() const
{
    std::vector<CustomMCPConnection> out;
    const NativeCustomMCPStore& custom = m_store.customMCP();
    if (!custom.available())
        return out;
    const QString query = m_search.trimmed();
    for (const CustomMCPConnection& c : custom.connections()) {
        if (isDisconnected(c.status))
            continue;
        if (query.isEmpty() || containsIgnoringCaseAndDiacritics(c.name, query))
            out.push_back(c);
    }
    return out;
}

bool NativeLauncherModel::noMatches() const
{
    return !loading() && visibleConnectors().empty() && visibleCustomConnections().empty();
}

bool NativeLauncherModel::reconnectNeeded(const QString& id) const
{
    const auto found = m_store.connectorStatuses().find(id);
    return found != m_store.connectorStatuses().end() && needsReconnect(found->second);
}

std::optional<QString> NativeLauncherModel::failureMessage() const
{
    if (m_store.failed().empty())
        return std::nullopt;
    return m_store.summaries().empty() ? QStringLiteral("Try again when you’re connected.")
                                       : QStringLiteral("Your last loaded apps remain available.");
}

std::vector<QString> NativeLauncherModel::rememberedIDs() const
{
    if (loading() || !m_store.failed().empty())
        return {};
    std::vector<QString> out;
    for (const NativeConnector& app : launcherConnectors())
        out.push_back(app.id);
    return out;
}

void NativeLauncherModel::rememberIn(QSettings* defaults, std::function<std::optional<QUuid>()> account)
{
    m_defaults = defaults;
    m_account = std::move(account);
}

int NativeLauncherModel::placeholderCount() const
{
    if (!m_defaults || !m_account)
        return NativeLauncherCount::fallback;
    return NativeLauncherCount::read(m_account(), AppEnvironment::production, *m_defaults);
}

void NativeLauncherModel::rememberCount()
{
    const auto ids = rememberedIDs();
    if (!m_defaults || !m_account || ids.empty())
        return;
    const auto account = m_account();
    if (NativeLauncherCount::read(account, AppEnvironment::production, *m_defaults) != static_cast<int>(ids.size()))
        NativeLauncherCount::save(static_cast<int>(ids.size()), account, AppEnvironment::production, *m_defaults);
}

NativeConnectorDestination NativeLauncherModel::destinationFor(const QString& id)
{
    return id == u"connector-store" ? NativeConnectorDestination::store() : NativeConnectorDestination::feature(id);
}

QCoro::Task<> NativeLauncherModel::refreshConnections()
{
    co_await m_store.refresh(m_token());
}

void NativeLauncherModel::endManagement()
{
    if (!m_management)
        return;
    assign(m_management, std::optional<NativeConnector>());
    // The page may have changed the connection.
    refreshConnections();
}

void NativeLauncherModel::requestDisconnect(const NativeConnector& app)
{
    assign(m_disconnectTarget, std::optional<NativeConnector>(app));
}

QString NativeLauncherModel::confirmTitle() const
{
    const auto service = m_disconnectTarget ? m_disconnectTarget->service() : std::nullopt;
    return QStringLiteral("Disconnect %1?").arg(service ? service->connectionName() : QStringLiteral("connection"));
}

QString NativeLauncherModel::confirmMessage() const
{
    const auto service = m_disconnectTarget ? m_disconnectTarget->service() : std::nullopt;
    return service ? m_store.disconnectWarning(*service) : QString();
}

QString NativeLauncherModel::confirmButton() const
{
    const auto service = m_disconnectTarget ? m_disconnectTarget->service() : std::nullopt;
    return service && service->onDevice() ? QStringLiteral("Disconnect and Delete") : QStringLiteral("Disconnect");
}

void NativeLauncherModel::disconnect(const NativeConnector& app)
{
    const auto service = app.service();
    if (m_runner->busy() || !service || !m_token())
        return;
    assign(m_disconnectTarget, std::optional<NativeConnector>());
    assign(m_disconnectError, std::optional<QString>());
    const ConnectionService target = *service;
    m_runner->run(
        [this, target](AccountGuard guard) -> QCoro::Task<> {
            // The address book is the device's own sync; Desktop Health has none in this build.
            if (target.onDevice()) {
                if (!m_deviceDisconnect)
                    throw std::runtime_error("no device sync");
                auto disconnecting = m_deviceDisconnect(target);
                if (!co_await std::move(disconnecting))
                    throw std::runtime_error("not disconnected");
                if (guard.holds())
                    m_store.disconnect(target);
                co_return;
            }
            co_await m_store.client().disconnect(target, guard.token());
            if (!guard.holds())
                co_return;
            m_store.disconnect(target);
            co_await m_store.refresh(guard.token(), std::nullopt, guard.cancellation());
        },
        [this, target](const std::exception_ptr&, const AccountGuard&) {
            assign(m_disconnectError,
                   std::optional<QString>(
                       QStringLiteral("Could not disconnect %1. Try again.").arg(target.connectionName())));
        });
}

void NativeLauncherModel::resetManagement()
{
    m_runner->cancel();
    assign(m_management, std::optional<NativeConnector>());
    assign(m_disconnectTarget, std::optional<NativeConnector>());
    assign(m_disconnectError, std::optional<QString>());
}

} // namespace tessary
