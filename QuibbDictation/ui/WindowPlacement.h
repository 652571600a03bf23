#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tessary {

// Centres a window that is about to show on its screen. A window manager may still place it; on a
// display without one it would otherwise open in the top-left corner.
inline void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace tessary
