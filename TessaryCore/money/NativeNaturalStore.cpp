/*
 * Loads a connection's status, wallets and activity for a token, and appends further activity
 * pages on request. load() asks for the status first and goes on to loadContent() when connected;
 * loadMore() continues from the cursor that leaves behind. transactions_ and its index rowOf_ must
 * stay in step, since pages use the index to replace rows already held. Row changes go out through
 * rowsChanged(), and an error that means lost access clears everything.
 */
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
    // Status 409 counts as lost access alongside 401 and 403. Other API errors, and errors of
    // another type, are ordinary failures.
    return api->kind() == APIError::Kind::httpError
           && (api->statusCode() == 401 || api->statusCode() == 403 || api->statusCode() == 409);
}

void NativeNaturalStore::reset()
{
    read_.reset();
    page_.reset();
    loadedToken_.reset();
    account_.reset();
    connection_.reset();
    wallets_.reset();
    cursor_.reset();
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
    // This has to follow reset(), which clears connection_ too.
    connection_ = ServiceConnection::withStatus(QStringLiteral("reconnect_required"));
    emit changed();
}

void NativeNaturalStore::replaceActivity(std::vector<NativeNaturalTransaction> rows)
{
    transactions_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    // The index is rebuilt from nothing, as its old positions mean nothing for the new rows. For
    // 100 rows, room is made for 100 * 3 / 2 + 256 = 406 entries.
    rowOf_.clear();
    // Room for the next pages, so that they insert without growing the table.
    rowOf_.reserve(qsizetype(transactions_.size()) * 3 / 2 + 256);
    // The first row with an id keeps the index: for ids A, B, A the entry for A stays 0.
    for (size_t i = 0; i < transactions_.size(); ++i)
        if (!rowOf_.contains(transactions_[i].transactionId))
            rowOf_.insert(transactions_[i].transactionId, qsizetype(i));
    emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(transactions_.size())}});
}

QCoro::Task<> NativeNaturalStore::load(QString token, bool ifNeeded, CancellationToken cancel)
{
    // loadedToken_ is set once activity has arrived or the status says not connected. After a
    // failed activity request an `ifNeeded` call loads again; a failure of the wallets alone does
    // not cause that.
    if (ifNeeded && loadedToken_ == token)
        co_return;
    // Another account's content must not stay on display. For the same token the old rows remain
    // until new ones replace them.
    if (account_ && *account_ != token)
        reset();
    account_ = token;
    // A page requested earlier belongs to the list this load is about to replace.
    page_.reset();
    connectionError_ = false;
    walletError_ = false;
    activityError_ = false;
    pageError_ = false;

    // The status first; the content only while the load is still wanted.
    auto steps = [this, token](StoreRead::Wanted wanted) -> QCoro::Task<> {
        auto statusRequest = client_.naturalConnection(token);
        ServiceConnection status = co_await std::move(statusRequest);
        wanted.orStop();
        connection_ = std::move(status);
        // Not being connected is a complete answer, so the token is marked as loaded and the lists
        // are emptied.
        if (!connection_->isConnected()) {
            wallets_.reset();
            cursor_.reset();
            loadedToken_ = token;
            replaceActivity({});
            co_return;
        }
        // Lets the connection show while wallets and activity are still on their way.
        emit changed();
        auto content = loadContent(token, std::move(wanted));
        co_await std::move(content);
    };
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        if (accessLost(failure))
            loseAccess();
        else
            connectionError_ = true;
        return std::nullopt;
    };
    // The steps coroutine reads its captures from the closure object, so that object has to live
    // until the coroutine ends.
    co_await read_.run(
        std::move(steps), std::move(cancel), [] {}, std::move(fail));
}

QCoro::Task<> NativeNaturalStore::loadContent(QString token, StoreRead::Wanted wanted)
{
    // Both start before either is awaited.
    auto walletsCall = client_.naturalWallets(token);
    auto activityCall = client_.naturalTransactions(std::nullopt, token);
    auto walletsRequest = guardedAwait(this, std::move(walletsCall));
    auto activityRequest = guardedAwait(this, std::move(activityCall));
    auto wallets = co_await std::move(walletsRequest);
    auto activity = co_await std::move(activityRequest);
    wanted.orStop();
    // A part that stopped as cancelled ends the load as a cancelled one.
    if (!wallets || !activity)
        throw CancellationError();
    // Lost access in either part discards the other, even if it succeeded.
    if (accessLost(wallets.failure()) || accessLost(activity.failure())) {
        loseAccess();
        co_return;
    }
    // Ordinary failures are independent: failed wallets keep their earlier value, and the activity
    // is still applied.
    if (wallets.failed())
        walletError_ = true;
    else
        wallets_ = std::move(*wallets);
    if (activity.failed()) {
        activityError_ = true;
    } else {
        loadedToken_ = token;
        // An empty page counts as the end even if it claims more, so no cursor is kept for it.
        const bool more = activity->hasMore && !activity->transactions.empty();
        cursor_ = more ? activity->nextCursor : std::nullopt;
        replaceActivity(std::move(activity->transactions));
    }
}

QCoro::Task<> NativeNaturalStore::loadMore(QString token, CancellationToken cancel)
{
    // No cursor means nothing is loaded yet or the end was reached. The other two tests keep a
    // page from overlapping with a load or another page.
    if (!cursor_ || loading() || paging())
        co_return;
    const QString sent = *cursor_;
    pageError_ = false;
    auto request = client_.naturalTransactions(sent, std::move(token));
    // `sent` is captured by reference; it lives in this coroutine's frame, which lasts until run()
    // has been awaited.
    auto apply = [this, &sent](NativeNaturalTransactionPage& page) {
        // Marks where this page's new rows begin. With 50 rows held, a page bringing held row 3
        // and a new X twice reports row 3 as changed and one row inserted at 50; the second X
        // overwrites the first.
        const qsizetype before = qsizetype(transactions_.size());
        std::vector<RowChange> changes;
        for (NativeNaturalTransaction& row : page.transactions) {
            const auto held = rowOf_.constFind(row.transactionId);
            if (held != rowOf_.cend()) {
                transactions_[size_t(*held)] = std::move(row);
                // A row this page added is announced with the rows it adds.
                if (*held < before)
                    changes.push_back({RowChange::Kind::changed, *held, 1});
            } else {
                // The id must be read before the row is moved from, and the size before the append
                // is the new row's position.
                rowOf_.insert(row.transactionId, qsizetype(transactions_.size()));
                transactions_.push_back(std::move(row));
            }
        }
        const qsizetype added = qsizetype(transactions_.size()) - before;
        if (added > 0)
            changes.push_back({RowChange::Kind::inserted, before, added});
        const auto& next = page.nextCursor;
        // Paging ends when a page adds no new row or returns the cursor just sent; otherwise the
        // same page could be requested endlessly.
        cursor_ = page.hasMore && added > 0 && next && *next != sent ? next : std::nullopt;
        if (!changes.empty())
            emit rowsChanged(changes);
    };
    // An ordinary failure leaves cursor_ as it was, so the next call asks for the same page.
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        if (accessLost(failure))
            loseAccess();
        else
            pageError_ = true;
        return std::nullopt;
    };
    co_await page_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

} // namespace tessary
