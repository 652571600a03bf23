#include "Tessary/ui/kit/QuibbAvatarGlyph.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace tessary {

QuibbAvatarGlyph::QuibbAvatarGlyph(QColor color, double scale, QWidget* parent)
    : QWidget(parent), color_(color), scale_(scale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    timer_.setInterval(1000 / 60);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    clock_.start();
    setFixedSize(sizeHint());
}

QSize QuibbAvatarGlyph::sizeHint() const
{
    const int side = int(std::ceil(48 * scale_));
    return {side, side};
}

void QuibbAvatarGlyph::setColor(QColor color)
{
    color_ = color;
    update();
}

void QuibbAvatarGlyph::setScale(double scale)
{
    scale_ = scale;
    setFixedSize(sizeHint());
    update();
}

void QuibbAvatarGlyph::setMoving(bool moving)
{
    moving_ = moving;
    syncTimer();
    update();
}

// Frames are drawn only while moving and on screen: a hidden glyph keeps no timer alive.
void QuibbAvatarGlyph::syncTimer()
{
    const bool run = moving_ && isVisible();
    if (run && !timer_.isActive())
        timer_.start();
    else if (!run)
        timer_.stop();
}

void QuibbAvatarGlyph::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncTimer();
}

void QuibbAvatarGlyph::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    syncTimer();
}

void QuibbAvatarGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = clock_.elapsed() / 1000.0;
    const double breathe = moving() ? 0.03 * std::sin(2 * std::numbers::pi * t / 2.4) : 0;
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    const double rx = r.width() / 2 * (1 + breathe);
    const double ry = r.height() / 2 * (1 - breathe);
    QRadialGradient g(r.center() - QPointF(rx * 0.3, ry * 0.3), rx * 1.4);
    g.setColorAt(0, color_.lighter(125));
    g.setColorAt(1, color_);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r.center(), rx, ry);
    // Eyes.
    p.setBrush(QColor(0x18, 0x2F, 0x3A));
    const double eye = r.width() * 0.07;
    p.drawEllipse(r.center() + QPointF(-r.width() * 0.16, -r.height() * 0.05), eye, eye * 1.3);
    p.drawEllipse(r.center() + QPointF(r.width() * 0.16, -r.height() * 0.05), eye, eye * 1.3);
}

} // namespace tessary
