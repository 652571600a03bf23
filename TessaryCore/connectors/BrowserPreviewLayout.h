#pragma once

#include <optional>

namespace tessary {

// The height of a browser's live preview: the video's aspect ratio within bounds, a fixed
// height when the video size is missing or implausible.
struct BrowserPreviewLayout {
    static constexpr double fallbackHeight = 180;
    static constexpr double maximumHeight = 4096;
    static constexpr double maximumVisibleHeight = 240;

    double viewerHeight = fallbackHeight;

    BrowserPreviewLayout(double width, std::optional<double> videoWidth, std::optional<double> videoHeight);

    double visibleHeight() const { return viewerHeight < maximumVisibleHeight ? viewerHeight : maximumVisibleHeight; }
    bool operator==(const BrowserPreviewLayout&) const = default;
};

} // namespace tessary
