#include "Tessary/platform/SensitivePasteboard.h"

namespace tessary {

SensitivePasteboard::SensitivePasteboard(Pasteboard& pasteboard, Clock& clock, QObject* parent)
    : QObject(parent), m_pasteboard(pasteboard), m_clock(clock)
{
}

void SensitivePasteboard::copy(const QString& text, int seconds)
{
    m_pasteboard.setText(text, true);
    expire(text, seconds, ++m_copies);
}

QCoro::Task<> SensitivePasteboard::expire(QString text, int seconds, quint64 copyNumber)
{
    QPointer<SensitivePasteboard> self(this);
    auto pending = m_clock.sleep(std::chrono::seconds(seconds));
    co_await std::move(pending);
    // A later copy of ours owns the removal; text copied by anything else stays.
    if (!self || copyNumber != m_copies) {
        co_return;
    }
    if (m_pasteboard.text() == text) {
        m_pasteboard.clear();
    }
}

} // namespace tessary
