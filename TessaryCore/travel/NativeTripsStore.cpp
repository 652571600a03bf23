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
    assign(m_error, std::move(error));
}

void NativeTripsStore::reset()
{
    m_epoch.advance();
    const bool hadTrips = !m_trips.empty();
    m_trips.clear();
    m_ids.clear();
    m_details.clear();
    m_failedDetails.clear();
    m_hasMore = false;
    m_loading = false;
    m_error.reset();
    m_offset = 0;
    m_loadedOwner.reset();
    if (hadTrips)
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, 0}});
    emit changed();
}

void NativeTripsStore::finish(qint64 own)
{
    if (m_epoch.isCurrent(own))
        assign(m_loading, false);
}

void NativeTripsStore::announceDetail(const QString& id)
{
    if (const auto at = m_ids.constFind(id); at != m_ids.constEnd())
        emit rowsChanged({RowChange{RowChange::Kind::changed, *at, 1}});
}

void NativeTripsStore::forgetDetail(const QString& id)
{
    m_details.remove(id);
    m_failedDetails.insert(id);
    announceDetail(id);
    emit changed();
}

QCoro::Task<> NativeTripsStore::load(QString token, bool more, TripsClient& client, CancellationToken cancel)
{
    if (more && (m_loading || !m_hasMore))
        co_return;
    const qint64 own = m_epoch.advance();
    m_loading = true;
    m_error.reset();
    emit changed();
    const qint64 requestOffset = more ? m_offset + pageSize : 0;

    auto guard = GenerationGuard(this, {&m_epoch}).cancelledBy(cancel);
    if (m_account)
        guard.account(m_account);
    auto pending = client.trips(requestOffset, token);
    auto page = co_await guardedAwait(guard, std::move(pending));
    // An answer may come while the store is being destroyed: nothing of it is touched then.
    if (!page.ownerAlive())
        co_return;
    if (!page) {
        if (page.owns(&NativeTripsStore::m_epoch))
            finish(own);
        co_return;
    }
    if (page.failed()) {
        if (tripAccessLost(page.failure()))
            reset();
        setError(m_trips.empty() ? loadFailed() : refreshFailed());
        finish(own);
        co_return;
    }

    // Checked against what is listed without copying it, so that a page costs its own size.
    const qsizetype from = more ? qsizetype(m_trips.size()) : 0;
    QHash<QString, qsizetype> pageIDs;
    std::vector<NativeTripReference> fresh;
    for (auto& reference : page->trips) {
        if ((more && m_ids.contains(reference.id)) || pageIDs.contains(reference.id))
            continue;
        pageIDs.insert(reference.id, from + qsizetype(fresh.size()));
        fresh.push_back(std::move(reference));
    }
    m_offset = requestOffset;
    m_hasMore = page->hasMore && !fresh.empty();
    if (more) {
        m_trips.insert(m_trips.end(), fresh.begin(), fresh.end());
        m_ids.insert(pageIDs);
        if (!fresh.empty())
            emit rowsChanged({RowChange{RowChange::Kind::inserted, from, qsizetype(fresh.size())}});
    } else {
        m_trips = fresh;
        m_ids = std::move(pageIDs);
        for (auto it = m_details.begin(); it != m_details.end();)
            it = m_ids.contains(it.key()) ? std::next(it) : m_details.erase(it);
        m_failedDetails.clear();
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(m_trips.size())}});
    }
    emit changed();

    auto prefetching = prefetch(std::move(fresh), token, client, guard);
    auto prefetched = co_await guardedAwait(guard, std::move(prefetching));
    if (!prefetched.ownerAlive())
        co_return;
    if (prefetched && *prefetched)
        assign(m_loadedOwner, std::optional<QString>(token));
    if (prefetched.owns(&NativeTripsStore::m_epoch))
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
            m_details.insert(result.id, std::move(*result.detail));
            m_failedDetails.remove(result.id);
        } else if (tripAccessLost(result.failure)) {
            reset();
            setError(signInAgain());
            co_return false;
        } else {
            if (tripUnavailable(result.failure))
                m_details.remove(result.id);
            m_failedDetails.insert(result.id);
        }
        announceDetail(result.id);
        emit changed();
        if (next < fresh.size())
            startNext();
    }
    co_return true;
}

} // namespace tessary
