/*
 * Holds one account's connection state and keeps it consistent while requests overlap. refresh()
 * clears everything when the token changes, awaits the summary, applies it only if revision_ has
 * not moved meanwhile, and then refreshes the custom MCP store. reset() and disconnect() advance
 * revision_ too, so an answer requested before them is dropped. The changed signal leads to
 * watchStatuses(), which compares a fingerprint of the statuses with the last one and emits
 * statusesChanged() when they differ. A Batch holds that comparison back until a group of
 * assignments is complete.
 */
#include "TessaryCore/connectors/NativeConnectionStore.h"

#include "TessaryCore/connectors/ConnectionDiagnostics.h"
#include "TessaryCore/connectors/ConnectionLaunchURL.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <set>

namespace tessary {

namespace {

// Keeps three states apart in the fingerprint: absent gives an empty string, false gives "no" and
// true gives "yes".
QString flag(const std::optional<bool>& value)
{
    if (!value)
        return {};
    return *value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Sorting makes the text independent of the order received: {"b", "a"} and {"a", "b"} both give
// "a,b". An absent list and an empty one both give an empty string.
QString sortedList(const std::optional<std::vector<QString>>& values)
{
    if (!values)
        return {};
    QStringList sorted(values->begin(), values->end());
    sorted.sort();
    return sorted.join(u',');
}

} // namespace

bool operator==(const ConnectorPresentation::Palette& a, const ConnectorPresentation::Palette& b)
{
    return a.background == b.background && a.foreground == b.foreground && a.launch_tint == b.launch_tint;
}

bool operator==(const ConnectorPresentation::Symbol& a, const ConnectorPresentation::Symbol& b)
{
    return a.kind == b.kind && a.scale == b.scale && a.light_url == b.light_url && a.dark_url == b.dark_url;
}

bool operator==(const ConnectorPresentation& a, const ConnectorPresentation& b)
{
    return a.id == b.id && a.name == b.name && a.aliases == b.aliases && a.symbol == b.symbol && a.light == b.light
           && a.dark == b.dark;
}

// The fields are listed by hand, so a field added to the record must be added here as well, or a
// change in it alone would compare as equal.
bool operator==(const ServiceConnection& a, const ServiceConnection& b)
{
    return a.status == b.status && a.email == b.email && a.account == b.account && a.capabilities == b.capabilities
           && a.proposed_address == b.proposed_address
           && a.financial_insights_available == b.financial_insights_available
           && a.financial_actions == b.financial_actions && a.payment_access == b.payment_access;
}

NativeConnectionStore::NativeConnectionStore(ConnectionsClient& client, CustomMCPClient& customClient,
                                             AssistantNumberClient& numberClient, QSettings& defaults, QObject* parent)
    : ChangeNotifier(parent), client_(client), defaults_(defaults), customMCP_(customClient), smsNumber_(numberClient)
{
    // The catalogue saved for this backend supplies names and symbols before the first refresh has
    // answered.
    presentation_ = NativeConnectorCatalogCache::read(client_.baseURL(), defaults_);
    connect(this, &ChangeNotifier::changed, this, &NativeConnectionStore::watchStatuses);
}

std::optional<ServiceConnection> NativeConnectionStore::summary(const QString& provider) const
{
    const auto found = summaries_.find(provider);
    if (found == summaries_.end())
        return std::nullopt;
    return found->second;
}

std::optional<ConnectorPresentation> NativeConnectionStore::presentationFor(const QString& catalogID) const
{
    const auto found = presentation_.find(catalogID);
    if (found == presentation_.end())
        return std::nullopt;
    return found->second;
}

QCoro::Task<> NativeConnectionStore::refresh(std::optional<QString> token, std::optional<QUuid> attemptID,
                                             CancellationToken cancel)
{
    if (!token) {
        reset();
        assign(loading_, false);
        co_return;
    }
    // Another account's data must not stay visible while the new request runs. reset() also clears
    // accountToken_, so the new token has to be stored after it.
    if (accountToken_ != token) {
        reset();
        assign(accountToken_, token);
    }
    // Advancing before the guard is made outdates the refreshes still waiting and ties this one to
    // the new revision.
    revision_.advance();
    const GenerationGuard guard(this, {&revision_});
    const QString sent = *token;
    std::optional<NativeConnectionSummary> answer;
    // Any exception simply leaves answer empty; the branch below turns that into the failed state.
    try {
        answer = co_await client_.summary(sent);
    } catch (...) {
    }
    // Checked before any member is touched after the wait: a newer refresh, a reset or a
    // disconnect may have replaced the state this answer belongs to.
    if (!guard || cancel.isCancelled())
        co_return;
    std::optional<Batch> batch(std::in_place, *this);
    if (answer) {
        assign(summaries_, answer->providers());
        assign(connectorStatuses_, std::move(answer->connector_statuses));
        assign(capabilities_, answer->capabilities.value_or(std::map<QString, bool>{}));
        // An answer without a catalogue leaves both the saved copy and the one in use as they are.
        if (answer->connector_catalog) {
            NativeConnectorCatalogCache::save(*answer->connector_catalog, client_.baseURL(), defaults_);
            assign(presentation_, std::move(*answer->connector_catalog));
        }
        assign(launcherConnectorIDs_, std::move(answer->launcher_connector_ids));
        assign(launcherOrder_, std::move(answer->launcher_order));
        assign(failed_, std::vector<QString>{});
        const auto link = summary(QStringLiteral("link"));
        ConnectionDiagnostics::log(QStringLiteral("status_refresh_completed"), attemptID,
                                   link ? std::optional<QString>(link->status) : std::nullopt);
    } else {
        // A failure clears the capabilities and marks every provider as failed, but keeps the
        // summaries, connector statuses and launcher entries of the last successful answer.
        assign(capabilities_, std::map<QString, bool>{});
        assign(failed_, ConnectionService::providers());
        ConnectionDiagnostics::log(QStringLiteral("status_refresh_failed"), attemptID);
    }
    assign(loading_, false);
    // Ends the batch before the next wait. Held across it, batch_ would stay above zero and
    // suppress statusesChanged() for unrelated changes until the custom MCP list arrived.
    batch.reset();
    co_await customMCP_.refresh(sent, cancel);
}

// Returns to the state before a first answer, with loading_ true; refresh() without a token sets
// it to false afterwards. The batch makes the cleared fields count as one status change.
void NativeConnectionStore::reset()
{
    const Batch batch(*this);
    assign(capabilities_, std::map<QString, bool>{});
    customMCP_.reset();
    smsNumber_.reset();
    revision_.advance();
    assign(accountToken_, std::optional<QString>());
    assign(summaries_, std::map<QString, ServiceConnection>{});
    assign(connectorStatuses_, std::map<QString, QString>{});
    // The catalogue is kept per backend, not per account, so it is read again from the settings
    // instead of being emptied.
    assign(presentation_, NativeConnectorCatalogCache::read(client_.baseURL(), defaults_));
    assign(launcherConnectorIDs_, std::vector<QString>{});
    assign(launcherOrder_, std::vector<QString>{});
    assign(failed_, std::vector<QString>{});
    assign(loading_, true);
}

void NativeConnectionStore::setSummary(const QString& provider, const ServiceConnection& connection)
{
    auto next = summaries_;
    next[provider] = connection;
    assign(summaries_, std::move(next));
}

// The "provider:" and "connector:" prefixes keep equal ids of the two maps apart. A connected
// provider with capabilities {"read", "calendar"}, payment access and nothing else set gives
// "connected|||calendar,read|yes||".
std::map<QString, QString> NativeConnectionStore::statuses() const
{
    std::map<QString, QString> out;
    for (const auto& [provider, c] : summaries_) {
        out.emplace(QStringLiteral("provider:") + provider,
                    QStringList{c.status, c.account.value_or(QString()), c.email.value_or(QString()),
                                sortedList(c.capabilities), flag(c.payment_access),
                                flag(c.financial_insights_available), sortedList(c.financial_actions)}
                        .join(u'|'));
    }
    for (const auto& [id, status] : connectorStatuses_)
        out.emplace(QStringLiteral("connector:") + id, status);
    return out;
}

void NativeConnectionStore::watchStatuses()
{
    // Inside a batch the fields may be half updated; the destructor of the outermost Batch calls
    // this again once the count is back to zero.
    if (batch_ > 0)
        return;
    auto now = statuses();
    if (now == lastStatuses_)
        return;
    // Stored before the signal, so a slot that changes the store again is compared with the new
    // fingerprint and not the old one.
    lastStatuses_ = std::move(now);
    emit statusesChanged();
}

QString NativeConnectionStore::disconnectWarning(const ConnectionService& service) const
{
    static const QString deviceEnding = QStringLiteral(
        " stored in Quibb will be deleted and future uploads will stop. Your Desktop data and existing conversation "
        "history will remain.");
    if (service.provider == u"native-contacts")
        return QStringLiteral("Synced contacts") + deviceEnding;
    if (service.provider == u"apple-health")
        return QStringLiteral("Synced Health records and summaries") + deviceEnding;
    // Disconnecting Google affects each service that shares the connection, so the text names the
    // launcher's entries whose provider is "google", by their catalogue name where there is one.
    // With no such entry in the launcher it falls back to a general phrase.
    if (service.provider == u"google") {
        QStringList names;
        for (const QString& id : NativeConnector::unifiedIDs(launcherConnectorIDs_)) {
            const auto connector = NativeConnector::find(id);
            if (!connector)
                continue;
            const auto behind = connector->service();
            if (!behind || behind->provider != u"google")
                continue;
            const auto entry = presentationFor(connector->id);
            names << (entry ? entry->name : connector->name);
        }
        const QString listed = names.isEmpty() ? QStringLiteral("all connected Google services") : names.join(u", ");
        return QStringLiteral("This disconnects ") + listed
               + QStringLiteral(" because they share your Google connection. Changes already made and information "
                                "used in conversations will remain.");
    }
    if (service.provider == u"link")
        return QStringLiteral("This removes payment access and shared financial-data access. Orders already submitted "
                              "are not canceled. Existing conversation history will remain.");
    return QStringLiteral("Quibb will stop accessing ") + service.name
           + QStringLiteral(". Changes already made and information used in conversations will remain.");
}

// Updates the three places that show a connection: the provider's summary, the status of each
// connector behind it, and the launcher's list. It sends no request itself.
void NativeConnectionStore::disconnect(const ConnectionService& service)
{
    const Batch batch(*this);
    // A summary requested before the disconnect could still report the service as connected; the
    // new revision makes refresh() drop it.
    revision_.advance();
    // The summaries use "contacts" and "health" as keys for the two device services, while the
    // service records carry other provider names.
    QString key = service.provider;
    if (key == u"native-contacts")
        key = QStringLiteral("contacts");
    else if (key == u"apple-health")
        key = QStringLiteral("health");
    setSummary(key, ServiceConnection::withStatus(QStringLiteral("disconnected")));

    // connected() lists Link as "wallet" only, so the "money" id is added by hand. Disconnecting
    // provider "link" then covers both "money" and "wallet", whichever of them the statuses or the
    // launcher use.
    std::vector<NativeConnector> candidates = NativeConnector::connected();
    candidates.push_back(
        NativeConnector{QStringLiteral("money"), QStringLiteral("Link"), QStringLiteral("wallet.bifold")});
    std::set<QString> ids;
    for (const NativeConnector& connector : candidates) {
        const auto behind = connector.service();
        if (behind && behind->provider == service.provider)
            ids.insert(connector.id);
    }
    // Statuses are written even for ids the map did not hold before, so each matching connector
    // reads as disconnected.
    auto statuses = connectorStatuses_;
    for (const QString& id : ids)
        statuses[id] = QStringLiteral("disconnected");
    assign(connectorStatuses_, std::move(statuses));
    auto launcher = launcherConnectorIDs_;
    std::erase_if(launcher, [&ids](const QString& id) { return ids.contains(id); });
    assign(launcherConnectorIDs_, std::move(launcher));
}

std::optional<QUrl> NativeConnectionStore::artworkURL(const QString& path) const
{
    return ConnectorArtwork::url(path, client_.baseURL());
}

// Only the name is replaced, and only when the catalogue has an entry; id and provider stay, so
// the result can still be passed to disconnect() or disconnectWarning().
ConnectionService NativeConnectionStore::presentedService(const ConnectionService& service) const
{
    ConnectionService out = service;
    if (const auto entry = presentationFor(ConnectorPresentation::catalogID(service.id, service.provider)))
        out.name = entry->name;
    return out;
}

} // namespace tessary
