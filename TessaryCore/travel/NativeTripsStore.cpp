#include "TessaryCore/travel/NativeTripsStore.h"

#include "TessaryCore/base/Completion.h"

#include <QPointer>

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

QCoro::Task<> readDetail(std::shared_ptr<PrefetchResults> results, TripsClient& client, QString id, QString token)
{
    DetailResult result{id, std::nullopt, nullptr};
    try {
        auto pending = client.tripDetail(id, std::move(token), false);
        result.detail = co_await std::move(pending);
    } catch (...) {
        result.failure = std::current_exception();
    }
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
        emit tripsChanged(true, 0);
    emit changed();
}

void NativeTripsStore::finish(qint64 own)
{
    if (m_epoch.isCurrent(own))
        assign(m_loading, false);
}

void NativeTripsStore::forgetDetail(const QString& id)
{
    m_details.remove(id);
    m_failedDetails.insert(id);
    emit detailChanged(id);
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

    const QPointer<NativeTripsStore> alive(this);
    const auto current = [&] { return alive && m_epoch.isCurrent(own) && !cancel.isCancelled(); };

    std::optional<NativeTripPage> page;
    std::exception_ptr failure;
    try {
        auto pending = client.trips(requestOffset, token);
        page = co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (!page) {
        if (current()) {
            if (tripAccessLost(failure))
                reset();
            setError(m_trips.empty() ? loadFailed() : refreshFailed());
        }
        finish(own);
        co_return;
    }
    if (!current()) {
        finish(own);
        co_return;
    }

    // Checked against what is listed without copying it, so that a page costs its own size.
    QSet<QString> pageIDs;
    std::vector<NativeTripReference> fresh;
    for (auto& reference : page->trips) {
        if ((more && m_ids.contains(reference.id)) || pageIDs.contains(reference.id))
            continue;
        pageIDs.insert(reference.id);
        fresh.push_back(std::move(reference));
    }
    m_offset = requestOffset;
    m_hasMore = page->hasMore && !fresh.empty();
    if (more) {
        const qsizetype from = qsizetype(m_trips.size());
        m_trips.insert(m_trips.end(), fresh.begin(), fresh.end());
        for (const QString& id : std::as_const(pageIDs))
            m_ids.insert(id);
        if (!fresh.empty())
            emit tripsChanged(false, from);
    } else {
        m_trips = fresh;
        m_ids = std::move(pageIDs);
        for (auto it = m_details.begin(); it != m_details.end();)
            it = m_ids.contains(it.key()) ? std::next(it) : m_details.erase(it);
        m_failedDetails.clear();
        emit tripsChanged(true, 0);
    }
    emit changed();

    auto prefetching = prefetch(std::move(fresh), token, client, own, cancel);
    const bool goOn = co_await std::move(prefetching);
    if (!alive)
        co_return;
    if (goOn && current())
        assign(m_loadedOwner, std::optional<QString>(token));
    finish(own);
}

QCoro::Task<bool> NativeTripsStore::prefetch(std::vector<NativeTripReference> fresh, QString token, TripsClient& client,
                                             qint64 own, CancellationToken cancel)
{
    const QPointer<NativeTripsStore> alive(this);
    auto results = std::make_shared<PrefetchResults>();
    size_t next = 0;
    int running = 0;
    const auto startNext = [&] {
        readDetail(results, client, fresh[next].id, token);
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
        if (!alive)
            co_return false;
        DetailResult result = std::move(results->ready.front());
        results->ready.pop_front();
        --running;
        if (!m_epoch.isCurrent(own) || cancel.isCancelled())
            co_return false; // the remaining reads end unheard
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
        emit detailChanged(result.id);
        emit changed();
        if (next < fresh.size())
            startNext();
    }
    co_return true;
}

} // namespace tessary
