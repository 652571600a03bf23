#include "Tessary/features/launcher/ui/NativeMiniAppModalView.h"

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignExitProtection.h"
#include "Tessary/features/launcher/ui/NativeMiniAppLaunchScreen.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeMiniAppSession.h"
#include "Tessary/features/launcher/NativeMiniAppModal.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace tessary {

namespace {

// The back control of the innermost page stack on screen under `top` that offers one.
QAbstractButton* innerBack(QWidget* top)
{
    QAbstractButton* inner = nullptr;
    int innerDepth = -1;
    for (MiniAppPageStack* stack : top->findChildren<MiniAppPageStack*>()) {
        QAbstractButton* back = stack->backButton();
        if (!stack->isVisible() || stack->depth() < 2 || !back->isVisible() || !back->isEnabled())
            continue;
        int depth = 0;
        for (QWidget* w = stack; w && w != top; w = w->parentWidget())
            ++depth;
        if (depth > innerDepth) {
            inner = back;
            innerDepth = depth;
        }
    }
    return inner;
}

QPushButton* makeCloseButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("mini-app-close"));
    button->setAccessibleName(QStringLiteral("Close"));
    button->setToolTip(QStringLiteral("Close"));
    setSymbolIcon(button, QStringLiteral("xmark"), Palette::accent(), 17);
    button->setFlat(true);
    return button;
}

} // namespace

NativeMiniAppModalView::NativeMiniAppModalView(NativeMiniAppSession* session, const RootBuilder& root,
                                               NavigationStack::PageFactory pages, QWidget* parent)
    : QWidget(parent)
{
    // Every page of the modal finds its session and its guard.
    if (session)
        session->install(this);
    exitProtection_ = new MiniDesignExitProtection(this);
    modal_ = new NativeMiniAppModal(session, NativeMiniAppModal::guardOf(exitProtection_), this);

    navigation_ = new QWidget(this);
    exitProtection_->install(navigation_);
    auto* column = new QVBoxLayout(navigation_);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* rootPage = root ? root(navigation_) : nullptr;
    stack_ = new NavigationStack(rootPage ? rootPage : new QWidget(navigation_), std::move(pages),
                                 NavigationStack::Bar::always, navigation_);
    close_ = makeCloseButton(nullptr);
    stack_->setRootLeadingItem(close_);
    column->addWidget(stack_);
    navigationOpacity_ = new QGraphicsOpacityEffect(navigation_);
    navigation_->setGraphicsEffect(navigationOpacity_);

    launch_ = new QWidget(this);
    launchScreen_ = new NativeMiniAppLaunchScreen(modal_->launchAppID(), launch_);
    launchClose_ = makeCloseButton(launch_);
    launchClose_->setFixedSize(44, 44);
    launchClose_->move(16, 8);

    connect(close_, &QPushButton::clicked, modal_, &NativeMiniAppModal::pressClose);
    connect(launchClose_, &QPushButton::clicked, modal_, &NativeMiniAppModal::pressLaunchClose);
    // Holds the focus while presented, so Escape reaches it first (see event()); Tab passes it by, as it has
    // nothing of its own to show the keys on.
    setFocusPolicy(Qt::ClickFocus);

    connect(modal_, &NativeMiniAppModal::changed, this, &NativeMiniAppModalView::sync);
    connect(exitProtection_, &MiniDesignExitProtection::busyOwnersChanged, this, &NativeMiniAppModalView::sync);
    sync();
}

void NativeMiniAppModalView::sync()
{
    const bool loaded = modal_->navigationLayerVisible();
    // Until the page reports its load it builds unseen and takes no clicks.
    navigationOpacity_->setOpacity(loaded ? 1 : 0);
    navigation_->setAttribute(Qt::WA_TransparentForMouseEvents, !loaded);
    navigation_->setAccessibleDescription(loaded ? QString() : QStringLiteral("hidden"));
    launch_->setVisible(modal_->launchLayerVisible());
    if (launch_->isVisibleTo(this))
        launch_->raise();
    close_->setEnabled(modal_->closeEnabled());

    if (modal_->showDiscard() && !discard_) {
        // The kit's alert, as every other question of the application: the window dims behind it, and
        // Return takes neither side.
        discard_ = new KitAlert(NativeMiniAppModal::discardTitle(), QString(), this);
        discard_->setAttribute(Qt::WA_DeleteOnClose);
        QAbstractButton* discardButton =
            discard_->addButton(QStringLiteral("Discard changes"), KitAlert::Role::destructive);
        discard_->addButton(QStringLiteral("Keep editing"), KitAlert::Role::cancel);
        connect(discard_, &KitAlert::buttonClicked, modal_, [this, discardButton](QAbstractButton* button) {
            if (button == discardButton)
                modal_->discardChanges();
            else
                modal_->keepEditing();
        });
        // Closed any other way (Escape), it keeps editing.
        connect(discard_, &QDialog::rejected, modal_, [this] {
            if (modal_->showDiscard())
                modal_->keepEditing();
        });
        discard_->open();
    } else if (!modal_->showDiscard() && discard_) {
        KitAlert* alert = discard_;
        discard_ = nullptr;
        alert->close();
    }
}

bool NativeMiniAppModalView::event(QEvent* event)
{
    // While the modal has the focus, Escape is its own: a window shortcut on the same key ("Back to Chat")
    // would make the key ambiguous and neither would run.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void NativeMiniAppModalView::keyPressEvent(QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Cancel)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Escape goes back a page, within the app's own pages first, and at the root page is its close
    // button: not on the launch layer or while saving.
    // Within the app it is what its back control does.
    QAbstractButton* inner = modal_->navigationLayerVisible() ? innerBack(stack_) : nullptr;
    if (inner)
        inner->click();
    else if (modal_->navigationLayerVisible() && stack_->canGoBack())
        stack_->goBack();
    else if (modal_->navigationLayerVisible() && close_->isVisibleTo(stack_) && close_->isEnabled())
        modal_->pressClose();
    event->accept();
}

void NativeMiniAppModalView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWindow* handle = window()->windowHandle();
    if (handle == focusWindow_)
        return;
    if (focusWindow_)
        disconnect(focusWindow_, &QWindow::focusObjectChanged, this, &NativeMiniAppModalView::keepFocus);
    focusWindow_ = handle;
    // Queued: the control giving up the focus is still in the middle of doing so.
    if (handle)
        connect(handle, &QWindow::focusObjectChanged, this, &NativeMiniAppModalView::keepFocus, Qt::QueuedConnection);
}

void NativeMiniAppModalView::keepFocus()
{
    // A focused control that goes away (a page disabled while it saves, hidden or deleted) leaves its window
    // with no focus, whether or not an alert over it is the active window then; Escape would reach "Back to
    // Chat" or nothing. The modal takes the focus back so Escape stays its own.
    if (isVisible() && isEnabled() && !window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
}

void NativeMiniAppModalView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    navigation_->setGeometry(rect());
    launch_->setGeometry(rect());
    launchScreen_->setGeometry(launch_->rect());
}

} // namespace tessary
