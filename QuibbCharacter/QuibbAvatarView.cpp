/*
 * Paints a small animated face with an optional prop, computing the picture from a pose and a time
 * in seconds, so no animation state is stepped from frame to frame. paintEvent takes one of two
 * routes: a pose with motion is drawn whole, while a face that just blinks is a cached image with
 * fresh eyes on top. The setters change the pose and ask for a repaint, and where the timing
 * changes too they reschedule the frame timer. That timer gets its waits from nextChange, which
 * must agree with what draw animates. Coordinates are design units, scaled once at the start of
 * draw.
 */
#include "QuibbCharacter/QuibbAvatarView.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace tessary {

namespace {

using R = QuibbAvatarReaction;

// Pairs of a fraction of the period and a value, read by keyframe. Fractions must rise strictly
// from 0 to 1, and the first and last values match so that the loop closes without a jump. Two
// neighbours with equal values hold still between them.
constexpr std::array<std::pair<double, double>, 4> typing{{{0, 0}, {0.35, 0}, {0.65, -2}, {1, 0}}};
constexpr std::array<std::pair<double, double>, 5> writing{{{0, 0}, {0.15, 0}, {0.65, 1}, {0.8, 1}, {1, 0}}};
constexpr std::array<std::pair<double, double>, 5> arrow{{{0, -2}, {0.15, -2}, {0.65, 3}, {0.8, 3}, {1, -2}}};

// In seconds; the two bounds below are fractions of it, so the eyes move from 2.365 s to 2.585 s
// of each round. The 0.45 and 0.02 in eyeHalfHeight are the middle and half width of that range
// and have to change with it.
constexpr double blinkPeriod = 5.5;
constexpr double blinkFrom = 0.43;
constexpr double blinkTo = 0.47;
constexpr double frame = 1.0 / 30;
// Lands a wake-up inside the moment it waits for rather than on its edge.
constexpr double margin = 0.001;

// Decides both the pace in nextChange and the cached route in paintEvent. A reaction that moves
// but was listed here as motionless would freeze at its pose for time 0, apart from its eyes.
bool hasMotion(R reaction, bool connecting)
{
    return connecting || (reaction != R::blink && reaction != R::still);
}

// Reactions whose eyes are shifted down and to the right, towards what the hands hold.
bool looksAtProp(R reaction)
{
    return reaction == R::breathe || reaction == R::read || reaction == R::write || reaction == R::browse
           || reaction == R::tidy;
}

class BuiltInArt final : public QuibbAvatarArt {
public:
    // An unreadable picture gives an invalid size, which makes Frame::image keep the box as it is;
    // draw then paints nothing for it.
    QSizeF size(const QString& name) const override
    {
        const QSvgRenderer* picture = renderer(name);
        return picture ? QSizeF(picture->viewBoxF().size()) : QSizeF();
    }
    void draw(QPainter& painter, const QString& name, const QRectF& target) const override
    {
        if (QSvgRenderer* picture = renderer(name))
            picture->render(&painter, target);
    }

private:
    // Parsed once, on first use; the window's thread is the only one that draws.
    QSvgRenderer* renderer(const QString& name) const
    {
        auto found = pictures_.find(name);
        if (found == pictures_.end()) {
            auto picture =
                std::make_shared<QSvgRenderer>(QStringLiteral(":/QuibbCharacter/") + name + QStringLiteral(".svg"));
            // A picture that fails to load is stored as null, so it is not looked for and parsed
            // again on each frame.
            found = pictures_.insert(name, picture->isValid() ? picture : nullptr);
        }
        return found->get();
    }
    mutable QHash<QString, std::shared_ptr<QSvgRenderer>> pictures_;
};

// The drawing state of one frame: the painter in design units, the pose, the art and the time.
struct Frame {
    // The painter, pose and art are borrowed, so a Frame must not outlive the draw call that made
    // it.
    QPainter& p;
    const QuibbAvatarPose& pose;
    const QuibbAvatarArt& art;
    double t;

    double S(double period) const { return QuibbAvatarView::swing(t, period); }

    // Changes the painter for whatever is drawn next; a caller that wants it for one part has to
    // save and restore around it.
    void rotate(double degrees, QPointF about) const
    {
        p.translate(about);
        p.rotate(degrees);
        p.translate(-about);
    }
    // The middle point is the control point of a quadratic curve: it pulls the arm towards itself,
    // but the arm does not pass through it.
    void arm(QPointF from, QPointF through, QPointF to) const
    {
        QPainterPath path(from);
        path.quadTo(through, to);
        QPen pen(pose.color, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        p.strokePath(path, pen);
    }
    void hand(QRectF box) const
    {
        QPainterPath path;
        path.addEllipse(box);
        p.fillPath(path, pose.color);
    }
    void handAt(QPointF centre, QSizeF size) const
    {
        hand(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size));
    }
    // Fitted into the box with its own proportions, or stretched to it when it has no size.
    void image(const QString& name, QRectF box) const
    {
        const QSizeF own = art.size(name);
        if (own.width() > 0 && own.height() > 0) {
            // The smaller ratio wins, so the whole picture fits. A 100 × 50 picture in a 42 × 28
            // box gets min(0.56, 0.42) = 0.42 and is drawn 42 × 21, centred.
            const double s = std::min(box.height() / own.height(), box.width() / own.width());
            const QSizeF drawn = own * s;
            box = QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        }
        art.draw(p, name, box);
    }
};

// The lenses leave room for the shifted eyes: moved by at most 4, the left eye reaches x 23 and y
// 28, inside a lens that ends at 26 and 28.5. The pen is set back to none at the end, as draw had
// it.
void drawGlasses(const Frame& f)
{
    QPainter& p = f.p;
    const QColor ink = QColor::fromRgba(QuibbAvatarView::ink);
    QPen lens(ink, 0.65);
    p.setPen(lens);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(13, 17.5, 13, 11), 4, 4);
    p.drawRoundedRect(QRectF(28, 17.5, 13, 11), 4, 4);
    QPainterPath bridge(QPointF(26, 21.5));
    bridge.quadTo(QPointF(27, 21), QPointF(28, 21.5));
    p.strokePath(bridge, QPen(ink, 0.65, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setPen(QPen(ink, 0.65, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    p.drawLine(QPointF(9, 20), QPointF(13, 21.5));
    p.drawLine(QPointF(41, 21.5), QPointF(43, 20.5));
    p.setPen(Qt::NoPen);
}

// Order is depth here: hands come after the thing they hold so that they lie over it. Moving parts
// are wrapped in save and restore, which keeps their shift from reaching the parts that follow.
void drawProp(const Frame& f)
{
    QPainter& p = f.p;
    const double t = f.t;
    switch (f.pose.reaction) {
    case R::blink: return;
    case R::breathe:
        drawGlasses(f);
        f.image(QStringLiteral("QuibbLaptop"), QRectF(25, 24, 42, 28));
        for (int i = 0; i < 2; ++i) {
            p.save();
            // The second hand runs half a period ahead, so the two tap in turn. At time 0 the
            // first is at 0 while the second, at fraction 0.5, is already raised by 1.
            p.translate(0, QuibbAvatarView::keyframe(t + 0.55 * i, 1.1, typing));
            const QPointF end = i == 0 ? QPointF(35, 44) : QPointF(43, 42);
            if (i == 0)
                f.arm(QPointF(24, 36), QPointF(27, 43), end);
            else
                f.arm(QPointF(34, 32), QPointF(47, 34), end);
            f.handAt(end, QSizeF(4.8, 3.4));
            p.restore();
        }
        return;
    case R::scan:
        p.save();
        // swing gives 0 to 1, so scaling by 5 and taking off half sways evenly between -2.5 and
        // 2.5. The rocking angles below are centred the same way.
        p.translate(5 * f.S(4) - 2.5, 0);
        f.arm(QPointF(12, 34), QPointF(1, 35), QPointF(12, 23));
        f.arm(QPointF(36, 34), QPointF(47, 35), QPointF(36, 23));
        f.image(QStringLiteral("QuibbBinoculars"), QRectF(8, 9, 32, 21.33));
        f.hand(QRectF(9.5, 19.5, 5, 7));
        f.hand(QRectF(33.5, 19.5, 5, 7));
        p.restore();
        return;
    case R::read:
        p.save();
        f.rotate(8 * f.S(3.6) - 4, QPointF(36, 38));
        f.arm(QPointF(37, 38), QPointF(56, 48), QPointF(54, 44));
        f.arm(QPointF(25, 35), QPointF(24, 41), QPointF(27, 45));
        p.save();
        // The true multiplies this slant into the current transform; replacing it would lose the
        // scale and the rocking. The book's centre (41, 42.5) lands near (39.5, 41.3). The inner
        // save keeps the hands from being slanted too.
        p.setTransform(QTransform(1, 0, -0.13, 0.9, 4, 3), true);
        f.image(QStringLiteral("QuibbBook"), QRectF(24, 31, 34, 23));
        p.restore();
        f.hand(QRectF(24.7, 42.2, 4.6, 5.6));
        f.hand(QRectF(51.7, 41.2, 4.6, 5.6));
        p.restore();
        return;
    case R::write: {
        f.arm(QPointF(28, 35), QPointF(27, 43), QPointF(33, 47));
        // Rests at 0 until 0.27 s, glides to 1 by 1.17 s, holds until 1.44 s, then returns by 1.8
        // s.
        const double k = QuibbAvatarView::keyframe(t, 1.8, writing);
        p.save();
        p.translate(2.5 * k, -0.5 * k);
        f.arm(QPointF(37, 32), QPointF(44, 33), QPointF(44, 29));
        // Drawn straight through the art, so the pen is stretched to its box instead of being
        // fitted by its proportions.
        f.art.draw(p, QStringLiteral("QuibbPen"), QRectF(39, 23, 9, 12));
        p.save();
        f.rotate(35, QPointF(44, 29));
        f.hand(QRectF(42, 27.2, 4, 3.6));
        p.restore();
        p.restore();
        f.image(QStringLiteral("QuibbNotepad"), QRectF(31, 32, 24, 19));
        f.hand(QRectF(30.7, 44.2, 4.6, 5.6));
        return;
    }
    case R::browse:
        p.save();
        p.translate(2.5 * f.S(3.2), -0.8 * f.S(3.2));
        f.arm(QPointF(37, 33), QPointF(39, 37), QPointF(43, 41));
        f.image(QStringLiteral("QuibbMouse"), QRectF(35, 34, 31, 23));
        f.hand(QRectF(39.4, 37.5, 7.2, 5));
        p.restore();
        return;
    case R::download:
        f.arm(QPointF(31, 35), QPointF(29, 52), QPointF(44, 50));
        f.hand(QRectF(39, 48, 10, 4));
        f.image(QStringLiteral("QuibbDownload"), QRectF(29, 23, 31, 31));
        p.save();
        p.translate(0, QuibbAvatarView::keyframe(t, 2.6, arrow));
        f.image(QStringLiteral("QuibbDownloadArrow"), QRectF(40, 24, 10, 12));
        p.restore();
        return;
    case R::call:
        p.save();
        // Shares its 3.4 s period with the head's movement in draw, so that phone and head stay in
        // step.
        f.rotate(10 * f.S(3.4) - 5, QPointF(40, 24));
        f.arm(QPointF(35, 35), QPointF(48, 36), QPointF(45, 25));
        f.hand(QRectF(42.5, 22, 5, 6));
        f.image(QStringLiteral("QuibbPhone"), QRectF(26, 6, 27, 36));
        f.hand(QRectF(42.5, 22, 5, 6));
        p.restore();
        return;
    case R::tidy:
        p.save();
        p.translate(-f.S(2.8), -0.8 * f.S(2.8));
        f.arm(QPointF(25, 35), QPointF(23, 43), QPointF(29, 45));
        f.arm(QPointF(37, 34), QPointF(52, 33), QPointF(53, 41));
        f.image(QStringLiteral("QuibbPapers"), QRectF(26, 35, 30, 13));
        f.hand(QRectF(26.5, 42.5, 5, 5));
        f.hand(QRectF(50.5, 38.5, 5, 5));
        p.restore();
        return;
    case R::still:
        // The pause sign does not move, so this pose can still come from the cached image.
        if (!f.pose.reconnecting)
            return;
        f.arm(QPointF(35, 34), QPointF(39, 42), QPointF(43, 43));
        f.image(QStringLiteral("QuibbPause"), QRectF(39, 35, 12, 12));
        f.hand(QRectF(39.5, 42.3, 5, 3.4));
        return;
    }
}

} // namespace

const QuibbAvatarArt& QuibbAvatarArt::builtIn()
{
    // One instance serves all callers, so views share the parsed pictures.
    static const BuiltInArt art;
    return art;
}

QuibbAvatarView::QuibbAvatarView(QuibbAvatarReaction reaction, bool reconnecting, bool moving, QColor color,
                                 double scale, bool connecting, QWidget* parent)
    : QWidget(parent), pose_{reaction, reconnecting, color, connecting}, moving_(moving), scale_(scale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Answers with the seconds until the picture next differs, or with nothing when the view is
    // not moving and no change is due.
    frames_ = new QuibbFrameTimer(this, [this]() -> std::optional<double> {
        if (!moving_)
            return std::nullopt;
        return nextChange(pose_.reaction, pose_.connecting, time());
    });
    setFixedSize(sizeHint());
}

QSize QuibbAvatarView::sizeHint() const
{
    // Rounded up so that a fractional scale does not cut off the last row or column.
    return QSize(int(std::ceil(designWidth * scale_)), int(std::ceil(designHeight * scale_)));
}

// The clock starts over so that the new reaction begins at its own time 0 and not midway through
// its movement.
void QuibbAvatarView::setReaction(QuibbAvatarReaction reaction)
{
    if (reaction == pose_.reaction)
        return;
    pose_.reaction = reaction;
    restart();
}

void QuibbAvatarView::setReconnecting(bool reconnecting)
{
    if (reconnecting == pose_.reconnecting)
        return;
    pose_.reconnecting = reconnecting;
    // No rescheduling is needed, because nextChange does not depend on this flag.
    update();
}

void QuibbAvatarView::setMoving(bool moving)
{
    if (moving == moving_)
        return;
    moving_ = moving;
    // The clock is not paused while motion is off: time reads 0 then, and jumps to the full
    // elapsed time when motion is turned on again.
    frames_->schedule();
    update();
}

void QuibbAvatarView::setColor(QColor color)
{
    if (color == pose_.color)
        return;
    pose_.color = color;
    update();
}

void QuibbAvatarView::setScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    setFixedSize(sizeHint());
    update();
}

void QuibbAvatarView::setConnecting(bool connecting)
{
    if (connecting == pose_.connecting)
        return;
    pose_.connecting = connecting;
    // Connecting makes even a blinking face bob, so the wait may drop from seconds to a thirtieth
    // of one.
    frames_->schedule();
    update();
}

double QuibbAvatarView::time() const
{
    return moving_ && started_.isValid() ? started_.elapsed() / 1000.0 : 0;
}

// Runs smoothly from 0 to 1 and back in one period, starting at 0. With a period of 4, time 1
// gives 0.5 and time 2 gives 1.
double QuibbAvatarView::swing(double t, double period)
{
    return (1 - std::cos(2 * std::numbers::pi * t / period)) / 2;
}

// Finds the first entry at or after the current fraction and eases from the one before it. With
// the writing table and a period of 1.8, time 0.72 is fraction 0.4, halfway from 0.15 to 0.65,
// which gives 0.5. Needs a time that is not negative and a table that is not empty.
double QuibbAvatarView::keyframe(double t, double period, Keyframes values)
{
    const double q = std::fmod(t, period) / period;
    for (size_t i = 1; i < values.size(); ++i) {
        const auto [r, b] = values[i];
        if (r < q)
            continue;
        const auto [p, a] = values[i - 1];
        const double u = (q - p) / (r - p);
        return a + (b - a) * (1 - std::cos(std::numbers::pi * u)) / 2;
    }
    return values.back().second;
}

// Half height is 3 when open and shrinks evenly to 0.36 at fraction 0.45, then grows back. It
// equals 3 at both ends of the blink, so the eyes do not jump.
double QuibbAvatarView::eyeHalfHeight(double t)
{
    const double q = std::fmod(t, blinkPeriod) / blinkPeriod;
    if (q > blinkFrom && q < blinkTo)
        return 3 * (1 - 0.88 * (1 - std::abs(q - 0.45) / 0.02));
    return 3;
}

// Seconds until a repaint is worthwhile. For a face that just blinks, time 0 gives 2.366, a long
// sleep up to the blink; within the blink it is at most a thirtieth; at time 3 it is 4.866,
// reaching into the next round.
double QuibbAvatarView::nextChange(QuibbAvatarReaction reaction, bool connecting, double t)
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

bool QuibbAvatarView::onlyEyesMove(const QuibbAvatarPose& pose)
{
    return !hasMotion(pose.reaction, pose.connecting);
}

// Paints at the painter's current origin, with width as the drawn width of the whole design. The
// eyes layer and the withoutEyes layer split one picture in two, so both must pass through the
// same transforms to line up.
void QuibbAvatarView::draw(QPainter& p, double width, const QuibbAvatarPose& pose, double t, const QuibbAvatarArt& art,
                           Layers layers)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.scale(width / designWidth, width / designWidth);
    p.translate(26, 0);
    p.scale(1.08, 1.08);
    const Frame f{p, pose, art, t};

    // These movements are applied before the body is drawn and stay until the final restore, so
    // face and prop move as one.
    if (pose.connecting)
        p.translate(0, 1.6 * f.S(2.4));
    if (pose.reaction == R::call) {
        p.translate(0, 1.5 * f.S(3.4));
        f.rotate(2.5 * f.S(3.4) - 1, QPointF(24, 28));
    } else if (pose.reaction == R::breathe) {
        // Scales about (35, 28): that point stays put while the rest swells around it.
        p.translate(35, 28);
        p.scale(1 + 0.035 * f.S(2.8), 1 + 0.05 * f.S(2.8));
        p.translate(-35, -28);
    }

    QPainterPath body(QPointF(24, 3));
    body.cubicTo(QPointF(34, 2), QPointF(43, 8), QPointF(44, 19));
    body.cubicTo(QPointF(46, 28), QPointF(41, 41), QPointF(31, 43));
    body.cubicTo(QPointF(21, 46), QPointF(6, 42), QPointF(4, 31));
    body.cubicTo(QPointF(1, 20), QPointF(8, 4), QPointF(24, 3));
    body.closeSubpath();
    body.setFillRule(Qt::WindingFill);
    if (layers != Layers::eyes)
        p.fillPath(body, pose.color);

    const QColor inkColour = QColor::fromRgba(ink);
    // The binoculars cover the eyes while scanning, so none are drawn.
    if (pose.reaction != R::scan && layers != Layers::withoutEyes) {
        p.save();
        if (looksAtProp(pose.reaction)) {
            const double d = 3 + f.S(4);
            p.translate(d, d);
        }
        const double h = eyeHalfHeight(t);
        QPainterPath eyes;
        // Top and height both follow h, so the lids close towards the middle at y 21.
        eyes.addEllipse(QRectF(15, 21 - h, 4, 2 * h));
        eyes.addEllipse(QRectF(29, 21 - h, 4, 2 * h));
        p.fillPath(eyes, inkColour);
        p.restore();
    }

    if (layers == Layers::eyes) {
        // This early exit has to undo the save at the top as well, or the caller's painter would
        // keep the design scale.
        p.restore();
        return;
    }
    QPainterPath mouth(QPointF(20, 29));
    mouth.quadTo(QPointF(24, 33), QPointF(28, 29));
    p.strokePath(mouth, QPen(inkColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    drawProp(f);
    p.restore();
}

void QuibbAvatarView::restart()
{
    // A clock that has not started is left alone; showEvent starts it at the first appearance.
    if (started_.isValid())
        started_.restart();
    frames_->schedule();
    update();
}

// Returns the cached face without eyes, redrawn when the pixel size, the screen's ratio or the
// pose has changed. The reference is to the member, so the next rebuild changes what it shows.
const QImage& QuibbAvatarView::still(double w)
{
    const qreal ratio = devicePixelRatioF();
    // Kept in device pixels to stay sharp: a 100 × 80 widget at ratio 1.5 needs 150 × 120.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Connecting is not compared, because a connecting face has motion and does not take this
    // route.
    const bool samePose = stillPose_.reaction == pose_.reaction && stillPose_.reconnecting == pose_.reconnecting
                          && stillPose_.color == pose_.color;
    if (still_.size() != pixels || still_.devicePixelRatio() != ratio || !samePose) {
        still_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        still_.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, so it is cleared before anything is painted over
        // it.
        still_.fill(Qt::transparent);
        stillPose_ = pose_;
        QPainter p(&still_);
        // Must match the centring in paintEvent, or the eyes would land beside their place on the
        // face.
        p.translate((width() - w) / 2, (height() - designHeight * scale_) / 2);
        draw(p, w, pose_, 0, QuibbAvatarArt::builtIn(), Layers::withoutEyes);
    }
    return still_;
}

void QuibbAvatarView::showEvent(QShowEvent* event)
{
    // Timed from the first time it appears.
    if (!started_.isValid())
        started_.start();
    QWidget::showEvent(event);
}

void QuibbAvatarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Centred in whatever room the widget was given.
    const double w = designWidth * scale_;
    const double h = designHeight * scale_;
    const QPointF origin((width() - w) / 2, (height() - h) / 2);
    if (onlyEyesMove(pose_)) {
        // The eyes touch nothing else of a face that only blinks: drawn over the rest, they look the same.
        p.drawImage(QPointF(0, 0), still(w));
        // Comes after the image, which spans the whole widget and already contains this offset.
        p.translate(origin);
        draw(p, w, pose_, time(), QuibbAvatarArt::builtIn(), Layers::eyes);
    } else {
        p.translate(origin);
        draw(p, w, pose_, time());
    }
    // Painting is finished before the timer is told that the frame is done.
    p.end();
    frames_->painted();
}

} // namespace tessary
