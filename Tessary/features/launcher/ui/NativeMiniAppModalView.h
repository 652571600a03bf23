#pragma once

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/navigation/NavigationStack.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QPushButton;
class QWindow;

namespace tessary {

class MiniDesignExitProtection;
class NativeMiniAppModal;
class NativeMiniAppSession;
class NativeMiniAppLaunchScreen;

// The full-window modal that hosts one mini-app session: its own navigation stack with the close button
// on the root page, the launch layer over it until the page first reports its load, and the discard question.
class NativeMiniAppModalView : public QWidget {
    Q_OBJECT
public:
    // Builds the page at the bottom of the stack, given where it goes (so it finds the modal's environment).
    using RootBuilder = std::function<QWidget*(QWidget* parent)>;

    // `pages` builds what is pushed on the modal's stack.
    NativeMiniAppModalView(NativeMiniAppSession* session, const RootBuilder& root, NavigationStack::PageFactory pages,
                           QWidget* parent = nullptr);

    // Editors on every page of the modal mark themselves here; it lives as long as the modal.
    MiniDesignExitProtection* exitProtection() const { return exitProtection_; }
    NativeMiniAppModal* modal() const { return modal_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* launchCloseButton() const { return launchClose_; }
    QWidget* navigationLayer() const { return navigation_; }
    NavigationStack* navigationStack() const { return stack_; }
    QWidget* launchLayer() const { return launch_; }
    NativeMiniAppLaunchScreen* launchScreen() const { return launchScreen_; }
    // The discard question while it shows, else nullptr.
    KitAlert* discardQuestion() const { return discard_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void keepFocus();

    MiniDesignExitProtection* exitProtection_ = nullptr;
    NativeMiniAppModal* modal_ = nullptr;
    QWidget* navigation_ = nullptr;
    NavigationStack* stack_ = nullptr;
    QGraphicsOpacityEffect* navigationOpacity_ = nullptr;
    QWidget* launch_ = nullptr;
    NativeMiniAppLaunchScreen* launchScreen_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* launchClose_ = nullptr;
    QPointer<KitAlert> discard_;
    QPointer<QWindow> focusWindow_;
};

} // namespace tessary
