#pragma once

#include <functional>

class QAbstractItemDelegate;
class QObject;

namespace tessary {

class ConnectorArtworkCache;
class TripsRows;
struct NativeTripDetail;

// Paints the trips list's rows: booking cards (kind or carrier, status badge, itinerary or stay
// summary), the section header, the footnote and the paging row. A card's height follows its
// texts, never the width.
// `detailOf` gives the booking's loaded detail for the itinerary; `artwork` fetches logos.
QAbstractItemDelegate* tripCardPainter(const TripsRows& model, std::function<const NativeTripDetail*(int row)> detailOf,
                                       ConnectorArtworkCache* artwork, QObject* parent = nullptr);

} // namespace tessary
