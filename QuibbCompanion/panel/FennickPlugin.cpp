/*
 * Turns each update into model state and a floating panel, and passes the user's actions on to the
 * handlers. The model takes an update first, whether or not the companion is visible; the panel is
 * made by the first visible one and afterwards only hidden and shown again. A reply needs the
 * model's completed flag and a visible panel. Opening the chat clears that flag, so later replies
 * are dropped until an update sets it again.
 */
#include "QuibbCompanion/panel/FennickPlugin.h"

#include "QuibbCompanion/panel/FennickInteractionView.h"
#include "QuibbCompanion/platform/DesktopFloatingWindow.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>
#include <QMainWindow>

namespace tessary {

FennickPlugin::FennickPlugin(Clock& clock, QSettings* settings, bool reduceMotion, QObject* parent)
    : QObject(parent), clock_(clock), settings_(settings), model_(clock, reduceMotion), bubble_(clock)
{
}

FennickPlugin::~FennickPlugin()
{
    // The panel is a top-level window without a Qt parent, so it has to be deleted here. The body
    // runs before the members go, so the widgets that point at model_ are gone before it is.
    delete panel_;
}

void FennickPlugin::update(const QString& reaction, const QString& lifecycle, const QString& label,
                           const QString& color, const QString& name, bool completed, bool visible)
{
    model_.apply(FennickLineProtocol::CompanionState{reaction, lifecycle, label, color, name, completed, visible});
    if (!visible) {
        bubble_.dismiss();
        if (panel_)
            panel_->hide();
        return;
    }
    // A reply bubble belongs to a finished state, so an update that is no longer completed takes
    // it down.
    if (!completed)
        bubble_.dismiss();
    if (!panel_)
        makePanel();
    if (!panel_)
        return;
    panel_->show();
    panel_->raise();
}

void FennickPlugin::makePanel()
{
    // A main window, so assistive technologies list it as the companion's window.
    auto* panel = new QMainWindow;
    panel->setObjectName(QStringLiteral("desktop-quibb"));
    // Named once, as the panel is made.
    panel->setWindowTitle(model_.state().name + QStringLiteral(" desktop companion"));
    panel->setAccessibleName(panel->windowTitle());
    DesktopFloatingWindow::prepare(panel);
    panel->setFixedSize(panelSize);
    interaction_ = new FennickInteractionView(*this, panel);
    panel->setCentralWidget(interaction_);
    if (!DesktopFloatingWindow::translucent()) {
        // Without a compositor the window takes the card's rounded shape.
        QPainterPath card;
        card.addRoundedRect(QRectF(QPointF(), QSizeF(panelSize)), 30, 30);
        panel->setMask(QRegion(card.toFillPolygon().toPolygon()));
    }

    const QScreen* screen = QGuiApplication::primaryScreen();
    // With the fallback area of 1280 by 800 the panel lands at x 1020 and y 604. It is 240 wide,
    // which leaves 20 points free on the right as well.
    const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // Bottom right, 20 points up from the bottom and 260 in from the right.
    panel->move(visible.left() + visible.width() - 260, visible.top() + visible.height() - 20 - panelSize.height());
    const QRect saved = settings_ ? settings_->value(QLatin1String(frameKey)).toRect() : QRect();
    // Set before the branch below, because saveFrame does nothing while panel_ is null.
    panel_ = panel;
    // Only the corner is taken from the saved frame, as the size is fixed. The saved place may lie
    // on a screen that is no longer there, hence keepOnScreen at the end.
    if (saved.isValid())
        panel->move(saved.topLeft());
    else
        saveFrame();
    interaction_->keepOnScreen();
}

void FennickPlugin::saveFrame()
{
    if (settings_ && panel_)
        settings_->setValue(QLatin1String(frameKey), QRect(panel_->pos(), panel_->size()));
}

void FennickPlugin::showReply(const QString& id, const QString& text)
{
    // Shown only while a finished reply waits and the companion is on screen; never kept for later.
    if (!model_.state().completed || !panel_ || !panel_->isVisible())
        return;
    // The guarded pointer turns a click that arrives after the plug-in is gone into nothing.
    QPointer<FennickPlugin> self(this);
    bubble_.show(id, text, panel_, [self] {
        if (self)
            self->open();
    });
}

void FennickPlugin::open()
{
    bubble_.dismiss();
    const QDateTime now = clock_.now();
    // One edit for all three fields means one changed signal. It starts the click's bounce and
    // restarts the wait for the next wave from the same instant.
    model_.edit([&](FennickPresentation::State& s) {
        s.completed = false;
        s.tappedAt = now;
        s.lastInteraction = now;
    });
    // Called last, so the handler already finds the completed flag cleared.
    if (openChat_)
        openChat_();
}

void FennickPlugin::hide()
{
    if (hideCompanion_)
        hideCompanion_();
}

bool FennickPlugin::drop(const QList<QUrl>& urls)
{
    // Without a handler the drop counts as not taken.
    return receiveDrop_ ? receiveDrop_(urls) : false;
}

} // namespace tessary
