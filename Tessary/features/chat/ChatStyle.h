/*
 * Compile-time measures for the chat's timeline, bubbles, working indicator, scroll button and
 * drop outline, defined inline so that several sources can include them.
 */
#pragma once

namespace tessary::ChatStyle {

// The timeline's column.
inline constexpr double rowSpacing = 14;
inline constexpr double columnSidePadding = 16;
inline constexpr double columnVerticalPadding = 14;
inline constexpr double dayHeaderPadding = 8;
inline constexpr double dayHeaderPoints = 12;
inline constexpr double endMarkerHeight = 1;

// Message bubbles.
inline constexpr double outgoingWidthFraction = 0.86;
// At a width of 400 the two fractions give 344 for outgoing and 376 for incoming.
inline constexpr double incomingWidthFraction = 0.94;
inline constexpr double outgoingLeading = 14;
// Less the 8 for the tail this leaves 14, equal to outgoingLeading, so the text is inset evenly.
// The 8 is tailWidth written out: change one and the other must follow.
inline constexpr double outgoingTrailing = 22; // 8 of them hold the tail
inline constexpr double incomingSide = 8;
inline constexpr double bubbleVertical = 10;
inline constexpr double bubbleRadius = 18;
inline constexpr double tailWidth = 8;
inline constexpr double contentSpacing = 10;
inline constexpr double rowPartsSpacing = 5;
inline constexpr double timePoints = 11;
inline constexpr double timeSidePadding = 4;
inline constexpr double imageMaxHeight = 200;
inline constexpr double imageRadius = 12;
inline constexpr double imagePlaceholderWidth = 160;
inline constexpr double imagePlaceholderHeight = 120;
inline constexpr double attachmentMinHeight = 44;
inline constexpr double attachmentPadding = 12;

// The working indicator.
inline constexpr double dotSide = 6;
inline constexpr double dotSpacing = 5;
inline constexpr double indicatorWidth = 54;
inline constexpr double indicatorHeight = 36;
inline constexpr double indicatorLeading = 8;
// 1000 / 34 is about 29.4 frames a second; 33 would give 30.3 and pass the limit.
inline constexpr int indicatorFrameMs = 34; // at most 30 frames a second

// The scroll-to-latest button.
inline constexpr int scrollButtonSide = 44;
inline constexpr int scrollButtonBottom = 12;

// The drop outline.
inline constexpr double dropOutlineRadius = 20;
inline constexpr double dropOutlineWidth = 3;
inline constexpr double dropOutlineInset = 8;

} // namespace tessary::ChatStyle
