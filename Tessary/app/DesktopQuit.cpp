#include "Tessary/app/DesktopQuit.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QWidget>

namespace tessary {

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
}

DesktopQuit::~DesktopQuit()
{
    qApp->removeEventFilter(this);
}

void DesktopQuit::quit()
{
    // A second Quit while a sheet asks leaves the question to be answered.
    if (asking_ && asking_->isVisible())
        return;
    goOn();
}

void DesktopQuit::goOn()
{
    asking_ = nullptr;
    // Each close runs the sheet's own way out; the one that stays open is asking first.
    for (int closed = 0; QWidget* modal = QApplication::activeModalWidget(); ++closed) {
        if (closed > 64)
            return;
        if (!modal->close()) {
            asking_ = modal;
            return;
        }
    }
    QApplication::closeAllWindows();
}

void DesktopQuit::windowClosed(QWidget* window)
{
    if (window == asking_) {
        // Let go (its changes discarded, or saved): the quit goes on.
        QMetaObject::invokeMethod(this, &DesktopQuit::goOn, Qt::QueuedConnection);
        return;
    }
    // Its question closed and the sheet stays: the user keeps it, and the quit ends.
    const QPointer<QWidget> asking(asking_);
    QMetaObject::invokeMethod(
        this,
        [this, asking] {
            if (asking && asking == asking_ && asking->isVisible())
                asking_ = nullptr;
        },
        Qt::QueuedConnection);
}

bool DesktopQuit::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            if (event->type() == QEvent::Show && widget->isModal() && !widget->actions().contains(action_))
                widget->addAction(action_);
            else if (event->type() == QEvent::Hide && asking_)
                windowClosed(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessary
