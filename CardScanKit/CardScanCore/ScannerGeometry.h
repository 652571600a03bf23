#pragma once

#include "CardScanKit/CardScanCore/CardScannerConfiguration.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>

namespace tessary {

// Where the card guide sits in a view of the given size: as wide as the width fraction allows, never
// taller than 0.4 of the height, centred, its top at the vertical fraction unless that pushes it
// past the bottom. The model limits recognised text to this rectangle grown by the padding, so the
// view and the model read it from here alone.
inline QRectF scannerGuideRect(QSizeF view, const ScannerAppearance& a)
{
    const double w =
        std::max(0.0, std::min(view.height() * 0.4 * a.guideAspectRatio, view.width() * a.guideWidthFraction));
    const double h = w / a.guideAspectRatio;
    const double x = (view.width() - w) * 0.5;
    const double y = std::min(std::max(view.height() - h, 0.0), view.height() * a.guideVerticalPosition);
    return {x, y, w, h};
}

inline QRectF scannerAnalysisRect(QSizeF view, const ScannerAppearance& a)
{
    const double p = a.analysisPadding;
    return scannerGuideRect(view, a).adjusted(-p, -p, p, p);
}

// The arm of each corner mark: 28 points, or a quarter of the guide's smaller side.
inline double scannerCornerArm(const QRectF& guide)
{
    return std::min({28.0, guide.width() / 4, guide.height() / 4});
}

} // namespace tessary
