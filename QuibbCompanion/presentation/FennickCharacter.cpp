/*
 * Paints the companion from a copy of the model's state and works out when the next frame is due.
 * A change in the model lands in stateChanged, which notes when the reaction, hover or press
 * changed, replaces the copy and schedules a frame. Painting then turns those instants and the
 * model's motion into transforms, and tells the frame timer when it is done. Times come from the
 * model's clock, so that it and the drawing agree. Under reduced motion the progress jumps to its
 * end and no further frame is asked for.
 */
#include "QuibbCompanion/presentation/FennickCharacter.h"

#include "QuibbCharacter/QuibbAvatarView.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessary {

namespace {

QFont capsuleFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

// The translucent fill behind the capsule and the bubble.
QColor material()
{
    return Theme::traits().dark ? QColor(40, 48, 52, 214) : QColor(255, 255, 255, 214);
}

// The shape is drawn for one side and mirrored for the other: x becomes 220 - x, so the raised
// hand centred on 118 moves to 102. Each hand is an ellipse centred on the end of its arm. The
// drop of 24 times the wave matches the one paintEvent gives the avatar, which keeps the arms on
// the body.
void drawWavingArms(QPainter& p, const QColor& color, double wave, double side)
{
    p.save();
    p.translate(0, 24 * wave);
    if (side > 0) {
        p.translate(FennickCharacter::areaSize.width(), 0);
        p.scale(-1, 1);
    }
    QPainterPath arms(QPointF(145, 65));
    arms.quadTo(QPointF(170, 48), QPointF(168, 20));
    arms.quadTo(QPointF(160, -14), QPointF(118, -7));
    arms.moveTo(76, 60);
    arms.quadTo(QPointF(54, 75), QPointF(76, 79));
    QPen pen(color, 4.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    p.strokePath(arms, pen);
    QPainterPath hands;
    hands.addEllipse(QRectF(113, -10.5, 10, 7));
    hands.addEllipse(QRectF(71, 75.5, 10, 7));
    p.fillPath(hands, color);
    p.restore();
}

void drawCompletionMark(QPainter& p, const QRectF& area)
{
    constexpr double side = 22;
    // The area spans x 10 to 230 in the frame, so the disc runs from 178 to 200.
    const QRectF disc(area.right() - 30 - side, area.top(), side, side);
    QPainterPath circle;
    circle.addEllipse(disc);
    p.fillPath(circle, QColor::fromRgbF(0.18f, 0.43f, 0.27f));
    QPainterPath check(disc.topLeft() + QPointF(6.2, 11.4));
    check.lineTo(disc.topLeft() + QPointF(9.6, 14.8));
    check.lineTo(disc.topLeft() + QPointF(15.8, 7.6));
    p.strokePath(check, QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace

FennickCharacter::FennickCharacter(FennickPresentation* model, QWidget* parent)
    : QWidget(parent), model_(model), shown_(model->state())
{
    setFixedSize(frameSize);
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events pass through to the parent, which handles hovering, clicks and drags.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    reactionStarted_ = model_->clock().now();
    frames_ = new QuibbFrameTimer(this, [this] { return nextFrame(); });
    connect(model_, &FennickPresentation::changed, this, &FennickCharacter::stateChanged);
}

void FennickCharacter::stateChanged()
{
    const FennickPresentation::State& now = model_->state();
    const QDateTime at = model_->clock().now();
    // Under reduced motion every reaction counts as still. A new reaction then leaves the start
    // time alone, while switching reduced motion off restarts the avatar's animation unless the
    // reaction is itself still.
    const auto shownReaction = [](const FennickPresentation::State& s) {
        return s.reduceMotion ? QuibbAvatarReaction::still : s.reaction;
    };
    if (shownReaction(now) != shownReaction(shown_))
        reactionStarted_ = at;
    if (now.hovering != shown_.hovering)
        hoverChanged_ = at;
    if (now.pressed != shown_.pressed)
        pressChanged_ = at;
    // The copy is replaced after the comparisons, which need the old values, and before
    // scheduling, because nextFrame reads it.
    shown_ = now;
    frames_->schedule();
    update();
}

double FennickCharacter::avatarTime(const QDateTime& now) const
{
    if (shown_.reduceMotion || !reactionStarted_.isValid())
        return 0;
    // A clock that is set back gives 0 instead of a negative time.
    return std::max(0.0, double(reactionStarted_.msecsTo(now)) / 1000.0);
}

// Going off runs the same curve downwards. A press 0.04 s into its 0.08 s has progress 0.5 and
// gives 1 - 0.25 = 0.75; a release at the same point gives 0.25. An instant that was never set
// counts as finished, so a fresh widget starts settled at 0.
double FennickCharacter::transition(const QDateTime& since, bool on, double seconds, bool easeInOut,
                                    const QDateTime& now) const
{
    double progress = 1;
    if (!shown_.reduceMotion && since.isValid())
        progress = std::clamp(double(since.msecsTo(now)) / 1000.0 / seconds, 0.0, 1.0);
    const double eased =
        easeInOut ? (1 - std::cos(std::numbers::pi * progress)) / 2 : 1 - (1 - progress) * (1 - progress);
    return on ? eased : 1 - eased;
}

std::optional<double> FennickCharacter::nextFrame() const
{
    const FennickPresentation::State& s = shown_;
    if (s.reduceMotion)
        return std::nullopt;
    const QDateTime now = model_->clock().now();
    const double frame = frameMs / 1000.0;
    // The end is exclusive. A frame asked for just before it falls due after it, and there
    // transition is clamped to its final value, so the figure comes to rest exactly.
    const auto within = [&](const QDateTime& since, double seconds) {
        if (!since.isValid())
            return false;
        const double t = double(since.msecsTo(now)) / 1000.0;
        return t >= 0 && t < seconds;
    };
    // Breathing (and the wave it carries), the bounce after a click, hover and press settling.
    if (model_->idle() || within(s.tappedAt, 0.4) || within(hoverChanged_, hoverSeconds)
        || within(pressChanged_, pressSeconds))
        return frame;
    // With the figure at rest only the avatar can still move, and it knows when its own picture
    // changes next.
    const bool connecting = s.lifecycle == u"connecting";
    return QuibbAvatarView::nextChange(s.reaction, connecting, avatarTime(now));
}

void FennickCharacter::paintEvent(QPaintEvent*)
{
    const FennickPresentation::State& s = shown_;
    // One instant serves the whole frame, so that wave, bounce, hover and avatar fit together.
    const QDateTime now = model_->clock().now();
    const FennickPresentation::Motion m = model_->motion(now);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor accent = palette().color(QPalette::Highlight);
    if (s.dropTarget) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(1, 1, frameSize.width() - 2, frameSize.height() - 2), 29, 29);
        QColor fill = accent;
        fill.setAlphaF(0.14f);
        p.fillPath(highlight, fill);
        p.strokePath(highlight, QPen(accent, 2));
    }

    const QFont font = capsuleFont();
    const QFontMetrics metrics(font);
    const double capsuleHeight = metrics.height() + 12;
    // The area and the capsule are centred as one block. With a font height of 15 the capsule is
    // 27 high and top is (176 - 159) / 2 = 8.5. The capsule's height counts even when it is not
    // drawn, so the figure does not jump when a status comes or goes.
    const double top = (frameSize.height() - (areaSize.height() + capsuleHeight)) / 2;
    const QRectF area(QPointF((frameSize.width() - areaSize.width()) / 2.0, top), QSizeF(areaSize));

    // The figure: squashed and stretched about its feet, lifted by the bounce, tilted by the wave and
    // grown while the pointer rests on it.
    p.save();
    p.translate(area.topLeft());
    const QPointF centre(areaSize.width() / 2.0, areaSize.height() / 2.0);
    const QPointF feet(areaSize.width() / 2.0, areaSize.height());
    const double grown = s.reduceMotion ? 1 : 1 + 0.05 * transition(hoverChanged_, s.hovering, hoverSeconds, true, now);
    const double squash = s.reduceMotion ? 0 : 0.04 * transition(pressChanged_, s.pressed, pressSeconds, false, now);
    // The painter applies the transform set last to the shape first: squash about the feet, then
    // the lift, then tilt and growth about the centre. Reordering these calls would move the feet
    // or change the tilt's pivot.
    p.translate(centre);
    p.scale(grown, grown);
    p.rotate(m.side * m.wave * 12);
    p.translate(-centre);
    p.translate(0, -8 * m.bounce);
    p.translate(feet);
    // A full press makes the figure 1.04 times as wide and 0.96 times as high, apart from breath
    // and bounce. As the origin is at the feet, they stay on the ground.
    p.scale(1 + m.breath + squash + 0.02 * m.bounce, 1 - m.breath - squash + 0.025 * m.bounce);
    p.translate(-feet);

    const QuibbAvatarPose pose{s.reduceMotion ? QuibbAvatarReaction::still : s.reaction, s.lifecycle == u"reconnecting",
                               s.color, s.lifecycle == u"connecting"};
    constexpr double avatarWidth = QuibbAvatarView::designWidth * 2;
    constexpr double avatarHeight = QuibbAvatarView::designHeight * 2;
    p.save();
    p.translate((areaSize.width() - avatarWidth) / 2, (areaSize.height() - avatarHeight) / 2 + 24 * m.wave);
    QuibbAvatarView::draw(p, avatarWidth, pose, avatarTime(now));
    p.restore();
    // The arms fade in and out with the wave, so they do not pop up when it starts.
    if (m.wave > 0) {
        p.save();
        p.setOpacity(m.wave);
        drawWavingArms(p, s.color, m.wave, m.side);
        p.restore();
    }
    // Back to plain frame coordinates: the completion mark and the capsule do not tilt or stretch
    // with the figure.
    p.restore();

    if (s.completed)
        drawCompletionMark(p, area);

    // The status capsule keeps its place when it has nothing to say.
    const QString status = model_->status();
    if (!status.isEmpty()) {
        // At most 240 - 16 - 24 = 200 pixels of text. With 12 of padding at each end the widest
        // capsule is 224, which leaves 8 free on both sides.
        const double widest = frameSize.width() - 16 - 24;
        const QString text = metrics.elidedText(status, Qt::ElideRight, int(widest));
        const double width = metrics.horizontalAdvance(text) + 24;
        const QRectF capsule((frameSize.width() - width) / 2, area.bottom(), width, capsuleHeight);
        QPainterPath shape;
        shape.addRoundedRect(capsule, capsuleHeight / 2, capsuleHeight / 2);
        p.fillPath(shape, material());
        p.setFont(font);
        p.setPen(Palette::primaryText().current());
        p.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    // Ended by hand, since the painter would otherwise stay active on the widget until after the
    // timer's call.
    p.end();
    frames_->painted();
}

} // namespace tessary
