#include "Tessary/platform/SensitivePasteboard.h"

#include <QCoreApplication>

namespace tessary {

SensitivePasteboard::SensitivePasteboard(Pasteboard& pasteboard, Clock& clock, QObject* parent)
    : QObject(parent), pasteboard_(pasteboard), clock_(clock)
{
    // Before the platform's clipboard goes: under X11 it hands whatever it still owns to the clipboard
    // manager, which then serves it for good.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SensitivePasteboard::removeHeld);
}

void SensitivePasteboard::copy(const QString& text, int seconds)
{
    pasteboard_.setText(text, true);
    held_ = text;
    expire(seconds, ++copies_);
}

QCoro::Task<> SensitivePasteboard::expire(int seconds, quint64 copyNumber)
{
    QPointer<SensitivePasteboard> self(this);
    auto pending = clock_.sleep(std::chrono::seconds(seconds));
    co_await std::move(pending);
    // A later copy of ours owns the removal; text copied by anything else stays.
    if (!self || copyNumber != copies_) {
        co_return;
    }
    removeHeld();
}

void SensitivePasteboard::removeHeld()
{
    // Known from what this program placed and whether it still owns the clipboard, never by asking
    // another owner, which may not answer.
    if (held_ && pasteboard_.stillHolds(*held_)) {
        pasteboard_.clear();
    }
    held_.reset();
}

} // namespace tessary
