#pragma once

#include "Tessary/app/QuibbStartupPresentation.h"
#include "Tessary/app/RootFlow.h"

#include <QColor>
#include <QCoroTask>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class QStackedWidget;

namespace tessary {

class AccessWaitlistView;
class StartupCoverView;

// The application's one window: the root screen chosen from the session, with the startup cover over it.
class TessaryWindow : public QMainWindow {
    Q_OBJECT
public:
    // What decides the root and the cover, and the colour the cover's avatar takes.
    struct Inputs : QuibbStartupPresentation::Inputs {
        QColor assistantTint; // the avatar's colour once the appearance is known
        bool sessionLoaded = true; // the keychain has answered
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    struct Actions {
        std::function<QCoro::Task<>()> checkAccess;
        std::function<void()> signOut;
        // Builds the chat root each time it comes on screen; it is dropped when it goes.
        std::function<QWidget*(QWidget* parent)> makeContent;
        // Builds a new onboarding flow each time the window comes back to it; it is dropped when it goes.
        std::function<QWidget*(QWidget* parent)> makeOnboarding;
    };

    explicit TessaryWindow(Actions actions, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return inputs_; }
    // The desktop switched light/dark, contrast or motion: redraw with the new variants.
    void themeChanged();
    RootFlow::Root root() const { return root_; }
    QWidget* rootWidget() const;
    // Null until the root first needs it.
    AccessWaitlistView* waitlist() const;
    QuibbStartupPresentation* startup() const { return startup_; }
    // Null until the cover first shows.
    StartupCoverView* cover() const { return cover_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildCover();

    Actions actions_;
    Inputs inputs_;
    RootFlow::Root root_ = RootFlow::Root::onboarding;
    QStackedWidget* stack_ = nullptr;
    QPointer<QWidget> onboarding_;
    QPointer<AccessWaitlistView> waitlist_;
    QWidget* pending_ = nullptr;
    QPointer<QWidget> content_;
    QuibbStartupPresentation* startup_ = nullptr;
    StartupCoverView* cover_ = nullptr;
};

} // namespace tessary
