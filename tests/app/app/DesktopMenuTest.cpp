#include "Tessary/ui/navigation/DesktopMenuCommand.h"
#include "Tessary/ui/navigation/DesktopMenuTarget.h"
#include "Tessary/app/DesktopWindowHost.h"

#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tessary;

TEST(DesktopMenuCommand, RawValuesRoundTripExactly)
{
    for (const auto& [command, name] : DesktopMenuCommands::all) {
        EXPECT_EQ(DesktopMenuCommands::rawValue(command), QString::fromLatin1(name));
        EXPECT_EQ(DesktopMenuCommands::fromRawValue(QString::fromLatin1(name)), command);
    }
    EXPECT_FALSE(DesktopMenuCommands::fromRawValue("Settings"));
    EXPECT_FALSE(DesktopMenuCommands::fromRawValue(""));
    EXPECT_FALSE(DesktopMenuCommands::fromRawValue("quit"));
}

TEST(DesktopMenuTarget, OnlyATargetInTheKeyWindowThatEnablesTheCommandIsFound)
{
    QWidget keyWindow;
    QWidget otherWindow;
    auto* target = new DesktopMenuTarget(&keyWindow);
    auto* elsewhere = new DesktopMenuTarget(&otherWindow);
    target->setEnabledCommands({DesktopMenuCommand::chat, DesktopMenuCommand::about});
    elsewhere->setEnabledCommands({DesktopMenuCommand::send});
    DesktopMenuCommand received = DesktopMenuCommand::help;
    target->setPerform([&](DesktopMenuCommand c) { received = c; });

    EXPECT_EQ(DesktopMenuTarget::active(DesktopMenuCommand::chat, &keyWindow), target);
    EXPECT_EQ(DesktopMenuTarget::active(DesktopMenuCommand::send, &keyWindow), nullptr);
    EXPECT_EQ(DesktopMenuTarget::active(DesktopMenuCommand::chat, nullptr), nullptr);
    EXPECT_EQ(DesktopMenuTarget::active(DesktopMenuCommand::send, &otherWindow), elsewhere);
    DesktopMenuTarget::active(DesktopMenuCommand::about, &keyWindow)->perform(DesktopMenuCommand::about);
    EXPECT_EQ(received, DesktopMenuCommand::about);

    delete elsewhere;
    EXPECT_FALSE(DesktopMenuTarget::registry().contains(elsewhere));
    EXPECT_TRUE(DesktopMenuTarget::registry().contains(target));
}

TEST(DesktopWindowHost, SavedSizesWithinBoundsAreRestoredAndScreenFillingOnesNotSaved)
{
    EXPECT_EQ(DesktopWindowHost::restorableSize(1280, 800), QSize(1280, 800));
    EXPECT_EQ(DesktopWindowHost::restorableSize(640, 500), QSize(640, 500));
    EXPECT_EQ(DesktopWindowHost::restorableSize(8192, 8192), QSize(8192, 8192));
    EXPECT_FALSE(DesktopWindowHost::restorableSize(600, 900));
    EXPECT_FALSE(DesktopWindowHost::restorableSize(9000, 700));
    EXPECT_FALSE(DesktopWindowHost::restorableSize(0, 0));

    const QSize screen(1920, 1080);
    EXPECT_TRUE(DesktopWindowHost::shouldSave({1280, 800}, screen));
    EXPECT_FALSE(DesktopWindowHost::shouldSave({1920, 1080}, screen));
    EXPECT_TRUE(DesktopWindowHost::shouldSave({1920, 900}, screen));
    EXPECT_FALSE(DesktopWindowHost::shouldSave({639, 800}, screen));
    EXPECT_FALSE(DesktopWindowHost::shouldSave({800, 499}, screen));
}

TEST(DesktopWindowHost, TheWindowOpensWithinTheScreensRoomForWindows)
{
    const struct {
        std::optional<QSize> saved;
        QSize available;
        QSize opens;
    } cases[] = {
        {std::nullopt, {1920, 1050}, {1280, 700}},
        {std::nullopt, {1200, 900}, {800, 600}},
        {std::nullopt, {800, 570}, {640, 500}},
        {QSize(1280, 800), {1920, 1050}, {1280, 800}},
        {QSize(1280, 800), {1024, 740}, {1024, 740}},
        {std::nullopt, {600, 400}, {640, 500}}, // below the minimum the pages scroll instead
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopWindowHost::openingSize(c.saved, c.available), c.opens)
            << c.available.width() << "x" << c.available.height();

    // Centred in the room for windows, whose top left need not be the screen's.
    EXPECT_EQ(DesktopWindowHost::openingGeometry(std::nullopt, QRect(0, 30, 1920, 1050)), QRect(320, 205, 1280, 700));
    EXPECT_EQ(DesktopWindowHost::openingGeometry(QSize(1000, 700), QRect(0, 0, 1920, 1080)),
              QRect(460, 190, 1000, 700));
    EXPECT_EQ(DesktopWindowHost::openingGeometry(std::nullopt, QRect(0, 30, 600, 400)), QRect(0, 30, 640, 500));

    // A real window on this screen: no saved size, two thirds of the screen's room, centred.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    QWidget window;
    DesktopWindowHost host(&window, &settings);
    const QSize room = window.screen()->availableSize();
    EXPECT_EQ(window.geometry(),
              DesktopWindowHost::openingGeometry(std::nullopt, window.screen()->availableGeometry()));
    EXPECT_LE(window.width(), std::max(room.width(), int(DesktopWindowHost::minimumWidth)));
    EXPECT_LE(window.height(), std::max(room.height(), int(DesktopWindowHost::minimumHeight)));
}

#include "Tessary/app/AppDelegate.h"
#include "Tessary/app/DesktopAppUpdater.h"
#include "Tessary/platform/PluginFolder.h"
#include "Tessary/ui/kit/KitSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
QAction* findAction(QMenuBar* bar, const QString& title)
{
    for (QAction* menu : bar->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text() == title)
                return a;
    return nullptr;
}
} // namespace

TEST(DesktopMenuBar, ItemsFollowTheTargetsOfTheActiveWindow)
{
    QMainWindow window;
    AppDelegate delegate({}, {});
    delegate.buildMenu(window.menuBar());
    auto* target = new DesktopMenuTarget(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform does not activate windows";

    QAction* settings = findAction(window.menuBar(), "Settings…");
    QAction* back = findAction(window.menuBar(), "Back to Chat");
    QAction* updates = findAction(window.menuBar(), "Check for Updates…");
    ASSERT_TRUE(settings && back && updates);
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(back->shortcut(), QKeySequence(Qt::Key_Escape));

    DesktopMenuCommand received = DesktopMenuCommand::help;
    target->setPerform([&](DesktopMenuCommand c) { received = c; });
    target->setEnabledCommands({DesktopMenuCommand::settings});
    EXPECT_TRUE(settings->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(updates->isEnabled()); // no updater plug-in loaded
    settings->trigger();
    EXPECT_EQ(received, DesktopMenuCommand::settings);

    target->setEnabledCommands({});
    EXPECT_FALSE(settings->isEnabled());
}

// A dialog the toolkit holds the window for (a message box) keeps every menu of its bar from opening: they
// show disabled, each alike, and come back when it closes. The kit's sheets leave the bar open to the user.
TEST(DesktopMenuBar, EveryMenuShowsDisabledWhileASheetHoldsTheWindow)
{
    QMainWindow window;
    AppDelegate delegate({}, {});
    delegate.buildMenu(window.menuBar());
    window.show();
    const auto enabledMenus = [&] {
        QStringList out;
        for (QAction* menu : window.menuBar()->actions())
            if (menu->isEnabled())
                out << menu->text();
        return out;
    };
    const QStringList all{"&File", "&Edit", "&View", "&Help"};
    ASSERT_EQ(enabledMenus(), all);
    for (const bool windowModal : {true, false}) {
        QDialog sheet(&window);
        if (windowModal)
            sheet.open();
        else
            sheet.setModal(true), sheet.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(enabledMenus(), QStringList()) << windowModal;
        sheet.close();
        QCoreApplication::processEvents();
        EXPECT_EQ(enabledMenus(), all) << windowModal;
    }
    // A window of its own that holds nothing leaves the menus as they are.
    QDialog beside(&window);
    beside.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(enabledMenus(), all);
    beside.close();
    KitSheet sheet(&window);
    sheet.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(enabledMenus(), all) << "a sheet of the kit";
}

TEST(DesktopMenuBar, TheHelpMenuLoadsTheUpdaterBeforeItsItemShows)
{
    PluginFolder::setOverride(QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/good"));
    QMainWindow window;
    AppDelegate delegate({}, {});
    delegate.buildMenu(window.menuBar());
    delegate.finishLaunching();
    QAction* updates = findAction(window.menuBar(), "Check for Updates…");
    ASSERT_NE(updates, nullptr);
    // Launch starts the updater without loading it: the item waits for its menu.
    EXPECT_EQ(DesktopAppUpdater::shared().loadedBridge(), nullptr);
    EXPECT_FALSE(updates->isEnabled());

    QMenu* help = window.menuBar()->actions().last()->menu();
    ASSERT_TRUE(help && help->actions().contains(updates));
    emit help->aboutToShow();
    auto* plugin = dynamic_cast<QObject*>(DesktopAppUpdater::shared().loadedBridge());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->property("started").toInt(), 1);
    EXPECT_TRUE(updates->isEnabled());
    updates->trigger();
    EXPECT_EQ(plugin->property("checks").toInt(), 1);
    PluginFolder::setOverride({});
}

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "tests/app/api/APIClientFixture.h"

#include <QPointer>
#include <QTest>

namespace {

// A dialog whose way out asks before it throws edits away, as the editors' sheets do.
template <class Dialog>
class Editing : public Dialog {
public:
    using Dialog::Dialog;
    bool edited = true;

    void reject() override
    {
        if (!edited) {
            Dialog::reject();
            return;
        }
        auto* alert = new KitAlert(QStringLiteral("Discard unsaved changes?"), QString(), this);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        QAbstractButton* discard = alert->addButton(QStringLiteral("Discard changes"), KitAlert::Role::destructive);
        alert->addButton(QStringLiteral("Keep editing"), KitAlert::Role::cancel);
        QObject::connect(alert, &KitAlert::buttonClicked, this, [this, discard](QAbstractButton* clicked) {
            if (clicked == discard) {
                edited = false;
                Dialog::reject();
            }
        });
        alert->open();
    }
};

using EditingSheet = Editing<KitSheet>;

KitAlert* shownAlert(QWidget* over)
{
    for (KitAlert* alert : over->findChildren<KitAlert*>())
        if (alert->isVisible())
            return alert;
    return nullptr;
}

QAbstractButton* alertButton(KitAlert* alert, const QString& title)
{
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

// The test's process outlives the windows it closes.
struct OutlivesItsWindows {
    OutlivesItsWindows() { QApplication::setQuitOnLastWindowClosed(false); }
    ~OutlivesItsWindows() { QApplication::setQuitOnLastWindowClosed(true); }
};

// A window with the application's menus, shown.
struct MenuWindow {
    MenuWindow()
    {
        window.setCentralWidget(new QWidget);
        delegate.buildMenu(window.menuBar());
        window.resize(800, 600);
        window.show();
    }

    QMainWindow window;
    AppDelegate delegate{{}, {}};
};

// As the desktop hands them over: to the window that has the keyboard. A window a sheet holds has it only
// for as long as it takes the sheet to take it back.
void pressQuit(QWidget* in)
{
    in->window()->activateWindow();
    if (KitScrim::holding(in->window()))
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }));
    else
        EXPECT_TRUE(QTest::qWaitForWindowActive(in->window()));
    QTest::keyClick(in, Qt::Key_Q, Qt::ControlModifier);
}

} // namespace

// Quit closes what is open the way the user would, sheets first, each by its own way out, and then the
// window: a sheet with unsaved changes asks and stays; keeping it ends the quit, letting its changes go
// goes on to close the window. The keys work in the sheet and in the window it holds.
TEST(DesktopQuit, SheetsCloseByTheirOwnRulesAndThenTheWindow)
{
    const OutlivesItsWindows outlives;
    for (const bool inTheWindow : {false, true}) {
        SCOPED_TRACE(inTheWindow ? "the keys pressed in the window behind" : "the keys pressed in the sheet");
        MenuWindow shown;
        QMainWindow& window = shown.window;
        QWidget* behind = window.centralWidget();

        // Nothing unsaved: the sheet and the window close at once.
        QPointer<KitSheet> plain = new KitSheet(&window);
        plain->open();
        pressQuit(inTheWindow ? behind : plain.data());
        ASSERT_TRUE(test::processEventsUntil([&] { return !window.isVisible(); }));
        EXPECT_FALSE(plain->isVisible());

        // Unsaved changes: the sheet asks first and stays, and so does the window.
        window.show();
        auto* editor = new EditingSheet(&window);
        editor->open();
        pressQuit(inTheWindow ? behind : editor);
        ASSERT_TRUE(test::processEventsUntil([&] { return shownAlert(editor) != nullptr; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(window.isVisible());
        pressQuit(shownAlert(editor));
        QCoreApplication::processEvents();
        ASSERT_TRUE(shownAlert(editor)) << "a second Quit leaves the question open";
        QTest::mouseClick(alertButton(shownAlert(editor), QStringLiteral("Keep editing")), Qt::LeftButton);
        ASSERT_TRUE(test::processEventsUntil([&] { return !shownAlert(editor); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor->isVisible());
        // Kept: closing the sheet later by its own way (a save) does not quit.
        editor->accept();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.isVisible()) << "the quit ended when the sheet was kept";

        // Asked again, and Quit pressed once more while it asks: the question stays as it is, and letting the
        // changes go goes on with the quit as after one press, and the window closes.
        auto* again = new EditingSheet(&window);
        again->open();
        pressQuit(inTheWindow ? behind : again);
        ASSERT_TRUE(test::processEventsUntil([&] { return shownAlert(again) != nullptr; }));
        KitAlert* asked = shownAlert(again);
        pressQuit(inTheWindow ? behind : asked);
        QCoreApplication::processEvents();
        ASSERT_EQ(shownAlert(again), asked);
        EXPECT_EQ(again->findChildren<KitAlert*>().size(), 1);
        QTest::mouseClick(alertButton(asked, QStringLiteral("Discard changes")), Qt::LeftButton);
        ASSERT_TRUE(test::processEventsUntil([&] { return !window.isVisible(); }));
        EXPECT_FALSE(again->isVisible());
    }
}

// A kit alert over a window the toolkit holds modal, an editor of its own asking before it lets its edits go:
// Quit answers the alert first, as its cancel, and then closes the editor by its own way out, which asks
// again. One question asks, and letting the changes go ends the quit.
TEST(DesktopQuit, AKitAlertOverAToolkitModalWindowIsAnsweredFirst)
{
    const OutlivesItsWindows outlives;
    MenuWindow shown;
    QMainWindow& window = shown.window;
    auto* editor = new Editing<QDialog>(&window);
    editor->setModal(true);
    editor->resize(400, 300);
    editor->show();
    ASSERT_EQ(QApplication::activeModalWidget(), editor);
    editor->reject();
    const QPointer<KitAlert> first = shownAlert(editor);
    ASSERT_TRUE(first);
    bool answered = false;
    QObject::connect(first, &QDialog::rejected, first, [&] { answered = true; });

    pressQuit(first);
    ASSERT_TRUE(test::processEventsUntil([&] { return !first || !first->isVisible(); }));
    EXPECT_TRUE(answered) << "the alert is answered by its cancel";
    QList<KitAlert*> asking;
    for (KitAlert* alert : editor->findChildren<KitAlert*>())
        if (alert->isVisible())
            asking << alert;
    ASSERT_EQ(asking.size(), 1) << "the editor's close asks once";
    EXPECT_TRUE(editor->isVisible());
    QTest::mouseClick(alertButton(asking.front(), QStringLiteral("Discard changes")), Qt::LeftButton);
    EXPECT_TRUE(test::processEventsUntil([&] { return !window.isVisible(); }));
}

// Another window of the application goes while a sheet's question holds the quit: the quit still waits on
// the question, and letting the changes go closes the window.
TEST(DesktopQuit, AnotherWindowHiddenWhileTheQuestionAsksLeavesTheQuitWaiting)
{
    const OutlivesItsWindows outlives;
    MenuWindow shown;
    QMainWindow& window = shown.window;
    QWidget beside;
    beside.resize(200, 100);
    beside.show();
    auto* editor = new EditingSheet(&window);
    editor->open();
    pressQuit(editor);
    ASSERT_TRUE(test::processEventsUntil([&] { return shownAlert(editor) != nullptr; }));
    beside.hide();
    // Once the hide is over, as the quit looks at what is left.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    KitAlert* asked = shownAlert(editor);
    ASSERT_TRUE(asked);
    QTest::mouseClick(alertButton(asked, QStringLiteral("Discard changes")), Qt::LeftButton);
    EXPECT_TRUE(test::processEventsUntil([&] { return !window.isVisible(); }));
}

// The window behind a sheet has the keys for a moment (a press on it, or the desktop handing them over):
// a command its screen enables shows disabled, and triggered from the menu or by its keys reaches nothing
// under the sheet. Once the sheet is gone the command acts.
TEST(DesktopMenuBar, AScreensCommandUnderASheetIsDisabledAndReachesNothing)
{
    MenuWindow shown;
    QMainWindow& window = shown.window;
    auto* target = new DesktopMenuTarget(window.centralWidget());
    int performed = 0;
    target->setPerform([&](DesktopMenuCommand) { ++performed; });
    target->setEnabledCommands({DesktopMenuCommand::settings});
    QAction* settings = findAction(window.menuBar(), "Settings…");
    ASSERT_TRUE(settings);
    QMenu* edit = nullptr;
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu()->actions().contains(settings))
            edit = menu->menu();
    ASSERT_TRUE(edit);

    KitSheet sheet(&window);
    sheet.open();
    ASSERT_TRUE(test::processEventsUntil([&] { return QApplication::activeWindow() == &sheet; }));
    QApplication::setActiveWindow(&window);
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform does not activate windows";
    emit edit->aboutToShow();
    EXPECT_FALSE(settings->isEnabled());
    settings->trigger();
    QTest::keyClick(window.centralWidget(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(performed, 0);

    sheet.reject();
    ASSERT_TRUE(test::processEventsUntil([&] { return QApplication::activeWindow() == &window; }));
    emit edit->aboutToShow();
    EXPECT_TRUE(settings->isEnabled());
    settings->trigger();
    EXPECT_EQ(performed, 1);
}

#include "Tessary/features/launcher/NativeMiniAppModal.h"
#include "Tessary/features/launcher/ui/NativeMiniAppHost.h"
#include "Tessary/ui/kit/MiniDesignExitProtection.h"
#include "Tessary/ui/miniapp/NativeMiniAppSessions.h"

#include <QLineEdit>

namespace {

// A mini app over the window's chat, as the content view hosts it: its page an editor that marks itself
// in the mini app's guard.
struct MiniAppOverTheWindow {
    explicit MiniAppOverTheWindow(bool loaded)
    {
        window.setCentralWidget(new QWidget);
        delegate.buildMenu(window.menuBar());
        host = new NativeMiniAppHost(
            &sessions,
            [](NativeMiniAppSession* session, QWidget* parent) {
                return new NativeMiniAppModalView(
                    session, [](QWidget* at) { return new QLineEdit(at); }, {}, parent);
            },
            window.centralWidget());
        session = sessions.session(NativeConnectorDestination::feature(QStringLiteral("assistant")), QString());
        present();
        if (loaded)
            session->record(MiniAppLoadVisit::Outcome::ready);
        window.resize(800, 600);
        host->resize(800, 600);
        window.show();
    }
    // Each presentation gets a close of its own, as the root gives it.
    void present()
    {
        sessions.present(session);
        session->setClose([this](bool discard) { sessions.close(session, discard); });
    }
    NativeMiniAppModalView* miniApp() const { return qobject_cast<NativeMiniAppModalView*>(host->presentedContent()); }
    void mark(bool dirty, bool busy) { miniApp()->exitProtection()->update(QStringLiteral("assistant"), dirty, busy); }
    QAction* quitItem() const
    {
        for (const QMenu* menu : window.menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == u"Quit")
                    return action;
        return nullptr;
    }
    KitAlert* question() const { return miniApp() ? miniApp()->discardQuestion() : nullptr; }
    void answer(const QString& title)
    {
        for (QAbstractButton* button : question()->buttons())
            if (button->text() == title)
                QTest::mouseClick(button, Qt::LeftButton);
    }

    QMainWindow window;
    AppDelegate delegate{{}, {}};
    NativeMiniAppSessions sessions;
    NativeMiniAppHost* host = nullptr;
    NativeMiniAppSession* session = nullptr;
};

// An editor whose mark in the guard goes with it.
class ReleasesAsItGoes : public QWidget {
public:
    ReleasesAsItGoes(MiniDesignExitProtection* guard, QWidget* parent) : QWidget(parent), guard_(guard) { }
    ~ReleasesAsItGoes() override
    {
        if (guard_)
            guard_->release(QStringLiteral("assistant"));
    }

private:
    QPointer<MiniDesignExitProtection> guard_;
};

} // namespace

// Over a mini app Quit keeps the rules of the mini app's own close: with its editors' changes unsaved it asks
// the close's question, whose "Keep editing" ends the quit and "Discard changes" goes on with it; while one
// saves, Quit is disabled and does nothing; with nothing to lose, or over the launch screen, it quits at once.
TEST(DesktopQuit, AMiniAppsUnsavedChangesAskAsItsCloseDoes)
{
    const OutlivesItsWindows outlives;
    const auto closesAtOnce = [](MiniAppOverTheWindow& over) {
        pressQuit(over.window.centralWidget());
        EXPECT_FALSE(over.question());
        return test::processEventsUntil([&] { return !over.window.isVisible(); });
    };

    {
        SCOPED_TRACE("nothing unsaved");
        MiniAppOverTheWindow over(true);
        over.mark(false, false);
        EXPECT_TRUE(closesAtOnce(over));
    }
    {
        SCOPED_TRACE("over the launch screen, whose close never asks");
        MiniAppOverTheWindow over(false);
        over.mark(true, false);
        EXPECT_TRUE(closesAtOnce(over));
    }
    {
        SCOPED_TRACE("unsaved changes");
        MiniAppOverTheWindow over(true);
        over.mark(true, false);
        pressQuit(over.window.centralWidget());
        ASSERT_TRUE(test::processEventsUntil([&] { return over.question() && over.question()->isVisible(); }));
        EXPECT_EQ(over.question()->text(), u"Discard unsaved changes?");
        QStringList choices;
        for (QAbstractButton* button : over.question()->buttons())
            choices << button->text();
        choices.sort();
        EXPECT_EQ(choices, (QStringList{"Discard changes", "Keep editing"}));
        EXPECT_TRUE(over.window.isVisible());
        pressQuit(over.question());
        QCoreApplication::processEvents();
        ASSERT_TRUE(over.question()) << "a second Quit leaves the question open";

        over.answer(QStringLiteral("Keep editing"));
        ASSERT_TRUE(test::processEventsUntil([&] { return !over.question(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(over.window.isVisible());
        EXPECT_TRUE(over.session->isPresented());
        EXPECT_TRUE(over.miniApp()->exitProtection()->hasUnsavedChanges()) << "the edits are kept";
        // Kept: the mini app closing later, its changes saved, does not quit.
        over.mark(false, false);
        over.miniApp()->closeButton()->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(over.session->isPresented());
        EXPECT_TRUE(over.window.isVisible()) << "the quit ended when the changes were kept";

        // Asked again, and Quit pressed once more while it asks: the changes let go, they go with the mini app,
        // and the window closes, as after one press.
        over.present();
        over.mark(true, false);
        pressQuit(over.window.centralWidget());
        ASSERT_TRUE(test::processEventsUntil([&] { return over.question() != nullptr; }));
        KitAlert* asked = over.question();
        pressQuit(over.window.centralWidget());
        QCoreApplication::processEvents();
        ASSERT_EQ(over.question(), asked);
        over.answer(QStringLiteral("Discard changes"));
        ASSERT_TRUE(test::processEventsUntil([&] { return !over.window.isVisible(); }));
        EXPECT_TRUE(over.sessions.resident().isEmpty());
    }
    {
        SCOPED_TRACE("a save running");
        MiniAppOverTheWindow over(true);
        over.mark(true, true);
        EXPECT_TRUE(test::processEventsUntil([&] { return !over.quitItem()->isEnabled(); }));
        pressQuit(over.window.centralWidget());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(over.window.isVisible());
        EXPECT_FALSE(over.question());
        // Saved: nothing is left to lose.
        over.mark(false, false);
        EXPECT_TRUE(test::processEventsUntil([&] { return over.quitItem()->isEnabled(); }));
        EXPECT_TRUE(closesAtOnce(over));
    }
    {
        // Quit comes before the item has been greyed for the save: the quit waits for it all the same.
        SCOPED_TRACE("a save starting in the same turn as the Quit");
        MiniAppOverTheWindow over(true);
        over.mark(true, false);
        over.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&over.window));
        ASSERT_TRUE(test::processEventsUntil([&] { return over.quitItem()->isEnabled(); }));
        over.mark(true, true);
        QTest::keyClick(over.window.centralWidget(), Qt::Key_Q, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(over.window.isVisible());
        EXPECT_FALSE(over.question());
    }
    {
        SCOPED_TRACE("an editor that lets its mark go as its page is taken down");
        MiniAppOverTheWindow over(true);
        over.mark(false, true);
        ASSERT_TRUE(test::processEventsUntil([&] { return !over.quitItem()->isEnabled(); }));
        // The page's children go one by one, the editor first: the tree is half gone as the mark goes.
        auto* page = new QWidget(over.miniApp());
        new ReleasesAsItGoes(over.miniApp()->exitProtection(), page);
        new QWidget(page);
        delete page;
        EXPECT_TRUE(test::processEventsUntil([&] { return over.quitItem()->isEnabled(); }));
    }
}

// The mini app's question opens with "Keep editing" holding the keyboard, so Space pressed on reflex keeps
// the edits. Escape keeps them too and the question goes; each close after it asks again, the mini app's
// own and Quit alike.
TEST(DesktopQuit, TheQuestionsKeysKeepTheEditsAndEachCloseAfterAsksAgain)
{
    const OutlivesItsWindows outlives;
    MiniAppOverTheWindow over(true);
    over.mark(true, false);
    // The control of the question that has the keyboard, once the question has it.
    const auto keyHolder = [&]() -> QAbstractButton* {
        QAbstractButton* holder = nullptr;
        test::processEventsUntil([&] {
            holder = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            return holder && over.question() && holder->window() == over.question();
        });
        return holder && holder->window() == over.question() ? holder : nullptr;
    };
    const auto kept = [&] {
        EXPECT_TRUE(over.window.isVisible());
        EXPECT_TRUE(over.session->isPresented());
        EXPECT_TRUE(over.miniApp()->exitProtection()->hasUnsavedChanges()) << "the edits are kept";
    };

    pressQuit(over.window.centralWidget());
    QAbstractButton* holder = keyHolder();
    ASSERT_TRUE(holder) << "the question has no keyboard";
    ASSERT_EQ(holder->text().toStdString(), "Keep editing");
    QTest::keyClick(holder, Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil([&] { return !over.question(); }));
    kept();

    for (const bool byQuit : {false, true}) {
        SCOPED_TRACE(byQuit ? "then Quit" : "the mini app's close");
        if (byQuit)
            pressQuit(over.window.centralWidget());
        else
            over.miniApp()->closeButton()->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return over.question() && over.question()->isVisible(); }))
            << "the close asks again";
        const QPointer<KitAlert> question = over.question();
        ASSERT_TRUE(keyHolder());
        QTest::keyClick(keyHolder(), Qt::Key_Escape);
        ASSERT_TRUE(test::processEventsUntil([&] { return !question || !question->isVisible(); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(over.miniApp()->modal()->showDiscard()) << "the question is gone";
        kept();
    }
}

// A menu of the bar closed with Escape takes nothing with it: the keyboard is back where it was, the bar
// keeps no hold of the keys, and the next Escape goes where it would have gone had the menu never opened.
TEST(DesktopMenuBar, AMenuClosedWithEscapeLeavesTheKeysWhereTheyWere)
{
    QMainWindow window;
    auto* field = new QLineEdit;
    window.setCentralWidget(field);
    AppDelegate delegate({}, {});
    delegate.buildMenu(window.menuBar());
    int escapes = 0;
    auto* target = new DesktopMenuTarget(&window);
    target->setEnabledCommands({DesktopMenuCommand::dismiss});
    target->setPerform([&](DesktopMenuCommand c) { escapes += c == DesktopMenuCommand::dismiss; });
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        GTEST_SKIP() << "the platform does not activate windows";
    field->setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return field->hasFocus(); }));

    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->actions().first()->menu();
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "opened with Alt+F" : "opened with the pointer");
        if (byKeyboard)
            QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::AltModifier);
        else
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        ASSERT_TRUE(test::processEventsUntil([&] { return file->isVisible(); }));
        QTest::keyClick(file, Qt::Key_Escape);
        ASSERT_TRUE(test::processEventsUntil([&] {
            return !file->isVisible() && window.focusWidget() == field && !bar->activeAction();
        })) << (window.focusWidget() ? window.focusWidget()->metaObject()->className() : "nothing");
        // The desktop gives the window its keyboard back from the menu's own (the offscreen platform does not).
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // As the window system delivers it: to the window, which hands it to the focus and the shortcuts.
        const int before = escapes;
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(test::processEventsUntil([&] { return escapes == before + 1; })) << "\"Back to Chat\"";
    }
}
