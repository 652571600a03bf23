#include "Tessary/ui/kit/KitScrim.h"

#include "Tessary/ui/kit/KitKeyboardReturn.h"
#include "Tessary/ui/style/Metrics.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPalette>
#include <QSet>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tessary {

namespace {

// The dialogs that hold a window, in the order they showed.
QList<QPointer<KitScrim>>& holds()
{
    static QList<QPointer<KitScrim>> list;
    return list;
}

} // namespace

bool KitScrim::inMenuBar(const QWidget* window, const QWidget* widget)
{
    const auto* main = qobject_cast<const QMainWindow*>(window);
    const QWidget* bar = main ? main->menuWidget() : nullptr;
    return bar && (widget == bar || bar->isAncestorOf(widget));
}

namespace {

QWidget* widgetOf(const QWindow* window)
{
    return KitKeyboardReturn::widgetOf(window);
}

// Gives the keyboard to the dialog that holds the window that has it now. A menu opened from the bar has
// the keys meanwhile, and they come back once it closes.
void bringKeysBack()
{
    if (QApplication::activePopupWidget())
        return;
    QWidget* focused = widgetOf(QGuiApplication::focusWindow());
    if (QDialog* over = focused ? KitScrim::keyHolder(focused) : nullptr) {
        over->raise();
        over->activateWindow();
    }
}

void bringKeysBackSoon()
{
    QMetaObject::invokeMethod(qApp, &bringKeysBack, Qt::QueuedConnection);
}

// The first field of the dialog in its tab order that takes typing; none when it has no such field.
QWidget* firstField(QWidget* dialog)
{
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
        if (w->window() == dialog && w->testAttribute(Qt::WA_InputMethodEnabled) && (w->focusPolicy() & Qt::TabFocus)
            && w->isEnabled() && w->isVisibleTo(dialog))
            return w;
    return nullptr;
}

// Keeps what a held window shows from taking input, the window's menu bar aside. Installed on the
// application once, as it starts (KitSheetFit) or with the first hold.
class HoldGuard : public QObject {
public:
    static void ensure()
    {
        static QPointer<HoldGuard> guard;
        if (!guard && qApp) {
            guard = new HoldGuard(qApp);
            qApp->installEventFilter(guard);
        }
        // After the guard, so that it sees a press before the guard takes it.
        KitKeyboardReturn::followPresses();
    }

protected:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type first: events also reach objects that are being taken down.
        const QEvent::Type type = event->type();
        if (holds().isEmpty())
            return false;
        switch (type) {
        case QEvent::WindowActivate:
            // Pressed beside the dialog, or activated by the desktop: the dialog has the keys.
            if (watched->isWidgetType() && KitScrim::holding(static_cast<QWidget*>(watched)))
                bringKeysBackSoon();
            return false;
        case QEvent::Hide:
            // A menu opened from a held window's bar took the keys there.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
                bringKeysBackSoon();
            return false;
        case QEvent::Shortcut:
            if (const auto* shortcut = qobject_cast<const QShortcut*>(watched)) {
                const QWidget* owner = qobject_cast<const QWidget*>(shortcut->parent());
                return owner && KitScrim::holding(owner->window());
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::ContextMenu: return held(watched, event, true);
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return held(watched, event, false);
        default: return false;
        }
    }

private:
    // Taken where the window gets it, before it moves the keyboard to what lies under the pointer, and
    // again at each widget for what reaches one directly.
    static bool held(QObject* watched, QEvent* event, bool press)
    {
        const QWidget* window = nullptr;
        bool inBar = false;
        if (watched->isWindowType()) {
            window = widgetOf(static_cast<QWindow*>(watched));
            const auto* main = qobject_cast<const QMainWindow*>(window);
            if (const QWidget* bar = main ? main->menuWidget() : nullptr; bar && bar->isVisible()) {
                if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event))
                    inBar = bar->geometry().contains(pointer->position().toPoint());
            }
        } else if (watched->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(watched);
            window = widget->window();
            inBar = KitScrim::inMenuBar(window, widget);
        }
        if (!window || !KitScrim::holding(window) || inBar)
            return false;
        if (press)
            bringKeysBackSoon();
        return true;
    }
};

} // namespace

KitScrim::KitScrim(QDialog* dialog) : QObject(dialog), dialog_(dialog)
{
    dialog->installEventFilter(this);
}

KitScrim::~KitScrim()
{
    holds().removeAll(this);
    if (behind_)
        behind_->removeEventFilter(this);
    delete scrim_.data();
}

QDialog* KitScrim::topmost()
{
    for (qsizetype i = holds().size() - 1; i >= 0; --i)
        if (const KitScrim* scrim = holds().at(i))
            return scrim->dialog_;
    return nullptr;
}

QDialog* KitScrim::keyHolder(const QWidget* window)
{
    QDialog* over = holding(window);
    while (QDialog* next = over ? holding(over) : nullptr)
        over = next;
    return over;
}

QDialog* KitScrim::holding(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (qsizetype i = holds().size() - 1; i >= 0; --i)
        if (const KitScrim* scrim = holds().at(i); scrim && scrim->behind_ == window)
            return scrim->dialog_;
    return nullptr;
}

void KitScrim::hold(QWidget* behind)
{
    // Held by the toolkit, the window would take no press on its menu bar either.
    dialog_->setWindowModality(Qt::NonModal);
    behind_ = behind;
    auto* scrim = new QWidget(behind);
    scrim->setObjectName(QStringLiteral("alert-scrim"));
    scrim->setAttribute(Qt::WA_StyledBackground);
    QPalette palette = scrim->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 96));
    scrim->setPalette(palette);
    scrim->setAutoFillBackground(true);
    scrim_ = scrim;
    placeScrim();
    scrim->show();
    scrim->raise();
    behind->installEventFilter(this);
    holds().append(this);
    HoldGuard::ensure();
    keys_.take(dialog_, behind);
}

void KitScrim::release()
{
    holds().removeAll(this);
    holds().removeAll(nullptr);
    if (scrim_) {
        scrim_->hide();
        scrim_->deleteLater();
    }
    scrim_ = nullptr;
    QPointer<QWidget> behind = behind_;
    behind_ = nullptr;
    if (!behind)
        return;
    behind->removeEventFilter(this);
    keys_.giveBack(dialog_);
}

void KitScrim::placeScrim()
{
    // The menu bar stays as it is: its menus are open to the user.
    QRect area = behind_->rect();
    if (const auto* main = qobject_cast<const QMainWindow*>(behind_.data());
        main && main->menuWidget() && main->menuWidget()->isVisible())
        area.setTop(main->menuWidget()->geometry().bottom() + 1);
    scrim_->setGeometry(area);
}

bool KitScrim::eventFilter(QObject* watched, QEvent* event)
{
    // The dimming covers the window behind at whatever size it takes meanwhile.
    if (scrim_ && watched == behind_ && event->type() == QEvent::Resize) {
        placeScrim();
        return false;
    }
    if (watched != dialog_)
        return false;
    if (event->type() == QEvent::Show) {
        // A dialog with a field opens with the keyboard in it, unless it gave the keyboard elsewhere.
        if (!dialog_->focusWidget())
            if (QWidget* field = firstField(dialog_))
                field->setFocus(Qt::OtherFocusReason);
        QWidget* behind = dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr;
        if (behind && behind->isVisible() && !behind_ && dialog_->isVisible())
            hold(behind);
    } else if (event->type() == QEvent::Hide) {
        release();
    }
    return false;
}

bool isInsideSheet(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return qobject_cast<const QDialog*>(window) && window->parentWidget();
}

void dismissDialogsOver(QWidget* window)
{
    if (!window)
        return;
    const auto shown = [](const QDialog* dialog) { return dialog->isWindow() && dialog->isVisible(); };
    QSet<const QDialog*> closed;
    for (;;) {
        // One with nothing open over it: an alert goes before the sheet it asks for.
        QDialog* next = nullptr;
        for (QDialog* dialog : window->findChildren<QDialog*>()) {
            if (!shown(dialog) || closed.contains(dialog))
                continue;
            const QList<QDialog*> over = dialog->findChildren<QDialog*>();
            if (std::none_of(over.cbegin(), over.cend(),
                             [&](const QDialog* d) { return shown(d) && !closed.contains(d); })) {
                next = dialog;
                break;
            }
        }
        if (!next)
            return;
        closed.insert(next);
        // done() and not reject(): a sheet's own way out asks before it lets edits go.
        next->done(QDialog::Rejected);
    }
}

KitSheetFit::KitSheetFit(QObject* parent) : QObject(parent)
{
    // From the start, to know where the keyboard was as the press that opens a dialog began.
    HoldGuard::ensure();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

std::optional<QSize> KitSheetFit::room(const QWidget* dialog)
{
    const QWidget* behind = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!behind || !behind->isVisible())
        return std::nullopt;
    return QSize(std::max(160, behind->width() - 2 * Metrics::sheetInset),
                 std::max(120, behind->height() - 2 * Metrics::sheetInset));
}

void KitSheetFit::fit(QDialog* dialog)
{
    const auto space = room(dialog);
    if (!space)
        return;
    const QSize now = dialog->size();
    const QSize fitted(std::min(now.width(), space->width()), std::min(now.height(), space->height()));
    if (fitted != now)
        dialog->resize(fitted);
}

bool KitSheetFit::eventFilter(QObject* watched, QEvent* event)
{
    // Before the dialog's own show handling, which centres it over its window at the size it has.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow())
            fit(dialog);
    }
    return false;
}

} // namespace tessary
