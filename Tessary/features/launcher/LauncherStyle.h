#pragma once

namespace tessary::LauncherStyle {

// The launch splash: the app's icon, pulsing gently.
inline constexpr int launchIconSide = 72;
inline constexpr int pulseMs = 1600;
inline constexpr double pulseGrowth = 0.06;
inline constexpr double pulseFade = 0.25;

} // namespace tessary::LauncherStyle
