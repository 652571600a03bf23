#include "Tessary/app/DesktopQuit.h"

#include "Tessary/features/launcher/NativeMiniAppModal.h"
#include "Tessary/features/launcher/ui/NativeMiniAppModalView.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/kit/MiniDesignExitProtection.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QWidget>

namespace tessary {

namespace {

// The mini app on screen, over the chat of a shown window; none while the chat shows.
NativeMiniAppModalView* presentedMiniApp()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (NativeMiniAppModalView* miniApp : window->findChildren<NativeMiniAppModalView*>())
                if (miniApp->isVisible())
                    return miniApp;
    return nullptr;
}

// Whether its toolbar close would ask first. Over the launch screen the close never asks, and does
// not wait for a save.
bool wouldAsk(const NativeMiniAppModal& modal)
{
    return modal.navigationLayerVisible() && modal.hasUnsavedChanges();
}

bool saving(const NativeMiniAppModal& modal)
{
    return modal.navigationLayerVisible() && !modal.closeEnabled();
}

// The sheet or alert to answer first: the kit's hold their windows themselves, the toolkit's others are modal.
QWidget* dialogOnTop()
{
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* kit = KitScrim::topmost();
    if (kit && (!modal || modal == kit->parentWidget()->window()))
        return kit;
    return modal ? modal : kit;
}

} // namespace

DesktopQuit::DesktopQuit(QObject* parent) : QObject(parent), action_(new QAction(tr("Quit"), this))
{
    // Ctrl+Q where the desktop's key scheme names no Quit keys.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Quit);
    action_->setShortcuts(keys.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : keys);
    // A sheet holds its window's shortcuts with the window: the keys belong to the application, and
    // every sheet and alert carries them too (an application's shortcut is held only in a window
    // that something modal holds).
    action_->setShortcutContext(Qt::ApplicationShortcut);
    connect(action_, &QAction::triggered, this, &DesktopQuit::quit);
    qApp->installEventFilter(this);
    refresh();
}

DesktopQuit::~DesktopQuit()
{
    qApp->removeEventFilter(this);
}

void DesktopQuit::quit()
{
    // A second Quit while a question is open leaves it to be answered.
    if (waiting_ && asking_ && asking_->isVisible())
        return;
    goOn();
}

void DesktopQuit::goOn()
{
    waiting_ = false;
    asking_ = nullptr;
    // Each close runs the sheet's own way out; the one that stays open is asking first.
    for (int closed = 0; QWidget* modal = dialogOnTop(); ++closed) {
        if (closed > 64)
            return;
        if (!modal->close()) {
            wait(modal);
            return;
        }
    }
    if (NativeMiniAppModalView* miniApp = presentedMiniApp()) {
        NativeMiniAppModal& modal = *miniApp->modal();
        // Its close waits for the save, and so does the quit.
        if (saving(modal))
            return;
        if (wouldAsk(modal)) {
            modal.pressClose();
            if (modal.showDiscard()) {
                wait(miniApp);
                return;
            }
        }
    }
    QApplication::closeAllWindows();
}

void DesktopQuit::wait(QWidget* asking)
{
    asking_ = asking;
    waiting_ = true;
}

void DesktopQuit::settle()
{
    settling_ = false;
    if (!waiting_)
        return;
    // Let go (its changes discarded, or saved): the quit goes on.
    if (!asking_ || !asking_->isVisible()) {
        goOn();
        return;
    }
    // Something else closed while the question stays.
    QWidget* modal = dialogOnTop();
    if (modal && modal != asking_->window())
        return;
    // Its question closed and it stays: the user keeps it, and the quit ends.
    waiting_ = false;
    asking_ = nullptr;
}

void DesktopQuit::refreshSoon()
{
    // Its signals also come while widgets are being taken down, when their tree cannot be walked.
    if (refreshing_)
        return;
    refreshing_ = true;
    QMetaObject::invokeMethod(this, &DesktopQuit::refresh, Qt::QueuedConnection);
}

void DesktopQuit::refresh()
{
    refreshing_ = false;
    const NativeMiniAppModalView* miniApp = presentedMiniApp();
    action_->setEnabled(!(miniApp && saving(*miniApp->modal())));
}

void DesktopQuit::follow(NativeMiniAppModalView* miniApp)
{
    connect(miniApp->exitProtection(), &MiniDesignExitProtection::busyOwnersChanged, this, &DesktopQuit::refreshSoon,
            Qt::UniqueConnection);
    connect(miniApp->modal(), &NativeMiniAppModal::changed, this, &DesktopQuit::refreshSoon, Qt::UniqueConnection);
}

bool DesktopQuit::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            if (event->type() == QEvent::Show && widget->isModal() && !widget->actions().contains(action_))
                widget->addAction(action_);
            else if (event->type() == QEvent::Hide && waiting_ && !settling_) {
                // Once the hiding is over: the sheet's close or the question's answer has then run.
                settling_ = true;
                QMetaObject::invokeMethod(this, &DesktopQuit::settle, Qt::QueuedConnection);
            }
        } else if (auto* miniApp = qobject_cast<NativeMiniAppModalView*>(widget)) {
            // A mini app shown or hidden changes what Quit meets.
            if (event->type() == QEvent::Show)
                follow(miniApp);
            refreshSoon();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessary
