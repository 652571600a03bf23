#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace tessary {

// Quitting from wherever the user is: the Quit item and its keys work in every window of the application,
// a sheet or an alert included, and in the window a sheet holds. Sheets and alerts close first, each by
// its own rules, as their way out closes them; one that would lose unsaved changes asks and stays open,
// and the quit goes on once the user lets it close, or ends when the user keeps it. Then the windows
// close and the application ends.
class DesktopQuit : public QObject {
    Q_OBJECT
public:
    // Follows the windows of the application while it lives.
    explicit DesktopQuit(QObject* parent = nullptr);
    ~DesktopQuit() override;

    // "Quit" with the Quit keys, for the menu to hold.
    QAction* action() const { return action_; }
    void quit();
    // The sheet whose question holds the quit; none while no quit waits.
    QWidget* waitingOn() const { return asking_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void goOn();
    // A window closed while a sheet's question held the quit.
    void windowClosed(QWidget* window);

    QAction* action_;
    QPointer<QWidget> asking_;
};

} // namespace tessary
