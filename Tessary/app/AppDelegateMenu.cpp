// The menu side of the application delegate.
#include "Tessary/app/AppDelegate.h"

#include "Tessary/app/DesktopAppUpdater.h"
#include "Tessary/app/DesktopQuit.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/navigation/DesktopMenuTarget.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace tessary {

namespace {

// Holds the raw string of a DesktopMenuCommand, which commandOf turns back into the enum value.
const char* const kCommandProperty = "desktopMenuCommand";
// Marks the help and updates items, which carry no command string. canPerform therefore has to
// test the role before it asks commandOf, which would answer nothing for them and leave them
// disabled.
const char* const kRoleProperty = "desktopMenuRole";

// The window whose screens the menu's commands go to: none while a sheet or an alert holds it, whose
// own keys and buttons answer first.
QWidget* keyWindow()
{
    // The result is null as well while the application has no active window, so callers pass a
    // possibly null window on to DesktopMenuTarget::active.
    QWidget* window = QApplication::activeWindow();
    return KitScrim::holding(window) ? nullptr : window;
}

std::optional<DesktopMenuCommand> commandOf(const QAction* action)
{
    const QVariant v = action->property(kCommandProperty);
    // An action without the property yields an invalid QVariant, which ends here instead of being
    // parsed as an empty string.
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return DesktopMenuCommands::fromRawValue(v.toString());
}

} // namespace

void AppDelegate::buildMenu(QMenuBar* menuBar)
{
    // Adds an item, tags it with its command and lists it in menuActions_, from where refreshMenu
    // enables or disables it. The triggered handler copies the action pointer because it runs long
    // after this lambda's references are gone.
    const auto command = [&](QMenu* menu, const QString& title, const QKeySequence& keys, const char* raw) {
        QAction* action = menu->addAction(title);
        action->setShortcut(keys);
        action->setProperty(kCommandProperty, QString::fromLatin1(raw));
        connect(action, &QAction::triggered, this, [this, action] { performDesktopCommand(action); });
        menuActions_.append(action);
        return action;
    };

    QMenu* file = menuBar->addMenu(tr("&File"));
    command(file, tr("Attach File…"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_A), "attach");
    QAction* send = command(file, tr("Send Message"), QKeySequence(Qt::Key_Return), "send");
    // Qt gives the main Return key and the keypad's Enter separate codes. setShortcuts replaces
    // the whole list, so Return is named again here.
    send->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    file->addSeparator();
    quit_ = new DesktopQuit(this);
    // The quit action is not put in menuActions_, so refreshMenu leaves its enabled state alone.
    file->addAction(quit_->action());

    QMenu* edit = menuBar->addMenu(tr("&Edit"));
    command(edit, tr("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), "settings");

    QMenu* view = menuBar->addMenu(tr("&View"));
    command(view, tr("Show Chat"), QKeySequence(Qt::CTRL | Qt::Key_1), "chat");
    command(view, tr("Show Apps"), QKeySequence(Qt::CTRL | Qt::Key_2), "apps");
    command(view, tr("Back to Chat"), QKeySequence(Qt::Key_Escape), "dismiss");
    command(view, tr("Focus Message"), QKeySequence(Qt::CTRL | Qt::Key_L), "focus");
    command(view, tr("Start/Stop Dictation"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D), "dictation");
    command(view, tr("Start Live Call"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_L), "live");

    QMenu* help = menuBar->addMenu(tr("&Help"));
    QAction* helpItem = help->addAction(tr("Quibb Help"));
    helpItem->setShortcut(QKeySequence::HelpContents);
    helpItem->setProperty(kRoleProperty, QStringLiteral("help"));
    connect(helpItem, &QAction::triggered, this, &AppDelegate::showHelp);
    menuActions_.append(helpItem);
    help->addSeparator();
    QAction* about = help->addAction(tr("About Quibb"));
    about->setProperty(kCommandProperty, QStringLiteral("about"));
    connect(about, &QAction::triggered, this, [this, about] { performDesktopCommand(about); });
    menuActions_.append(about);
    QAction* updates = help->addAction(tr("Check for Updates…"));
    updates->setProperty(kRoleProperty, QStringLiteral("updates"));
    connect(updates, &QAction::triggered, this, &AppDelegate::checkForDesktopUpdates);
    menuActions_.append(updates);

    // The updater's plug-in loads when the Help menu first opens, before its item is refreshed.
    connect(help, &QMenu::aboutToShow, this, [] { DesktopAppUpdater::shared().bridge(); });
    // Slots run in the order they were connected. This loop has to stay after the connection
    // above, or the first opening of Help would refresh the updates item before its plug-in was
    // loaded.
    for (QMenu* menu : {file, edit, view, help}) {
        connect(menu, &QMenu::aboutToShow, this, &AppDelegate::refreshMenu);
        // A menu closed without a choice (Escape) leaves the bar as well: the keyboard goes back where it
        // was, and the next Escape goes where it would have gone had the menu never opened.
        connect(menu, &QMenu::aboutToHide, menuBar, [bar = QPointer<QMenuBar>(menuBar)] {
            // aboutToHide comes before the menu is hidden, so the check is queued until the event
            // loop has dealt with whatever follows, such as the next menu opening.
            QMetaObject::invokeMethod(
                bar,
                [bar] {
                    // Moving from File to Edit hides File too, but then Edit is the active popup
                    // and the bar keeps the keyboard. The bar is left when no popup is open and it
                    // still has both the focus and a highlighted title.
                    if (!bar || QApplication::activePopupWidget() || !bar->hasFocus() || !bar->activeAction())
                        return;
                    // QMenuBar leaves its keyboard mode on Escape. sendEvent delivers
                    // synchronously and takes no ownership, so the event can live on the stack.
                    QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(bar, &leave);
                },
                Qt::QueuedConnection);
        });
        // Keeps the title action of each menu so that eventFilter can turn whole menus off and on.
        menus_.append(menu->menuAction());
    }
    // The bar must already sit in its window when this method runs: for a widget without a parent,
    // window() returns the widget itself, and the filter would watch the bar.
    menuWindow_ = menuBar->window();
    menuWindow_->installEventFilter(this);
    connect(DesktopMenuTarget::changes(), &DesktopMenuTargetChanges::changed, this, &AppDelegate::refreshMenu);
    connect(qApp, &QApplication::focusChanged, this, &AppDelegate::refreshMenu);
    refreshMenu();
}

// Qt sends WindowBlocked when a modal dialog takes input from the window and WindowUnblocked when
// it gives it back. The menus follow both, and the event is passed on to the base class rather
// than consumed.
bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == menuWindow_
        && (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)) {
        for (QAction* menu : std::as_const(menus_))
            menu->setEnabled(event->type() == QEvent::WindowUnblocked);
        // The items are worked out again as well, since keyWindow may answer differently once a
        // dialog has come or gone.
        refreshMenu();
    }
    return QObject::eventFilter(watched, event);
}

// Decides whether an item is enabled: updates by the updater, help and the commands by whether a
// target in the key window takes them. An action with neither a known role nor a known command
// stays disabled.
bool AppDelegate::canPerform(const QAction* action) const
{
    const QString role = action->property(kRoleProperty).toString();
    QWidget* key = keyWindow();
    if (role == QStringLiteral("updates")) {
        // Refreshing happens on focus changes too, so this asks for the bridge that is already
        // loaded; bridge(), called when Help opens, is what loads it. Until then the pointer is
        // null and the item is off.
        const QuibbUpdaterBridge* bridge = DesktopAppUpdater::shared().loadedBridge();
        return bridge && bridge->canCheckForUpdates();
    }
    if (role == QStringLiteral("help"))
        return DesktopMenuTarget::active(DesktopMenuCommand::help, key) != nullptr;
    const auto command = commandOf(action);
    if (!command)
        return false;
    DesktopMenuTarget* target = DesktopMenuTarget::active(*command, key);
    if (!target)
        return false;
    // Return finishes an input-method composition instead of sending.
    return !(*command == DesktopMenuCommand::send && DesktopMenuTarget::hasMarkedText(target->window()));
}

// A disabled QAction does not fire its shortcut. That matters for plain keys such as Return and
// Escape, which go to the focused widget while their items are off.
void AppDelegate::refreshMenu()
{
    for (QAction* action : std::as_const(menuActions_))
        action->setEnabled(canPerform(action));
}

void AppDelegate::performDesktopCommand(const QAction* action)
{
    const auto command = commandOf(action);
    // Checked again at the moment of use, because the target or a composition may have changed
    // since the last refresh.
    if (!command || !canPerform(action))
        return;
    if (DesktopMenuTarget* target = DesktopMenuTarget::active(*command, keyWindow()))
        target->perform(*command);
}

void AppDelegate::showHelp()
{
    // With no target for help in the key window, nothing happens.
    if (DesktopMenuTarget* target = DesktopMenuTarget::active(DesktopMenuCommand::help, keyWindow()))
        target->perform(DesktopMenuCommand::help);
}

void AppDelegate::checkForDesktopUpdates()
{
    // Uses bridge() rather than loadedBridge(), so the request does not depend on the plug-in
    // having been loaded before; a null bridge ends it quietly.
    if (QuibbUpdaterBridge* bridge = DesktopAppUpdater::shared().bridge())
        bridge->checkForUpdates();
}

} // namespace tessary
