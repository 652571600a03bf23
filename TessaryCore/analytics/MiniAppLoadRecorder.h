#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"

#include <QObject>

namespace tessary {

// Where a screen inside a mini app reports its first load outcome: the mini app's session, found by
// walking up the widget parents. Screens of every feature report here without knowing the launcher.
class MiniAppLoadRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void record(MiniAppLoadVisit::Outcome outcome) = 0;
    // Whether the mini app is on screen; its screens open no sheet while it is put away.
    virtual bool isPresented() const { return true; }

    // The recorder of the mini app a widget sits in, or nullptr outside one.
    static MiniAppLoadRecorder* of(const QObject* widget);

protected:
    // Makes this recorder findable from everything under the host.
    void installOn(QObject* host);
};

} // namespace tessary
