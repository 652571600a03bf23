#include "Tessary/app/TessaryWindow.h"

#include "Tessary/features/waitlist/ui/AccessWaitlistView.h"
#include "Tessary/ui/kit/PendingScreen.h"
#include "Tessary/app/StartupCoverView.h"
#include "Tessary/ui/style/Theme.h"

#include <QEvent>
#include <QStackedWidget>

namespace tessary {

TessaryWindow::TessaryWindow(Actions actions, QWidget* parent) : QMainWindow(parent), actions_(std::move(actions))
{
    setWindowTitle(QStringLiteral("Tessary"));
    stack_ = new QStackedWidget(this);
    setCentralWidget(stack_);

    onboarding_ = new PendingScreen(tr("Sign-in isn't available in this build yet."), stack_);
    waitlist_ = new AccessWaitlistView({actions_.checkAccess, actions_.signOut}, stack_);
    stack_->addWidget(onboarding_);
    stack_->addWidget(waitlist_);

    startup_ = new QuibbStartupPresentation({}, this);
    cover_ = new StartupCoverView(startup_, actions_.signOut, centralWidget());
    setInputs(inputs_);
}

QWidget* TessaryWindow::rootWidget() const { return stack_->currentWidget(); }

void TessaryWindow::setInputs(const Inputs& inputs)
{
    inputs_ = inputs;
    root_ = RootFlow::rootFor(inputs.token.has_value(), inputs.accessAllowed, inputs.hasCompletedOnboarding);
    // The chat root and its mini apps exist only while the root conditions hold.
    if (root_ == RootFlow::Root::content && !content_) {
        content_ = actions_.makeContent ? actions_.makeContent(stack_) : nullptr;
        if (!content_)
            content_ = new QWidget(stack_);
        stack_->addWidget(content_);
    }
    stack_->setCurrentWidget(root_ == RootFlow::Root::onboarding ? onboarding_
                             : root_ == RootFlow::Root::waitlist ? static_cast<QWidget*>(waitlist_)
                                                                 : content_.data());
    if (root_ != RootFlow::Root::content && content_) {
        stack_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    waitlist_->setAccess(inputs.accessAllowed, inputs.accessError);
    waitlist_->setMotion(isActiveWindow() || !isVisible(), inputs.reduceMotion);

    startup_->update(inputs);
    if (inputs.assistantTint.isValid())
        cover_->setAvatarColor(inputs.assistantTint);
    // The root below the cover is hidden from accessibility while the cover shows.
    stack_->setAccessibleDescription(startup_->hidesContent() ? QStringLiteral("hidden") : QString());
}

void TessaryWindow::themeChanged()
{
    Inputs inputs = inputs_;
    inputs.reduceMotion = Theme::traits().reduceMotion;
    setInputs(inputs);
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
    update();
}

void TessaryWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    cover_->setGeometry(centralWidget()->rect());
}

void TessaryWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        waitlist_->setMotion(isActiveWindow(), inputs_.reduceMotion);
        cover_->setSceneActive(isActiveWindow());
    }
}

} // namespace tessary
