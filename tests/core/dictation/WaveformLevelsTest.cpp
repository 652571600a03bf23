#include "TessaryCore/dictation/WaveformLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessary;

TEST(WaveformLevels, VisibleLevel)
{
    struct Case {
        float raw;
        double shown;
    };
    const Case cases[] = {
        {-0.2f, 0},
        {0, 0},
        {0.25f, std::pow(0.25, 0.75)},
        {0.5f, std::pow(0.5, 0.75)},
        {1, 1},
        {1.7f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WaveformLevels::visibleLevel(c.raw), c.shown) << c.raw;
    EXPECT_NEAR(WaveformLevels::visibleLevel(0.25f), 0.354, 0.0005);
    EXPECT_NEAR(WaveformLevels::visibleLevel(0.5f), 0.595, 0.0005);
}

TEST(WaveformLevels, AdvanceIgnoresEmptyAndInvalidSteps)
{
    WaveformLevels meter;
    meter.receive(1);
    for (const double step :
         {0.0, -0.1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        meter.advance(step);
    EXPECT_EQ(meter.bars()[9], 0); // nothing moved
    // Nor did time accumulate: the first scroll still takes two 0.1 s steps.
    meter.advance(0.1);
    EXPECT_EQ(meter.bars()[8], 0);
    meter.advance(0.1);
    EXPECT_GT(meter.bars()[8], 0);
}

TEST(WaveformLevels, EasingRisesFastAndFallsSlowly)
{
    WaveformLevels rising;
    rising.receive(1);
    rising.advance(0.1);
    EXPECT_NEAR(rising.bars()[9], 1 - std::exp(-0.1 / 0.035), 1e-12); // about 94 %
    EXPECT_NEAR(rising.bars()[9], 0.943, 0.001);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rising.bars()[static_cast<size_t>(i)], 0);

    // A 5 s step moves as far as 0.1 s and scrolls once.
    WaveformLevels big;
    big.receive(1);
    big.advance(5);
    EXPECT_EQ(big.bars(), rising.bars());

    WaveformLevels falling;
    falling.receive(1);
    falling.snapToLevel();
    falling.receive(0);
    falling.advance(0.1);
    EXPECT_NEAR(falling.bars()[9], std::exp(-0.1 / 0.16), 1e-12); // fell about 46 %
    EXPECT_NEAR(1 - falling.bars()[9], 0.465, 0.001);
    EXPECT_EQ(falling.bars()[0], 1);

    // Within 0.001 of the target the bar lands on it exactly.
    WaveformLevels snapping;
    snapping.receive(1);
    for (int i = 0; i < 3; ++i)
        snapping.advance(0.1);
    EXPECT_EQ(snapping.bars()[9], 1.0);
}

TEST(WaveformLevels, Scrolling)
{
    // With 1/60 s frames the first scroll comes on the thirteenth.
    WaveformLevels meter;
    meter.receive(1);
    for (int frame = 1; frame <= 12; ++frame)
        meter.advance(1.0 / 60);
    EXPECT_EQ(meter.bars()[8], 0);
    meter.advance(1.0 / 60);
    EXPECT_GT(meter.bars()[8], 0); // the target of bar 8 is now 1 as well
    EXPECT_GT(meter.bars()[9], 0.99);
    // Later scrolls keep appending the last level (the next one on frame 25).
    for (int frame = 14; frame <= 24; ++frame)
        meter.advance(1.0 / 60);
    EXPECT_EQ(meter.bars()[7], 0);
    meter.advance(1.0 / 60);
    EXPECT_GT(meter.bars()[7], 0);

    // Two 0.1 s steps scroll on the second; 0.05 s steps on the fourth.
    WaveformLevels tenths;
    tenths.receive(1);
    tenths.advance(0.1);
    EXPECT_EQ(tenths.bars()[8], 0);
    tenths.advance(0.1);
    EXPECT_GT(tenths.bars()[8], 0);

    WaveformLevels twentieths;
    twentieths.receive(1);
    for (int i = 0; i < 3; ++i)
        twentieths.advance(0.05);
    EXPECT_EQ(twentieths.bars()[8], 0);
    twentieths.advance(0.05);
    EXPECT_GT(twentieths.bars()[8], 0);
}

TEST(WaveformLevels, SettlingSnapAndReset)
{
    WaveformLevels meter;
    EXPECT_TRUE(meter.isSettled());
    meter.receive(0.5f);
    EXPECT_FALSE(meter.isSettled());
    meter.snapToLevel();
    EXPECT_TRUE(meter.isSettled());
    for (const double bar : meter.bars())
        EXPECT_DOUBLE_EQ(bar, std::pow(0.5, 0.75));
    meter.receive(0.25f);
    EXPECT_FALSE(meter.isSettled());

    // Fed one level long enough, the meter comes to rest on it.
    for (int i = 0; i < 40; ++i)
        meter.advance(0.1);
    EXPECT_TRUE(meter.isSettled());

    meter.reset();
    EXPECT_TRUE(meter.isSettled());
    for (const double bar : meter.bars())
        EXPECT_EQ(bar, 0);
}
