#pragma once

#include "Tessary/ui/kit/KitKeyboardReturn.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QDialog;
class QSize;
class QWidget;

namespace tessary {

// Dims the window behind a dialog while the dialog shows, and holds that window for it: nothing under
// the dimming takes a press, a key or the wheel, and a press there gives the keyboard back to the dialog.
// The window's menu bar stays usable over it, as the application's menus and their keys belong to no one
// window. The toolkit's own modality would shut the menu bar too, so the dialog does without it. As the
// dialog shows it takes the keyboard (in its first field when it has one and put the keyboard nowhere
// else), and as it goes the keyboard goes back to the window and the control that had it: with no window
// manager, nobody else would give it back.
class KitScrim : public QObject {
    Q_OBJECT
public:
    explicit KitScrim(QDialog* dialog);
    ~KitScrim() override;

    // The dimming laid over the window behind; none while the dialog is hidden.
    QWidget* widget() const { return scrim_; }

    // The dialog shown last of those that hold a window now; none while none shows.
    static QDialog* topmost();
    // The dialog shown last of those that hold this window; none when nothing holds it.
    static QDialog* holding(const QWidget* window);
    // The dialog the keyboard belongs to while the window is held: the one shown last over it, or over that one.
    static QDialog* keyHolder(const QWidget* window);
    // Whether `widget` is the window's menu bar or in it: usable while the window is held.
    static bool inMenuBar(const QWidget* window, const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hold(QWidget* behind);
    void release();
    void placeScrim();

    QDialog* dialog_;
    QPointer<QWidget> behind_;
    QPointer<QWidget> scrim_;
    KitKeyboardReturn keys_;
};

// A sheet: a dialog window opened over another window. True for the widget's own window.
bool isInsideSheet(const QWidget* widget);

// Closes every dialog open over the window, those over another dialog first, without asking anything:
// what they hold is let go (the account they belong to signed out).
void dismissDialogsOver(QWidget* window);

// Keeps every dialog within the window it opens over: one taller or wider than its window is made
// smaller when it shows, as far as its layout lets it (a KitSheet places itself). Installed once on the
// application; it watches every dialog that has a parent window.
class KitSheetFit : public QObject {
    Q_OBJECT
public:
    explicit KitSheetFit(QObject* parent = nullptr);

    // The largest size a sheet over its window may take; none when the window isn't on screen.
    static std::optional<QSize> room(const QWidget* dialog);
    // Fits one sheet now (what a show does).
    static void fit(QDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tessary
