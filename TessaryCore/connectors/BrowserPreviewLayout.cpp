/*
 * Scales the video's size to the given width; rejected input returns early and keeps the header's
 * fallback height.
 */
#include "TessaryCore/connectors/BrowserPreviewLayout.h"

#include <cmath>

namespace tessary {

namespace {

bool positive(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

BrowserPreviewLayout::BrowserPreviewLayout(double width, std::optional<double> videoWidth,
                                           std::optional<double> videoHeight)
{
    if (!positive(width) || !videoWidth || !videoHeight || !positive(*videoWidth) || !positive(*videoHeight))
        return;
    const double ratio = *videoHeight / *videoWidth;
    // A 1280 by 720 video has ratio 0.5625 and passes; at width 640 the viewer becomes 360 high.
    if (ratio < 0.125 || ratio > 8)
        return;
    const double height = width * *videoHeight / *videoWidth;
    viewerHeight = height > maximumHeight ? maximumHeight : height;
}

} // namespace tessary
