#pragma once

#include "TessaryCore/account/OnboardingRoute.h"

#include <QList>
#include <QObject>

namespace tessary {

// The onboarding stack's path: the screens move forward by appending a route, back by removing the last.
class OnboardingPath : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QList<OnboardingRoute>& routes() const { return routes_; }
    void append(OnboardingRoute route);
    void removeLast();

signals:
    void changed();

private:
    QList<OnboardingRoute> routes_;
};

} // namespace tessary
