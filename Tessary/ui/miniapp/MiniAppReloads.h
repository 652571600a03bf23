#pragma once

#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <functional>

namespace tessary {

// Runs `reload` each time the application becomes active again while `owner` lives; the activation
// that first shows the window is not a return.
inline void onReturnToApplication(QObject* owner, std::function<void()> reload)
{
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, owner,
                     [reload = std::move(reload), seenActive = qGuiApp->applicationState() == Qt::ApplicationActive](
                         Qt::ApplicationState state) mutable {
                         if (state != Qt::ApplicationActive)
                             return;
                         if (seenActive)
                             reload();
                         seenActive = true;
                     });
}

// The Refresh key reloads what `page` shows while it is on screen; it stands in for pulling the list down.
inline void onRefreshKey(QWidget* page, std::function<void()> reload)
{
    auto* key = new QShortcut(QKeySequence::Refresh, page);
    QObject::connect(key, &QShortcut::activated, page, std::move(reload));
}

} // namespace tessary
