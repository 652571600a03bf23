#include "Tessary/features/onboarding/OnboardingScreens.h"

#include "Tessary/features/onboarding/OnboardingNotificationsStore.h"
#include "Tessary/features/onboarding/VerifyCodeStore.h"
#include "Tessary/features/onboarding/WelcomeSignUpStore.h"
#include "Tessary/features/onboarding/ui/OnboardingNotificationsView.h"
#include "Tessary/features/onboarding/ui/VerifyCodeView.h"
#include "Tessary/features/onboarding/ui/WelcomeSignUpView.h"
#include "Tessary/state/AnalyticsScreenTracking.h"

namespace tessary {

WelcomeSignUpView* makeWelcomeSignUpScreen(AccountScreenServices services, OnboardingPath* path, QWidget* parent)
{
    auto* view = new WelcomeSignUpView(new WelcomeSignUpStore(services, path), parent);
    new AnalyticsScreenTracking(view, services.appState, AnalyticsScreen::welcomeSignUp);
    return view;
}

VerifyCodeView* makeVerifyCodeScreen(AccountScreenServices services, OnboardingPath* path, QWidget* parent)
{
    auto* view = new VerifyCodeView(new VerifyCodeStore(services, path), parent);
    new AnalyticsScreenTracking(view, services.appState, AnalyticsScreen::verifyCode);
    return view;
}

OnboardingNotificationsView* makeOnboardingNotificationsScreen(AccountScreenServices services, QWidget* parent)
{
    auto* view = new OnboardingNotificationsView(new OnboardingNotificationsStore(services), parent);
    new AnalyticsScreenTracking(view, services.appState, AnalyticsScreen::onboardingNotifications);
    return view;
}

} // namespace tessary
