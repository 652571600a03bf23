#pragma once

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tessary::test {

// What the window's backing store holds now: the pixels the user sees.
inline QImage windowPixels(QWidget* window)
{
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Where a control is painted in its window, found from the pixels alone: the bounding box of what
// changes when the control is drawn disabled. Empty when nothing of it shows.
inline QRect paintedRect(QWidget* control)
{
    QWidget* window = control->window();
    const QImage before = windowPixels(window);
    const bool enabled = control->isEnabled();
    control->setEnabled(!enabled);
    control->repaint();
    const QImage after = windowPixels(window);
    control->setEnabled(enabled);
    control->repaint();
    windowPixels(window);
    QRect changed;
    for (int y = 0; y < before.height() && y < after.height(); ++y)
        for (int x = 0; x < before.width() && x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// A click as the platform delivers it: to the window at a point, where Qt finds the widget under it.
inline void clickWindow(QWidget* window, QPoint at)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

} // namespace tessary::test
