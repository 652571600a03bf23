#pragma once

namespace tessary::WaitlistStyle {

// The centred column of the waitlist and the widest its action may grow.
inline constexpr int columnMaxWidth = 360;
inline constexpr int actionMaxWidth = 260;

} // namespace tessary::WaitlistStyle
