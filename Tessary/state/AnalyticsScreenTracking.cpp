#include "Tessary/state/AnalyticsScreenTracking.h"

#include "Tessary/state/AppState.h"
#include "TessaryCore/analytics/Analytics.h"

#include <QEvent>
#include <QPointer>

namespace tessary {

AnalyticsScreenTracking::AnalyticsScreenTracking(QObject* screen, AppState* appState, AnalyticsScreen which)
    : QObject(screen), appState_(appState), which_(which)
{
    screen->installEventFilter(this);
}

bool AnalyticsScreenTracking::eventFilter(QObject* watched, QEvent* event)
{
    // A window restored from the task bar is not a new appearance; a screen shown by the application is.
    if (watched == parent() && event->type() == QEvent::Show && !event->spontaneous())
        appeared();
    return false;
}

void AnalyticsScreenTracking::appeared()
{
    if (appState_)
        appState_->setCurrentAnalyticsScreen(which_);
    Analytics::screen(which_);
}

} // namespace tessary
