#pragma once

namespace tessary::ProfileStyle {

// The account screens: their sections, rows and the identifier sheet.
inline constexpr int pageInset = 24;
inline constexpr int sectionSpacing = 20;
inline constexpr int rowHeight = 44;
inline constexpr double sectionRadius = 12;
inline constexpr double errorPoints = 14;
inline constexpr double pushButtonPoints = 14;
inline constexpr double sheetTitlePoints = 22;
inline constexpr double codeTitlePoints = 28;
inline constexpr double bodyPoints = 16;
inline constexpr double captionPoints = 13;
inline constexpr int sheetWidth = 480;
inline constexpr int sheetHeight = 560;

} // namespace tessary::ProfileStyle
