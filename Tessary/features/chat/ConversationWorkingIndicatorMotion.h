#pragma once

namespace tessary {

// The three dots of the working indicator: each rises and falls in the first 60 % of a
// 1.2-second cycle, 0.12 s after the one before it, and rests for the rest of the cycle.
struct ConversationWorkingIndicatorMotion {
    static constexpr int dots = 3;
    static constexpr double cycle = 1.2;
    static constexpr double delayPerDot = 0.12;
    static constexpr double rise = 3;

    struct Dot {
        double lift = 0; // points upwards
        double opacity = 0;
    };

    // Dot `index` at `elapsed` seconds after the indicator first showed.
    static Dot dot(int index, double elapsed, bool reduceMotion);
};

} // namespace tessary
