#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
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
        : RowsNotifier(parent), account_(std::move(account))
    {
        read_.account(account_);
    }

    const std::vector<NativeTripReference>& trips() const { return trips_; }
    const QHash<QString, NativeTripDetail>& details() const { return details_; }
    const QSet<QString>& failedDetails() const { return failedDetails_; }
    bool hasMore() const { return hasMore_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<QString>& loadedOwner() const { return loadedOwner_; }
    qint64 offset() const { return offset_; }
    qint64 epoch() const { return read_.generation().value(); }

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
    // Lists a page that came; returns its bookings that are new.
    std::vector<NativeTripReference> show(NativeTripPage page, bool more, qint64 requestOffset);
    // Ends as the read does once it is no longer wanted.
    QCoro::Task<> prefetch(std::vector<NativeTripReference> fresh, QString token, TripsClient& client,
                           StoreRead::Wanted wanted);
    // The booking's row changed: its detail came, failed or went.
    void announceDetail(const QString& id);

    Account account_;
    std::vector<NativeTripReference> trips_;
    QHash<QString, qsizetype> ids_; // position in trips_
    QHash<QString, NativeTripDetail> details_;
    QSet<QString> failedDetails_;
    bool hasMore_ = false;
    std::optional<QString> loadedOwner_;
    qint64 offset_ = 0;
    StoreRead read_{this};
};

} // namespace tessary
