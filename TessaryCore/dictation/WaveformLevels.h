#pragma once

#include <array>

namespace tessary {

// A small level meter for a running dictation: ten bars that follow the recent input
// levels, scroll one step every 0.2 s and ease towards their targets, fast upwards and
// slower downwards. The caller feeds levels and advances it per frame; it keeps no clock.
class WaveformLevels {
public:
    static constexpr int barCount = 10;

    // Heights to draw, oldest on the left, each 0 to 1.
    const std::array<double, barCount>& bars() const { return bars_; }

    // The level shown for a raw input level: clamped to 0…1 and raised to 0.75.
    static double visibleLevel(float level);

    void receive(float level);
    void advance(double seconds);
    bool isSettled() const;
    void snapToLevel();
    void reset();

private:
    std::array<double, barCount> bars_{};
    std::array<double, barCount> targets_{};
    double input_ = 0;
    double elapsed_ = 0;
};

} // namespace tessary
