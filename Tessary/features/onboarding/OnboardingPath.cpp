#include "Tessary/features/onboarding/OnboardingPath.h"

namespace tessary {

void OnboardingPath::append(OnboardingRoute route)
{
    routes_.append(route);
    emit changed();
}

void OnboardingPath::removeLast()
{
    if (routes_.isEmpty())
        return;
    routes_.removeLast();
    emit changed();
}

} // namespace tessary
