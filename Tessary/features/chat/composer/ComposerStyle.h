#pragma once

namespace tessary::ComposerStyle {

// The composer's own measures, in points.
inline constexpr int control = 44; // circle buttons and the minimum row height
inline constexpr int sendDisc = 40;
inline constexpr double boxRadius = 28;
inline constexpr int boxPadding = 8;
inline constexpr int rowSpacing = 10;
inline constexpr int outerPaddingH = 12;
inline constexpr int outerPaddingV = 8;
inline constexpr int thumbnail = 72;
inline constexpr int fileTileWidth = 100;
inline constexpr double thumbnailRadius = 12;
inline constexpr int visibleLines = 3;
inline constexpr int visibleLinesLarge = 5; // accessibility text sizes
inline constexpr int retryPaddingH = 16;
inline constexpr int retryPaddingV = 10;

} // namespace tessary::ComposerStyle
