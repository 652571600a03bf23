/*
 * Follows one drag through update(), which decides once whether it moves the drawer; progress()
 * and settlesOpen() then work from the state it left.
 */
#include "TessaryCore/navigation/LeadingDrawerDrag.h"

#include <algorithm>
#include <cmath>

namespace tessary {

void LeadingDrawerDrag::update(double x, double y, double distanceFromEdge, bool isOpen, bool enabled)
{
    switch (phase) {
    case Phase::horizontal: translation = x; return;
    case Phase::rejected: return;
    case Phase::undecided: break;
    }
    if (std::max(std::abs(x), std::abs(y)) < decisionDistance)
        return;
    beganOpen = isOpen;
    const bool closing = isOpen && x < 0;
    const bool opening = !isOpen && distanceFromEdge >= 0 && distanceFromEdge <= openingZone && x > 0;
    // With x = 12 and y = 8 the drag is taken (12 > 10); with y = 10 it is rejected (12 < 12.5)
    // for the rest of the gesture.
    if (enabled && std::abs(x) > dominance * std::abs(y) && (closing || opening)) {
        phase = Phase::horizontal;
        translation = x;
    } else {
        phase = Phase::rejected;
    }
}

double LeadingDrawerDrag::progress(double width) const
{
    const double base = beganOpen ? 1 : 0;
    if (width <= 0)
        return base;
    // An open drawer of width 300 dragged to x = -90 gives -0.3 + 1 = 0.7.
    return std::clamp(translation / width + base, 0.0, 1.0);
}

bool LeadingDrawerDrag::settlesOpen(double width, double velocity) const
{
    if (phase != Phase::horizontal)
        return beganOpen;
    // A flick overrides the position: its direction alone decides.
    if (std::abs(velocity) > flickSpeed)
        return velocity > 0;
    if (width <= 0)
        return beganOpen;
    const double openness = translation / width + (beganOpen ? 1 : 0);
    if (openness < 0)
        return false;
    // Exactly half open settles closed.
    return std::min(openness, 1.0) > 0.5;
}

} // namespace tessary
