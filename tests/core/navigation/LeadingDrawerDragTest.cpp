/*
 * Tests a drawer drag as a plain value, without any UI. The first update that moves far enough
 * settles the phase as horizontal or rejected and records whether the drawer was open, and later
 * updates only move a horizontal drag. progress turns the translation into a share of the width
 * from 0 to 1, and settlesOpen decides the end state from that share and the release velocity.
 */
#include "TessaryCore/navigation/LeadingDrawerDrag.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

using Phase = LeadingDrawerDrag::Phase;

LeadingDrawerDrag dragged(double x, double y, double edge, bool isOpen, bool enabled = true)
{
    LeadingDrawerDrag drag;
    drag.update(x, y, edge, isOpen, enabled);
    return drag;
}

TEST(LeadingDrawerDrag, Classification)
{
    // 6 across and 8 down is 10 in a straight line, yet nothing is decided, while 10 across below
    // is enough. The threshold is therefore not the straight-line distance.
    EXPECT_EQ(dragged(6, 8, 0, true), LeadingDrawerDrag{});
    // 12 across against 9.6 down is a ratio of exactly 1.25 and is rejected; 9.5 down passes. A
    // closed drawer opens only by a rightward drag starting 0 to 28 from the edge. An open one
    // closes by a leftward drag from as far in as 400.
    const struct {
        double x, y, edge;
        bool isOpen, enabled;
        Phase phase;
    } cases[] = {
        {10, 0, 0, false, true, Phase::horizontal},    {12, 9.6, 20, false, true, Phase::rejected},
        {12, 9.5, 20, false, true, Phase::horizontal}, {30, 0, 28, false, true, Phase::horizontal},
        {30, 0, 28.5, false, true, Phase::rejected},   {30, 0, -1, false, true, Phase::rejected},
        {-30, 0, 5, false, true, Phase::rejected},     {-30, 0, 400, true, true, Phase::horizontal},
        {30, 0, 5, true, true, Phase::rejected},       {30, 0, 5, false, false, Phase::rejected},
        {-30, 0, 400, true, false, Phase::rejected},   {0, 40, 5, false, true, Phase::rejected},
    };
    for (const auto& c : cases) {
        const LeadingDrawerDrag drag = dragged(c.x, c.y, c.edge, c.isOpen, c.enabled);
        EXPECT_EQ(drag.phase, c.phase) << c.x << "," << c.y << " edge " << c.edge;
        EXPECT_EQ(drag.beganOpen, c.isOpen);
        EXPECT_EQ(drag.translation, c.phase == Phase::horizontal ? c.x : 0);
    }
}

TEST(LeadingDrawerDrag, FollowsOnlyOnceHorizontal)
{
    LeadingDrawerDrag drag = dragged(12, 0, 3, false);
    // Height, edge, open state and enabled would all speak against this drag now, but the phase is
    // settled and only x is taken over.
    drag.update(-40, 500, 900, true, false);
    EXPECT_EQ(drag, (LeadingDrawerDrag{Phase::horizontal, false, -40}));

    LeadingDrawerDrag rejected = dragged(0, 30, 3, true);
    // This movement would qualify on a fresh drag, but a rejected one stays rejected.
    rejected.update(-100, 0, 3, true, true);
    EXPECT_EQ(rejected, (LeadingDrawerDrag{Phase::rejected, true, 0}));
}

TEST(LeadingDrawerDrag, ProgressAndSettling)
{
    // An open drawer starts from 1, so -150 of 300 gives 1 - 0.5. Results are clamped, and a width
    // of 0 or less gives the starting state instead of dividing.
    EXPECT_DOUBLE_EQ((LeadingDrawerDrag{Phase::horizontal, false, 150}).progress(300), 0.5);
    EXPECT_DOUBLE_EQ((LeadingDrawerDrag{Phase::horizontal, false, -20}).progress(300), 0);
    EXPECT_DOUBLE_EQ((LeadingDrawerDrag{Phase::horizontal, true, -150}).progress(300), 0.5);
    EXPECT_DOUBLE_EQ((LeadingDrawerDrag{Phase::horizontal, true, 50}).progress(300), 1);
    EXPECT_DOUBLE_EQ((LeadingDrawerDrag{Phase::horizontal, true, 50}).progress(0), 1);
    EXPECT_DOUBLE_EQ((LeadingDrawerDrag{Phase::horizontal, false, 50}).progress(-1), 0);

    // A speed above 500 decides by its direction, so -501 closes even at 270 of 300. At -500 the
    // position decides: 153 of 300 is over half and opens, while exactly half does not. A drag
    // that never became horizontal keeps its starting state at any speed.
    const struct {
        LeadingDrawerDrag drag;
        double width, velocity;
        bool open;
    } cases[] = {
        {{Phase::horizontal, false, 150}, 300, 0, false},    {{Phase::horizontal, false, 153}, 300, 0, true},
        {{Phase::horizontal, false, 153}, 300, -500, true},  {{Phase::horizontal, false, 10}, 300, 501, true},
        {{Phase::horizontal, false, 270}, 300, -501, false}, {{Phase::horizontal, true, -30}, 300, -501, false},
        {{Phase::horizontal, true, 90}, 300, 0, true},       {{Phase::horizontal, true, -400}, 300, 0, false},
        {{Phase::horizontal, true, -10}, 0, 0, true},        {{}, 300, 900, false},
        {{Phase::rejected, true, 0}, 300, -900, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.drag.settlesOpen(c.width, c.velocity), c.open)
            << c.drag.translation << " began open " << c.drag.beganOpen << " v " << c.velocity;
}

} // namespace
