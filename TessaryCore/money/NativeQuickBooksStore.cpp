/*
 * Fetches the status of one service connection and writes it into the shared connection store,
 * which stays the only holder of it. This class keeps just the loading flag, the error and the id
 * of the newest attempt, and connection() reads the summary back from the shared store. The static
 * functions turn a connection, together with the loading or failed state where it matters, into
 * texts and a load outcome, so they need no store to be called.
 */
#include "TessaryCore/money/NativeQuickBooksStore.h"

#include "TessaryCore/connectors/NativeConnectionStore.h"

#include <QPointer>

namespace tessary {

NativeQuickBooksStore::NativeQuickBooksStore(ConnectionsClient& client, NativeConnectionStore& connections,
                                             std::function<std::optional<QString>()> token, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_connections(connections), m_token(std::move(token))
{
    // Relays the shared store's signal, so a summary changed elsewhere also reaches listeners of
    // this object.
    connect(&m_connections, &ChangeNotifier::changed, this, &ChangeNotifier::changed);
}

std::optional<ServiceConnection> NativeQuickBooksStore::connection() const
{
    return m_connections.summary(QStringLiteral("quickbooks"));
}

void NativeQuickBooksStore::tokenChanged()
{
    // Only the error goes here. A load in flight isn't stopped: it compares its own token when it
    // resumes.
    assign(m_error, std::optional<QString>());
}

QCoro::Task<> NativeQuickBooksStore::load(CancellationToken cancel)
{
    // An unset token function counts as having no token. Either way the load ends before it
    // touches a flag or emits.
    const std::optional<QString> token = m_token ? m_token() : std::nullopt;
    if (!token)
        co_return;
    // A later load overwrites m_attempt, so an older one finds a foreign id after its await and
    // gives up.
    const QUuid own = QUuid::createUuid();
    m_attempt = own;
    m_loading = true;
    m_error.reset();
    emit changed();

    // The object may be destroyed while the request is awaited; the pointer then turns null, and
    // no member may be read after that.
    const QPointer<NativeQuickBooksStore> alive(this);
    std::optional<ServiceConnection> loaded;
    // The exception isn't kept: an empty `loaded` is what marks the failure below.
    try {
        auto pending = m_client.serviceConnection(QStringLiteral("quickbooks"), *token);
        loaded = co_await std::move(pending);
    } catch (...) {
    }
    if (!alive)
        co_return;
    // An older load, one of another account or a cancelled one leaves everything to the newest.
    const bool sameAccount = m_token && m_token() == token;
    if (m_attempt != own || !sameAccount)
        co_return;
    // A cancelled load that is still the newest applies neither result nor error, yet it goes on
    // to end the loading state. After a failure the earlier summary stays in place.
    if (!cancel.isCancelled()) {
        if (loaded)
            m_connections.setSummary(QStringLiteral("quickbooks"), *loaded);
        else
            m_error = QString::fromUtf8(errorText);
    }
    m_loading = false;
    emit changed();
}

bool NativeQuickBooksStore::connected(const std::optional<ServiceConnection>& connection)
{
    return connection && connection->status == u"connected";
}

QString NativeQuickBooksStore::statusLabel(const std::optional<ServiceConnection>& connection, bool loading)
{
    // The three known words win over `loading`, so a refresh of a connected account keeps showing
    // "Connected". Another word shows "Checking…" until the load ends, then "Not connected".
    const QString status = connection ? connection->status : QString();
    if (connection && status == u"connected")
        return QStringLiteral("Connected");
    if (connection && status == u"reconnect_required")
        return QStringLiteral("Reconnect needed");
    if (connection && status == u"unavailable")
        return QStringLiteral("Unavailable");
    if (loading)
        return QStringLiteral("Checking…");
    if (!connection)
        return QStringLiteral("Status unavailable");
    return QStringLiteral("Not connected");
}

QString NativeQuickBooksStore::statusMessage(const std::optional<ServiceConnection>& connection)
{
    if (!connection)
        return QStringLiteral("Check your connection to get started.");
    if (connection->status == u"connected")
        return QStringLiteral("Prepare a question about your business using your connected QuickBooks account.");
    if (connection->status == u"reconnect_required")
        return QStringLiteral("Reconnect QuickBooks to restore access.");
    if (connection->status == u"unavailable")
        return QStringLiteral("QuickBooks isn’t available for this account yet.");
    return QStringLiteral("Connect QuickBooks to work with your books in chat.");
}

std::pair<QString, QString> NativeQuickBooksStore::connectionRow(const std::optional<ServiceConnection>& connection)
{
    if (connection && connection->status == u"connected")
        return {QStringLiteral("Manage access"), QStringLiteral("Review or disconnect")};
    if (connection && connection->status == u"reconnect_required")
        return {QStringLiteral("Reconnect QuickBooks"), QStringLiteral("Choose what to share")};
    return {QStringLiteral("Connect QuickBooks"), QStringLiteral("Choose what to share")};
}

std::optional<MiniAppLoadVisit::Outcome>
NativeQuickBooksStore::outcome(bool loading, const std::optional<ServiceConnection>& connection, bool failed)
{
    using Outcome = MiniAppLoadVisit::Outcome;
    // Loading holds the outcome back only while no connection is held; a refresh over a held one
    // is judged by what is there.
    if (loading && !connection)
        return std::nullopt;
    // Tested before `failed`: "unavailable" with a failed refresh gives accessRequired, not
    // partial.
    if (connection && connection->status != u"connected")
        return Outcome::accessRequired;
    if (failed)
        return connection ? Outcome::partial : Outcome::error;
    if (connection)
        return Outcome::ready;
    // Not loading, nothing held and no failure: there is no outcome to report yet.
    return std::nullopt;
}

QuibbHandoff NativeQuickBooksStore::handoff()
{
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("Help me with my QuickBooks accounting.");
    handoff.title = QStringLiteral("QuickBooks");
    handoff.behavior = QuibbHandoff::Behavior::holdQuestion;
    return handoff;
}

} // namespace tessary
