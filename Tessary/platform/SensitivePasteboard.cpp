#include "Tessary/platform/SensitivePasteboard.h"

namespace tessary {

SensitivePasteboard::SensitivePasteboard(Pasteboard& pasteboard, Clock& clock, QObject* parent)
    : QObject(parent), pasteboard_(pasteboard), clock_(clock)
{
}

void SensitivePasteboard::copy(const QString& text, int seconds)
{
    pasteboard_.setText(text, true);
    expire(text, seconds, ++copies_);
}

QCoro::Task<> SensitivePasteboard::expire(QString text, int seconds, quint64 copyNumber)
{
    QPointer<SensitivePasteboard> self(this);
    auto pending = clock_.sleep(std::chrono::seconds(seconds));
    co_await std::move(pending);
    // A later copy of ours owns the removal; text copied by anything else stays.
    if (!self || copyNumber != copies_) {
        co_return;
    }
    if (pasteboard_.stillHolds(text)) {
        pasteboard_.clear();
    }
}

} // namespace tessary
