#pragma once

#include "Tessary/ui/style/Metrics.h"

namespace tessary::VoiceStyle {

// The minimised call bar along the top of what it covers.
inline constexpr int callBarMargin = Metrics::hairlineMargin;
inline constexpr double callBarRadius = Metrics::barRadius;

} // namespace tessary::VoiceStyle
