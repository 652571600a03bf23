#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/RowChange.h"
#include "TessaryCore/travel/TripsClient.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The trips list: references page by page (8 a page), each new booking's detail prefetched at
// most 8 at a time, results of a superseded load dropped, and failures as the list's sentences.
// Its row changes: a first page or an emptied list is a reset, a further page inserted rows, and a
// booking whose detail came or went a changed row. Main thread only.
class NativeTripsStore : public RowsNotifier {
    Q_OBJECT
public:
    static constexpr qint64 pageSize = 8;
    static constexpr int prefetchWidth = 8;

    // The account the session is on now; a load begun for another one applies nothing.
    using Account = std::function<std::optional<QString>()>;

    explicit NativeTripsStore(Account account = {}, QObject* parent = nullptr)
        : RowsNotifier(parent), m_account(std::move(account))
    {
    }

    const std::vector<NativeTripReference>& trips() const { return m_trips; }
    const QHash<QString, NativeTripDetail>& details() const { return m_details; }
    const QSet<QString>& failedDetails() const { return m_failedDetails; }
    bool hasMore() const { return m_hasMore; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& loadedOwner() const { return m_loadedOwner; }
    qint64 offset() const { return m_offset; }
    qint64 epoch() const { return m_epoch.value(); }

    // The first page (a refresh) or, with `more`, the next one, then the new bookings' details.
    // A further page is not asked for while loading or when there is no more.
    QCoro::Task<> load(QString token, bool more, TripsClient& client, CancellationToken cancel = {});
    // Empty, with a new generation: nothing in flight applies any more.
    void reset();

    // The list's handler for a booking that turned unavailable.
    void forgetDetail(const QString& id);

    static QString loadFailed() { return QStringLiteral("Could not load your trips."); }
    static QString refreshFailed()
    {
        return QStringLiteral("Could not refresh trips. Previously loaded bookings are shown.");
    }
    static QString signInAgain() { return QStringLiteral("Sign in again to view trips."); }

private:
    // False when the load must end (its generation moved on).
    QCoro::Task<bool> prefetch(std::vector<NativeTripReference> fresh, QString token, TripsClient& client,
                               GenerationGuard guard);
    void finish(qint64 own);
    // The booking's row changed: its detail came, failed or went.
    void announceDetail(const QString& id);
    void setError(std::optional<QString> error);

    Account m_account;
    std::vector<NativeTripReference> m_trips;
    QHash<QString, qsizetype> m_ids; // position in m_trips
    QHash<QString, NativeTripDetail> m_details;
    QSet<QString> m_failedDetails;
    bool m_hasMore = false;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_loadedOwner;
    qint64 m_offset = 0;
    Generation m_epoch;
};

} // namespace tessary
