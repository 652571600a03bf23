/*
 * Works out the lift and opacity of one dot from the elapsed time alone, with no state between
 * calls.
 */
#include "Tessary/features/chat/ConversationWorkingIndicatorMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessary {

ConversationWorkingIndicatorMotion::Dot ConversationWorkingIndicatorMotion::dot(int index, double elapsed,
                                                                                bool reduceMotion)
{
    if (reduceMotion)
        return {0, 0.65};
    const double e = std::max(0.0, elapsed - delayPerDot * index);
    const double p = std::fmod(e, cycle) / cycle;
    // The curve is at 0.5 for p = 0.15, peaks at 1 for 0.3 and is back at 0 by 0.6.
    const double a = p >= 0.6 ? 0.0 : (1 - std::cos(std::numbers::pi * p / 0.3)) / 2;
    return {rise * a, 0.35 + 0.65 * a};
}

} // namespace tessary
