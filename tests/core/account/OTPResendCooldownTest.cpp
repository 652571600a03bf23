#include "TessaryCore/account/OTPResendCooldown.h"
#include "TessaryCore/base/ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimeZone>

using namespace tessary;
using namespace std::chrono_literals;

namespace {

TEST(OTPResendCooldown, LabelAndTicksFromTheWallClock)
{
    OTPResendCooldown cooldown;
    EXPECT_EQ(cooldown.label(), QStringLiteral("Resend code"));
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    cooldown.start(start);
    EXPECT_EQ(cooldown.remainingSeconds, 30);
    EXPECT_EQ(cooldown.label(), QStringLiteral("Resend code in 30s"));

    cooldown.tick(start.addMSecs(1200)); // 28.8 s left
    EXPECT_EQ(cooldown.remainingSeconds, 29);
    cooldown.tick(start.addMSecs(29'000));
    EXPECT_EQ(cooldown.label(), QStringLiteral("Resend code in 1s"));
    // A clock set back never shows more than the duration.
    cooldown.tick(start.addSecs(-60));
    EXPECT_EQ(cooldown.remainingSeconds, 30);
    // A late tick after the end (the machine slept) ends the wait at once.
    cooldown.tick(start.addSecs(300));
    EXPECT_EQ(cooldown.remainingSeconds, 0);
    EXPECT_FALSE(cooldown.endsAt);
    EXPECT_EQ(cooldown.label(), QStringLiteral("Resend code"));
}

TEST(OTPResendCooldownTimer, CountsDownOnceASecondAndRestarts)
{
    ManualClock clock;
    OTPResendCooldownTimer timer(clock);
    int changes = 0;
    QObject::connect(&timer, &OTPResendCooldownTimer::changed, [&] { ++changes; });
    timer.start();
    EXPECT_TRUE(timer.counting());
    EXPECT_EQ(timer.cooldown().remainingSeconds, 30);

    clock.advance(1s);
    EXPECT_EQ(timer.cooldown().label(), QStringLiteral("Resend code in 29s"));
    clock.advance(10s); // one late tick: the seconds still come from the clock
    EXPECT_EQ(timer.cooldown().remainingSeconds, 19);

    // Starting again sets the count back to 30 with exactly one loop running.
    timer.start();
    EXPECT_EQ(timer.cooldown().remainingSeconds, 30);
    EXPECT_EQ(clock.pendingSleepers(), 2) << "the replaced loop still sleeps until its tick";
    clock.advance(1s);
    EXPECT_EQ(clock.pendingSleepers(), 1);
    EXPECT_EQ(timer.cooldown().remainingSeconds, 29);

    for (int i = 0; i < 29; ++i)
        clock.advance(1s);
    EXPECT_EQ(timer.cooldown().remainingSeconds, 0);
    EXPECT_FALSE(timer.counting());
    EXPECT_EQ(clock.pendingSleepers(), 0) << "nothing ticks once the wait is over";
    EXPECT_GT(changes, 30);
}

TEST(OTPResendCooldownTimer, ReleasedTimerEndsItsLoopQuietly)
{
    ManualClock clock;
    auto* timer = new OTPResendCooldownTimer(clock);
    timer->start();
    delete timer;
    clock.advance(1s);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

} // namespace
