#pragma once

namespace tessary::FilesStyle {

// The file library's own measures, in points.
inline constexpr double cardRadius = 15;
inline constexpr double cardAspect = 0.85; // width to height
inline constexpr int imagePadding = 10;
inline constexpr int textInset = 14;
inline constexpr int textPadding = 12;
inline constexpr double textRadius = 6;
inline constexpr int tileMinimum = 150;
inline constexpr int tileMaximum = 240;
inline constexpr int gridSpacing = 16;
inline constexpr int rowSpacing = 24;
inline constexpr int detailThumbnailHeight = 160;

} // namespace tessary::FilesStyle
