/*
 * Checks how menu commands are named, how a command finds its target in a window, which window
 * sizes are kept, and how the real menu bar follows the active window. A target registers itself
 * and lists the commands it enables; lookup goes by window and command, and perform passes the
 * command to the target's callback. The menu bar test joins these pieces through AppDelegate and
 * needs a platform that can activate windows.
 */
#include "Tessary/shell/MacMenuCommand.h"
#include "Tessary/shell/MacMenuTarget.h"
#include "Tessary/shell/MacWindowHost.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tessary;

TEST(MacMenuCommand, RawValuesRoundTripExactly)
{
    // Walks the whole table, so a new command is covered as soon as it is listed there.
    for (const auto& [command, name] : MacMenuCommands::all) {
        EXPECT_EQ(MacMenuCommands::rawValue(command), QString::fromLatin1(name));
        EXPECT_EQ(MacMenuCommands::fromRawValue(QString::fromLatin1(name)), command);
    }
    // Unknown text gives an empty result instead of some default command.
    EXPECT_FALSE(MacMenuCommands::fromRawValue("Settings"));
    EXPECT_FALSE(MacMenuCommands::fromRawValue(""));
    EXPECT_FALSE(MacMenuCommands::fromRawValue("quit"));
}

TEST(MacMenuTarget, OnlyATargetInTheKeyWindowThatEnablesTheCommandIsFound)
{
    QWidget keyWindow;
    QWidget otherWindow;
    auto* target = new MacMenuTarget(&keyWindow);
    auto* elsewhere = new MacMenuTarget(&otherWindow);
    target->setEnabledCommands({MacMenuCommand::chat, MacMenuCommand::about});
    elsewhere->setEnabledCommands({MacMenuCommand::send});
    // Starts with a command that is not performed here, so the final comparison can only hold if
    // the callback ran.
    MacMenuCommand received = MacMenuCommand::help;
    target->setPerform([&](MacMenuCommand c) { received = c; });

    EXPECT_EQ(MacMenuTarget::active(MacMenuCommand::chat, &keyWindow), target);
    // The command is enabled in the other window, yet that does not count for this one.
    EXPECT_EQ(MacMenuTarget::active(MacMenuCommand::send, &keyWindow), nullptr);
    EXPECT_EQ(MacMenuTarget::active(MacMenuCommand::chat, nullptr), nullptr);
    EXPECT_EQ(MacMenuTarget::active(MacMenuCommand::send, &otherWindow), elsewhere);
    MacMenuTarget::active(MacMenuCommand::about, &keyWindow)->perform(MacMenuCommand::about);
    EXPECT_EQ(received, MacMenuCommand::about);

    delete elsewhere;
    // A deleted target must leave the registry, or a later lookup could return a dangling pointer.
    EXPECT_FALSE(MacMenuTarget::registry().contains(elsewhere));
    EXPECT_TRUE(MacMenuTarget::registry().contains(target));
}

TEST(MacWindowHost, SavedSizesWithinBoundsAreRestoredAndScreenFillingOnesNotSaved)
{
    // Both ends are included: 640 x 500 is the smallest size accepted and 8192 the longest side.
    // One side out of range is enough to reject the pair, as with 600 x 900 and 9000 x 700.
    EXPECT_EQ(MacWindowHost::restorableSize(1280, 800), QSize(1280, 800));
    EXPECT_EQ(MacWindowHost::restorableSize(640, 500), QSize(640, 500));
    EXPECT_EQ(MacWindowHost::restorableSize(8192, 8192), QSize(8192, 8192));
    EXPECT_FALSE(MacWindowHost::restorableSize(600, 900));
    EXPECT_FALSE(MacWindowHost::restorableSize(9000, 700));
    EXPECT_FALSE(MacWindowHost::restorableSize(0, 0));

    const QSize screen(1920, 1080);
    EXPECT_TRUE(MacWindowHost::shouldSave({1280, 800}, screen));
    // Only a window that fills the screen in both directions is left out; full width with a height
    // of 900 is still saved.
    EXPECT_FALSE(MacWindowHost::shouldSave({1920, 1080}, screen));
    EXPECT_TRUE(MacWindowHost::shouldSave({1920, 900}, screen));
    // One pixel under the minimum in either direction, which could not be restored later anyway.
    EXPECT_FALSE(MacWindowHost::shouldSave({639, 800}, screen));
    EXPECT_FALSE(MacWindowHost::shouldSave({800, 499}, screen));
}

#include "Tessary/shell/AppDelegate.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
// Looks one level below the bar and returns the first exact match, so the text must include the
// ellipsis character. Each entry of the bar needs a submenu, since it is used without a check.
QAction* findAction(QMenuBar* bar, const QString& title)
{
    for (QAction* menu : bar->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text() == title)
                return a;
    return nullptr;
}
} // namespace

TEST(MacMenuBar, ItemsFollowTheTargetsOfTheActiveWindow)
{
    QMainWindow window;
    AppDelegate delegate({}, {});
    delegate.buildMenu(window.menuBar());
    // Created after the menu was built, so the items have to look up their target later and cannot
    // hold on to one from the start.
    auto* target = new MacMenuTarget(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    // The items depend on the active window, so without activation the checks below would say
    // nothing.
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform does not activate windows";

    QAction* settings = findAction(window.menuBar(), "Settings…");
    QAction* back = findAction(window.menuBar(), "Back to Chat");
    QAction* updates = findAction(window.menuBar(), "Check for Updates…");
    ASSERT_TRUE(settings && back && updates);
    // On macOS, Qt maps CTRL to the Command key, so this stands for Command and comma there.
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(back->shortcut(), QKeySequence(Qt::Key_Escape));

    MacMenuCommand received = MacMenuCommand::help;
    target->setPerform([&](MacMenuCommand c) { received = c; });
    target->setEnabledCommands({MacMenuCommand::settings});
    EXPECT_TRUE(settings->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(updates->isEnabled()); // no updater plug-in loaded
    // Qt ignores a trigger on a disabled action, so the callback also confirms that the item was
    // enabled.
    settings->trigger();
    EXPECT_EQ(received, MacMenuCommand::settings);

    // The item follows when the target withdraws its commands, with the window still active.
    target->setEnabledCommands({});
    EXPECT_FALSE(settings->isEnabled());
}
