#include "TessaryCore/money/NativeNaturalStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/APIError.h"

#include <iterator>

namespace tessary {

NativeNaturalStore::NativeNaturalStore(NaturalClient& client, QObject* parent) : RowsNotifier(parent), m_client(client)
{
}

bool NativeNaturalStore::accessLost(const std::exception_ptr& error)
{
    const auto api = caughtAPIError(error);
    if (!api)
        return false;
    if (api->kind() == APIError::Kind::unauthorized)
        return true;
    return api->kind() == APIError::Kind::httpError
           && (api->statusCode() == 401 || api->statusCode() == 403 || api->statusCode() == 409);
}

void NativeNaturalStore::reset()
{
    m_epoch.advance();
    m_loadedToken.reset();
    m_account.reset();
    m_connection.reset();
    m_wallets.reset();
    m_cursor.reset();
    m_loading = false;
    m_paging = false;
    m_connectionError = false;
    m_walletError = false;
    m_activityError = false;
    m_pageError = false;
    replaceActivity({});
    emit changed();
}

void NativeNaturalStore::loseAccess()
{
    reset();
    m_connection = ServiceConnection::withStatus(QStringLiteral("reconnect_required"));
    emit changed();
}

void NativeNaturalStore::replaceActivity(std::vector<NativeNaturalTransaction> rows)
{
    m_transactions.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    m_rowOf.clear();
    // Room for the next pages, so that they insert without growing the table.
    m_rowOf.reserve(qsizetype(m_transactions.size()) * 3 / 2 + 256);
    for (size_t i = 0; i < m_transactions.size(); ++i)
        if (!m_rowOf.contains(m_transactions[i].transactionId))
            m_rowOf.insert(m_transactions[i].transactionId, qsizetype(i));
    emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(m_transactions.size())}});
}

void NativeNaturalStore::finishLoad(qint64 epoch)
{
    if (m_epoch.isCurrent(epoch) && m_loading) {
        m_loading = false;
        emit changed();
    }
}

void NativeNaturalStore::finishPaging(qint64 epoch)
{
    if (m_epoch.isCurrent(epoch) && m_paging) {
        m_paging = false;
        emit changed();
    }
}

QCoro::Task<> NativeNaturalStore::load(QString token, bool ifNeeded, CancellationToken cancel)
{
    if (ifNeeded && m_loadedToken == token)
        co_return;
    if (m_account && *m_account != token)
        reset();
    m_account = token;
    const qint64 own = m_epoch.advance();
    m_loading = true;
    m_paging = false;
    m_connectionError = false;
    m_walletError = false;
    m_activityError = false;
    m_pageError = false;
    emit changed();

    const auto guard = GenerationGuard(this, {&m_epoch}).cancelledBy(std::move(cancel));
    auto statusRequest = m_client.naturalConnection(token);
    auto status = co_await guardedAwait(guard, std::move(statusRequest));
    if (!status.ownerAlive())
        co_return;
    if (!status) {
        finishLoad(own);
        co_return;
    }
    if (status.failed()) {
        if (accessLost(status.failure()))
            loseAccess();
        else
            m_connectionError = true;
        finishLoad(own);
        emit changed();
        co_return;
    }
    m_connection = std::move(*status);
    if (!m_connection->isConnected()) {
        m_wallets.reset();
        m_cursor.reset();
        m_loadedToken = token;
        replaceActivity({});
        finishLoad(own);
        emit changed();
        co_return;
    }
    emit changed();

    // Both start before either is awaited.
    auto walletsCall = m_client.naturalWallets(token);
    auto activityCall = m_client.naturalTransactions(std::nullopt, token);
    auto walletsRequest = guardedAwait(guard, std::move(walletsCall));
    auto activityRequest = guardedAwait(guard, std::move(activityCall));
    auto wallets = co_await std::move(walletsRequest);
    auto activity = co_await std::move(activityRequest);
    if (!activity.ownerAlive())
        co_return;
    if (!wallets || !activity) {
        finishLoad(own);
        co_return;
    }
    if (accessLost(wallets.failure()) || accessLost(activity.failure())) {
        loseAccess();
        co_return;
    }
    if (wallets.failed())
        m_walletError = true;
    else
        m_wallets = std::move(*wallets);
    if (activity.failed()) {
        m_activityError = true;
    } else {
        m_loadedToken = token;
        const bool more = activity->hasMore && !activity->transactions.empty();
        m_cursor = more ? activity->nextCursor : std::nullopt;
        replaceActivity(std::move(activity->transactions));
    }
    finishLoad(own);
    emit changed();
}

QCoro::Task<> NativeNaturalStore::loadMore(QString token, CancellationToken cancel)
{
    if (!m_cursor || m_loading || m_paging)
        co_return;
    const qint64 own = m_epoch.value();
    const QString sent = *m_cursor;
    m_paging = true;
    m_pageError = false;
    emit changed();

    auto guard = GenerationGuard(this, {&m_epoch}).cancelledBy(std::move(cancel));
    auto request = m_client.naturalTransactions(sent, std::move(token));
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    if (!page.ownerAlive())
        co_return;
    if (!page) {
        finishPaging(own);
        co_return;
    }
    if (page.failed()) {
        if (accessLost(page.failure())) {
            loseAccess();
            co_return;
        }
        m_pageError = true;
        finishPaging(own);
        emit changed();
        co_return;
    }
    const qsizetype before = qsizetype(m_transactions.size());
    std::vector<RowChange> changes;
    for (NativeNaturalTransaction& row : page->transactions) {
        const auto held = m_rowOf.constFind(row.transactionId);
        if (held != m_rowOf.cend()) {
            m_transactions[size_t(*held)] = std::move(row);
            // A row this page added is announced with the rows it adds.
            if (*held < before)
                changes.push_back({RowChange::Kind::changed, *held, 1});
        } else {
            m_rowOf.insert(row.transactionId, qsizetype(m_transactions.size()));
            m_transactions.push_back(std::move(row));
        }
    }
    const qsizetype added = qsizetype(m_transactions.size()) - before;
    if (added > 0)
        changes.push_back({RowChange::Kind::inserted, before, added});
    const auto& next = page->nextCursor;
    m_cursor = page->hasMore && added > 0 && next && *next != sent ? next : std::nullopt;
    if (!changes.empty())
        emit rowsChanged(changes);
    finishPaging(own);
    emit changed();
}

} // namespace tessary
