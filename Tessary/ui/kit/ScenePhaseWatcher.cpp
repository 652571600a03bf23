/*
 * Works out a widget's scene phase from the application's state and whether its window is
 * minimised, and signals a change. An event filter on the widget notices a move to another window,
 * and update carries a second filter over to that window. The triggers all end in update, which
 * emits only when the phase differs from the last one.
 */
#include "Tessary/ui/kit/ScenePhaseWatcher.h"

#include <QEvent>
#include <QGuiApplication>

namespace tessary {

ScenePhaseWatcher::ScenePhaseWatcher(QWidget* widget) : QObject(widget), widget_(widget)
{
    widget->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ScenePhaseWatcher::update);
    update();
}

bool ScenePhaseWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // The widget may move into another window: follow the one it is in now.
    if (watched == widget_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        update();
    if (watched == window_ && event->type() == QEvent::WindowStateChange)
        update();
    return QObject::eventFilter(watched, event);
}

void ScenePhaseWatcher::update()
{
    QWidget* window = widget_ ? widget_->window() : nullptr;
    if (window != window_) {
        // When the widget is its own window, the constructor's filter serves both roles and must
        // stay.
        if (window_ && window_ != widget_)
            window_->removeEventFilter(this);
        window_ = window;
        if (window_ && window_ != widget_)
            window_->installEventFilter(this);
    }
    const bool minimised = window && (window->windowState() & Qt::WindowMinimized);
    const ScenePhase next = scenePhaseOf(qGuiApp->applicationState(), minimised);
    if (next == phase_)
        return;
    phase_ = next;
    emit phaseChanged(next);
}

} // namespace tessary
