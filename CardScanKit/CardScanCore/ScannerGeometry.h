#pragma once

#include "CardScanKit/CardScanCore/CardScannerConfiguration.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <limits>

namespace tessary {

// Where the card guide may stand in the view: under what the header takes and over the room the
// status line and the controls need. Unbounded, it is the whole view.
struct ScannerGuideBand {
    double top = 0;
    double bottom = std::numeric_limits<double>::infinity();
    bool operator==(const ScannerGuideBand&) const = default;
};

// Where the card guide sits in a view of the given size: as wide as the width fraction allows, never
// taller than 0.4 of the height, centred, its top at the vertical fraction unless that pushes it
// past the bottom. On a view too short for the guide with the status line and the controls under it,
// the guide rises towards the band's top and, when that is not enough, becomes smaller in its own
// shape, so that all of them show. The model limits recognised text to this rectangle grown by the
// padding, so the view and the model read it from here alone.
inline QRectF scannerGuideRect(QSizeF view, const ScannerAppearance& a, const ScannerGuideBand& band = {})
{
    const double w =
        std::max(0.0, std::min(view.height() * 0.4 * a.guideAspectRatio, view.width() * a.guideWidthFraction));
    const double h = w / a.guideAspectRatio;
    const double x = (view.width() - w) * 0.5;
    double y = std::min(std::max(view.height() - h, 0.0), view.height() * a.guideVerticalPosition);
    if (y + h <= band.bottom)
        return {x, y, w, h};
    y = std::min(y, std::max(band.top, band.bottom - h));
    const double shorter = std::clamp(band.bottom - y, 0.0, h);
    const double narrower = shorter * a.guideAspectRatio;
    return {(view.width() - narrower) * 0.5, y, narrower, shorter};
}

inline QRectF scannerAnalysisRect(QSizeF view, const ScannerAppearance& a, const ScannerGuideBand& band = {})
{
    const double p = a.analysisPadding;
    return scannerGuideRect(view, a, band).adjusted(-p, -p, p, p);
}

// The arm of each corner mark: 28 points, or a quarter of the guide's smaller side.
inline double scannerCornerArm(const QRectF& guide)
{
    return std::min({28.0, guide.width() / 4, guide.height() / 4});
}

} // namespace tessary
