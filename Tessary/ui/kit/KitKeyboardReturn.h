#pragma once

#include <QPointer>

class QWidget;
class QWindow;

namespace tessary {

// Gives the keyboard back as a dialog or window of ours goes: the window it opened over is the active one
// again, and the control that had the keyboard there has it again. With no window manager nobody else
// would, and typed keys and shortcuts would go nowhere until the window was clicked. The kit's sheets and
// alerts do this themselves; any other dialog or window (a file dialog, a preview) is handed to watch().
class KitKeyboardReturn {
public:
    // Watches `window` for as long as it lives: as it shows over its parent's window it takes the keyboard
    // once on screen, and as it hides the keyboard goes back. Watching twice changes nothing.
    static void watch(QWidget* window);

    // As `shown` shows over `behind` (none for a window of its own): notes where behind's keyboard is, and
    // gives `shown` the keyboard once it is on screen.
    void take(QWidget* shown, QWidget* behind);
    // As `leaving` goes: when it had the keyboard, the keyboard goes back to the window it showed over, or
    // to the dialog that holds that window meanwhile.
    void giveBack(QWidget* leaving);

    // Starts noting where the keyboard was as each press begins, before the press moves it: installed once,
    // as the application starts.
    static void followPresses();
    // The widget drawn in a window of the platform's; none for another program's.
    static QWidget* widgetOf(const QWindow* window);

private:
    QPointer<QWidget> behind_;
    // The control of the window behind that had the keyboard as the dialog showed, and the field typed in
    // before the press that opened the dialog took the keyboard from it.
    QPointer<QWidget> hadFocus_;
    QPointer<QWidget> typedIn_;
};

} // namespace tessary
