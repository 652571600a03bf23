#include "Tessary/ui/kit/KitFocusRing.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/style/Palette.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace tessary {

namespace {

constexpr const char* kByKeyboard = "tessary.focusByKeyboard";
constexpr const char* kFollowed = "tessary.focusFollowed";
constexpr const char* kBoxedInPanel = "tessary.focusBoxedInPanel";
// The corner radius of a control the ring goes round.
constexpr const char* kRadius = "tessary.focusRadius";

// The kit panel a field without a frame stands in, which draws its ring.
KitPanel* panelOf(const QWidget* field)
{
    if (!field || !field->property(kBoxedInPanel).toBool())
        return nullptr;
    for (QWidget* up = field->parentWidget(); up; up = up->parentWidget())
        if (auto* panel = qobject_cast<KitPanel*>(up))
            return panel;
    return nullptr;
}

// The ring's line: the kit's smooth corners, or true half circles at the ends of a capsule or round a disc.
QPainterPath ringPath(const QRectF& box, double radius)
{
    const double half = std::min(box.width(), box.height()) / 2;
    if (radius < half)
        return KitPainting::continuousRect(box, std::max(0.0, radius));
    QPainterPath path;
    path.addRoundedRect(box, half, half);
    return path;
}

// The ring over a control that does not draw it itself: a child on top of all it paints, inside its whole
// rectangle, a circle in a square control. It takes no input and shows only with the ring; as a focus
// frame, assistive technologies pass over it.
class RingOver : public QFocusFrame {
public:
    explicit RingOver(QWidget* control) : QFocusFrame(control)
    {
        setObjectName(QString::fromLatin1(name));
        hide();
    }
    static constexpr const char* name = "tessary.ringOver";

    void follow()
    {
        QWidget* control = parentWidget();
        setGeometry(control->rect());
        if (KitFocusRing::shows(control)) {
            raise();
            show();
            update();
        } else {
            hide();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        KitFocusRing::paint(p, rect(), width() == height() ? KitFocusRing::roundEnds : 12);
    }
};

// The one ring round a button, outside it: the platform's focus frame, which stands over the control in
// the window (or the page it scrolls in) and follows it as it moves, drawn as the kit's ring.
class AroundFrame : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QWidget* control = widget();
        QWidget* host = parentWidget();
        if (!control || !host)
            return;
        // Only round what of the control shows: a control half scrolled away has half a ring.
        QRect seen = control->rect();
        for (const QWidget* w = control; w != host && w->parentWidget(); w = w->parentWidget())
            seen = seen.translated(w->pos()) & w->parentWidget()->rect();
        const int h = (width() - control->width()) / 2;
        const int v = (height() - control->height()) / 2;
        QPainter p(this);
        p.setClipRect(seen.translated(-pos()).adjusted(-h, -v, h, v));
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::accent().current(), KitFocusRing::width));
        double own = control->property(kRadius).toDouble();
        if (std::isnan(own)) {
            const int w = control->width(), ht = control->height();
            own = std::abs(w - ht) <= std::max(w, ht) / 8 || std::min(w, ht) <= 40 ? KitFocusRing::roundEnds : 12;
        }
        own = std::min(own, std::min(control->width(), control->height()) / 2.0);
        const double edge = KitFocusRing::width / 2;
        p.drawPath(ringPath(QRectF(rect()).adjusted(edge, edge, -edge, -edge), own + std::min(h, v) - edge));
    }
};

// The frame goes round the control while it shows the ring, and leaves it once it does not. It is made when
// a ring first shows (never while a control loses the keys, which it does as it goes) and always has a
// parent, with which it goes: the window of the first control it went round, then the place of the one
// it goes round.
void placeAround(QWidget* control)
{
    static QPointer<AroundFrame> frame;
    if (!control->property(kRadius).isValid())
        return;
    if (KitFocusRing::shows(control)) {
        if (!frame)
            frame = new AroundFrame(control->window());
        if (frame->widget() != control) {
            frame->setWidget(control);
        } else {
            frame->raise();
            frame->show();
        }
        frame->update();
    } else if (frame && frame->widget() == control) {
        frame->setWidget(nullptr);
    }
}

RingOver* ringOf(const QWidget* control)
{
    // Known by its name: the ring round the control is a focus frame too, and may stand among its children.
    auto* ring = control->findChild<QFocusFrame*>(QString::fromLatin1(RingOver::name), Qt::FindDirectChildrenOnly);
    return static_cast<RingOver*>(ring);
}

bool byKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void repaint(QWidget* control)
{
    control->update();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        area->viewport()->update();
    // A control whose focus stands in a child of its own (a spin box's text) draws the mark itself.
    if (QWidget* owner = control->parentWidget(); owner && owner->focusProxy() == control)
        owner->update();
    if (KitPanel* panel = panelOf(control))
        panel->update();
    if (RingOver* ring = ringOf(control))
        ring->follow();
    placeAround(control);
}

void mark(QWidget* control, bool on)
{
    if (control->property(kByKeyboard).toBool() == on)
        return;
    control->setProperty(kByKeyboard, on);
    repaint(control);
}

class FocusFollower : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize) {
            if (RingOver* ring = ringOf(static_cast<QWidget*>(watched)))
                ring->follow();
            return false;
        }
        if (type != QEvent::FocusIn && type != QEvent::FocusOut)
            return false;
        auto* control = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A window or a menu that takes the keys and gives them back, or the program moving them, leaves the
        // mark as it was; the user moving them decides it. A dialog shown the first time sends a focus "by
        // Tab" to a control that does not have it: no key moved it.
        if (type == QEvent::FocusIn && byKeyboard(reason))
            mark(control, control->hasFocus());
        else if (reason == Qt::MouseFocusReason || (type == QEvent::FocusOut && byKeyboard(reason)))
            mark(control, false);
        repaint(control);
        return false;
    }
};

QObject* follower()
{
    static QPointer<QObject> one;
    if (!one)
        one = new FocusFollower(qApp);
    return one;
}

} // namespace

void KitFocusRing::follow(QWidget* control)
{
    if (control && !control->property(kFollowed).toBool()) {
        control->setProperty(kFollowed, true);
        control->installEventFilter(follower());
    }
}

bool KitFocusRing::followed(const QWidget* control)
{
    return control && control->property(kFollowed).toBool();
}

void KitFocusRing::ringAround(QWidget* control, double radius)
{
    if (!control)
        return;
    control->setProperty(kRadius, radius);
    follow(control);
}

void KitFocusRing::ringOver(QWidget* control)
{
    if (!control || followed(control))
        return;
    follow(control);
    new RingOver(control);
}

bool KitFocusRing::shows(const QWidget* control)
{
    if (!control || !control->hasFocus())
        return false;
    // Through a focus proxy the keys stand in another widget, which knows how they came.
    const QWidget* holder = QApplication::focusWidget();
    return control->property(kByKeyboard).toBool() || (holder && holder->property(kByKeyboard).toBool());
}

void KitFocusRing::keyed(QWidget* control)
{
    if (control && control->hasFocus())
        mark(control, true);
}

void KitFocusRing::paint(QPainter& painter, const QRectF& shape, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const double inner = width + halo / 2;
    painter.setPen(QPen(Palette::background().current(), halo));
    painter.drawPath(ringPath(shape.adjusted(inner, inner, -inner, -inner), radius - inner));
    const double ring = width / 2;
    painter.setPen(QPen(Palette::accent().current(), width));
    painter.drawPath(ringPath(shape.adjusted(ring, ring, -ring, -ring), radius - ring));
    painter.restore();
}

void KitFocusRing::paintIfShown(QPainter& painter, const QWidget* control, const QRectF& shape, double radius)
{
    if (shows(control))
        paint(painter, shape, radius);
}

void KitFocusRing::boxInPanel(QWidget* field)
{
    field->setProperty(kBoxedInPanel, true);
    follow(field);
}

bool KitFocusRing::showsInside(const QWidget* panel)
{
    const QWidget* field = QApplication::focusWidget();
    return field && panelOf(field) == panel && shows(field);
}

} // namespace tessary
