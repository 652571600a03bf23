#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/travel/TripsClient.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace tessary {

// The trips list: references page by page (8 a page), each new booking's detail prefetched at
// most 8 at a time, results of a superseded load dropped, and failures as the list's sentences.
// Main thread only.
class NativeTripsStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr qint64 pageSize = 8;
    static constexpr int prefetchWidth = 8;

    explicit NativeTripsStore(QObject* parent = nullptr) : ChangeNotifier(parent) { }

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

signals:
    // Rows from `from` on are new; `reset` when the whole list was replaced.
    void tripsChanged(bool reset, qsizetype from);
    void detailChanged(const QString& id);

private:
    // False when the load must end (its generation moved on).
    QCoro::Task<bool> prefetch(std::vector<NativeTripReference> fresh, QString token, TripsClient& client, qint64 own,
                               CancellationToken cancel);
    void finish(qint64 own);
    void setError(std::optional<QString> error);

    std::vector<NativeTripReference> m_trips;
    QSet<QString> m_ids;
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
