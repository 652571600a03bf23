/*
 * Draws a ring of fading spokes and turns it with a single-shot timer. Showing the widget starts
 * the clock and asks for a tick; the tick calls advance, which requests a repaint, and paintEvent
 * takes the phase from the elapsed time before asking for the next tick. A spinner that is no
 * longer painted therefore stops by itself. attach and run serve a caller's own animation instead,
 * with the static paint for the drawing.
 */
#include "Tessary/ui/kit/ProgressSpinner.h"

#include <QPainter>

#include <cmath>

namespace tessary {

namespace {
constexpr int kSpokes = 8;
constexpr int kTurnMs = 900;
} // namespace

ProgressSpinner::ProgressSpinner(int side, const DynamicColour& colour, QWidget* parent)
    : QWidget(parent), colour_(colour)
{
    setFixedSize(side, side);
    tick_.setSingleShot(true);
    connect(&tick_, &QTimer::timeout, this, &ProgressSpinner::advance);
}

void ProgressSpinner::advance()
{
    tick_.stop();
    update();
}

void ProgressSpinner::ask()
{
    // Until the lead spoke moves on.
    const qint64 step = kTurnMs / kSpokes;
    // The step is 112 ms in whole numbers: at 250 ms elapsed the wait is 112 - 26 + 1 = 87 ms,
    // just past the next multiple.
    tick_.start(int(step - started_.elapsed() % step) + 1);
}

void ProgressSpinner::attach(QVariantAnimation& animation, QWidget* target)
{
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(900);
    animation.setLoopCount(-1);
    QObject::connect(&animation, &QVariantAnimation::valueChanged, target, [target] { target->update(); });
}

void ProgressSpinner::run(QVariantAnimation& animation, bool spinning)
{
    if (spinning && animation.state() != QAbstractAnimation::Running)
        animation.start();
    else if (!spinning)
        animation.stop();
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Started once, so a spinner shown again does not begin a new turn.
    if (!started_.isValid())
        started_.start();
    ask();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    tick_.stop();
}

void ProgressSpinner::paint(QPainter& painter, const QRectF& box, const QColor& colour, double phase)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // A phase of 1.0 gives 8, which wraps to spoke 0.
    const int lead = int(std::floor(phase * kSpokes)) % kSpokes;
    for (int i = 0; i < kSpokes; ++i) {
        const double angle = 2 * M_PI * i / kSpokes - M_PI / 2;
        const int age = (lead - i + kSpokes) % kSpokes;
        QColor spoke = colour;
        // Age 0, the lead, keeps the full alpha; age 7 keeps a fifth.
        spoke.setAlphaF(colour.alphaF() * (1.0 - 0.8 * age / double(kSpokes - 1)));
        painter.setPen(QPen(spoke, side * 0.1, Qt::SolidLine, Qt::RoundCap));
        const QPointF dir(std::cos(angle), std::sin(angle));
        painter.drawLine(c + dir * side * 0.24, c + dir * side * 0.45);
    }
    painter.restore();
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double phase = started_.isValid() ? double(started_.elapsed() % kTurnMs) / kTurnMs : 0;
    paint(p, rect(), colour_.current(), phase);
    p.end();
    if (isVisible() && !tick_.isActive())
        ask();
}

} // namespace tessary
