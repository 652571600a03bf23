/*
 * Holds the fixed sizes, ratios and timing of the call sheet, the calls history and the keypad as
 * compile-time constants. Being inline, they can be included by several source files without
 * clashing definitions.
 */
#pragma once

namespace tessary::CallsStyle {

// The call sheet.
inline constexpr int sectionSpacing = 28;
inline constexpr int contentSideMargin = 24;
inline constexpr int tileWidth = 100;
inline constexpr int tileSquareActive = 82;
inline constexpr int tileSquare = 64;
inline constexpr double tileRadius = 24;
inline constexpr double speakingScale = 1.07;
inline constexpr int barsWidth = 75;
inline constexpr int barWidth = 3;
inline constexpr int barSpacing = 4;
inline constexpr int recordingCardPadding = 18;
inline constexpr double recordingCardRadius = 20;
inline constexpr int playButton = 48;
inline constexpr int turnPadding = 12;
inline constexpr double turnRadius = 12;
inline constexpr int arrivalPulseMs = 1400;

// The calls history.
inline constexpr int rowAvatar = 42;
inline constexpr int rowSpacing = 14;
inline constexpr int rowVerticalInset = 10;
inline constexpr int rowSideInset = 20;

// The keypad.
inline constexpr int keypadColumnWidth = 360;
// Narrower than the 360 column, which leaves 60 beside the grid; three keys across with two gaps
// of 24 would get (300 - 48) / 3 = 84 each.
inline constexpr int keyGridWidth = 300;
inline constexpr int keyColumnSpacing = 24;
inline constexpr int keyRowSpacing = 16;
inline constexpr int numberFieldHeight = 88;
inline constexpr double disabledKeyOpacity = 0.3;

} // namespace tessary::CallsStyle
