/*
 * Answers the launcher's questions by reading the store at call time, so lists, search results and
 * notices are computed afresh rather than cached. Changes in the store, its custom servers or the
 * busy state are passed on as this model's own change signal, which is the cue to read again.
 * Disconnecting goes from a requested target through the confirmation texts to one guarded run,
 * which ends in a store update or an error text. The tile count is written to settings per
 * account, so a later launch can size its placeholders before the store has loaded.
 */
#include "Tessary/features/connections/NativeLauncherModel.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

namespace tessary {

// The runner is built from the member token_, not from the parameter, which has been moved from by
// then. This relies on token_ being declared before runner_ in the class.
NativeLauncherModel::NativeLauncherModel(NativeConnectionStore& store, std::function<std::optional<QString>()> token,
                                         QObject* parent)
    : ChangeNotifier(parent), store_(store), token_(std::move(token)), runner_(new BusyRunner(token_, this))
{
    connect(&store_, &ChangeNotifier::changed, this, &ChangeNotifier::changed);
    connect(&store_.customMCP(), &ChangeNotifier::changed, this, &ChangeNotifier::changed);
    connect(runner_, &BusyRunner::busyChanged, this, &ChangeNotifier::changed);
}

// The store decides the order and the catalogue supplies each app. An id the catalogue does not
// know is skipped, so the result can be shorter than the id list.
std::vector<NativeConnector> NativeLauncherModel::launcherConnectors() const
{
    std::vector<NativeConnector> out;
    for (const QString& id : NativeConnector::launcherIDs(store_.launcherConnectorIDs())) {
        auto app = NativeConnector::find(id);
        if (!app)
            continue;
        // A name from the store's presentation replaces the built-in one in this copy only.
        if (const auto entry = store_.presentationFor(app->id))
            app->name = entry->name;
        out.push_back(std::move(*app));
    }
    return out;
}

std::vector<NativeConnector> NativeLauncherModel::visibleConnectors() const
{
    std::vector<NativeConnector> out;
    for (const NativeConnector& app : launcherConnectors()) {
        // The presentation is passed along so that matching can take it into account as well as
        // the app itself.
        if (app.matchesSearch(search_, store_.presentationFor(app.id)))
            out.push_back(app);
    }
    return out;
}

std::vector<CustomMCPConnection> NativeLauncherModel::visibleCustomConnections() const
{
    std::vector<CustomMCPConnection> out;
    const NativeCustomMCPStore& custom = store_.customMCP();
    if (!custom.available())
        return out;
    // Trimming makes a search of blanks count as empty, which keeps every server that is not
    // disconnected. " no " searches for "no".
    const QString query = search_.trimmed();
    for (const CustomMCPConnection& c : custom.connections()) {
        if (isDisconnected(c.status))
            continue;
        if (query.isEmpty() || containsIgnoringCaseAndDiacritics(c.name, query))
            out.push_back(c);
    }
    return out;
}

// Also true with an empty search when there is nothing to show. While loading it stays false, so
// an unfinished load is not reported as an empty result.
bool NativeLauncherModel::noMatches() const
{
    return !loading() && visibleConnectors().empty() && visibleCustomConnections().empty();
}

// An id without a recorded status needs no reconnect.
bool NativeLauncherModel::reconnectNeeded(const QString& id) const
{
    const auto found = store_.connectorStatuses().find(id);
    return found != store_.connectorStatuses().end() && needsReconnect(found->second);
}

std::optional<QString> NativeLauncherModel::failureMessage() const
{
    // The text depends on what is left to show: with no summaries it asks to try again, otherwise
    // it says the earlier apps are still there.
    if (store_.failed().empty())
        return std::nullopt;
    return store_.summaries().empty() ? QStringLiteral("Try again when you’re connected.")
                                      : QStringLiteral("Your last loaded apps remain available.");
}

std::vector<QString> NativeLauncherModel::rememberedIDs() const
{
    // A partial list would give a wrong count, so nothing is reported during a load or after a
    // failed one. The search is ignored on purpose: the count covers the whole launcher.
    if (loading() || !store_.failed().empty())
        return {};
    std::vector<QString> out;
    for (const NativeConnector& app : launcherConnectors())
        out.push_back(app.id);
    return out;
}

void NativeLauncherModel::rememberIn(QSettings* defaults, std::function<std::optional<QUuid>()> account)
{
    defaults_ = defaults;
    account_ = std::move(account);
}

int NativeLauncherModel::placeholderCount() const
{
    if (!defaults_ || !account_)
        return NativeLauncherCount::fallback;
    return NativeLauncherCount::read(account_(), AppEnvironment::production, *defaults_);
}

void NativeLauncherModel::rememberCount()
{
    // An empty list means unknown or no tiles, and in both cases the count saved earlier is kept.
    const auto ids = rememberedIDs();
    if (!defaults_ || !account_ || ids.empty())
        return;
    const auto account = account_();
    // Writes only on a difference: with 7 stored and 7 ids nothing is saved, with 8 ids the 8
    // replaces it.
    if (NativeLauncherCount::read(account, AppEnvironment::production, *defaults_) != static_cast<int>(ids.size()))
        NativeLauncherCount::save(static_cast<int>(ids.size()), account, AppEnvironment::production, *defaults_);
}

NativeConnectorDestination NativeLauncherModel::destinationFor(const QString& id)
{
    return id == u"connector-store" ? NativeConnectorDestination::store() : NativeConnectorDestination::feature(id);
}

QCoro::Task<> NativeLauncherModel::refreshConnections()
{
    co_await store_.refresh(token_());
}

void NativeLauncherModel::endManagement()
{
    // Without this check a repeated close would start another refresh.
    if (!management_)
        return;
    assign(management_, std::optional<NativeConnector>());
    // The page may have changed the connection.
    refreshConnections();
}

void NativeLauncherModel::requestDisconnect(const NativeConnector& app)
{
    assign(disconnectTarget_, std::optional<NativeConnector>(app));
}

QString NativeLauncherModel::confirmTitle() const
{
    // The three confirmation texts accept a missing target or an app without a service, and fall
    // back to neutral wording: here "Disconnect connection?".
    const auto service = disconnectTarget_ ? disconnectTarget_->service() : std::nullopt;
    return QStringLiteral("Disconnect %1?").arg(service ? service->connectionName() : QStringLiteral("connection"));
}

QString NativeLauncherModel::confirmMessage() const
{
    const auto service = disconnectTarget_ ? disconnectTarget_->service() : std::nullopt;
    return service ? store_.disconnectWarning(*service) : QString();
}

QString NativeLauncherModel::confirmButton() const
{
    const auto service = disconnectTarget_ ? disconnectTarget_->service() : std::nullopt;
    return service && service->onDevice() ? QStringLiteral("Disconnect and Delete") : QStringLiteral("Disconnect");
}

// Does nothing while another run is busy, for an app without a service, or when signed out. The
// service is read from app before the target is cleared, and copied into the work, which outlives
// this call.
void NativeLauncherModel::disconnect(const NativeConnector& app)
{
    const auto service = app.service();
    if (runner_->busy() || !service || !token_())
        return;
    assign(disconnectTarget_, std::optional<NativeConnector>());
    assign(disconnectError_, std::optional<QString>());
    const ConnectionService target = *service;
    runner_->run(
        [this, target](AccountGuard guard) -> QCoro::Task<> {
            // The address book is the device's own sync; Desktop Health has none in this build.
            if (target.onDevice()) {
                if (!deviceDisconnect_)
                    throw std::runtime_error("no device sync");
                auto disconnecting = deviceDisconnect_(target);
                if (!co_await std::move(disconnecting))
                    throw std::runtime_error("not disconnected");
                // The account may have changed during the wait, so the store is touched only if
                // the guard still holds.
                if (guard.holds())
                    store_.disconnect(target);
                co_return;
            }
            // The server goes first: if this throws, the store keeps the connection and the
            // failure handler sets the error text.
            co_await store_.client().disconnect(target, guard.token());
            if (!guard.holds())
                co_return;
            store_.disconnect(target);
            co_await store_.refresh(guard.token(), std::nullopt, guard.cancellation());
        },
        [this, target](const std::exception_ptr&, const AccountGuard&) {
            assign(disconnectError_,
                   std::optional<QString>(
                       QStringLiteral("Could not disconnect %1. Try again.").arg(target.connectionName())));
        });
}

void NativeLauncherModel::resetManagement()
{
    // Stops the running work before the sheet, target and error it belongs to are cleared.
    runner_->cancel();
    assign(management_, std::optional<NativeConnector>());
    assign(disconnectTarget_, std::optional<NativeConnector>());
    assign(disconnectError_, std::optional<QString>());
}

} // namespace tessary
