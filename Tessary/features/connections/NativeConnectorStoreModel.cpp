/*
 * Reads the connection store into searchable sections and decides what each entry's button does.
 * status() is the base: entries() drops what it calls unavailable, sections() groups what remains,
 * and perform() and manageDestination() choose from it. Nothing is cached, so each call reflects
 * the store at that moment. The store is held by reference and must outlive the model.
 */
#include "Tessary/features/connections/NativeConnectorStoreModel.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

namespace tessary {

namespace {

bool added(const QString& status)
{
    // A service awaiting a reconnect still counts as added, so it is grouped with the connected
    // ones although its button says "Reconnect".
    return isConnected(status) || needsReconnect(status);
}

} // namespace

QString NativeConnectorStoreModel::status(const Entry& entry) const
{
    const auto& statuses = store_.connectorStatuses();
    const auto of = [&statuses](const QString& id) -> QString {
        const auto found = statuses.find(id);
        return found == statuses.end() ? QString() : found->second;
    };
    // Other providers are looked up by catalogue identifier; one the store has no status for
    // becomes unavailable, and entries() then hides it.
    if (entry.service.provider != u"link") {
        const auto found = statuses.find(entry.catalogID());
        return found == statuses.end() ? QStringLiteral("unavailable") : found->second;
    }
    const QString wallet = of(QStringLiteral("wallet"));
    const QString money = of(QStringLiteral("money"));
    // The "link" provider merges two statuses, and the order of this list decides which wins. With
    // wallet "disconnected" and money "reconnect_required", the second pass matches money and the
    // result is "reconnect_required". If neither holds a listed value, the entry is unavailable.
    for (const char* status : {"connected", "reconnect_required", "disconnected"}) {
        if (wallet == QLatin1String(status) || money == QLatin1String(status))
            return QString::fromLatin1(status);
    }
    return QStringLiteral("unavailable");
}

std::vector<NativeConnectorStoreModel::Entry> NativeConnectorStoreModel::entries(const QString& query) const
{
    std::vector<Entry> out;
    for (const ConnectionService& service : ConnectionService::all()) {
        Entry entry{store_.presentedService(service)};
        if (isUnavailable(status(entry)))
            continue;
        // Search runs on the name and description as presented by the store, joined by a space, so
        // a query can match across the two.
        if (!query.isEmpty() && !containsIgnoringCase(entry.service.name + u' ' + entry.service.description, query))
            continue;
        out.push_back(std::move(entry));
    }
    return out;
}

bool NativeConnectorStoreModel::showsCustomMCP(const QString& query) const
{
    if (!store_.customMCP().available())
        return false;
    // The query must occur inside this fixed phrase: "MCP" matches, while "mcp tools" doesn't.
    return query.isEmpty() || containsIgnoringCase(u"custom mcp server", query);
}

std::vector<NativeConnectorStoreModel::Section> NativeConnectorStoreModel::sections(const QString& query) const
{
    Section device{QStringLiteral("On your Desktop"), {}};
    Section google{QStringLiteral("Google apps"), {}};
    Section more{QStringLiteral("More apps"), {}};
    Section already{QStringLiteral("Already added"), {}};
    for (Entry& entry : entries(query)) {
        // Being added is tested ahead of the kind of service, so connected device contacts or a
        // connected Google app move to "Already added" and appear once.
        if (added(status(entry)))
            already.entries.push_back(std::move(entry));
        else if (entry.service.onDevice())
            device.entries.push_back(std::move(entry));
        else if (entry.service.provider == u"google")
            google.entries.push_back(std::move(entry));
        else
            more.entries.push_back(std::move(entry));
    }
    std::vector<Section> out;
    // This list sets the order on screen; sections without entries are left out.
    for (Section* s : {&device, &google, &more, &already}) {
        if (!s->entries.empty())
            out.push_back(std::move(*s));
    }
    return out;
}

bool NativeConnectorStoreModel::empty(const QString& query) const
{
    // A failed refresh or a visible custom server row keeps the store from counting as empty, even
    // when no entry matches the query.
    return entries(query).empty() && store_.failed().empty() && !showsCustomMCP(query);
}

QString NativeConnectorStoreModel::actionTitle(const QString& status)
{
    if (isConnected(status))
        return QStringLiteral("Open");
    if (needsReconnect(status))
        return QStringLiteral("Reconnect");
    if (isDisconnected(status))
        return QStringLiteral("Get");
    return QStringLiteral("Unavailable");
}

NativeConnectorStoreModel::Action NativeConnectorStoreModel::perform(const Entry& entry, bool presented) const
{
    // One failed refresh blocks the action for all entries, connected ones included, because
    // unavailable() looks at the whole store.
    if (unavailable())
        return Action::none;
    const QString s = status(entry);
    if (isConnected(s))
        return Action::open;
    // Being on screen matters only for set-up; a connected app opens either way.
    if ((isDisconnected(s) || needsReconnect(s)) && presented)
        return Action::setUp;
    return Action::none;
}

std::optional<MiniAppLoadVisit::Outcome> NativeConnectorStoreModel::visitOutcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    const bool held = !store_.summaries().empty();
    // Loading withholds the outcome only while no summary is held. A reload over existing
    // summaries still reports ready, or partial after a failure.
    if (store_.loading() && !held)
        return std::nullopt;
    if (!store_.failed().empty())
        return held ? O::partial : O::error;
    return held ? std::optional<O>(O::ready) : std::nullopt;
}

QString NativeConnectorStoreModel::useWithQuibb(const QString& provider)
{
    if (provider == u"google")
        return QStringLiteral("Add this app with your Google account. You can choose more Google apps during setup or "
                              "add them later.");
    if (provider == u"native-contacts" || provider == u"apple-health")
        return QStringLiteral("Share the data you choose from your Desktop.");
    return QStringLiteral("Add this app to use it with Quibb. You choose what access to allow.");
}

std::optional<SettingsDestination> NativeConnectorStoreModel::manageDestination(const Entry& entry) const
{
    // An entry that needs a reconnect has no destination either, since only the connected status
    // passes.
    if (!isConnected(status(entry)))
        return std::nullopt;
    if (entry.service.provider == u"native-contacts")
        return SettingsDestination::phoneContacts;
    if (entry.service.provider == u"apple-health")
        return SettingsDestination::appleHealth;
    return SettingsDestination::quibbConnections;
}

QString NativeConnectorStoreModel::title() const
{
    // The store's own heading can come from the catalogue too, with a fixed name when there is no
    // entry for it.
    const auto entry = store_.presentationFor(QStringLiteral("connector-store"));
    return entry ? entry->name : QStringLiteral("Connect Store");
}

} // namespace tessary
