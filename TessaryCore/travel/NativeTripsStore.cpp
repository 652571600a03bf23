/*
 * Lists trip references page by page, then fills in the details of the bookings that are new.
 * load() gives read_ its steps: fetch a page, list it through show(), and pass the fresh bookings
 * to prefetch(). The detail reads run detached and post into a shared queue, so prefetch() changes
 * the store's members and the reads never do. ids_ must keep matching trips_, because the row
 * signals for details take their position from it.
 */
#include "TessaryCore/travel/NativeTripsStore.h"

#include "TessaryCore/base/Completion.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <deque>
#include <memory>

namespace tessary {

namespace {

// After a read, either detail or failure is set; prefetch() relies on this and classifies the
// failure when there is no detail.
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
        // The result is queued before the waiter is woken, because prefetch() takes the front of
        // the queue once it resumes. wake is emptied before resolve(), so a new wait set during
        // that call is not erased.
        ready.push_back(std::move(result));
        if (wake)
            std::exchange(wake, std::nullopt)->resolve(true);
    }
};

// Always puts a result, so that the prefetch waiting on it wakes; the prefetch asks whether it is
// still wanted before it takes one.
QCoro::Task<> readDetail(std::shared_ptr<PrefetchResults> results, TripsClient& client, QString id, QString token)
{
    auto pending = client.tripDetail(id, std::move(token), false);
    DetailResult result{id, std::nullopt, nullptr};
    try {
        result.detail = co_await std::move(pending);
    } catch (...) {
        result.failure = std::current_exception();
    }
    results->put(std::move(result));
}

} // namespace

void NativeTripsStore::reset()
{
    read_.reset();
    const bool hadTrips = !trips_.empty();
    trips_.clear();
    ids_.clear();
    details_.clear();
    failedDetails_.clear();
    hasMore_ = false;
    offset_ = 0;
    loadedOwner_.reset();
    if (hadTrips)
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, 0}});
    emit changed();
}

// Call this after details_ and failedDetails_ have changed, so that listeners read the new state.
// An id that is not listed has no row and emits nothing.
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
    if (more && (loading() || !hasMore_))
        co_return;
    // offset_ is where the last shown page began, not a row count: after the first page it is 0,
    // so the next request starts at 8. show() moves it once a page has come, so a failed request
    // is repeated at the same offset.
    const qint64 requestOffset = more ? offset_ + pageSize : 0;
    // The page is listed as soon as it comes; its new bookings' details follow while still wanted.
    auto steps = [this, token, more, requestOffset, &client](StoreRead::Wanted wanted) -> QCoro::Task<> {
        auto pending = client.trips(requestOffset, token);
        NativeTripPage page = co_await std::move(pending);
        wanted.orStop();
        auto prefetching = prefetch(show(std::move(page), more, requestOffset), token, client, std::move(wanted));
        co_await std::move(prefetching);
    };
    auto apply = [this, token] { loadedOwner_ = token; };
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        // Emptying the list first makes lost access read as loadFailed(), even when bookings were
        // shown before.
        if (tripAccessLost(failure))
            reset();
        read_.setError(trips_.empty() ? loadFailed() : refreshFailed());
        return std::nullopt;
    };
    co_await read_.run(std::move(steps), std::move(cancel), std::move(apply), std::move(fail));
}

std::vector<NativeTripReference> NativeTripsStore::show(NativeTripPage page, bool more, qint64 requestOffset)
{
    // Checked against what is listed without copying it, so that a page costs its own size.
    const qsizetype from = more ? qsizetype(trips_.size()) : 0;
    // Maps the new ids to their final rows. With 8 rows listed and a page of 8 that repeats one of
    // them, fresh gets 7 entries for rows 8 to 14.
    QHash<QString, qsizetype> pageIDs;
    std::vector<NativeTripReference> fresh;
    for (auto& reference : page.trips) {
        if ((more && ids_.contains(reference.id)) || pageIDs.contains(reference.id))
            continue;
        pageIDs.insert(reference.id, from + qsizetype(fresh.size()));
        fresh.push_back(std::move(reference));
    }
    offset_ = requestOffset;
    // A page that brings nothing new ends the paging, whatever the server says about more.
    hasMore_ = page.hasMore && !fresh.empty();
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
    return fresh;
}

QCoro::Task<> NativeTripsStore::prefetch(std::vector<NativeTripReference> fresh, QString token, TripsClient& client,
                                         StoreRead::Wanted wanted)
{
    auto results = std::make_shared<PrefetchResults>();
    size_t next = 0;
    // Counts reads whose result has not been taken yet, including finished ones still in the
    // queue.
    int running = 0;
    const auto startNext = [&] {
        readDetail(results, client, fresh[next].id, token);
        ++next;
        ++running;
    };
    while (next < fresh.size() && running < prefetchWidth)
        startNext();

    while (running > 0) {
        // A read may already have finished and found no wake to resolve, so waiting without
        // looking at the queue first could hang.
        if (results->ready.empty()) {
            Completion<bool> wake;
            results->wake = wake;
            co_await wake;
        }
        wanted.orStop(); // the remaining reads end unheard
        DetailResult result = std::move(results->ready.front());
        results->ready.pop_front();
        --running;
        if (result.detail) {
            details_.insert(result.id, std::move(*result.detail));
            failedDetails_.remove(result.id);
        } else if (tripAccessLost(result.failure)) {
            reset();
            read_.setError(signInAgain());
            co_return;
        } else {
            // Lost access was handled above, so this is a missing booking and its old detail goes.
            // After another failure an older detail stays, and the id is then in both details_ and
            // failedDetails_.
            if (tripUnavailable(result.failure))
                details_.remove(result.id);
            failedDetails_.insert(result.id);
        }
        announceDetail(result.id);
        emit changed();
        if (next < fresh.size())
            startNext();
    }
}

} // namespace tessary
