#pragma once

#include "TessaryCore/travel/NativeTripsStore.h"
#include "TessaryCore/travel/NativeTripText.h"

#include <QAbstractListModel>

#include <vector>

namespace tessary {

// The trips list's rows: bookings that need no attention in list order, then "Needs attention"
// with its bookings, then the local-times footnote and the paging row. It follows the store's row
// changes: a booking whose detail arrives redraws or moves its one row; further pages append theirs.
class TripsRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { booking, header, footnote, paging };
    enum Role { kindRole = Qt::UserRole + 1, idRole, cardRole };

    explicit TripsRows(NativeTripsStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    Kind kind(int row) const;
    // The booking's index in the store's list, -1 for other rows.
    int bookingAt(int row) const;
    NativeTripCardText card(int row) const;
    const std::vector<int>& others() const { return others_; }
    const std::vector<int>& attention() const { return attention_; }
    bool showsFootnote() const { return flights_ > 0; }
    bool showsPaging() const { return store_.hasMore() && !store_.error(); }

private:
    void follow(const std::vector<RowChange>& changes);
    void rebuild();
    void appended(qsizetype from);
    void detailChanged(int trip);
    void syncTail();
    bool needsAttention(int trip) const;
    bool hasFlight(int trip) const;
    int tailStart() const;

    NativeTripsStore& store_;
    std::vector<int> others_; // store indices, ascending
    std::vector<int> attention_; // store indices, ascending
    QSet<int> flightTrips_;
    int flights_ = 0;
    bool footnoteShown_ = false;
    bool pagingShown_ = false;
};

} // namespace tessary
