#pragma once

#include "TessaryCore/base/ScenePhase.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tessary {

// The phase of the scene a widget is in: active while the application is in front, inactive when
// it is shown but not in use, background when hidden or suspended, or when the widget's window is
// minimised (which X11 reports only as an inactive application).
class ScenePhaseWatcher : public QObject {
    Q_OBJECT
public:
    explicit ScenePhaseWatcher(QWidget* widget);

    ScenePhase phase() const { return phase_; }

signals:
    void phaseChanged(ScenePhase phase);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QPointer<QWidget> widget_;
    QPointer<QWidget> window_;
    ScenePhase phase_ = ScenePhase::active;
};

} // namespace tessary
