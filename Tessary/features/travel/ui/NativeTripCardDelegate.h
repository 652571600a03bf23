#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace tessary {

class ConnectorArtworkCache;
class TripsRows;
struct NativeTripDetail;

// Paints the trips list's rows: booking cards (kind or carrier, status badge, itinerary or stay
// summary), the section header, the footnote and the paging row. A card's height follows its
// texts, never the width.
class NativeTripCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `detailOf` gives the booking's loaded detail for the itinerary; `artwork` fetches logos.
    NativeTripCardDelegate(const TripsRows& model, std::function<const NativeTripDetail*(int row)> detailOf,
                           ConnectorArtworkCache* artwork, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TripsRows& model_;
    std::function<const NativeTripDetail*(int row)> detailOf_;
    ConnectorArtworkCache* artwork_;
};

} // namespace tessary
