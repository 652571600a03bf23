#include "Tessary/features/onboarding/OnboardingFlowView.h"

#include "Tessary/features/onboarding/OnboardingNotificationsStore.h"
#include "Tessary/features/onboarding/OnboardingPath.h"
#include "Tessary/features/onboarding/OnboardingScreens.h"
#include "Tessary/features/onboarding/ui/OnboardingNotificationsView.h"
#include "Tessary/features/onboarding/ui/VerifyCodeView.h"
#include "Tessary/features/onboarding/ui/WelcomeSignUpView.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QPointer>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

OnboardingFlowView::OnboardingFlowView(AccountScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    path_ = new OnboardingPath(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    back_ = kitBackButton(QStringLiteral("Back"), this, Palette::accent());
    back_->setPadding(QMargins(16, 10, 16, 10));
    layout->addWidget(back_, 0, Qt::AlignLeft);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);
    signUp_ = makeWelcomeSignUpScreen(services_, path_, stack_);
    stack_->addWidget(signUp_);

    connect(back_, &KitTextButton::clicked, path_, &OnboardingPath::removeLast);
    connect(path_, &OnboardingPath::changed, this, &OnboardingFlowView::syncPages);
    syncPages();
}

QWidget* OnboardingFlowView::topPage() const
{
    return stack_->currentWidget();
}

void OnboardingFlowView::syncPages()
{
    const QList<OnboardingRoute>& routes = path_->routes();
    qsizetype keep = 0;
    while (keep < shown_.size() && keep < routes.size() && shown_[keep] == routes[keep])
        ++keep;
    while (pushed_.size() > keep) {
        QWidget* page = pushed_.takeLast();
        shown_.removeLast();
        stack_->removeWidget(page);
        page->deleteLater();
    }
    for (qsizetype i = keep; i < routes.size(); ++i) {
        QWidget* page = routes[i] == OnboardingRoute::verify
                            ? static_cast<QWidget*>(makeVerifyCodeScreen(services_, path_, stack_))
                            : makeOnboardingNotificationsScreen(services_, stack_);
        stack_->addWidget(page);
        pushed_.append(page);
        shown_.append(routes[i]);
    }
    stack_->setCurrentWidget(pushed_.isEmpty() ? static_cast<QWidget*>(signUp_) : pushed_.last());
    // The code screen keeps its way back to correct the number; the notification step has none.
    back_->setVisible(!shown_.isEmpty() && shown_.last() == OnboardingRoute::verify);
}

void OnboardingFlowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // After the window has finished showing the flow, so that completing sign-in can replace it.
    QTimer::singleShot(0, this, &OnboardingFlowView::resumeIfNeeded);
}

void OnboardingFlowView::resumeIfNeeded()
{
    // A flow the window already left has nothing to resume.
    if (!isVisible())
        return;
    ++resumes_;
    if (OnboardingResume::run(services_) == OnboardingResume::Outcome::notificationStep)
        path_->append(OnboardingRoute::notifications);
}

} // namespace tessary
