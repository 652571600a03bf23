#pragma once

namespace tessary::OnboardingStyle {

// The onboarding pages: their margins, the brand group and the phone field.
inline constexpr int pageInset = 24;
inline constexpr int topSpace = 32;
inline constexpr int brandFormSpace = 48;
inline constexpr int brandSpacing = 10;
inline constexpr int formSpacing = 12;
inline constexpr int fieldSpacing = 6;
inline constexpr int iconMark = 72;
inline constexpr double iconMarkRadius = 16;
inline constexpr double brandPoints = 40;
inline constexpr int fieldHeight = 48;
inline constexpr double fieldRadius = 12;
inline constexpr int barBottomSpace = 8;
inline constexpr int entranceOffset = 12;
inline constexpr int entranceMs = 500;
inline constexpr int codeBlockSpace = 40;
inline constexpr int bellBadge = 88;
inline constexpr double bellPoints = 36;
inline constexpr double bellTiltDegrees = 12;
inline constexpr double bellScale = 1.08;
inline constexpr int bellSwingMs = 1000;
inline constexpr int sampleIcon = 32;
inline constexpr double sampleRadius = 14;

} // namespace tessary::OnboardingStyle
