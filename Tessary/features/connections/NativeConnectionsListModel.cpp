/*
 * Builds the rows and sections of one tab from the connection store and the device sync callbacks,
 * keeping no state beyond those sources. present() asks tabServices() which services belong to the
 * tab, turns each into a row with row(), then sorts the rows into two sections. Both steps take
 * their status from statusOf(), so a row's tab, section and button text follow the same reading. A
 * store must be set in the sources before any call, while the callbacks may be left empty.
 */
#include "Tessary/features/connections/NativeConnectionsListModel.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

#include <QUrl>

namespace tessary {

namespace {

std::optional<DeviceSyncStatus> read(const std::function<std::optional<DeviceSyncStatus>()>& source)
{
    // An unset callback reads the same as a sync that has no status yet.
    return source ? source() : std::nullopt;
}

} // namespace

QString NativeConnectionsListModel::statusOf(const ConnectionService& service) const
{
    // These two take their status from the device callbacks, not from a store summary; a sync
    // without a status counts as disconnected.
    if (service.provider == u"native-contacts" || service.provider == u"apple-health") {
        const auto sync = read(service.provider == u"native-contacts" ? sources_.contacts : sources_.health);
        return sync && sync->connected ? QStringLiteral("connected") : QStringLiteral("disconnected");
    }
    return service.status(sources_.store->summary(service.provider));
}

std::vector<ConnectionService> NativeConnectionsListModel::tabServices(bool connectedTab) const
{
    std::vector<ConnectionService> out;
    for (const ConnectionService& s : ConnectionService::all()) {
        const ConnectionService service = sources_.store->presentedService(s);
        const QString status = statusOf(service);
        bool belongs = false;
        // A device service is always in exactly one tab: connected or not. Another service needing
        // a reconnect stays under Connected, and one whose status passes none of the three tests
        // appears in neither tab.
        if (service.onDevice())
            belongs = (isConnected(status)) == connectedTab;
        else if (connectedTab)
            belongs = isConnected(status) || needsReconnect(status);
        else
            belongs = isDisconnected(status);
        if (belongs)
            out.push_back(service);
    }
    return out;
}

NativeConnectionsListModel::ServiceRow NativeConnectionsListModel::row(const ConnectionService& service) const
{
    ServiceRow r;
    r.service = service;
    r.status = statusOf(service);
    if (service.provider == u"native-contacts") {
        r.kind = RowKind::phoneContacts;
        const auto sync = read(sources_.contacts);
        r.detail =
            sync && sync->connected ? QString::number(sync->count) + QStringLiteral(" contacts") : service.description;
    } else if (service.provider == u"apple-health") {
        r.kind = isConnected(r.status) ? RowKind::appleHealth : RowKind::healthSetup;
        r.detail = service.description;
    } else {
        const auto c = sources_.store->summary(service.provider);
        // The account's email wins over its account name, and the description stands in when the
        // summary has neither or doesn't exist.
        r.detail = c && c->email ? *c->email : c && c->account ? *c->account : service.description;
    }
    // The warning takes the second line's place, but detail keeps its text. A detail of blanks
    // alone leaves the second line unset.
    if (needsReconnect(r.status)) {
        r.secondLine = QStringLiteral("Reconnect needed");
        r.secondLineWarns = true;
    } else if (!r.detail.trimmed().isEmpty()) {
        r.secondLine = r.detail;
    }
    r.trailing = isConnected(r.status)      ? QString()
                 : needsReconnect(r.status) ? QStringLiteral("Reconnect")
                                            : QStringLiteral("Connect");
    return r;
}

NativeConnectionsListModel::Presentation NativeConnectionsListModel::present(bool connectedTab) const
{
    const NativeConnectionStore& store = *sources_.store;
    Presentation p;
    p.loading = store.loading();
    const NativeCustomMCPStore& custom = store.customMCP();
    p.refreshNotice = !store.failed().empty();
    if (custom.available()) {
        for (const CustomMCPConnection& c : custom.connections()) {
            // Custom servers count as connected unless disconnected, so one needing a reconnect
            // stays on the Connected tab. For a disconnected server the left side is false: it is
            // skipped when connectedTab is true and kept when it is false.
            if (!isDisconnected(c.status) != connectedTab)
                continue;
            p.customRows.push_back(CustomRow{c, isConnected(c.status) ? c.host() : QStringLiteral("Reconnect needed")});
        }
        p.addCustom = !connectedTab;
        // A heading only over rows: the Connected tab may have none to show.
        p.customSection = !p.customRows.empty() || p.addCustom;
    }
    // Custom rows and the refresh notice are already filled in here. Returning early leaves
    // welcome and allConnected false, so an unfinished load isn't presented as an empty list.
    if (p.loading)
        return p;
    const auto services = tabServices(connectedTab);
    Section first{connectedTab ? QStringLiteral("Needs attention") : QStringLiteral("On this device"), {}};
    Section second{connectedTab ? QStringLiteral("Connected") : QStringLiteral("More connections"), {}};
    for (const ConnectionService& service : services) {
        ServiceRow r = row(service);
        if (connectedTab) {
            // Only services off the device can need attention here; a device service goes to the
            // second section whatever its status text.
            if (needsReconnect(r.status) && !service.onDevice())
                first.rows.push_back(std::move(r));
            else if (service.onDevice() || isConnected(r.status))
                second.rows.push_back(std::move(r));
        } else {
            (service.onDevice() ? first : second).rows.push_back(std::move(r));
        }
    }
    for (Section* s : {&first, &second}) {
        if (!s->rows.empty())
            p.sections.push_back(std::move(*s));
    }
    if (connectedTab) {
        // A custom server that needs a reconnect also holds back the welcome, matching the tab
        // rule used for its row above.
        const bool customConnected =
            std::any_of(custom.connections().begin(), custom.connections().end(),
                        [](const CustomMCPConnection& c) { return !isDisconnected(c.status); });
        p.welcome = services.empty() && !customConnected;
        p.welcomeMessage = QStringLiteral("Connect the apps you use with ")
                           + (sources_.assistantName ? sources_.assistantName() : QString()) + u'.';
    } else {
        p.allConnected = services.empty();
    }
    return p;
}

std::optional<MiniAppLoadVisit::Outcome> NativeConnectionsListModel::visitOutcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    const NativeConnectionStore& store = *sources_.store;
    if (store.loading())
        return std::nullopt;
    const bool failed = !store.failed().empty();
    const bool held = !store.summaries().empty();
    // A failure with summaries still held is partial, and one with none is an error. Without a
    // failure, an empty store gives no outcome instead of ready.
    if (failed)
        return held ? O::partial : O::error;
    return held ? std::optional<O>(O::ready) : std::nullopt;
}

} // namespace tessary
