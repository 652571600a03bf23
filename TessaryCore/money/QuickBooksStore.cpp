/*
 * Runs the QuickBooks status check and turns its result into the page's wording. load() takes the
 * session token, sends the request through read_ and writes the answer into the shared connection
 * store, from which connection() reads it back. checking_ and read_ together decide loading(), and
 * tokenChanged() resets both. The static functions hold no state and work only from the
 * connection, loading and failure values they are given.
 */
#include "TessaryCore/money/QuickBooksStore.h"

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"

namespace tessary {

QuickBooksStore::QuickBooksStore(ConnectionsClient& client, NativeConnectionStore& connections,
                                 std::function<std::optional<QString>()> token, QObject* parent)
    : ChangeNotifier(parent), client_(client), connections_(connections), token_(std::move(token))
{
    read_.account(token_).onFailure(QString::fromUtf8(errorText));
    // Passes the shared store's changes on as this store's own, so an entry changed by another
    // screen reaches this page's listeners without a load here.
    connect(&connections_, &ChangeNotifier::changed, this, &ChangeNotifier::changed);
}

std::optional<ServiceConnection> QuickBooksStore::connection() const
{
    return connections_.summary(QStringLiteral("quickbooks"));
}

void QuickBooksStore::tokenChanged()
{
    read_.reset();
    // With checking_ false, loading() is true although no read is running, until a load() that has
    // a token finishes.
    checking_ = false;
    emit changed();
}

QCoro::Task<> QuickBooksStore::load(CancellationToken cancel)
{
    const std::optional<QString> token = read_.token();
    // Without a token nothing is sent and checking_ is left alone, so before a first check
    // loading() remains true.
    if (!token)
        co_return;
    // The newest load's answer or failure stands, and only it ends "Checking…": an older one dropped
    // leaves the newest still running.
    checking_ = true;
    auto request = client_.serviceConnection(QStringLiteral("quickbooks"), *token);
    co_await read_.run(std::move(request), std::move(cancel), [this](ServiceConnection& connection) {
        connections_.setSummary(QStringLiteral("quickbooks"), connection);
    });
}

bool QuickBooksStore::connected(const std::optional<ServiceConnection>& connection)
{
    return connection && connection->isConnected();
}

// A known status wins over a running check: a connected entry still reads "Connected" during a
// refresh, while an entry that fits none of the first three cases reads "Checking…" until the load
// ends.
QString QuickBooksStore::statusLabel(const std::optional<ServiceConnection>& connection, bool loading)
{
    const QString status = connection ? connection->status : QString();
    if (connection && connection->isConnected())
        return QStringLiteral("Connected");
    if (connection && connection->needsReconnect())
        return QStringLiteral("Reconnect needed");
    if (connection && isUnavailable(status))
        return QStringLiteral("Unavailable");
    if (loading)
        return QStringLiteral("Checking…");
    if (!connection)
        return QStringLiteral("Status unavailable");
    return QStringLiteral("Not connected");
}

QString QuickBooksStore::statusMessage(const std::optional<ServiceConnection>& connection)
{
    if (!connection)
        return QStringLiteral("Check your connection to get started.");
    if (connection->isConnected())
        return QStringLiteral("Prepare a question about your business using your connected QuickBooks account.");
    if (connection->needsReconnect())
        return QStringLiteral("Reconnect QuickBooks to restore access.");
    if (isUnavailable(connection->status))
        return QStringLiteral("QuickBooks isn’t available for this account yet.");
    return QStringLiteral("Connect QuickBooks to work with your books in chat.");
}

std::pair<QString, QString> QuickBooksStore::connectionRow(const std::optional<ServiceConnection>& connection)
{
    if (connection && connection->isConnected())
        return {QStringLiteral("Manage access"), QStringLiteral("Review or disconnect")};
    if (connection && connection->needsReconnect())
        return {QStringLiteral("Reconnect QuickBooks"), QStringLiteral("Choose what to share")};
    // A missing entry gets the same row as one that isn't connected, also while the first check is
    // running.
    return {QStringLiteral("Connect QuickBooks"), QStringLiteral("Choose what to share")};
}

// None means there is no outcome to report yet. A stored entry counts even while loading, so a
// connected one without a failure is ready at once. One that isn't connected needs access even
// when the refresh failed, because that test comes before `failed`. A failed refresh is partial
// beside a connected entry and an error without one.
std::optional<MiniAppLoadVisit::Outcome>
QuickBooksStore::outcome(bool loading, const std::optional<ServiceConnection>& connection, bool failed)
{
    using Outcome = MiniAppLoadVisit::Outcome;
    if (loading && !connection)
        return std::nullopt;
    if (connection && !connection->isConnected())
        return Outcome::accessRequired;
    if (failed)
        return connection ? Outcome::partial : Outcome::error;
    if (connection)
        return Outcome::ready;
    return std::nullopt;
}

QuibbHandoff QuickBooksStore::handoff()
{
    return {.question = QStringLiteral("Help me with my QuickBooks accounting."),
            .title = QStringLiteral("QuickBooks")};
}

} // namespace tessary
