#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/Generation.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace tessary {

// The wait before another one-time code may be asked for.
struct OTPResendCooldown {
    qint64 durationSeconds = 30;
    std::optional<QDateTime> endsAt;
    qint64 remainingSeconds = 0;

    // "Resend code", or "Resend code in 12s" while counting.
    QString label() const;
    void start(const QDateTime& now);
    // The whole seconds left to `endsAt`, rounded up and never above the duration; ends the wait once it ran out.
    void tick(const QDateTime& now);

    friend bool operator==(const OTPResendCooldown&, const OTPResendCooldown&) = default;
};

// Counts a cooldown down once a second so the screens redraw. The seconds shown always come from
// the wall clock and `endsAt`, so a late tick shows the right number. Main thread only.
class OTPResendCooldownTimer : public QObject {
    Q_OBJECT
public:
    explicit OTPResendCooldownTimer(Clock& clock = Clock::system(), QObject* parent = nullptr);

    const OTPResendCooldown& cooldown() const { return cooldown_; }
    bool counting() const { return counting_; }
    // Whether a resend must still wait.
    bool waiting() const { return cooldown_.remainingSeconds > 0; }
    // A new cooldown from now, replacing a running one.
    void start();

signals:
    void changed();

private:
    QCoro::Task<> countdown(qint64 run);

    Clock& clock_;
    OTPResendCooldown cooldown_;
    Generation runs_;
    bool counting_ = false;
};

} // namespace tessary
