#pragma once

#include <functional>

class QAbstractItemDelegate;
class QImage;
class QObject;
class QPainter;
class QRectF;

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

// The side a hotel's photo is decoded at, for the card and the booking's page alike.
inline constexpr int tripPhotoSide = 1024;
// A hotel's photo filling its frame with its aspect kept, centred and cut at the frame.
void paintTripPhoto(QPainter& painter, const QRectF& frame, const QImage& photo);

} // namespace tessary
