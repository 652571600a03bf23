#pragma once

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

// A disabled control is drawn at this opacity and takes no input.
inline constexpr double disabledOpacity = 0.42;

} // namespace tessary::Metrics
