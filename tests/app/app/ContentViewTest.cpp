/*
 * Tests navigation from the inside out: the page stack, the modal that shows a mini app, the host
 * that keeps mini app sessions, then the whole ContentView, and last the same root in a window
 * with a menu and real key presses. Destinations become sessions, the host shows the content of
 * the presented one, and closing either keeps the session resident or discards it. Tests change
 * the model, a widget or the menu and check that the others follow, calling settle() where the
 * effect arrives through the event loop. The live voice object is shared by the process, so the
 * call test puts it back to idle.
 */
#include "Tessary/ui/kit/MiniDesignExitProtection.h"
#include "Tessary/features/launcher/ui/NativeMiniAppHost.h"
#include "Tessary/ui/miniapp/NativeMiniAppSessions.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/features/settings/ui/SettingsDestinationView.h"
#include "Tessary/app/ContentView.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/CustomMCPAPI.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "Tessary/ui/navigation/DesktopMenuTarget.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "Tessary/features/launcher/NativeMiniAppModal.h"
#include "Tessary/features/launcher/ui/NativeMiniAppModalView.h"
#include "Tessary/app/NativeMiniAppRoot.h"
#include "Tessary/features/calls/NativeSavedLiveDestination.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/state/AppState.h"
#include "Tessary/features/voice/ui/ConversationLiveCallOverlay.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;
using D = NativeConnectorDestination;

namespace {

// Page factory for the stack tests. The window title is what stack.title() is compared with: any
// settings destination reads "settings", a connector reads its app ID. An entry holding anything
// else would make std::get throw.
QWidget* labelledPage(const NavigationEntry& entry, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setWindowTitle(std::holds_alternative<SettingsDestination>(entry) ? QStringLiteral("settings")
                                                                            : std::get<D>(entry).appID());
    return page;
}

} // namespace

TEST(NavigationStack, PushedPagesStackUpAndSettingAPathKeepsTheSharedPages)
{
    // With whilePushed the bar is hidden at the root and appears once a page is on the stack.
    NavigationStack stack(new QWidget, &labelledPage, NavigationStack::Bar::whilePushed);
    stack.show();
    // Counts path changes made from within the stack: two pushes and one click on back make 3, and
    // the setPath below must leave it there.
    int announced = 0;
    QObject::connect(&stack, &NavigationStack::pathChanged, [&] { ++announced; });
    EXPECT_FALSE(stack.bar()->isVisible());

    stack.push(D::feature("gmail"));
    stack.push(SettingsDestination::support);
    EXPECT_EQ(announced, 2);
    EXPECT_TRUE(stack.backButton()->isVisible());
    EXPECT_EQ(stack.title(), QStringLiteral("settings"));
    stack.backButton()->click();
    // Kept to compare by pointer later: after setPath and pop the very same widget must be on top,
    // not a new page with the same title.
    QWidget* gmail = stack.topPage();
    EXPECT_EQ(stack.title(), QStringLiteral("gmail"));
    EXPECT_EQ(announced, 3);

    // A path set from outside keeps the page both paths share and announces nothing.
    stack.setPath({D::feature("gmail"), D::store()});
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(stack.title(), QStringLiteral("connector-store"));
    stack.pop();
    EXPECT_EQ(stack.topPage(), gmail);
    // An empty path leads back to the root page, which is not itself an entry of the path.
    stack.setPath({});
    EXPECT_EQ(stack.topPage(), stack.rootPage());
    EXPECT_FALSE(stack.bar()->isVisible());
}

// A screen's own page shown over it, with another shown inside that one (a contact on a connection's page):
// back closes the innermost first, then the outer one, named for where each goes, and then pops.
TEST(NavigationStack, InnerPagesGoBackFromTheInnermostOut)
{
    NavigationStack stack(new QWidget, &labelledPage, NavigationStack::Bar::always);
    stack.show();
    stack.push(SettingsDestination::quibbConnections);
    QWidget* screen = stack.topPage();
    // A child of the screen's widget; this nesting makes it the inner of the two pages, whichever
    // of them was set last.
    auto* inside = new QWidget(screen);
    std::vector<QString> closed;
    stack.setInnerPage(screen, {.back = [&] { closed.push_back(QStringLiteral("connection")); },
                                .backTo = QStringLiteral("Connections")});
    stack.setInnerPage(inside, {.back = [&] { closed.push_back(QStringLiteral("contact")); },
                                .backTo = QStringLiteral("Desktop Contacts")});
    EXPECT_EQ(stack.backButton()->text(), QStringLiteral("Desktop Contacts"));
    // The outer page shown again while the inner one stands: the inner one still goes back first.
    stack.setInnerPage(screen, {.back = [&] { closed.push_back(QStringLiteral("connection")); },
                                .backTo = QStringLiteral("Connections")});
    stack.goBack();
    // The back callbacks here only record a name, so the test withdraws the inner page itself, as
    // the page would on closing. The button then names where the outer page goes.
    stack.clearInnerPage(inside);
    EXPECT_EQ(stack.backButton()->text(), QStringLiteral("Connections"));
    stack.goBack();
    stack.clearInnerPage(screen);
    EXPECT_EQ(closed, (std::vector<QString>{QStringLiteral("contact"), QStringLiteral("connection")}));
    EXPECT_EQ(stack.path().size(), 1) << "the inner pages went back, not the stack";
    // No inner page is left, so this goBack pops the stack and the path goes from one entry to
    // none.
    stack.goBack();
    EXPECT_TRUE(stack.path().isEmpty());
}

TEST(NativeMiniAppModalView, PushedDestinationsArePagesOfTheSameModal)
{
    NativeMiniAppSession session(D::feature("gmail"));
    session.markPresented(true);
    QList<bool> closes;
    // Records the discard flag of each close request; nothing is really closed here.
    session.setClose([&](bool discard) { closes << discard; });
    // Filled by the content factory below, which is how the test gets hold of the root page the
    // view builds.
    QWidget* root = nullptr;
    NativeMiniAppModalView view(
        &session, [&](QWidget* parent) { return root = new QWidget(parent); }, &NativeMiniAppRoot::page);
    view.resize(800, 600);
    view.show();
    session.record(MiniAppLoadVisit::Outcome::ready);
    EXPECT_EQ(NativeMiniAppSession::of(root), &session);

    // The stack is looked up from a page inside it, the way a page finds the stack to push on.
    NavigationStack* stack = NavigationStack::of(root);
    ASSERT_EQ(stack, view.navigationStack());
    stack->push(D::feature("calendar"));
    // The page factory wraps a connector destination in a NativeMiniAppRoot, whereas the settings
    // destination pushed further down arrives as a bare SettingsDestinationView.
    auto* page = qobject_cast<NativeMiniAppRoot*>(stack->topPage());
    ASSERT_NE(page, nullptr);
    EXPECT_NE(qobject_cast<NativeFeatureDestinationView*>(page->content()), nullptr);
    // One guard and one session for every page; a pushed page hides the close control for the back one.
    EXPECT_EQ(MiniDesignExitProtection::find(page), view.exitProtection());
    EXPECT_EQ(NativeMiniAppSession::of(page), &session);
    EXPECT_FALSE(view.closeButton()->isVisible());
    EXPECT_TRUE(stack->backButton()->isVisible());
    stack->push(SettingsDestination::vocabulary);
    EXPECT_NE(qobject_cast<SettingsDestinationView*>(stack->topPage()), nullptr);

    // Two pages are dropped at once, and the root page gets its close control back.
    stack->setPath({});
    EXPECT_TRUE(view.closeButton()->isVisible());
    view.closeButton()->click();
    // One request with discard false: the close button lets the session be kept.
    EXPECT_EQ(closes, QList<bool>{false});
}

TEST(NativeMiniAppHost, KeepsEveryResidentSessionAndShowsOnlyThePresentedOne)
{
    NativeMiniAppSessions sessions;
    QWidget window;
    // The factory returns a plain widget for each session, so the checks below concern just the
    // host's own showing and hiding.
    NativeMiniAppHost host(
        &sessions, [](NativeMiniAppSession*, QWidget* parent) { return new QWidget(parent); }, &window);
    host.resize(400, 300);
    window.show();
    // With no session presented the host hides itself, although its window is shown.
    EXPECT_FALSE(host.isVisible());

    NativeMiniAppSession* gmail = sessions.session(D::feature("gmail"), QStringLiteral("tok"));
    gmail->record(MiniAppLoadVisit::Outcome::ready);
    sessions.present(gmail);
    QWidget* gmailContent = host.contentOf(gmail);
    ASSERT_NE(gmailContent, nullptr);
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.presentedContent(), gmailContent);

    NativeMiniAppSession* files = sessions.session(D::feature("files"), QStringLiteral("tok"));
    files->record(MiniAppLoadVisit::Outcome::ready);
    sessions.present(files);
    // The content in the background is disabled as well as hidden, so it can take neither focus
    // nor keys while another mini app is in front.
    EXPECT_FALSE(gmailContent->isVisible());
    EXPECT_FALSE(gmailContent->isEnabled());
    EXPECT_TRUE(host.contentOf(files)->isVisible());

    // Reopening shows the very same content; discarding tears it down.
    sessions.present(gmail);
    EXPECT_EQ(host.presentedContent(), gmailContent);
    // Turns null when the widget is destroyed, so it can be tested afterwards where the raw
    // pointer could not.
    QPointer<QWidget> watched(gmailContent);
    // The second argument asks for the session to be discarded, not kept for reopening.
    sessions.close(gmail, true);
    // Delivers pending deleteLater() requests now; they otherwise wait for control to return to an
    // event loop, which this test never runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(host.isVisible());
}

namespace {

// Builds a signed-in ContentView on private settings and an in-memory keychain. The member order
// matters: the settings file needs dir, the connection store is built from the three APIs and
// defaults, and the view comes last because it uses the state and the connections.
struct ContentViewFixture : ::testing::Test {
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    InMemoryKeychain keychain;
    std::unique_ptr<AppState> state;
    // Never asked anything here: the tests set what a connection page would have loaded.
    APIClient unused{QUrl(QStringLiteral("http://127.0.0.1:9"))};
    ConnectionsAPI connectionsAPI{unused};
    CustomMCPAPI customAPI{unused};
    AssistantNumberAPI numbersAPI{unused};
    std::unique_ptr<NativeConnectionStore> connections =
        std::make_unique<NativeConnectionStore>(connectionsAPI, customAPI, numbersAPI, defaults);
    std::unique_ptr<ContentView> view;

    void SetUp() override
    {
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = &defaults;
        state = std::make_unique<AppState>(services);
        // Signing in comes before the view is built, so it starts on the signed-in state.
        state->completeSignIn(QStringLiteral("tok"));
        view = std::make_unique<ContentView>(state.get(), nullptr, connections.get(), new QWidget);
        view->resize(900, 700);
        view->show();
    }
    // Takes the view down while the state and connections it was given still exist.
    void TearDown() override { view.reset(); }
    void settle() { QCoreApplication::processEvents(); }
    // Null when no mini app is presented, since qobject_cast passes null through; tests assert on
    // it before use.
    NativeMiniAppModalView* presentedModal()
    {
        return qobject_cast<NativeMiniAppModalView*>(view->miniAppHost()->presentedContent());
    }
};

} // namespace

TEST_F(ContentViewFixture, AScreenOpensAMiniAppOverTheChatAndItsCloseButtonTakesItDown)
{
    // Found from the root page, as a screen inside the chat would find it.
    ScreenEnvironment* env = ScreenEnvironment::of(view->navigationStack()->rootPage());
    ASSERT_NE(env, nullptr);
    env->open().perform(D::feature("gmail"));
    NativeMiniAppModalView* modal = presentedModal();
    ASSERT_NE(modal, nullptr);
    // The mail screen is not in this build: its notice counts as loaded, so the launch layer gives way.
    EXPECT_FALSE(modal->launchLayer()->isVisible());
    // The chat under the mini app is disabled until the mini app closes.
    EXPECT_FALSE(view->navigationStack()->isEnabled());

    modal->closeButton()->click();
    EXPECT_FALSE(view->model().miniApp());
    EXPECT_EQ(view->miniAppHost()->presentedContent(), nullptr);
    EXPECT_TRUE(view->navigationStack()->isEnabled());
    // Kept for a quick reopen.
    EXPECT_EQ(view->model().sessions().resident().size(), 1);
}

TEST_F(ContentViewFixture, AChatLinkClosesTheMiniAppForGoodAndReturnsToTheChat)
{
    view->model().openFromChat(D::feature("gmail"));
    ASSERT_NE(presentedModal(), nullptr);
    // Goes in through the state, as a link from outside would, and not through the view; settle()
    // lets the view act on it.
    state->handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat")));
    settle();
    EXPECT_FALSE(view->model().miniApp());
    EXPECT_FALSE(view->model().launchpadOpen());
    // Unlike the close button, which leaves one resident session, a chat link leaves none.
    EXPECT_TRUE(view->model().sessions().resident().isEmpty());
    // The link has been consumed, so it cannot be acted on a second time.
    EXPECT_FALSE(state->pendingDeepLink());
}

// A connection that changed leaves no resident mini app showing what it showed before.
TEST_F(ContentViewFixture, AChangedConnectionDropsTheResidentMiniApps)
{
    view->model().openFromChat(D::feature("gmail"));
    ASSERT_NE(presentedModal(), nullptr);
    view->model().sessions().active()->record(MiniAppLoadVisit::Outcome::ready);
    // Closed but still resident, so what the change drops next is content that is not on screen.
    presentedModal()->closeButton()->click();
    ASSERT_EQ(view->model().sessions().resident().size(), 1);

    // The change is reported for "google" while the resident mini app is "gmail"; it must go
    // without any events being processed.
    connections->setSummary(QStringLiteral("google"), ServiceConnection::withStatus(QStringLiteral("disconnected")));
    EXPECT_TRUE(view->model().sessions().resident().isEmpty());
}

TEST_F(ContentViewFixture, MenuCommandsDriveTheRoot)
{
    DesktopMenuTarget* menu = view->menu();
    EXPECT_TRUE(menu->enabledCommands().contains(DesktopMenuCommand::settings));
    // Help opens as a page on the chat's own stack, not as a mini app. Clicking back then has to
    // empty the model's path too, which shows that view and model stay in step.
    menu->perform(DesktopMenuCommand::help);
    EXPECT_NE(qobject_cast<SettingsDestinationView*>(view->navigationStack()->topPage()), nullptr);
    view->navigationStack()->backButton()->click();
    EXPECT_TRUE(view->model().path().isEmpty());

    menu->perform(DesktopMenuCommand::about);
    ASSERT_NE(view->about(), nullptr);
    // The name shows in the box itself, not only in a title the window manager may cut.
    EXPECT_EQ(view->about()->windowTitle(), QStringLiteral("Quibb"));
    EXPECT_EQ(view->about()->text(), QStringLiteral("Quibb"));
    EXPECT_EQ(view->about()->informativeText().left(8), QStringLiteral("Version "));
    // Dismissing the box must also clear the flag in the model.
    view->about()->reject();
    EXPECT_FALSE(view->model().showsDesktopAbout());
}

TEST_F(ContentViewFixture, StartingLiveFromASavedConversationOpensTheChatWithVoice)
{
    view->model().openFromChat(D::savedLive(QStringLiteral("call-1")));
    auto* modal = presentedModal();
    ASSERT_NE(modal, nullptr);
    auto* root = qobject_cast<NativeMiniAppRoot*>(modal->navigationStack()->rootPage());
    ASSERT_NE(root, nullptr);
    // A saved conversation is a destination of the "calls" app, with the call ID carried along.
    EXPECT_EQ(root->destination().appID(), QStringLiteral("calls"));
    auto* saved = qobject_cast<NativeSavedLiveDestination*>(root->content());
    ASSERT_NE(saved, nullptr);
    // The request token is set at once and holds the session's token; the mini app closes only
    // after events have been processed.
    saved->startLive();
    EXPECT_EQ(state->liveVoiceRequestToken(), QStringLiteral("tok"));
    settle();
    // The voice link is a chat link: the mini app goes for good.
    EXPECT_FALSE(view->model().miniApp());
    EXPECT_TRUE(view->model().sessions().resident().isEmpty());
}

TEST_F(ContentViewFixture, ARunningCallShowsOverTheVisibleLayerOnlyAndNarrowsTheMenu)
{
    // One instance for the whole process: the return to idle at the end also keeps the live state
    // out of later tests.
    ConversationLiveVoice& voice = ConversationLiveVoice::shared();
    voice.setStateForTesting(ConversationLiveVoice::State::live);
    EXPECT_TRUE(view->liveCallOverlay()->isVisible());
    // During a call the chat's menu is reduced to About.
    EXPECT_EQ(view->menu()->enabledCommands(), DesktopMenuCommandSet{DesktopMenuCommand::about});

    view->model().openFromChat(D::feature("gmail"));
    NativeMiniAppModalView* gmail = presentedModal();
    ASSERT_NE(gmail, nullptr);
    // The chat and the modal carry an overlay each, and the call moves to the one in front.
    EXPECT_FALSE(view->liveCallOverlay()->isVisible());
    EXPECT_TRUE(gmail->findChild<ConversationLiveCallOverlay*>()->isVisible());

    // A mini app kept in the background never carries the call.
    view->model().setMiniApp(D::feature("files"));
    // Asks the overlay's own presentation, because isVisible() is false for any child of a hidden
    // widget and would prove nothing about the kept mini app.
    EXPECT_FALSE(gmail->findChild<ConversationLiveCallOverlay*>()->presentation().visible);
    EXPECT_TRUE(presentedModal()->findChild<ConversationLiveCallOverlay*>()->isVisible());

    voice.setStateForTesting(ConversationLiveVoice::State::idle);
    EXPECT_FALSE(presentedModal()->findChild<ConversationLiveCallOverlay*>()->isVisible());
    EXPECT_TRUE(view->menu()->enabledCommands().contains(DesktopMenuCommand::settings));
}

#include "Tessary/app/AppDelegate.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QDialog>
#include <QTest>

namespace {

// The chat root in a window with the application's menu, as the user types at it.
struct KeyboardFixture : ContentViewFixture {
    // Being a member of the derived fixture, the window is destroyed before the inherited state,
    // and it takes the ContentView with it.
    QMainWindow window;
    // Gets an empty session and empty services, as it is needed just for building and refreshing
    // the menu.
    AppDelegate delegate{{}, {}};
    // Owned by the window once it is the central widget, so it must not be deleted here.
    ContentView* root = nullptr;

    // Replaces the inherited set-up without calling it: view stays null, so presentedModal()
    // cannot be used and tests go through root instead. No connection store is passed.
    void SetUp() override
    {
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = &defaults;
        state = std::make_unique<AppState>(services);
        state->completeSignIn(QStringLiteral("tok"));
        delegate.buildMenu(window.menuBar());
        root = new ContentView(state.get(), nullptr, nullptr, new QWidget);
        window.setCentralWidget(root);
        window.resize(900, 700);
        window.show();
        window.activateWindow();
        // Qt reports a focus widget only for the active window, and pressEscape relies on it.
        QApplication::setActiveWindow(&window);
    }
    // Nothing to reset, since the inherited view was never created and root goes with the window.
    void TearDown() override { }
    // Waits up to two seconds. Tests skip themselves on false, because without activation there is
    // no focus to send keys to.
    bool active() { return QTest::qWaitForWindowActive(&window, 2000); }
    // Sends the key to the focused widget, and to the window when nothing has focus, then lets the
    // results arrive.
    void pressEscape()
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
        settle();
    }
};

} // namespace

TEST_F(KeyboardFixture, EscapeClosesTheMiniAppFirstAndThenTheLauncher)
{
    if (!active())
        GTEST_SKIP() << "the platform does not activate windows";
    root->model().openFromChat(D::feature("gmail"));
    auto* modal = qobject_cast<NativeMiniAppModalView*>(root->miniAppHost()->presentedContent());
    ASSERT_NE(modal, nullptr);
    // Escape goes to the focus widget, so focus must already be in the modal for the presses below
    // to reach it first.
    ASSERT_TRUE(modal->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == modal);

    // While the modal saves, Escape is still its own and does nothing: the launcher stays under it.
    MiniDesignExitProtection* guard = modal->exitProtection();
    // The two flags are unsaved edits and a save in progress, in that order: false, true blocks
    // Escape here, and false, false further down releases it.
    guard->update(QStringLiteral("editor"), false, true);
    pressEscape();
    EXPECT_EQ(root->model().miniApp(), D::feature("gmail"));
    EXPECT_TRUE(root->model().launchpadOpen());
    guard->update(QStringLiteral("editor"), false, false);

    // The mini app goes first and the launcher it was opened from shows again ...
    pressEscape();
    EXPECT_FALSE(root->model().miniApp());
    EXPECT_TRUE(root->model().launchpadOpen());
    // ... then "Back to Chat" closes the launcher.
    pressEscape();
    EXPECT_FALSE(root->model().launchpadOpen());
}

TEST_F(KeyboardFixture, EscapeAsksBeforeDiscardingUnsavedEdits)
{
    if (!active())
        GTEST_SKIP() << "the platform does not activate windows";
    root->model().openFromChat(D::feature("gmail"));
    auto* modal = qobject_cast<NativeMiniAppModalView*>(root->miniAppHost()->presentedContent());
    ASSERT_NE(modal, nullptr);
    // Unsaved edits without a save running: Escape must raise the question and leave the mini app
    // and the launcher as they are.
    modal->exitProtection()->update(QStringLiteral("editor"), true, false);
    pressEscape();
    ASSERT_NE(modal->discardQuestion(), nullptr);
    EXPECT_EQ(root->model().miniApp(), D::feature("gmail"));
    EXPECT_TRUE(root->model().launchpadOpen());
    // Takes the question down before the fixture goes; what follows the answer is not checked
    // here.
    modal->discardQuestion()->reject();
    settle();
}

namespace {
// Looks one level deep and returns the first item whose text matches exactly, ellipsis included,
// or null if there is none. Each top-level action passed on the way must have a menu.
QAction* menuItem(QMenuBar* bar, const QString& title)
{
    for (QAction* menu : bar->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text() == title)
                return item;
    return nullptr;
}
} // namespace

TEST_F(KeyboardFixture, SettingsGoesBackAPageOnEscapeAndClosesToTheScreenItWasOpenedFrom)
{
    if (!active())
        GTEST_SKIP() << "the platform does not activate windows";
    // Opens the sheet the way a user does, through the menu. A failed ASSERT leaves just this
    // lambda, not the test, so callers that need the sheet check it themselves.
    const auto openSettings = [&] {
        QAction* settings = menuItem(window.menuBar(), QStringLiteral("Settings…"));
        // Brings the enabled state of the items up to date with the model before it is checked;
        // triggering a disabled action does nothing.
        delegate.refreshMenu();
        ASSERT_TRUE(settings->isEnabled());
        settings->trigger();
        settle();
        ASSERT_EQ(root->model().miniApp(), D::feature("settings"));
    };
    // Evaluated anew on each call, because the presented content is empty or replaced between
    // steps.
    const auto sheet = [&] { return qobject_cast<NativeMiniAppModalView*>(root->miniAppHost()->presentedContent()); };

    // From the chat: Escape leaves a pushed page first, then the sheet, and the chat shows again.
    openSettings();
    ASSERT_NE(sheet(), nullptr);
    NavigationStack* pages = sheet()->findChild<NavigationStack*>();
    ASSERT_NE(pages, nullptr);
    // Reports the sheet as loaded before pages are pushed and keys are sent to it.
    sheet()->modal()->session()->record(MiniAppLoadVisit::Outcome::ready);
    pages->push(SettingsDestination::support);
    settle();
    pressEscape();
    EXPECT_TRUE(pages->path().isEmpty()) << "back a page";
    EXPECT_EQ(root->model().miniApp(), D::feature("settings"));
    pressEscape();
    EXPECT_FALSE(root->model().miniApp());
    EXPECT_FALSE(root->model().launchpadOpen()) << "the chat it was opened from, not the launcher";

    // From the launcher, closing comes back to the launcher.
    menuItem(window.menuBar(), QStringLiteral("Show Apps"))->trigger();
    settle();
    openSettings();
    sheet()->modal()->session()->record(MiniAppLoadVisit::Outcome::ready);
    pressEscape();
    EXPECT_FALSE(root->model().miniApp());
    EXPECT_TRUE(root->model().launchpadOpen());

    // "Show Chat" and "Back to Chat" stay on while the sheet shows, and each leads to the chat.
    for (const char* title : {"Show Chat", "Back to Chat"}) {
        // The launcher is open at the start of both rounds, so a command that just closed the
        // sheet would leave it showing and fail the second check.
        openSettings();
        QAction* item = menuItem(window.menuBar(), QString::fromUtf8(title));
        delegate.refreshMenu();
        ASSERT_TRUE(item->isEnabled()) << title;
        item->trigger();
        settle();
        EXPECT_FALSE(root->model().miniApp()) << title;
        EXPECT_FALSE(root->model().launchpadOpen()) << title;
        // Puts the launcher back, so that the next title starts from the same place.
        menuItem(window.menuBar(), QStringLiteral("Show Apps"))->trigger();
        settle();
    }
}

TEST_F(KeyboardFixture, EscapeStillGoesBackAPageAfterTheFocusedControlIsDisabled)
{
    if (!active())
        GTEST_SKIP() << "the platform does not activate windows";
    // A page disables itself while it saves, taking the focused Save button with it; with the window
    // active, or while an alert over it is the active window and nothing gives the window back its focus
    // once the alert closes (no window manager).
    for (const bool underAlert : {false, true}) {
        SCOPED_TRACE(underAlert ? "under an alert" : "window active");
        root->model().perform(DesktopMenuCommand::settings);
        settle();
        auto* sheet = qobject_cast<NativeMiniAppModalView*>(root->miniAppHost()->presentedContent());
        ASSERT_NE(sheet, nullptr);
        sheet->modal()->session()->record(MiniAppLoadVisit::Outcome::ready);
        NavigationStack* pages = sheet->navigationStack();
        pages->push(SettingsDestination::support);
        settle();
        // A child of the pushed page, so disabling the page disables the button as well and takes
        // its focus away.
        auto* save = new QPushButton(QStringLiteral("Save"), pages->topPage());
        save->show();
        save->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), save);

        std::unique_ptr<QDialog> alert;
        if (underAlert) {
            alert = std::make_unique<QDialog>(&window);
            alert->show();
            // Makes the alert the active window, so the page is disabled while the focus is not in
            // the main window.
            QApplication::setActiveWindow(alert.get());
            settle();
        }
        // Events run while the page is disabled, so the loss of focus takes full effect. Enabling
        // it again does not by itself return the focus to the button.
        pages->topPage()->setEnabled(false);
        settle();
        pages->topPage()->setEnabled(true);
        if (alert) {
            alert->hide();
            // Leaves the application with no active window once the alert is gone, instead of
            // naming the main window as a window manager would.
            QApplication::setActiveWindow(nullptr);
        }
        settle();
        // As the window system delivers it: to the window, which hands it to its focus.
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        settle();
        // The first Escape must go back exactly one page: the pushed page is gone and the sheet is
        // still there.
        EXPECT_EQ(root->model().miniApp(), D::feature("settings"));
        EXPECT_TRUE(pages->path().isEmpty()) << "back a page";

        // Undoes the missing activation of the alert round, so that the second Escape has a focus
        // to go to. It closes the sheet, and the next round opens a new one.
        QApplication::setActiveWindow(&window);
        pressEscape();
        EXPECT_FALSE(root->model().miniApp());
    }
}
