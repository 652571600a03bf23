#include "Tessary/ui/kit/KitKeyboardReturn.h"

#include "Tessary/ui/kit/KitScrim.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tessary {

namespace {

// The control that had the keyboard as the last press began, before the press moved it.
QPointer<QWidget>& focusBeforePress()
{
    static QPointer<QWidget> widget;
    return widget;
}

bool takesTyping(const QWidget* widget)
{
    return widget && widget->testAttribute(Qt::WA_InputMethodEnabled);
}

// Whether `widget` is `window` or lies within it, a window of its own over it (an alert over a sheet) included.
bool within(const QWidget* window, const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == window)
            return true;
    return false;
}

// Seen by the window before its widgets, and so before the press moves the keyboard.
class PressWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::TouchBegin || type == QEvent::TabletPress)
            && watched->isWindowType())
            focusBeforePress() = QApplication::focusWidget();
        return false;
    }
};

// Takes and gives back the keyboard for one window that is not the kit's own.
class Watch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && window->isVisible()) {
            QWidget* over = window->parentWidget();
            keys_.take(window, over ? over->window() : nullptr);
        } else if (event->type() == QEvent::Hide) {
            keys_.giveBack(window);
        }
        return false;
    }

private:
    KitKeyboardReturn keys_;
};

} // namespace

void KitKeyboardReturn::watch(QWidget* window)
{
    static const QString name = QStringLiteral("kit-keyboard-return");
    if (!window || window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    followPresses();
    auto* watch = new Watch(window);
    watch->setObjectName(name);
    window->installEventFilter(watch);
}

void KitKeyboardReturn::followPresses()
{
    static QPointer<PressWatch> watch;
    if (!watch && qApp) {
        watch = new PressWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

QWidget* KitKeyboardReturn::widgetOf(const QWindow* window)
{
    if (!window)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

void KitKeyboardReturn::take(QWidget* shown, QWidget* behind)
{
    behind_ = behind;
    hadFocus_ = behind ? behind->focusWidget() : nullptr;
    // The press that opened the dialog (on a button) took the keyboard from the field being typed in: the
    // field is what gets it back.
    QWidget* from = focusBeforePress();
    typedIn_ = nullptr;
    if (hadFocus_ && !takesTyping(hadFocus_) && from && from != hadFocus_ && from->window() == behind
        && takesTyping(from))
        typedIn_ = from;
    // Once on screen, where no window manager gives it the keyboard; a window hidden as it showed takes none,
    // and one the platform draws in its stead (a desktop's own file chooser) is not on screen at all.
    if (shown->testAttribute(Qt::WA_DontShowOnScreen))
        return;
    QMetaObject::invokeMethod(
        shown,
        [shown = QPointer<QWidget>(shown)] {
            if (shown && shown->isVisible()) {
                shown->raise();
                shown->activateWindow();
            }
        },
        Qt::QueuedConnection);
}

void KitKeyboardReturn::giveBack(QWidget* leaving)
{
    QPointer<QWidget> behind = behind_;
    behind_ = nullptr;
    if (!behind)
        return;
    // The keyboard goes back only from a window that had it: the user may have gone on to another window.
    // A pop-up of the window's own (a field's completions) may be the active window as it goes, while
    // the field it completes still has the keyboard.
    const auto inLeaving = [leaving](const QWidget* w) { return w && within(leaving, w); };
    const bool hadKeys = inLeaving(QApplication::focusWidget()) || inLeaving(QApplication::activeWindow())
                         || inLeaving(widgetOf(QGuiApplication::focusWindow()));
    if (!hadKeys || !behind->isVisible())
        return;
    QWidget* to = KitScrim::keyHolder(behind);
    if (!to) {
        to = behind;
        const auto usable = [&](const QWidget* w) {
            return w && w->window() == behind && w->isVisible() && w->isEnabled();
        };
        // Unless the window has put its keyboard elsewhere meanwhile. Its menu bar had it only while a menu
        // of the bar was open.
        const QWidget* now = behind->focusWidget();
        const bool onBar = now && KitScrim::inMenuBar(behind, now);
        if (usable(typedIn_) && (now == hadFocus_ || onBar))
            typedIn_->setFocus(Qt::OtherFocusReason);
        else if ((!now || onBar) && usable(hadFocus_))
            hadFocus_->setFocus(Qt::OtherFocusReason);
    }
    to->raise();
    to->activateWindow();
}

} // namespace tessary
