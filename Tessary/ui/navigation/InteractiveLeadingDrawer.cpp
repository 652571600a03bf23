/*
 * Slides a drawer in from the leading edge over the content, driven by a pointer drag, a shortcut,
 * Escape, a click on the dimmed layer or setOpen(). The committed state is open_, while progress()
 * says how far out the drawer is now: from the drag while one runs, otherwise from shown_, which
 * the animation updates. relayout() turns that into geometry, visibility and input handling for
 * all layers, so each change of state must end in it. Pointer events are watched by an
 * application-wide filter, because the child widgets would otherwise receive them first.
 */
#include "Tessary/ui/navigation/InteractiveLeadingDrawer.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/style/Palette.h"

#include <QApplication>
#include <QLinearGradient>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// Pointer samples older than this do not count towards the release speed.
constexpr qint64 velocityWindowMs = 100;

} // namespace

// The dimmed layer over the content: a click on it closes the drawer.
class InteractiveLeadingDrawer::Scrim : public QWidget {
public:
    explicit Scrim(InteractiveLeadingDrawer* owner) : QWidget(owner), owner_(owner) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(owner_->scrimAlpha())));
    }
    // Accepted so that the press does not pass on to the parent, as it would by default.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release away from the layer closes nothing. That also covers the far-off release
        // pointerMoved() sends when a press turns into a drag.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !owner_->isBusy()
            && owner_->isOpen() && !owner_->dragging())
            owner_->commit(false);
    }

private:
    InteractiveLeadingDrawer* owner_;
};

// The drawer's shadow on the content, painted beside its trailing edge. A graphics effect would
// redirect the drawer's painting, and with the fade nested inside it Qt paints the children away from
// where they take the pointer.
class InteractiveLeadingDrawer::Shadow : public QWidget {
public:
    explicit Shadow(InteractiveLeadingDrawer* owner) : QWidget(owner), owner_(owner)
    {
        // The strip lies over the content beside the drawer and must not take clicks meant for
        // what is below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // With reduced motion the opacity equals the progress, so the shadow grows with its
        // square: at progress 0.5 it has a quarter of its full strength.
        const double alpha = owner_->progress() * shadowOpacity * owner_->drawerOpacity();
        if (alpha <= 0)
            return;
        QPainter painter(this);
        const bool rtl = owner_->layoutDirection() == Qt::RightToLeft;
        QLinearGradient gradient(rtl ? width() : 0, 0, rtl ? 0 : width(), 0);
        // Densest at the drawer's edge, fading out smoothly over the blur.
        for (int step = 0; step <= 8; ++step) {
            const double at = step / 8.0;
            // Halfway across, at 0.5, the shadow is down to a quarter of its strength at the edge.
            const double fall = (1 - at) * (1 - at);
            gradient.setColorAt(at, QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha * fall)));
        }
        painter.fillRect(rect(), gradient);
    }

private:
    InteractiveLeadingDrawer* owner_;
};

InteractiveLeadingDrawer::InteractiveLeadingDrawer(QWidget* parent, Clock& clock) : QWidget(parent), clock_(clock)
{
    scrim_ = new Scrim(this);
    scrim_->setAccessibleDescription(QStringLiteral("hidden"));
    shadow_ = new Shadow(this);
    shadow_->setAccessibleDescription(QStringLiteral("hidden"));
    drawerFrame_ = new QWidget(this);
    drawerFrame_->setAutoFillBackground(true);
    setPaletteColour(drawerFrame_, QPalette::Window, Palette::background());
    auto* frameLayout = new QVBoxLayout(drawerFrame_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    drawerInner_ = new QWidget(drawerFrame_);
    // The only effect on the drawer, and only while it fades (reduced motion): at full opacity it is off.
    fade_ = new QGraphicsOpacityEffect(drawerInner_);
    fade_->setEnabled(false);
    drawerInner_->setGraphicsEffect(fade_);
    frameLayout->addWidget(drawerInner_);
    auto* innerLayout = new QVBoxLayout(drawerInner_);
    innerLayout->setContentsMargins(0, 0, 0, 0);

    animation_.setStartValue(0.0);
    animation_.setEndValue(0.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        relayout();
    });
    qApp->installEventFilter(this);
    relayout();
}

InteractiveLeadingDrawer::~InteractiveLeadingDrawer()
{
    qApp->removeEventFilter(this);
}

void InteractiveLeadingDrawer::setContent(QWidget* content)
{
    if (content_)
        content_->deleteLater();
    content_ = content;
    // setParent() hides a widget, hence the show(); lower() puts the content beneath the drawer's
    // layers.
    if (content_) {
        content_->setParent(this);
        content_->lower();
        content_->show();
    }
    relayout();
}

void InteractiveLeadingDrawer::setDrawer(QWidget* drawer)
{
    if (drawerContent_)
        drawerContent_->deleteLater();
    drawerContent_ = drawer;
    if (drawerContent_)
        drawerInner_->layout()->addWidget(drawerContent_);
    relayout();
}

double InteractiveLeadingDrawer::drawerWidthFor(double containerWidth)
{
    return std::min(containerWidth * widthFraction, maximumDrawerWidth);
}

double InteractiveLeadingDrawer::progress() const
{
    // During a drag shown_ is out of date; animateTo() overwrites it when the drag ends.
    return dragging() ? drag_.progress(drawerWidth()) : shown_;
}

void InteractiveLeadingDrawer::setOpen(bool open)
{
    if (open == open_)
        return;
    commit(open);
}

// Busy blocks the user's ways to move the drawer: click, shortcut, Escape and drag. setOpen()
// still works.
void InteractiveLeadingDrawer::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    // A drag that was following the pointer freezes at the committed state.
    relayout();
}

void InteractiveLeadingDrawer::setToggleShortcut(const QKeySequence& keys)
{
    // Created once, so that later calls change only the key and never connect toggle() a second
    // time.
    if (!toggle_) {
        toggle_ = new QShortcut(this);
        toggle_->setContext(Qt::WidgetWithChildrenShortcut);
        connect(toggle_, &QShortcut::activated, this, &InteractiveLeadingDrawer::toggle);
    }
    toggle_->setKey(keys);
}

void InteractiveLeadingDrawer::toggle()
{
    if (busy_ || dragging())
        return;
    // canOpen_ limits opening only; an open drawer can still be toggled shut.
    if (open_)
        commit(false);
    else if (canOpen_)
        commit(true);
}

void InteractiveLeadingDrawer::commit(bool open)
{
    // Taken before anything changes, so a drawer caught in mid-slide turns round from where it is
    // seen.
    const double from = progress();
    const bool changed = open != open_;
    open_ = open;
    animateTo(open ? 1.0 : 0.0, from);
    if (open && drawerContent_)
        drawerContent_->setFocus(Qt::OtherFocusReason);
    // Emitted last, when open_ and the animation already reflect the new state.
    if (changed)
        emit openChanged(open_);
}

void InteractiveLeadingDrawer::animateTo(double target, double from)
{
    // Stopped first, so no tick of the earlier slide can overwrite shown_.
    animation_.stop();
    shown_ = from;
    // Nothing left to travel, as after a drag all the way out: settle at once instead of running
    // the full duration.
    if (std::abs(target - from) < 1e-9) {
        shown_ = target;
        relayout();
        return;
    }
    const bool reduce = Theme::traits().reduceMotion;
    // The duration does not depend on the distance: going from 0.9 to 1 takes as long as going
    // from 0 to 1.
    animation_.setDuration(reduce ? reducedMotionAnimationMs : animationMs);
    animation_.setEasingCurve(reduce ? QEasingCurve::OutQuad : QEasingCurve::OutCubic);
    animation_.setStartValue(from);
    animation_.setEndValue(target);
    animation_.start();
    relayout();
}

QRect InteractiveLeadingDrawer::drawerGeometry() const
{
    const double dw = drawerWidth();
    const double base = layoutDirection() == Qt::RightToLeft ? width() - dw : 0;
    // With direction() at 1, a drawer 300 wide at progress 0.25 is moved by 300 * -0.75 = -225.
    // With reduced motion it stays in its open place and drawerOpacity() fades it instead.
    const double offset = Theme::traits().reduceMotion ? 0 : direction() * dw * (progress() - 1);
    return QRect(static_cast<int>(std::lround(base + offset)), 0, static_cast<int>(std::lround(dw)), height());
}

double InteractiveLeadingDrawer::drawerOpacity() const
{
    return Theme::traits().reduceMotion ? progress() : 1.0;
}

// Safe to repeat at any time, since everything is derived from the current state. The raise()
// calls fix the stacking from bottom to top: content, dimmed layer, shadow, drawer.
void InteractiveLeadingDrawer::relayout()
{
    const double p = progress();
    const bool isPresented = presented();
    // Progress above zero keeps the layers on screen until a closing slide has run out.
    const bool visible = p > 0 || isPresented;
    if (content_) {
        content_->setGeometry(rect());
        // Under a presented drawer the content takes no input and is left out of the accessibility tree.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents, isPresented);
        content_->setAccessibleDescription(isPresented ? QStringLiteral("hidden") : QString());
    }
    scrim_->setGeometry(rect());
    scrim_->setVisible(visible);
    // When the drawer is not presented, clicks go through the fading layer to the content.
    scrim_->setAttribute(Qt::WA_TransparentForMouseEvents, !isPresented);
    scrim_->raise();
    scrim_->update();

    const QRect frame = drawerGeometry();
    const int shadowWidth = static_cast<int>(shadowRadius + shadowOffset);
    // QRect::right() is the last column inside, so a frame at 0 with width 300 gives 299 and the
    // shadow starts at 300.
    shadow_->setGeometry(layoutDirection() == Qt::RightToLeft
                             ? QRect(frame.left() - shadowWidth, 0, shadowWidth, height())
                             : QRect(frame.right() + 1, 0, shadowWidth, height()));
    shadow_->setVisible(visible);
    shadow_->raise();
    shadow_->update();

    drawerFrame_->setGeometry(frame);
    drawerFrame_->setVisible(visible);
    drawerFrame_->setAttribute(Qt::WA_TransparentForMouseEvents, !isPresented);
    drawerFrame_->setAccessibleDescription(open_ ? QString() : QStringLiteral("hidden"));
    drawerFrame_->raise();
    // The drawer's controls are disabled while it follows the pointer.
    drawerInner_->setEnabled(!dragging());
    const double opacity = drawerOpacity();
    fade_->setOpacity(opacity);
    fade_->setEnabled(opacity < 1.0);
}

void InteractiveLeadingDrawer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void InteractiveLeadingDrawer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout();
}

bool InteractiveLeadingDrawer::inside(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    // isAncestorOf() holds only within one window, so events in a dialog or popup opened from the
    // content are left alone.
    return widget && (widget == this || isAncestorOf(widget));
}

bool InteractiveLeadingDrawer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (cancellingPress_ || !inside(watched) || !isVisible())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF global = mouse->globalPosition();
        // Qt offers an ignored mouse event to each parent in turn, and the filter sees it every
        // time. Repeats are recognised by type, position and timestamp; otherwise a press would be
        // recorded again with the parent as its receiver.
        if (event->type() == lastType_ && global == lastGlobal_ && mouse->timestamp() == lastTimestamp_)
            return tracking_ && dragging();
        lastType_ = event->type();
        lastGlobal_ = global;
        lastTimestamp_ = mouse->timestamp();
        if (event->type() == QEvent::MouseButtonPress) {
            if (mouse->button() == Qt::LeftButton)
                pointerPressed(static_cast<QWidget*>(watched), global);
            // The press is passed on, because it may still turn out to be a plain click.
            return false;
        }
        if (event->type() == QEvent::MouseMove)
            return tracking_ && pointerMoved(global);
        return tracking_ && mouse->button() == Qt::LeftButton && pointerReleased(global);
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape closes an open drawer before the window's own Escape command sees it.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && open_ && !busy_ && inside(watched)) {
            // Accepting the ShortcutOverride asks Qt to deliver Escape as a key press instead of a
            // shortcut. The key press that follows closes the drawer and is consumed.
            if (event->type() == QEvent::KeyPress)
                commit(false);
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
        return false;
    }
    case QEvent::WindowDeactivate:
        // The release may never arrive once the window is inactive, so the gesture ends here.
        if (watched == window() && tracking_)
            cancelGesture();
        return false;
    default: return false;
    }
}

// Only records where the gesture began. Nothing moves until pointerMoved() finds the drag to be
// horizontal.
void InteractiveLeadingDrawer::pointerPressed(QWidget* receiver, const QPointF& global)
{
    tracking_ = true;
    drag_ = LeadingDrawerDrag{};
    pressGlobal_ = global;
    pressLocal_ = mapFromGlobal(global);
    pressReceiver_ = receiver;
    samples_.clear();
    samples_.push_back({clock_.monotonic().count(), global.x()});
}

bool InteractiveLeadingDrawer::pointerMoved(const QPointF& global)
{
    const qint64 now = clock_.monotonic().count();
    samples_.push_back({now, global.x()});
    // Two samples are kept whatever their age, as velocity() needs a pair. With samples at 0, 60
    // and 130 ms the first is dropped, and the speed is taken over the last 70 ms.
    while (samples_.size() > 2 && now - samples_.front().ms > velocityWindowMs)
        samples_.pop_front();

    const double x = (global.x() - pressGlobal_.x()) * direction();
    const double y = global.y() - pressGlobal_.y();
    // The distance of the press from the leading edge: right to left, a press at 990 in a width of
    // 1000 gives 10.
    const double fromEdge = layoutDirection() == Qt::RightToLeft ? width() - pressLocal_.x() : pressLocal_.x();
    // An open drawer can be dragged unless busy; a closed one also needs canOpen_.
    const bool enabled = busy_ ? false : (open_ ? true : canOpen_);
    const bool wasHorizontal = drag_.phase == LeadingDrawerDrag::Phase::horizontal;
    drag_.update(x, y, fromEdge, open_, enabled);
    if (drag_.phase != LeadingDrawerDrag::Phase::horizontal)
        return false;
    if (!wasHorizontal) {
        // From here the pointer moves the drawer: whatever it pressed lets go without a click.
        animation_.stop();
        if (pressReceiver_ && pressReceiver_ != this) {
            // The position lies far outside any widget, so a pressed button comes up without
            // counting as clicked. The flag around the call keeps the filter from taking this for
            // the end of the drag.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            cancellingPress_ = true;
            QCoreApplication::sendEvent(pressReceiver_, &release);
            cancellingPress_ = false;
        }
    }
    relayout();
    return true;
}

bool InteractiveLeadingDrawer::pointerReleased(const QPointF& global)
{
    tracking_ = false;
    const bool wasDragging = dragging();
    if (wasDragging) {
        samples_.push_back({clock_.monotonic().count(), global.x()});
        // Works on a copy brought up to the release point, which may be beyond the last move seen.
        LeadingDrawerDrag last = drag_;
        last.update((global.x() - pressGlobal_.x()) * direction(), global.y() - pressGlobal_.y(), 0, open_, true);
        const double from = last.progress(drawerWidth());
        const bool settled = last.settlesOpen(drawerWidth(), direction() * velocity());
        // Cleared before animateTo(), whose relayout() would otherwise still read the progress of
        // the drag.
        drag_ = LeadingDrawerDrag{};
        const bool changed = settled != open_;
        open_ = settled;
        animateTo(open_ ? 1.0 : 0.0, from);
        if (changed)
            emit openChanged(open_);
        return true;
    }
    // The press never became a drag, so the release goes on to its widget and a click works as
    // usual.
    drag_ = LeadingDrawerDrag{};
    relayout();
    return false;
}

double InteractiveLeadingDrawer::velocity() const
{
    if (samples_.size() < 2)
        return 0;
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const qint64 dt = last.ms - first.ms;
    // Samples within the same millisecond give no usable speed and would divide by zero.
    if (dt <= 0)
        return 0;
    // Pixels per second, positive to the right: 70 pixels in 70 ms gives 1000. The caller applies
    // direction().
    return (last.x - first.x) * 1000.0 / static_cast<double>(dt);
}

void InteractiveLeadingDrawer::cancelGesture()
{
    tracking_ = false;
    // Read before the drag is cleared. A closed drawer dragged out to 0.4 then slides back from
    // 0.4; afterwards progress() would return the old shown_ and the drawer would jump. open_
    // stays as it was, so openChanged() is not emitted.
    const double from = progress();
    drag_ = LeadingDrawerDrag{};
    animateTo(open_ ? 1.0 : 0.0, from);
}

} // namespace tessary
