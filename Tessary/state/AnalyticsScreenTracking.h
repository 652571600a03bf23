#pragma once

#include "TessaryCore/analytics/AnalyticsModels.h"

#include <QObject>
#include <QPointer>

namespace tessary {

class AppState;

// How a screen declares itself to analytics: each time it comes on screen it becomes the application's
// current analytics screen and a screen view is recorded. Installed on the screen, gone with it.
class AnalyticsScreenTracking : public QObject {
    Q_OBJECT
public:
    AnalyticsScreenTracking(QObject* screen, AppState* appState, AnalyticsScreen which);

    AnalyticsScreen screen() const { return which_; }
    // What coming on screen does; the event filter calls it on every show.
    void appeared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<AppState> appState_;
    AnalyticsScreen which_;
};

} // namespace tessary
