#include "TessaryCore/money/NativeNaturalStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/APIError.h"

#include <iterator>

namespace tessary {

NativeNaturalStore::NativeNaturalStore(NaturalClient& client, QObject* parent) : RowsNotifier(parent), client_(client)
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
    epoch_.advance();
    loadedToken_.reset();
    account_.reset();
    connection_.reset();
    wallets_.reset();
    cursor_.reset();
    loading_ = false;
    paging_ = false;
    connectionError_ = false;
    walletError_ = false;
    activityError_ = false;
    pageError_ = false;
    replaceActivity({});
    emit changed();
}

void NativeNaturalStore::loseAccess()
{
    reset();
    connection_ = ServiceConnection::withStatus(QStringLiteral("reconnect_required"));
    emit changed();
}

void NativeNaturalStore::replaceActivity(std::vector<NativeNaturalTransaction> rows)
{
    transactions_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    rowOf_.clear();
    // Room for the next pages, so that they insert without growing the table.
    rowOf_.reserve(qsizetype(transactions_.size()) * 3 / 2 + 256);
    for (size_t i = 0; i < transactions_.size(); ++i)
        if (!rowOf_.contains(transactions_[i].transactionId))
            rowOf_.insert(transactions_[i].transactionId, qsizetype(i));
    emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(transactions_.size())}});
}

void NativeNaturalStore::finishLoad(qint64 epoch)
{
    if (epoch_.isCurrent(epoch) && loading_) {
        loading_ = false;
        emit changed();
    }
}

void NativeNaturalStore::finishPaging(qint64 epoch)
{
    if (epoch_.isCurrent(epoch) && paging_) {
        paging_ = false;
        emit changed();
    }
}

QCoro::Task<> NativeNaturalStore::load(QString token, bool ifNeeded, CancellationToken cancel)
{
    if (ifNeeded && loadedToken_ == token)
        co_return;
    if (account_ && *account_ != token)
        reset();
    account_ = token;
    const qint64 own = epoch_.advance();
    loading_ = true;
    paging_ = false;
    connectionError_ = false;
    walletError_ = false;
    activityError_ = false;
    pageError_ = false;
    emit changed();

    const auto guard = GenerationGuard(this, {&epoch_}).cancelledBy(std::move(cancel));
    auto statusRequest = client_.naturalConnection(token);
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
            connectionError_ = true;
        finishLoad(own);
        emit changed();
        co_return;
    }
    connection_ = std::move(*status);
    if (!connection_->isConnected()) {
        wallets_.reset();
        cursor_.reset();
        loadedToken_ = token;
        replaceActivity({});
        finishLoad(own);
        emit changed();
        co_return;
    }
    emit changed();

    // Both start before either is awaited.
    auto walletsCall = client_.naturalWallets(token);
    auto activityCall = client_.naturalTransactions(std::nullopt, token);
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
        walletError_ = true;
    else
        wallets_ = std::move(*wallets);
    if (activity.failed()) {
        activityError_ = true;
    } else {
        loadedToken_ = token;
        const bool more = activity->hasMore && !activity->transactions.empty();
        cursor_ = more ? activity->nextCursor : std::nullopt;
        replaceActivity(std::move(activity->transactions));
    }
    finishLoad(own);
    emit changed();
}

QCoro::Task<> NativeNaturalStore::loadMore(QString token, CancellationToken cancel)
{
    if (!cursor_ || loading_ || paging_)
        co_return;
    const qint64 own = epoch_.value();
    const QString sent = *cursor_;
    paging_ = true;
    pageError_ = false;
    emit changed();

    auto guard = GenerationGuard(this, {&epoch_}).cancelledBy(std::move(cancel));
    auto request = client_.naturalTransactions(sent, std::move(token));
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
        pageError_ = true;
        finishPaging(own);
        emit changed();
        co_return;
    }
    const qsizetype before = qsizetype(transactions_.size());
    std::vector<RowChange> changes;
    for (NativeNaturalTransaction& row : page->transactions) {
        const auto held = rowOf_.constFind(row.transactionId);
        if (held != rowOf_.cend()) {
            transactions_[size_t(*held)] = std::move(row);
            // A row this page added is announced with the rows it adds.
            if (*held < before)
                changes.push_back({RowChange::Kind::changed, *held, 1});
        } else {
            rowOf_.insert(row.transactionId, qsizetype(transactions_.size()));
            transactions_.push_back(std::move(row));
        }
    }
    const qsizetype added = qsizetype(transactions_.size()) - before;
    if (added > 0)
        changes.push_back({RowChange::Kind::inserted, before, added});
    const auto& next = page->nextCursor;
    cursor_ = page->hasMore && added > 0 && next && *next != sent ? next : std::nullopt;
    if (!changes.empty())
        emit rowsChanged(changes);
    finishPaging(own);
    emit changed();
}

} // namespace tessary
