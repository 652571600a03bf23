#include "Tessary/ui/kit/QuibbAvatarGlyph.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace tessary {

namespace {

constexpr double blinkPeriod = 5.5;
// The eyes close between these fractions of the period.
constexpr double blinkFrom = 0.43;
constexpr double blinkTo = 0.47;
constexpr double frame = 1.0 / 30;
// Lands a wake-up inside the moment it waits for rather than on its edge.
constexpr double margin = 0.001;

// 0 at t = 0, 1 at half the period, back to 0 at the period.
double swing(double t, double period) { return (1 - std::cos(2 * std::numbers::pi * t / period)) / 2; }

bool hasMotion(QuibbAvatarReaction reaction, bool connecting)
{
    return connecting || (reaction != QuibbAvatarReaction::blink && reaction != QuibbAvatarReaction::still);
}

double motionPeriod(QuibbAvatarReaction reaction)
{
    switch (reaction) {
    case QuibbAvatarReaction::breathe:
    case QuibbAvatarReaction::tidy:
        return 2.8;
    case QuibbAvatarReaction::scan:
        return 4;
    case QuibbAvatarReaction::read:
        return 3.6;
    case QuibbAvatarReaction::write:
        return 1.8;
    case QuibbAvatarReaction::browse:
        return 3.2;
    case QuibbAvatarReaction::download:
        return 2.6;
    case QuibbAvatarReaction::call:
        return 3.4;
    case QuibbAvatarReaction::blink:
    case QuibbAvatarReaction::still:
        break;
    }
    return 0;
}

} // namespace

QuibbAvatarGlyph::QuibbAvatarGlyph(QColor color, double scale, QWidget* parent)
    : QWidget(parent), color_(color), scale_(scale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A blink is 0.22 s long: a coarse timer could sleep through it.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        update();
        schedule();
    });
    setFixedSize(sizeHint());
}

QSize QuibbAvatarGlyph::sizeHint() const
{
    const int side = int(std::ceil(48 * scale_));
    return {side, side};
}

void QuibbAvatarGlyph::setColor(QColor color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void QuibbAvatarGlyph::setScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    setFixedSize(sizeHint());
    update();
}

void QuibbAvatarGlyph::setMoving(bool moving)
{
    if (moving == moving_)
        return;
    moving_ = moving;
    schedule();
    update();
}

void QuibbAvatarGlyph::setReaction(QuibbAvatarReaction reaction)
{
    if (reaction == reaction_)
        return;
    reaction_ = reaction;
    restart();
    update();
}

void QuibbAvatarGlyph::setConnecting(bool connecting)
{
    if (connecting == connecting_)
        return;
    connecting_ = connecting;
    schedule();
    update();
}

std::optional<double> QuibbAvatarGlyph::nextChange(QuibbAvatarReaction reaction, bool connecting, double t)
{
    if (hasMotion(reaction, connecting))
        return frame;
    // Only the blink is left to change.
    const double phase = std::fmod(std::max(0.0, t), blinkPeriod);
    const double from = blinkFrom * blinkPeriod;
    const double to = blinkTo * blinkPeriod;
    if (phase < from)
        return from - phase + margin;
    if (phase < to)
        return std::min(frame, to - phase + margin); // the last frame opens the eyes again
    return blinkPeriod - phase + from + margin;
}

double QuibbAvatarGlyph::eyeOpening(double t)
{
    const double q = std::fmod(std::max(0.0, t), blinkPeriod) / blinkPeriod;
    if (q <= blinkFrom || q >= blinkTo)
        return 1;
    const double middle = (blinkFrom + blinkTo) / 2;
    return 1 - 0.88 * (1 - std::abs(q - middle) / ((blinkTo - blinkFrom) / 2));
}

double QuibbAvatarGlyph::elapsed() const
{
    return moving_ && clock_.isValid() ? clock_.elapsed() / 1000.0 : 0;
}

void QuibbAvatarGlyph::restart()
{
    if (clock_.isValid())
        clock_.restart();
    schedule();
}

// One timer at most, and only while moving and on screen: a hidden or still glyph keeps nothing alive.
void QuibbAvatarGlyph::schedule()
{
    std::optional<double> next;
    if (moving_ && isVisible())
        next = nextChange(reaction_, connecting_, elapsed());
    if (!next) {
        timer_.stop();
        return;
    }
    timer_.start(std::max(1, int(std::lround(*next * 1000))));
}

void QuibbAvatarGlyph::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Timed from the first time it appears.
    if (!clock_.isValid())
        clock_.start();
    schedule();
}

void QuibbAvatarGlyph::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    schedule();
}

// The body at rest, drawn once for its colour and size: a frame then blends one image and two
// small eyes, which the painter does on the window's thread alone (a gradient-filled shape this
// size would be split across Qt's pool threads on every frame).
const QImage& QuibbAvatarGlyph::body(const QRectF& r)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (r.size() * dpr).toSize();
    if (body_.size() != pixels || bodyColor_ != color_ || body_.devicePixelRatio() != dpr) {
        body_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        body_.setDevicePixelRatio(dpr);
        body_.fill(Qt::transparent);
        bodyColor_ = color_;
        QPainter p(&body_);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF local(QPointF(0, 0), r.size());
        const double rx = local.width() / 2;
        const double ry = local.height() / 2;
        QRadialGradient g(local.center() - QPointF(rx * 0.3, ry * 0.3), rx * 1.4);
        g.setColorAt(0, color_.lighter(125));
        g.setColorAt(1, color_);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(local.center(), rx, ry);
    }
    return body_;
}

void QuibbAvatarGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = elapsed();
    const double period = motionPeriod(reaction_);
    const double sway = period > 0 ? 0.05 * swing(t, period) : 0;
    const double bob = connecting_ ? 1.6 * scale_ * swing(t, 2.4) : 0;
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4).translated(0, bob);
    const QImage& image = body(r);
    if (sway > 0) {
        // Wider and lower as it sways, about its centre.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.save();
        p.translate(r.center());
        p.scale(1 + sway, 1 - sway);
        p.translate(-r.center());
        p.drawImage(r.topLeft(), image);
        p.restore();
    } else {
        p.drawImage(r.topLeft(), image);
    }
    if (reaction_ == QuibbAvatarReaction::scan)
        return; // the binoculars hide the eyes
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x18, 0x2F, 0x3A));
    const double eye = r.width() * 0.07;
    const double open = eyeOpening(t);
    p.drawEllipse(r.center() + QPointF(-r.width() * 0.16, -r.height() * 0.05), eye, eye * 1.3 * open);
    p.drawEllipse(r.center() + QPointF(r.width() * 0.16, -r.height() * 0.05), eye, eye * 1.3 * open);
}

} // namespace tessary
