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
    if (!std::isfinite(level))
        return 0;
    return std::pow(std::clamp(static_cast<double>(level), 0.0, 1.0), 0.75);
}

void WaveformLevels::receive(float level)
{
    m_input = visibleLevel(level);
    m_targets.back() = m_input;
}

void WaveformLevels::advance(double seconds)
{
    if (!(seconds > 0) || !std::isfinite(seconds))
        return;
    const double step = std::min(seconds, longestStep);
    m_elapsed += step;
    if (m_elapsed >= scrollInterval) {
        m_elapsed -= scrollInterval;
        std::rotate(m_targets.begin(), m_targets.begin() + 1, m_targets.end());
        m_targets.back() = m_input;
    }
    for (int i = 0; i < barCount; ++i) {
        double& bar = m_bars[static_cast<size_t>(i)];
        const double target = m_targets[static_cast<size_t>(i)];
        const double tau = bar < target ? riseTime : fallTime;
        bar += (target - bar) * (1 - std::exp(-step / tau));
        if (std::fabs(target - bar) < snapDistance)
            bar = target;
    }
}

bool WaveformLevels::isSettled() const
{
    for (int i = 0; i < barCount; ++i) {
        if (m_targets[static_cast<size_t>(i)] != m_input
            || m_bars[static_cast<size_t>(i)] != m_targets[static_cast<size_t>(i)])
            return false;
    }
    return true;
}

void WaveformLevels::snapToLevel()
{
    m_bars.fill(m_input);
    m_targets.fill(m_input);
    m_elapsed = 0;
}

void WaveformLevels::reset()
{
    *this = WaveformLevels{};
}

} // namespace tessary
