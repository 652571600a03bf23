#pragma once

#include <QMargins>

namespace tessary::Metrics {

// Measures every screen shares, in points. A feature's own measures live in its <Feature>Style.h.

// Corner radii.
inline constexpr double actionRadius = 16; // full-width actions
inline constexpr double barRadius = 14; // floating bars and call-to-action buttons
inline constexpr double cardRadius = 12; // cards and panels

// Padding and spacing.
inline constexpr int contentPadding = 16; // inside panels and actions, horizontally
inline constexpr int rowPadding = 12; // inside rows and actions, vertically
inline constexpr int itemSpacing = 10; // between a glyph and its text
inline constexpr int groupSpacing = 12; // between blocks of one group
inline constexpr int hairlineMargin = 8; // from a floating bar to the edge it floats along

// Heights and tiles.
inline constexpr int actionMinHeight = 52;
inline constexpr int rowTile = 40;
inline constexpr int financialTile = 44;
inline constexpr int emptyStateTile = 76;

// Bars over pages and sheets: the way out or back at the leading edge, the title, an item at the trailing edge.
inline constexpr int barItemHeight = 44;
inline constexpr QMargins barMargins{8, 6, 12, 6};

// Sheets: the gap kept to the edges of the window they open over, and around what they hold.
inline constexpr int sheetInset = 16;
inline constexpr int sheetPadding = 20;

// A disabled control is drawn at this opacity and takes no input.
inline constexpr double disabledOpacity = 0.42;

} // namespace tessary::Metrics
