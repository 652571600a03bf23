#pragma once

#include "Tessary/state/AccountScreenServices.h"

class QWidget;

namespace tessary {

class OnboardingNotificationsView;
class OnboardingPath;
class VerifyCodeView;
class WelcomeSignUpView;

// The onboarding steps' screens: each makes the step's store and hands it to the step's widget, which
// forwards input back to it; `path` is the flow's, which the steps move forward.
WelcomeSignUpView* makeWelcomeSignUpScreen(AccountScreenServices services, OnboardingPath* path,
                                           QWidget* parent = nullptr);
VerifyCodeView* makeVerifyCodeScreen(AccountScreenServices services, OnboardingPath* path, QWidget* parent = nullptr);
OnboardingNotificationsView* makeOnboardingNotificationsScreen(AccountScreenServices services,
                                                               QWidget* parent = nullptr);

} // namespace tessary
