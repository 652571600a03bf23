/*
 * Drives a widget's repaints with a single-shot timer that has to be rearmed after each frame.
 * schedule() asks nextFrame_ for the delay, the timeout calls the widget's update(), and the
 * widget is expected to call painted() once it has drawn, which closes the loop. Show, Hide and
 * Expose events start or stop that loop from outside.
 */
#include "QuibbCharacter/QuibbFrameTimer.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace tessary {

QuibbFrameTimer::QuibbFrameTimer(QWidget* widget, std::function<std::optional<double>()> nextFrame)
    : QObject(widget), widget_(widget), nextFrame_(std::move(nextFrame))
{
    // A blink is 0.22 s long: a coarse timer could sleep through it.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, widget_, qOverload<>(&QWidget::update));
    widget_->installEventFilter(this);
}

void QuibbFrameTimer::schedule()
{
    const QWindow* window = widget_->window()->windowHandle();
    const std::optional<double> next = nextFrame_();
    if (!next || !widget_->isVisible() || (window && !window->isExposed())) {
        timer_.stop();
        return;
    }
    // At least 1 ms: a delay of 0.0004 s rounds to 0, and a zero timer would fire on every pass of
    // the event loop.
    timer_.start(std::max(1, int(std::lround(*next * 1000))));
}

void QuibbFrameTimer::painted()
{
    // A repaint with another cause must not push back the frame already waiting.
    if (!timer_.isActive())
        schedule();
}

bool QuibbFrameTimer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_ && event->type() == QEvent::Show) {
        if (QWindow* window = widget_->window()->windowHandle(); window != window_) {
            if (window_)
                window_->removeEventFilter(this);
            window_ = window;
            if (window)
                window->installEventFilter(this);
        }
        schedule();
    } else if (watched == widget_ && event->type() == QEvent::Hide) {
        timer_.stop();
    } else if (watched == window_ && event->type() == QEvent::Expose && !timer_.isActive()) {
        // A window that comes back into view may only show what it drew before: the frames start again here.
        QMetaObject::invokeMethod(this, &QuibbFrameTimer::schedule, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessary
