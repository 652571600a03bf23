/*
 * Runs the wait between requests for a one-time code. The struct does the arithmetic from times
 * passed in, and the timer object drives it with a one-second coroutine loop, emitting changed
 * after the start and after each tick. A new start advances the run number, which makes an older
 * loop stop at its next wake-up.
 */
#include "TessaryCore/account/OTPResendCooldown.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tessary {

QString OTPResendCooldown::label() const
{
    if (remainingSeconds < 1)
        return QStringLiteral("Resend code");
    return QStringLiteral("Resend code in ") + QString::number(remainingSeconds) + u's';
}

void OTPResendCooldown::start(const QDateTime& now)
{
    endsAt = now.addSecs(durationSeconds);
    remainingSeconds = durationSeconds;
}

void OTPResendCooldown::tick(const QDateTime& now)
{
    if (!endsAt) {
        remainingSeconds = 0;
        return;
    }
    // With 11,200 ms left this gives 12, so zero appears only once the end is reached.
    const auto left = static_cast<qint64>(std::ceil(static_cast<double>(now.msecsTo(*endsAt)) / 1000.0));
    if (left < 1) {
        endsAt.reset();
        remainingSeconds = 0;
    } else {
        // If the clock is set back an hour, the display stays at 30 instead of jumping to 3,630.
        remainingSeconds = std::min(durationSeconds, left);
    }
}

OTPResendCooldownTimer::OTPResendCooldownTimer(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) { }

void OTPResendCooldownTimer::start()
{
    cooldown_.start(clock_.now());
    counting_ = true;
    emit changed();
    countdown(runs_.advance());
}

QCoro::Task<> OTPResendCooldownTimer::countdown(qint64 run)
{
    // The object may be destroyed during the sleep, so the loop checks this pointer before it
    // touches members again.
    QPointer<OTPResendCooldownTimer> self(this);
    Clock& clock = clock_;
    while (true) {
        co_await clock.sleep(std::chrono::seconds(1));
        // Gone, or replaced by a newer start: this loop ends without touching anything.
        if (!self || !self->runs_.isCurrent(run))
            co_return;
        self->cooldown_.tick(clock.now());
        if (self->cooldown_.remainingSeconds < 1)
            self->counting_ = false;
        emit self->changed();
        if (!self->counting_)
            co_return;
    }
}

} // namespace tessary
