#include "Tessary/app/TessaryWindow.h"

#include "Tessary/features/waitlist/ui/AccessWaitlistView.h"
#include "Tessary/app/StartupCoverView.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/style/Theme.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTimer>

namespace tessary {

TessaryWindow::TessaryWindow(Actions actions, QWidget* parent) : QMainWindow(parent), actions_(std::move(actions))
{
    setWindowTitle(QStringLiteral("Tessary"));
    stack_ = new QStackedWidget(this);
    setCentralWidget(stack_);

    // What shows for the moment the keychain takes to say whether a session is stored.
    pending_ = new QWidget(stack_);
    stack_->addWidget(pending_);

    startup_ = new QuibbStartupPresentation({}, this);
    connect(startup_, &QuibbStartupPresentation::wakeRequested, this, [p = startup_](int ms, quint64 generation) {
        QTimer::singleShot(ms, p, [p, generation] { p->wake(generation); });
    });
    // The cover is built the first time it shows: a start without a session never needs it.
    connect(startup_, &QuibbStartupPresentation::changed, this, &TessaryWindow::buildCover);
    setInputs(inputs_);
}

void TessaryWindow::buildCover()
{
    if (cover_ || !startup_->isVisible())
        return;
    cover_ = new StartupCoverView(startup_, actions_.signOut, centralWidget());
    cover_->setGeometry(centralWidget()->rect());
    if (inputs_.assistantTint.isValid())
        cover_->setAvatarColor(inputs_.assistantTint);
    cover_->setSceneActive(isActiveWindow());
}

QWidget* TessaryWindow::rootWidget() const
{
    return stack_->currentWidget();
}

AccessWaitlistView* TessaryWindow::waitlist() const
{
    return waitlist_;
}

namespace {

// A root built for its turn on screen, or a plain page when the window was given no builder.
QWidget* buildRoot(const std::function<QWidget*(QWidget*)>& make, QStackedWidget* stack)
{
    QWidget* root = make ? make(stack) : nullptr;
    if (!root)
        root = new QWidget(stack);
    stack->addWidget(root);
    return root;
}

// A root whose turn ended goes with everything opened from it; the deletion waits for whatever is still
// running inside it (the code screen that just stored the session).
template <typename Root>
void discardRoot(QPointer<Root>& root, QStackedWidget* stack)
{
    if (!root)
        return;
    stack->removeWidget(root);
    root->hide();
    root->deleteLater();
    root = nullptr;
}

} // namespace

void TessaryWindow::setInputs(const Inputs& inputs)
{
    // The sheets and alerts of an account that signed out go with it, their edits unasked.
    if (inputs_.token && inputs.token != inputs_.token)
        dismissDialogsOver(this);
    inputs_ = inputs;
    root_ = inputs.sessionLoaded
                ? RootFlow::rootFor(inputs.token.has_value(), inputs.accessAllowed, inputs.hasCompletedOnboarding)
                : RootFlow::Root::pending;
    // The chat root and its mini apps, and the onboarding flow, exist only while their conditions hold.
    if (root_ == RootFlow::Root::content && !content_)
        content_ = buildRoot(actions_.makeContent, stack_);
    if (root_ == RootFlow::Root::onboarding && !onboarding_)
        onboarding_ = buildRoot(actions_.makeOnboarding, stack_);
    if (root_ == RootFlow::Root::waitlist && !waitlist_) {
        waitlist_ = new AccessWaitlistView({actions_.checkAccess, actions_.signOut}, stack_);
        stack_->addWidget(waitlist_);
    }
    stack_->setCurrentWidget(root_ == RootFlow::Root::onboarding ? onboarding_.data()
                             : root_ == RootFlow::Root::waitlist ? waitlist_.data()
                             : root_ == RootFlow::Root::pending  ? pending_
                                                                 : content_.data());
    if (root_ != RootFlow::Root::content)
        discardRoot(content_, stack_);
    if (root_ != RootFlow::Root::onboarding)
        discardRoot(onboarding_, stack_);
    if (root_ != RootFlow::Root::waitlist)
        discardRoot(waitlist_, stack_);
    if (waitlist_) {
        waitlist_->setAccess(inputs.accessAllowed, inputs.accessError);
        waitlist_->setMotion(isActiveWindow() || !isVisible(), inputs.reduceMotion);
    }

    startup_->update(inputs);
    if (cover_ && inputs.assistantTint.isValid())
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
    if (cover_)
        cover_->setGeometry(centralWidget()->rect());
}

void TessaryWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (waitlist_)
            waitlist_->setMotion(isActiveWindow(), inputs_.reduceMotion);
        if (cover_)
            cover_->setSceneActive(isActiveWindow());
    }
}

} // namespace tessary
