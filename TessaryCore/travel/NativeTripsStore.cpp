#include "TessaryCore/travel/NativeTripsStore.h"

#include "TessaryCore/base/Completion.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <deque>
#include <memory>

namespace tessary {

namespace {

struct DetailResult {
    QString id;
    std::optional<NativeTripDetail> detail;
    std::exception_ptr failure;
};

// The results of one prefetch, in the order its reads finish. Shared with the reads, which may
// outlive the store or the load.
struct PrefetchResults {
    std::deque<DetailResult> ready;
    std::optional<Completion<bool>> wake;

    void put(DetailResult result)
    {
        ready.push_back(std::move(result));
        if (wake)
            std::exchange(wake, std::nullopt)->resolve(true);
    }
};

// Always puts a result, so that the prefetch waiting on it wakes; a stale one holds neither a
// detail nor a failure.
QCoro::Task<> readDetail(std::shared_ptr<PrefetchResults> results, GenerationGuard guard, TripsClient& client,
                         QString id, QString token)
{
    auto pending = client.tripDetail(id, std::move(token), false);
    auto answer = co_await guardedAwait(std::move(guard), std::move(pending));
    DetailResult result{id, std::nullopt, answer.failure()};
    if (answer && !answer.failed())
        result.detail = std::move(*answer);
    results->put(std::move(result));
}

} // namespace

void NativeTripsStore::setError(std::optional<QString> error)
{
    assign(error_, std::move(error));
}

void NativeTripsStore::reset()
{
    epoch_.advance();
    const bool hadTrips = !trips_.empty();
    trips_.clear();
    ids_.clear();
    details_.clear();
    failedDetails_.clear();
    hasMore_ = false;
    loading_ = false;
    error_.reset();
    offset_ = 0;
    loadedOwner_.reset();
    if (hadTrips)
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, 0}});
    emit changed();
}

void NativeTripsStore::finish(qint64 own)
{
    if (epoch_.isCurrent(own))
        assign(loading_, false);
}

void NativeTripsStore::announceDetail(const QString& id)
{
    if (const auto at = ids_.constFind(id); at != ids_.constEnd())
        emit rowsChanged({RowChange{RowChange::Kind::changed, *at, 1}});
}

void NativeTripsStore::forgetDetail(const QString& id)
{
    details_.remove(id);
    failedDetails_.insert(id);
    announceDetail(id);
    emit changed();
}

QCoro::Task<> NativeTripsStore::load(QString token, bool more, TripsClient& client, CancellationToken cancel)
{
    if (more && (loading_ || !hasMore_))
        co_return;
    const qint64 own = epoch_.advance();
    loading_ = true;
    error_.reset();
    emit changed();
    const qint64 requestOffset = more ? offset_ + pageSize : 0;

    auto guard = GenerationGuard(this, {&epoch_}).cancelledBy(cancel);
    if (account_)
        guard.account(account_);
    auto pending = client.trips(requestOffset, token);
    auto page = co_await guardedAwait(guard, std::move(pending));
    // An answer may come while the store is being destroyed: nothing of it is touched then.
    if (!page.ownerAlive())
        co_return;
    if (!page) {
        if (page.owns(&NativeTripsStore::epoch_))
            finish(own);
        co_return;
    }
    if (page.failed()) {
        if (tripAccessLost(page.failure()))
            reset();
        setError(trips_.empty() ? loadFailed() : refreshFailed());
        finish(own);
        co_return;
    }

    // Checked against what is listed without copying it, so that a page costs its own size.
    const qsizetype from = more ? qsizetype(trips_.size()) : 0;
    QHash<QString, qsizetype> pageIDs;
    std::vector<NativeTripReference> fresh;
    for (auto& reference : page->trips) {
        if ((more && ids_.contains(reference.id)) || pageIDs.contains(reference.id))
            continue;
        pageIDs.insert(reference.id, from + qsizetype(fresh.size()));
        fresh.push_back(std::move(reference));
    }
    offset_ = requestOffset;
    hasMore_ = page->hasMore && !fresh.empty();
    if (more) {
        trips_.insert(trips_.end(), fresh.begin(), fresh.end());
        ids_.insert(pageIDs);
        if (!fresh.empty())
            emit rowsChanged({RowChange{RowChange::Kind::inserted, from, qsizetype(fresh.size())}});
    } else {
        trips_ = fresh;
        ids_ = std::move(pageIDs);
        for (auto it = details_.begin(); it != details_.end();)
            it = ids_.contains(it.key()) ? std::next(it) : details_.erase(it);
        failedDetails_.clear();
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(trips_.size())}});
    }
    emit changed();

    auto prefetching = prefetch(std::move(fresh), token, client, guard);
    auto prefetched = co_await guardedAwait(guard, std::move(prefetching));
    if (!prefetched.ownerAlive())
        co_return;
    if (prefetched && *prefetched)
        assign(loadedOwner_, std::optional<QString>(token));
    if (prefetched.owns(&NativeTripsStore::epoch_))
        finish(own);
}

QCoro::Task<bool> NativeTripsStore::prefetch(std::vector<NativeTripReference> fresh, QString token, TripsClient& client,
                                             GenerationGuard guard)
{
    auto results = std::make_shared<PrefetchResults>();
    size_t next = 0;
    int running = 0;
    const auto startNext = [&] {
        readDetail(results, guard, client, fresh[next].id, token);
        ++next;
        ++running;
    };
    while (next < fresh.size() && running < prefetchWidth)
        startNext();

    while (running > 0) {
        if (results->ready.empty()) {
            Completion<bool> wake;
            results->wake = wake;
            co_await wake;
        }
        if (!guard)
            co_return false; // the remaining reads end unheard
        DetailResult result = std::move(results->ready.front());
        results->ready.pop_front();
        --running;
        if (result.detail) {
            details_.insert(result.id, std::move(*result.detail));
            failedDetails_.remove(result.id);
        } else if (tripAccessLost(result.failure)) {
            reset();
            setError(signInAgain());
            co_return false;
        } else {
            if (tripUnavailable(result.failure))
                details_.remove(result.id);
            failedDetails_.insert(result.id);
        }
        announceDetail(result.id);
        emit changed();
        if (next < fresh.size())
            startNext();
    }
    co_return true;
}

} // namespace tessary
