#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace tessary {

class NativeMiniAppModalView;

// Quitting from wherever the user is: the Quit item and its keys work in every window of the application,
// a sheet or an alert included, and in the window a sheet holds. Sheets and alerts close first, each by
// its own rules, as their way out closes them; one that would lose unsaved changes asks and stays open,
// and the quit goes on once the user lets it close, or ends when the user keeps it. The mini app on
// screen then keeps the rules of its own close: its editors' unsaved changes ask the same question, and
// while one of them saves Quit is disabled. Then the windows close and the application ends.
class DesktopQuit : public QObject {
    Q_OBJECT
public:
    // Follows the windows of the application while it lives.
    explicit DesktopQuit(QObject* parent = nullptr);
    ~DesktopQuit() override;

    // "Quit" with the Quit keys, for the menu to hold.
    QAction* action() const { return action_; }
    void quit();
    // The sheet, or the mini app, whose question holds the quit; none while no quit waits.
    QWidget* waitingOn() const { return waiting_ ? asking_.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void goOn();
    void wait(QWidget* asking);
    // A window hid while a question held the quit: it goes on, ends or still waits.
    void settle();
    // Disabled while the mini app on screen saves, as its close is.
    void refresh();
    void refreshSoon();
    void follow(NativeMiniAppModalView* miniApp);

    QAction* action_;
    QPointer<QWidget> asking_;
    bool waiting_ = false;
    bool settling_ = false;
    bool refreshing_ = false;
};

} // namespace tessary
