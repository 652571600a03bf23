#pragma once

#include <QGuiApplication>
#include <QObject>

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

} // namespace tessary
