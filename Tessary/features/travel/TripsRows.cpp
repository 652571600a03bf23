/*
 * Presents the store's bookings as one flat list by keeping two sorted vectors of store indices
 * and working out row numbers from their sizes. Store signals enter through follow and syncTail; a
 * booking moves between the vectors when its detail changes whether it needs attention, and the
 * two optional rows at the end are brought up to date after that. Each change of a vector or a
 * shown flag sits inside the matching begin and end call, because views rely on rowCount agreeing
 * with what was announced.
 */
#include "Tessary/features/travel/TripsRows.h"

#include <algorithm>

namespace tessary {

TripsRows::TripsRows(NativeTripsStore& store, QObject* parent) : QAbstractListModel(parent), store_(store)
{
    connect(&store_, &NativeTripsStore::rowsChanged, this, &TripsRows::follow);
    connect(&store_, &NativeTripsStore::changed, this, &TripsRows::syncTail);
    // The store may already hold bookings, and no signal will come for those.
    rebuild();
}

bool TripsRows::needsAttention(int trip) const
{
    // A booking whose detail has not arrived counts as needing no attention, so it starts among
    // the others and moves only once its detail says so.
    const auto it = store_.details().constFind(store_.trips()[size_t(trip)].id);
    return it != store_.details().constEnd() && tripNeedsAttention(it->status);
}

bool TripsRows::hasFlight(int trip) const
{
    const auto it = store_.details().constFind(store_.trips()[size_t(trip)].id);
    if (it == store_.details().constEnd())
        return false;
    return std::any_of(it->items.begin(), it->items.end(), [](const auto& item) { return item.kind == u"flight"; });
}

int TripsRows::tailStart() const
{
    // The 1 is the header, which exists only while some booking needs attention: 3 others and 2
    // needing attention give 3 + 1 + 2 = 6, while 3 others alone give 3.
    return int(others_.size()) + (attention_.empty() ? 0 : 1 + int(attention_.size()));
}

void TripsRows::follow(const std::vector<RowChange>& changes)
{
    for (const RowChange& change : changes) {
        switch (change.kind) {
        // Each known booking is in exactly one of the two vectors, so their sizes add up to the
        // number of bookings known here. An insertion at any other index would shift the stored
        // indices, and then everything is rebuilt.
        case RowChange::Kind::inserted:
            // The store only appends.
            if (change.first == qsizetype(others_.size() + attention_.size())) {
                appended(change.first);
                break;
            }
            rebuild();
            break;
        case RowChange::Kind::changed:
            for (qsizetype trip = change.first; trip < change.first + change.count; ++trip)
                detailChanged(int(trip));
            break;
        case RowChange::Kind::removed:
        case RowChange::Kind::reset: rebuild(); break;
        }
    }
}

void TripsRows::rebuild()
{
    beginResetModel();
    others_.clear();
    attention_.clear();
    flightTrips_.clear();
    const auto& trips = store_.trips();
    for (int i = 0; i < int(trips.size()); ++i) {
        (needsAttention(i) ? attention_ : others_).push_back(i);
        if (hasFlight(i))
            flightTrips_.insert(i);
    }
    // The order matters: showsFootnote reads flights_, and both shown flags have to be right
    // before endResetModel lets views ask for rowCount.
    flights_ = int(flightTrips_.size());
    footnoteShown_ = showsFootnote();
    pagingShown_ = showsPaging();
    endResetModel();
}

void TripsRows::appended(qsizetype from)
{
    const auto& trips = store_.trips();
    std::vector<int> fresh;
    for (int i = int(from); i < int(trips.size()); ++i)
        fresh.push_back(i);
    // beginInsertRows needs at least one row; with none, last would be less than first.
    if (fresh.empty())
        return;
    const int first = int(others_.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    // New bookings first go to the end of the others, which keeps that vector ascending as their
    // indices are the highest. The loop below then moves those whose detail is already there and
    // needs attention.
    others_.insert(others_.end(), fresh.begin(), fresh.end());
    endInsertRows();
    for (int i : fresh)
        detailChanged(i);
}

void TripsRows::detailChanged(int trip)
{
    if (trip < 0 || trip >= int(others_.size() + attention_.size()))
        return;
    // Flights are counted before any row moves, since the closing syncTail decides on the footnote
    // from flights_.
    const bool flight = hasFlight(trip);
    if (flight != flightTrips_.contains(trip)) {
        flight ? (void)flightTrips_.insert(trip) : (void)flightTrips_.remove(trip);
        flights_ = int(flightTrips_.size());
    }
    const bool wanted = needsAttention(trip);
    // Both vectors are sorted, so a binary search finds the booking or the place where it belongs.
    // Among the others, that position is also the row.
    auto inOthers = std::lower_bound(others_.begin(), others_.end(), trip);
    const bool isOther = inOthers != others_.end() && *inOthers == trip;
    if (isOther && !wanted) {
        const int row = int(inOthers - others_.begin());
        emit dataChanged(index(row), index(row));
    } else if (!isOther && wanted) {
        auto at = std::lower_bound(attention_.begin(), attention_.end(), trip);
        // The 1 skips the header: with 4 others and attention {2, 5}, booking 5 is at row 4 + 1 +
        // 1 = 6.
        const int row = int(others_.size()) + 1 + int(at - attention_.begin());
        emit dataChanged(index(row), index(row));
    } else if (isOther && wanted) {
        const int row = int(inOthers - others_.begin());
        // The move is announced as a removal and then an insertion. Row numbers for the second
        // step must be computed after the erase, because the others are then one shorter and the
        // rows below have moved up.
        beginRemoveRows({}, row, row);
        others_.erase(inOthers);
        endRemoveRows();
        // The first booking needing attention brings the header with it: with 3 others left, rows
        // 3 and 4 are inserted together.
        if (attention_.empty()) {
            const int header = int(others_.size());
            beginInsertRows({}, header, header + 1);
            attention_.push_back(trip);
            endInsertRows();
        } else {
            auto at = std::lower_bound(attention_.begin(), attention_.end(), trip);
            const int into = int(others_.size()) + 1 + int(at - attention_.begin());
            beginInsertRows({}, into, into);
            attention_.insert(at, trip);
            endInsertRows();
        }
    } else {
        auto at = std::lower_bound(attention_.begin(), attention_.end(), trip);
        const int from = int(others_.size()) + 1 + int(at - attention_.begin());
        // The last booking to leave takes the header along, so two rows go: the header at from - 1
        // and the booking at from.
        if (attention_.size() == 1) {
            beginRemoveRows({}, from - 1, from);
            attention_.clear();
            endRemoveRows();
        } else {
            beginRemoveRows({}, from, from);
            attention_.erase(at);
            endRemoveRows();
        }
        // The booking returns to its place in list order, not to the end; the binary searches
        // depend on that order.
        auto into = std::lower_bound(others_.begin(), others_.end(), trip);
        const int row = int(into - others_.begin());
        beginInsertRows({}, row, row);
        others_.insert(into, trip);
        endInsertRows();
    }
    syncTail();
}

void TripsRows::syncTail()
{
    const bool footnote = showsFootnote();
    const bool paging = showsPaging();
    const int start = tailStart();
    if (footnote != footnoteShown_) {
        if (footnote) {
            beginInsertRows({}, start, start);
            footnoteShown_ = true;
            endInsertRows();
        } else {
            beginRemoveRows({}, start, start);
            footnoteShown_ = false;
            endRemoveRows();
        }
    }
    // The footnote has to be settled first, as it pushes the paging row down by one. If the
    // bookings end at row 5, paging is at row 7 with a footnote and at row 6 without.
    const int pagingRow = start + (footnoteShown_ ? 1 : 0);
    if (paging != pagingShown_) {
        if (paging) {
            beginInsertRows({}, pagingRow, pagingRow);
            pagingShown_ = true;
            endInsertRows();
        } else {
            beginRemoveRows({}, pagingRow, pagingRow);
            pagingShown_ = false;
            endRemoveRows();
        }
    } else if (pagingShown_) {
        // A paging row that stays is still reported as changed, so that views refresh it.
        emit dataChanged(index(pagingRow), index(pagingRow));
    }
}

int TripsRows::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Counts the recorded flags, not showsFootnote or showsPaging: those follow the store at once
    // and could differ from the rows announced so far.
    return tailStart() + (footnoteShown_ ? 1 : 0) + (pagingShown_ ? 1 : 0);
}

TripsRows::Kind TripsRows::kind(int row) const
{
    const int others = int(others_.size());
    if (row < others)
        return Kind::booking;
    if (!attention_.empty()) {
        if (row == others)
            return Kind::header;
        if (row <= others + int(attention_.size()))
            return Kind::booking;
    }
    if (footnoteShown_ && row == tailStart())
        return Kind::footnote;
    // Expects a row within rowCount; whatever is neither a booking, the header nor the footnote is
    // taken to be the paging row.
    return Kind::paging;
}

int TripsRows::bookingAt(int row) const
{
    const int others = int(others_.size());
    if (row < others)
        return others_[size_t(row)];
    // With 3 others, row 3 is the header and gives -1, and row 4 is attention_[0], hence the extra
    // 1 in the subtraction.
    if (!attention_.empty() && row > others && row <= others + int(attention_.size()))
        return attention_[size_t(row - others - 1)];
    return -1;
}

NativeTripCardText TripsRows::card(int row) const
{
    const int trip = bookingAt(row);
    if (trip < 0)
        return {};
    const auto& reference = store_.trips()[size_t(trip)];
    const auto it = store_.details().constFind(reference.id);
    // A null detail means none is loaded; the failed flag tells the card whether loading it was
    // tried without success.
    return NativeTripCardText::make(reference, it == store_.details().constEnd() ? nullptr : &*it,
                                    store_.failedDetails().contains(reference.id));
}

QVariant TripsRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const Kind k = kind(row);
    switch (role) {
    case kindRole: return int(k);
    case idRole: {
        const int trip = bookingAt(row);
        return trip < 0 ? QVariant() : QVariant(store_.trips()[size_t(trip)].id);
    }
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (k) {
        case Kind::header: return QStringLiteral("Needs attention");
        case Kind::footnote: return QStringLiteral("All flight times are local.");
        case Kind::paging: return QStringLiteral("Loading more bookings…");
        case Kind::booking: {
            const NativeTripCardText c = card(row);
            // One spoken line for the whole card: the kind, the badge if there is one, the lines,
            // the captions and the booking reference, in that order.
            QStringList parts{c.kindLabel};
            if (c.badge)
                parts << *c.badge;
            parts << c.lines << c.captions;
            const int trip = bookingAt(row);
            parts << QStringLiteral("Booking ") + store_.trips()[size_t(trip)].bookingReference;
            return parts.join(QStringLiteral(", "));
        }
        }
    }
    return {};
}

} // namespace tessary
