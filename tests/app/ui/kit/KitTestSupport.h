/*
 * Sends mouse events straight to a widget with QApplication::sendEvent, so its handlers have run
 * before the call returns; without a point, the click lands on the centre of the widget.
 */
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tessary::test {

// A left click at a point of the widget, delivered synchronously.
inline void click(QWidget* widget, QPoint pos)
{
    const QPointF local(pos);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The buttons argument is the state after the event, so nothing is held any more on release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

inline void click(QWidget* widget)
{
    click(widget, widget->rect().center());
}

} // namespace tessary::test
