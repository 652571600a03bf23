#pragma once

#include "Tessary/state/AccountScreenServices.h"
#include "TessaryCore/account/OnboardingRoute.h"

#include <QList>
#include <QWidget>

class QStackedWidget;

namespace tessary {

class KitTextButton;
class OnboardingPath;
class WelcomeSignUpView;

// What the window shows while sign-in is not complete, the screen of the onboarding widgets: it makes each
// step's store and hands it to the step's widget. One stack with the sign-up screen at its root and
// the code and notification steps pushed over it. A new flow is built each time the window comes back to
// it; one that finds a session already stored resumes at the notification step or completes sign-in.
class OnboardingFlowView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingFlowView(AccountScreenServices services, QWidget* parent = nullptr);

    OnboardingPath* path() const { return path_; }
    WelcomeSignUpView* signUp() const { return signUp_; }
    QWidget* topPage() const;
    KitTextButton* backButton() const { return back_; }
    // How often the resume ran: once per appearance of the flow, never for pushes and pops.
    int resumeCount() const { return resumes_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncPages();
    void resumeIfNeeded();

    AccountScreenServices services_;
    OnboardingPath* path_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    WelcomeSignUpView* signUp_ = nullptr;
    QList<QWidget*> pushed_;
    QList<OnboardingRoute> shown_;
    KitTextButton* back_ = nullptr;
    int resumes_ = 0;
};

} // namespace tessary
