/*
 * Paints a small picture of a device with a keyboard, and an animated cue of a circle gliding
 * beside an arrow. The picture is a static paint routine, so another widget can draw it under its
 * own transform. The cue computes its position and opacity purely from the time since its cycle
 * began; the timer merely asks for repaints. One function, sync, starts and stops that timer, and
 * it is called from ticks, window events and paints alike.
 */
#include "Tessary/features/dictation/ui/QuilletActivationIllustration.h"

#include "Tessary/ui/kit/SystemSymbol.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// A rounded rectangle with smoothed (continuous) corners.
QPainterPath smoothRect(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath capsule(const QRectF& r)
{
    // Half the shorter side rounds the ends fully: a 52 by 8 pill gets a radius of 4.
    return smoothRect(r, std::min(r.width(), r.height()) / 2);
}

// A right-pointing arrow of a symbol's size centred at `centre`.
void paintArrow(QPainter& painter, QPointF centre, double points, const QColor& colour)
{
    // The shaft spans twice `half`. With a `half` of 10 it runs from -10 to 10, and the head goes
    // from (2, -8) to the tip at (10, 0) and back to (2, 8).
    const double half = SystemSymbol::side(points) * 0.4;
    QPainterPath arrow;
    arrow.moveTo(centre.x() - half, centre.y());
    arrow.lineTo(centre.x() + half, centre.y());
    arrow.moveTo(centre.x() + half * 0.2, centre.y() - half * 0.8);
    arrow.lineTo(centre.x() + half, centre.y());
    arrow.lineTo(centre.x() + half * 0.2, centre.y() + half * 0.8);
    painter.save();
    // The line thickens with the arrow but not below 1.5: 14.4 points give about 1.87, and 10
    // points give 1.5.
    painter.setPen(QPen(colour, std::max(1.5, points * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.restore();
}

double lerp(double from, double to, double t)
{
    // `t` is clamped, so the result stays between `from` and `to` even for a time outside the
    // interval.
    return from + (to - from) * std::clamp(t, 0.0, 1.0);
}

} // namespace

// ---- SwipeBackIllustration ----

SwipeBackIllustration::SwipeBackIllustration(QWidget* parent) : QWidget(parent)
{
    setFixedSize(naturalSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

// Draws at natural size with its top left corner at `origin`; any scaling comes from the caller's
// painter. The painter's state is restored at the end.
void SwipeBackIllustration::paint(QPainter& painter, QPointF origin, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    const QRectF frame(0, 0, naturalSize.width(), naturalSize.height());
    const QPainterPath outline = smoothRect(frame, 28);
    const QColor primary = palette.color(QPalette::WindowText);
    QColor secondary = primary;
    secondary.setAlphaF(0.6);

    painter.save();
    // The keyboard band runs the full width of the frame, so the clip is what cuts it to the
    // rounded outline.
    painter.setClipPath(outline);
    painter.fillPath(outline, palette.color(QPalette::AlternateBase));
    // Inside 10 points of padding: the status pill, the flexible gap, the keyboard, the home bar.
    const QRectF inner = frame.adjusted(10, 10, -10, -10);
    painter.fillPath(capsule(QRectF(inner.center().x() - 26, inner.top() + 4, 52, 8)), primary);
    const double homeHeight = 8;
    // Adds up to 106: padding of 8, three key rows of 18, three gaps of 6, the long bottom key of
    // 18 and padding of 8 again. The key positions below use the same numbers and must change with
    // them.
    const double keyboardHeight = 8 + 3 * 18 + 3 * 6 + 18 + 8;
    const QRectF home(inner.left(), inner.bottom() - homeHeight, inner.width(), homeHeight);
    const QRectF keyboard(frame.left(), home.top() - 8 - keyboardHeight, frame.width(), keyboardHeight);
    QColor gray = palette.color(QPalette::Midlight);
    painter.fillRect(QRectF(keyboard.left(), keyboard.top(), keyboard.width(), keyboard.height()), gray);
    const QRectF keys = QRectF(inner.left(), keyboard.top(), inner.width(), keyboardHeight).adjusted(8, 8, -8, -8);
    // Seven keys to a row leave six gaps of 5.
    const double keyWidth = (keys.width() - 6 * 5) / 7;
    const QColor keyFill = palette.color(QPalette::Base);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 7; ++col) {
            const QRectF key(keys.left() + col * (keyWidth + 5), keys.top() + row * (18 + 6), keyWidth, 18);
            painter.fillPath(smoothRect(key, 3), keyFill);
        }
    }
    // The three rows start at 0, 24 and 48, so this single key starts at 72, centred on the keys.
    painter.fillPath(smoothRect(QRectF(keys.center().x() - 45, keys.top() + 3 * (18 + 6), 90, 18), 3), keyFill);
    painter.fillPath(capsule(QRectF(home.center().x() - 36, home.center().y() - 2, 72, 4)), primary);
    paintArrow(painter, QPointF(home.center().x() + 60, home.center().y()), 14.4, secondary);
    painter.restore();

    // Stroked after the inner restore has dropped the clip; otherwise the outer half of the 3 wide
    // line would be cut away.
    painter.setPen(QPen(primary, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

void SwipeBackIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), palette());
}

// ---- BottomEdgeSwipeCue ----

BottomEdgeSwipeCue::BottomEdgeSwipeCue(double travel, double diameter, DynamicColour tint, QWidget* parent)
    : QWidget(parent), travel_(travel), diameter_(diameter), tint_(std::move(tint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    timer_.setInterval(16);
    // sync comes first, so a running animation notices on its next tick that it should stop.
    connect(&timer_, &QTimer::timeout, this, [this] {
        sync();
        update();
    });
}

// A pure function of time: negative input counts as 0, and later times wrap around at the cycle
// length. The circle fades in before it moves and has faded out by 1.8 s, so its jump back to the
// start at the wrap is not seen.
BottomEdgeSwipeCue::GestureFrame BottomEdgeSwipeCue::frame(double seconds)
{
    const double t = std::fmod(std::max(0.0, seconds), cycleSeconds);
    GestureFrame f;
    // progress: still at 0 until 0.35 s, a smooth glide to 1 by 1.55 s, then still.
    if (t <= 0.35) {
        f.progress = 0;
    } else if (t < 1.55) {
        // Maps 0.35 to 1.55 s onto 0 to 1. At 0.65 s `u` is 0.25 and progress about 0.16; at 0.95
        // s both are 0.5.
        const double u = (t - 0.35) / 1.2;
        // Flat neighbours on both sides: the curve leaves and arrives at rest.
        f.progress = u * u * (3 - 2 * u);
    } else {
        f.progress = 1;
    }
    // opacity: in by 0.2 s, held to 1.55 s, out by 1.8 s, away until the cycle ends.
    if (t < 0.2)
        f.opacity = lerp(0, 1, t / 0.2);
    else if (t < 1.55)
        f.opacity = 1;
    else if (t < 1.8)
        f.opacity = lerp(1, 0, (t - 1.55) / 0.25);
    else
        f.opacity = 0;
    return f;
}

BottomEdgeSwipeCue::Circle BottomEdgeSwipeCue::circle(bool reduceMotion, bool sceneActive)
{
    // Reduced motion is tested first, so the still circle stays even when the window is inactive.
    if (reduceMotion)
        return Circle::still;
    return sceneActive ? Circle::animated : Circle::hidden;
}

bool BottomEdgeSwipeCue::sceneActive() const
{
    return isVisible() && window()->isActiveWindow();
}

BottomEdgeSwipeCue::Circle BottomEdgeSwipeCue::currentCircle() const
{
    return circle(Theme::traits().reduceMotion, sceneActive());
}

BottomEdgeSwipeCue::GestureFrame BottomEdgeSwipeCue::currentFrame() const
{
    switch (currentCircle()) {
    case Circle::still: return {0, 1};
    case Circle::hidden: return {0, 0};
    // Without a running clock the first frame of the cycle is used. Dividing by 1000.0 keeps the
    // fractions of a second.
    case Circle::animated: return started_.isValid() ? frame(started_.elapsed() / 1000.0) : frame(0);
    }
    return {};
}

// Acts only when the wanted state and the timer differ, so the frequent calls do not restart the
// cycle.
void BottomEdgeSwipeCue::sync()
{
    const bool run = currentCircle() == Circle::animated;
    if (run && !timer_.isActive()) {
        // Each start begins the cycle again from its initial value.
        started_.start();
        timer_.start();
    } else if (!run && timer_.isActive()) {
        timer_.stop();
        started_.invalidate();
    }
}

bool BottomEdgeSwipeCue::event(QEvent* event)
{
    // Qt passes window activation events on to child widgets, so the cue can follow its window
    // from here without an event filter.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        sync();
        update();
        break;
    default: break;
    }
    return handled;
}

QSize BottomEdgeSwipeCue::sizeHint() const
{
    const double arrow = SystemSymbol::side(arrowPoints());
    // Covers the larger of circle and arrow but not the travel, so the owner has to give the
    // widget more width for the glide.
    const int side = qCeil(std::max(diameter_, arrow));
    return {side, side};
}

void BottomEdgeSwipeCue::paintEvent(QPaintEvent*)
{
    // A repaint after a change of the motion setting starts or stops the animation.
    sync();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor tint = tint_.current();
    const GestureFrame f = currentFrame();
    if (currentCircle() != Circle::hidden && f.opacity > 0) {
        painter.setOpacity(f.opacity);
        const QPointF at(centre.x() + circleOffset(f.progress), centre.y());
        QColor fill = tint;
        fill.setAlphaF(0.28);
        painter.setBrush(fill);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(at, diameter_ / 2, diameter_ / 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(tint, 2));
        // A radius 1 smaller keeps the 2 wide ring inside the fill: for a diameter of 28 it covers
        // 12 to 14 from the centre.
        painter.drawEllipse(at, diameter_ / 2 - 1, diameter_ / 2 - 1);
        // The fade applies to the circle alone. The arrow below is drawn at full opacity, also
        // while the circle is hidden.
        painter.setOpacity(1);
    }
    paintArrow(painter, QPointF(centre.x() + arrowOffset(), centre.y()), arrowPoints(), tint);
}

} // namespace tessary
