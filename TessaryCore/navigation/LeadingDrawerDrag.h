#pragma once

namespace tessary {

// Decides whether a horizontal drag moves the leading drawer, follows it, and
// decides where the drawer settles. One value per gesture. Distances are
// measured toward the trailing side, so both layout directions share the rules.
struct LeadingDrawerDrag {
    enum class Phase { undecided, rejected, horizontal };

    Phase phase = Phase::undecided;
    bool beganOpen = false;
    double translation = 0;

    void update(double x, double y, double distanceFromEdge, bool isOpen, bool enabled);
    // Openness from 0 (closed) to 1 (open) while the drag lasts.
    double progress(double width) const;
    bool settlesOpen(double width, double velocity) const;

    bool operator==(const LeadingDrawerDrag&) const = default;

    static constexpr double decisionDistance = 10;
    static constexpr double dominance = 1.25;
    static constexpr double openingZone = 28;
    static constexpr double flickSpeed = 500;
};

} // namespace tessary
