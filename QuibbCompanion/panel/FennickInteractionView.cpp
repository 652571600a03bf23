/*
 * Turns mouse, menu, drag and drop and accessibility input on the companion into edits of the
 * plug-in's model and calls on the plug-in. A left press ends either as a click that opens the
 * chat or as a drag that moves the whole window; moved_ carries that choice from press through
 * move to release. The panel is pulled back into a screen's free area after a drag and when the
 * screens change. Painting is left to the child character, except for a backing card where the
 * window can't be translucent.
 */
#include "QuibbCompanion/panel/FennickInteractionView.h"

#include "QuibbCompanion/panel/FennickPlugin.h"
#include "QuibbCompanion/platform/DesktopFloatingWindow.h"
#include "QuibbCompanion/presentation/FennickCharacter.h"
#include "Tessary/ui/style/Palette.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace tessary {

namespace {

// The companion speaks as one button: pressing it opens the chat.
class CompanionAccessible : public QAccessibleWidget {
public:
    explicit CompanionAccessible(FennickInteractionView* view)
        : QAccessibleWidget(view, QAccessible::Button, QStringLiteral("Open Quibb chat"))
    {
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        // The method is looked up by name at run time, so openChat must remain a slot or an
        // invokable method; renaming it would still compile and break the action.
        if (action == pressAction())
            QMetaObject::invokeMethod(widget(), "openChat");
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // The name includes the namespace and must match the class exactly. Null for other classes
    // leaves them to the remaining factories.
    if (className == QLatin1String("tessary::FennickInteractionView") && object && object->isWidgetType())
        return new CompanionAccessible(static_cast<FennickInteractionView*>(object));
    return nullptr;
}

QPoint globalPoint(const QSinglePointEvent* event)
{
    return event->globalPosition().toPoint();
}

} // namespace

FennickInteractionView::FennickInteractionView(FennickPlugin& plugin, QWidget* parent)
    : QWidget(parent), plugin_(plugin), character_(new FennickCharacter(&plugin.model(), this))
{
    // The factory is global to the process, so the static makes sure that further views don't
    // install it again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFixedSize(FennickPlugin::panelSize);
    setAcceptDrops(true);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Open Quibb chat"));
    opaque_ = !DesktopFloatingWindow::translucent();
    if (!opaque_)
        setAttribute(Qt::WA_TranslucentBackground);

    // A screen added, removed or resized may leave the panel off every screen.
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &FennickInteractionView::keepOnScreen);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        // Screens plugged in later were not in the loop above and need their own connection.
        watch(screen);
        keepOnScreen();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        // The panel's own screen may still be listed while the signal is delivered.
        QMetaObject::invokeMethod(this, &FennickInteractionView::keepOnScreen, Qt::QueuedConnection);
    });
}

QPoint FennickInteractionView::keptOnScreen(const QRect& frame, const QList<QRect>& visible)
{
    if (visible.isEmpty())
        return frame.topLeft();
    // The screen that holds most of the panel; the first one on a tie, or when none holds any.
    QRect chosen = visible.first();
    qint64 most = 0;
    for (const QRect& v : visible) {
        const QRect overlap = v.intersected(frame);
        // Widened to 64 bits before multiplying, so the area can't overflow an int.
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > most) {
            most = area;
            chosen = v;
        }
    }
    // Example: screens start at x = 0 and x = 1920, and a 100-wide panel sits at x = 1900. It has
    // 20 columns on the first and 80 on the second, so the second is chosen and x becomes 1920.
    // left() + width() is used because QRect::right() is one less.
    int x = std::max(frame.left(), chosen.left());
    x = std::min(x, chosen.left() + chosen.width() - frame.width());
    int y = std::max(frame.top(), chosen.top());
    y = std::min(y, chosen.top() + chosen.height() - frame.height());
    return QPoint(x, y);
}

void FennickInteractionView::keepOnScreen()
{
    QWidget* panel = window();
    // Without an enclosing panel the view is its own window and is left where it is.
    if (!panel || panel == this)
        return;
    QList<QRect> visible;
    for (const QScreen* screen : QGuiApplication::screens())
        visible.append(screen->availableGeometry());
    if (visible.isEmpty())
        return;
    // frameGeometry() and move() both count the window frame, so the corner can be passed on
    // without correction.
    panel->move(keptOnScreen(panel->frameGeometry(), visible));
}

QList<QUrl> FennickInteractionView::urls(const QMimeData* data)
{
    QList<QUrl> out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl& url : data->urls()) {
        const QString scheme = url.scheme().toLower();
        // Local files and web links are kept in their order; a link such as mailto: is left out.
        // An empty result makes dragOver() refuse the drag.
        if (url.isLocalFile() || scheme == u"https" || scheme == u"http")
            out.append(url);
    }
    return out;
}

void FennickInteractionView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    const QDateTime now = plugin_.model().clock().now();
    plugin_.model().edit([&](FennickPresentation::State& s) {
        s.hovering = true;
        s.lastInteraction = now;
    });
}

void FennickInteractionView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    const QDateTime now = plugin_.model().clock().now();
    plugin_.model().edit([&](FennickPresentation::State& s) {
        s.hovering = false;
        s.lastInteraction = now;
    });
}

void FennickInteractionView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Kept in screen coordinates: positions relative to the view would shift as the window moves
    // under the pointer.
    mouseOrigin_ = globalPoint(event);
    windowOrigin_ = window() != this ? window()->pos() : QPoint();
    moved_ = false;
    const QDateTime now = plugin_.model().clock().now();
    plugin_.model().edit([&](FennickPresentation::State& s) {
        s.pressed = true;
        s.lastInteraction = now;
    });
}

void FennickInteractionView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Measured from the press, not from the last event, so errors don't add up. With a press at
    // (100, 100), a window at (40, 40) and the pointer now at (130, 90), d is (30, -10) and a drag
    // puts the window at (70, 30).
    const QPoint d = globalPoint(event) - mouseOrigin_;
    if (std::hypot(double(d.x()), double(d.y())) > moveThreshold)
        moved_ = true; // a move for the rest of this press, even if the pointer comes back
    if (!moved_)
        return;
    // Once the press has become a drag it no longer counts as pressed.
    plugin_.model().edit([](FennickPresentation::State& s) {
        s.pressed = false;
        s.dragging = true;
    });
    if (window() != this)
        window()->move(windowOrigin_ + d);
}

void FennickInteractionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QDateTime now = plugin_.model().clock().now();
    plugin_.model().edit([&](FennickPresentation::State& s) {
        s.pressed = false;
        s.dragging = false;
        s.lastInteraction = now;
    });
    if (moved_) {
        // The position is corrected first, so that saveFrame() runs with the panel where it will
        // stay.
        keepOnScreen();
        plugin_.saveFrame();
    } else {
        plugin_.open();
    }
}

QMenu* FennickInteractionView::makeMenu()
{
    auto* menu = new QMenu(this);
    // The menu deletes itself on closing; otherwise one would pile up under this view for every
    // right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Open ") + plugin_.model().state().name, this, &FennickInteractionView::openChat);
    menu->addAction(QStringLiteral("Hide desktop companion"), this, &FennickInteractionView::hideCompanion);
    return menu;
}

void FennickInteractionView::openChat()
{
    plugin_.open();
}

void FennickInteractionView::hideCompanion()
{
    plugin_.hide();
}

void FennickInteractionView::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once, so the menu has to outlive this call and can't be a local object.
    makeMenu()->popup(event->globalPos());
}

void FennickInteractionView::dragOver(QDropEvent* event)
{
    const QList<QUrl> carried = urls(event->mimeData());
    const QDateTime now = plugin_.model().clock().now();
    plugin_.model().edit([&](FennickPresentation::State& s) {
        // Worked out again on enter and on every move, so the highlight follows what is being
        // carried.
        s.dropTarget = !carried.isEmpty();
        s.lastInteraction = now;
    });
    if (carried.isEmpty()) {
        event->ignore();
        return;
    }
    // A copy is set whatever the source proposes, so that a file manager doesn't take the drop for
    // a move and remove the original.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FennickInteractionView::dragEnterEvent(QDragEnterEvent* event)
{
    dragOver(event);
}

void FennickInteractionView::dragMoveEvent(QDragMoveEvent* event)
{
    dragOver(event);
}

void FennickInteractionView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    plugin_.model().edit([](FennickPresentation::State& s) { s.dropTarget = false; });
}

void FennickInteractionView::dropEvent(QDropEvent* event)
{
    // A drop isn't followed by a leave event, so the highlight has to be cleared here as well,
    // whether or not the plug-in takes the links.
    plugin_.model().edit([](FennickPresentation::State& s) { s.dropTarget = false; });
    const bool taken = plugin_.drop(urls(event->mimeData()));
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FennickInteractionView::paintEvent(QPaintEvent*)
{
    // In a translucent window nothing is painted here, and the area around the character stays
    // clear.
    if (!opaque_)
        return;
    // Without a compositor clear pixels would show black: a soft card stands behind the character.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 30, 30);
    p.fillPath(card, Palette::canvas().current());
}

} // namespace tessary
