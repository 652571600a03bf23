/*
 * Animates the meter: receive() sets the newest target, and advance() shifts the targets left and
 * eases each bar towards its own. Once isSettled() is true, advancing without a new level leaves
 * the bars unchanged.
 */
#include "TessaryCore/dictation/WaveformLevels.h"

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

constexpr double scrollInterval = 0.2;
constexpr double longestStep = 0.1;
constexpr double riseTime = 0.035;
constexpr double fallTime = 0.16;
constexpr double snapDistance = 0.001;

} // namespace

double WaveformLevels::visibleLevel(float level)
{
    // Clamping would let NaN through, and it would then stick in the bars. For an ordinary level,
    // 0.5 is shown as about 0.59.
    if (!std::isfinite(level))
        return 0;
    return std::pow(std::clamp(static_cast<double>(level), 0.0, 1.0), 0.75);
}

void WaveformLevels::receive(float level)
{
    input_ = visibleLevel(level);
    targets_.back() = input_;
}

void WaveformLevels::advance(double seconds)
{
    // Written as a negation so that NaN is refused as well.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return;
    // The cap is below the scroll interval, so one call scrolls at most once and needs no loop.
    const double step = std::min(seconds, longestStep);
    elapsed_ += step;
    if (elapsed_ >= scrollInterval) {
        elapsed_ -= scrollInterval;
        std::rotate(targets_.begin(), targets_.begin() + 1, targets_.end());
        targets_.back() = input_;
    }
    for (int i = 0; i < barCount; ++i) {
        double& bar = bars_[static_cast<size_t>(i)];
        const double target = targets_[static_cast<size_t>(i)];
        const double tau = bar < target ? riseTime : fallTime;
        // Exponential easing depends on elapsed time, not on frame count: a rise covers about 63%
        // of the gap in 0.035 s.
        bar += (target - bar) * (1 - std::exp(-step / tau));
        // Easing alone only creeps closer; isSettled() compares exactly and relies on this snap.
        if (std::fabs(target - bar) < snapDistance)
            bar = target;
    }
}

bool WaveformLevels::isSettled() const
{
    for (int i = 0; i < barCount; ++i) {
        if (targets_[static_cast<size_t>(i)] != input_
            || bars_[static_cast<size_t>(i)] != targets_[static_cast<size_t>(i)])
            return false;
    }
    return true;
}

void WaveformLevels::snapToLevel()
{
    bars_.fill(input_);
    targets_.fill(input_);
    elapsed_ = 0;
}

void WaveformLevels::reset()
{
    *this = WaveformLevels{};
}

} // namespace tessary
