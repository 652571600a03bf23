#include "Tessary/app/ContentView.h"
#include "Tessary/app/RootFlow.h"
#include "Tessary/app/TessaryApp.h"
#include "Tessary/app/TessaryWindow.h"
#include "Tessary/api/AnalyticsIngestionAPI.h"
#include "Tessary/api/PostHogBatchClient.h"
#include "Tessary/features/chat/ConversationView.h"
#include "Tessary/features/chat/composer/ui/ComposerTextEdit.h"
#include "Tessary/features/chat/composer/ui/ComposerView.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/features/chat/ui/QuibbHeaderView.h"
#include "Tessary/features/launcher/ui/NativeMiniAppHost.h"
#include "Tessary/features/launcher/ui/NativeMiniAppLaunchScreen.h"
#include "Tessary/features/launcher/ui/NativeMiniAppModalView.h"
#include "Tessary/features/connections/ui/NativeLauncherView.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "Tessary/features/files/ui/NativeFilesView.h"
#include "Tessary/features/onboarding/OnboardingFlowView.h"
#include "Tessary/features/profile/ui/ProfileView.h"
#include "Tessary/features/settings/ui/AssistantSettingsView.h"
#include "Tessary/features/settings/ui/ContactSupportView.h"
#include "Tessary/features/settings/ui/InvitesView.h"
#include "Tessary/features/settings/ui/SettingsDestinationView.h"
#include "Tessary/features/settings/ui/SettingsSheetView.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/navigation/DesktopMenuTarget.h"
#include "Tessary/ui/navigation/FeatureRoute.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/connectors/NativeConnector.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "StandInBackend/modules/InvitesModule.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "Tessary/features/onboarding/ui/OnboardingNotificationsView.h"
#include "Tessary/features/onboarding/ui/VerifyCodeView.h"
#include "Tessary/features/onboarding/ui/WelcomeSignUpView.h"
#include "Tessary/features/waitlist/ui/AccessWaitlistView.h"
#include "Tessary/ui/miniapp/vault/NativeVaultPresetFields.h"
#include "Tessary/features/vault/ui/VaultEditorPage.h"
#include "Tessary/features/vault/ui/NativeVaultView.h"
#include "Tessary/features/vault/ui/NativeVaultDetailView.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/platform/KeychainStore.h"
#include "Tessary/platform/PluginFolder.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/KeyboardSwitchingTextField.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/OTPInputView.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AnalyticsModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/app/AppWindowFixture.h"
#include "tests/app/features/settings/QRDecode.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MappedLibraries.h"

#include <QFile>
#include <QAbstractButton>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tessary::test {
namespace {

using Root = RootFlow::Root;

// The choice is checked without a window, in all twelve combinations of token, access and
// onboarding. Without a token the answer is onboarding whatever else is set; with one, access that
// is refused or not yet known gives the waitlist. Only with a token and access does onboarded
// decide, between onboarding and content.
TEST(RootFlowChoice, FromTheSessionAccessAndOnboarding)
{
    const struct {
        bool token;
        std::optional<bool> access;
        bool onboarded;
        Root root;
    } table[] = {
        {false, std::nullopt, false, Root::onboarding}, {false, std::nullopt, true, Root::onboarding},
        {false, false, false, Root::onboarding},        {false, false, true, Root::onboarding},
        {false, true, false, Root::onboarding},         {false, true, true, Root::onboarding},
        {true, std::nullopt, false, Root::waitlist},    {true, std::nullopt, true, Root::waitlist},
        {true, false, false, Root::waitlist},           {true, false, true, Root::waitlist},
        {true, true, false, Root::onboarding},          {true, true, true, Root::content},
    };
    for (const auto& row : table)
        EXPECT_EQ(RootFlow::rootFor(row.token, row.access, row.onboarded), row.root)
            << row.token << ' ' << (row.access ? int(*row.access) : -1) << ' ' << row.onboarded;
}

class SignInEndToEnd : public AppWindowFixture { };

TEST_F(SignInEndToEnd, ANewcomerSignsUpAndTheNextLaunchIsStillSignedIn)
{
    // The session keychain may hold a session already, and the sign-up screen is shown only
    // without one.
    forgetSession();
    launch(&sessionKeychain());
    // Signed out the window builds the sign-up flow alone, and styles it without a style sheet: the first
    // sheet would bring its own style and CSS parser.
    EXPECT_EQ(window().waitlist(), nullptr);
    EXPECT_EQ(window().cover(), nullptr);
    for (const QWidget* widget : window().findChildren<QWidget*>())
        EXPECT_TRUE(widget->styleSheet().isEmpty()) << widget->metaObject()->className();
    signUpThroughTheWindow(QStringLiteral("(555) 010-4242"));

    // The session sends the window through the access check to a new flow at the notification step.
    ASSERT_TRUE(processEventsUntil([&] { return flowPage<OnboardingNotificationsView>() != nullptr; }));
    EXPECT_EQ(app->appState()->accessAllowed(), std::optional<bool>(true));
    QTest::mouseClick(flowPage<OnboardingNotificationsView>()->enableButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return window().root() == Root::content; }));
    EXPECT_EQ(app->appState()->notificationStatus(), NotificationStatus::authorized);
    EXPECT_EQ(app->appState()->selectedTab(), AppTab::chat);
    // The chat shown, nothing heavy is loaded: the browser engine, Qt Multimedia, the Markdown parser and the
    // QR encoder wait for a screen that needs them.
    for (const char* heavy :
         {"libQt6WebEngineCore", "libQt6Quick", "libQt6Qml", "libQt6Multimedia", "libcmark-gfm", "libqrencode"})
        EXPECT_FALSE(mappedLibrary(heavy)) << heavy;
    // Kept aside before app goes, to compare with what the second launch reads back.
    const QString token = app->appState()->token().value_or(QString());
    ASSERT_FALSE(token.isEmpty());

    // Analytics of the run is on disk or at the stand-in's ingestion service, and nowhere else.
    app.reset();
    // Read only after app.reset(), when the run has no more events to add.
    const QByteArray seen = seenEvents();
    EXPECT_TRUE(seen.contains("send_code_tapped")) << seen.constData();
    EXPECT_TRUE(seen.contains("$identify"));

    // A second run with the same keychain and settings opens on the chat once access is confirmed.
    launch(&sessionKeychain());
    EXPECT_EQ(app->appState()->token(), std::optional<QString>(token));
    EXPECT_TRUE(app->appState()->hasCompletedOnboarding());
    // A stored token with access still unknown gives Root::waitlist, even for a user who is
    // onboarded, so the content has to be waited for.
    ASSERT_TRUE(processEventsUntil([&] { return window().root() == Root::content; }));
    app.reset();
    forgetSession();
}

TEST_F(SignInEndToEnd, AnAccountOnTheWaitlistSeesTheWaitlist)
{
    server->accounts().waitlistNewAccounts = true;
    launch(&memoryKeychain);
    signUpThroughTheWindow(QStringLiteral("555 010 4343"));
    // The wait is on access being false and not on the root: the waitlist root is also what an
    // unanswered access check gives, so it would prove nothing by itself.
    ASSERT_TRUE(processEventsUntil([&] { return app->appState()->accessAllowed() == std::optional<bool>(false); }));
    EXPECT_EQ(window().root(), Root::waitlist);
    EXPECT_EQ(window().waitlist()->presentation().face, AccessWaitlistPresentation::Face::waitlist);

    // Signing out from the waitlist brings back a new flow at the sign-up screen.
    window().waitlist()->pressSignOut();
    ASSERT_TRUE(processEventsUntil([&] { return flowPage<WelcomeSignUpView>() != nullptr; }));
    EXPECT_TRUE(flowPage<WelcomeSignUpView>()->phoneField()->text().isEmpty());
}

TEST_F(SignInEndToEnd, ANewUserRenamesTheAssistantReadsTheFAQInvitesAFriendAndSignsOut)
{
    // Set ahead of launch() so that it is in place for both runs of this test; the last line takes
    // it away again, as the environment is shared by the whole process.
    qputenv("TESSARY_FAQ_URL", url(QStringLiteral("/faq/")).toString().toUtf8());
    launch(&memoryKeychain);
    signUpThroughTheWindow(QStringLiteral("555 010 4545"));
    ASSERT_TRUE(processEventsUntil([&] { return flowPage<OnboardingNotificationsView>() != nullptr; }));
    QTest::mouseClick(flowPage<OnboardingNotificationsView>()->enableButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return window().root() == Root::content; }));
    // Belongs to this run: app.reset() below destroys it, and content is looked up again after the
    // relaunch.
    auto* content = qobject_cast<ContentView*>(window().rootWidget());
    ASSERT_TRUE(content);

    // Settings from the menu: the hub in the mini-app layer.
    content->menu()->perform(DesktopMenuCommand::settings);
    SettingsSheetView* hub = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        hub = window().findChild<SettingsSheetView*>();
        return hub && hub->isVisible() && miniAppReady(hub);
    }));
    // The hub opens at its top, however tall it is and whatever takes the keyboard focus.
    window().resize(800, 600);
    QCoreApplication::processEvents();
    auto* hubPage = hub->findChild<MiniAppDetailPage*>();
    ASSERT_TRUE(hubPage);
    // A page that fits its window has a scroll position of 0 whatever happens, so the small window
    // and this check make the next one mean something.
    EXPECT_GT(hubPage->scrollArea()->verticalScrollBar()->maximum(), 0) << "taller than its window";
    EXPECT_EQ(hubPage->scrollArea()->verticalScrollBar()->value(), 0);
    const auto sections = hub->findChildren<MiniDesignSection*>();
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_EQ(sections.first()->titleView()->text().toLower(), QStringLiteral("account & preferences"));
    NavigationStack* stack = NavigationStack::of(hub);
    ASSERT_TRUE(stack);

    hub->row(SettingsDestination::profile)->click();
    // The path holds the pages pushed over the hub and not the hub itself: one after the click,
    // none after going back.
    ASSERT_EQ(stack->path().size(), 1);
    EXPECT_TRUE(stack->topPage()->findChild<ProfileView*>());
    stack->backButton()->click();
    ASSERT_TRUE(stack->path().isEmpty());

    // "Your assistant": rename to Juniper and confirm the new chat.
    hub->row(SettingsDestination::yourAssistant)->click();
    AssistantSettingsView* assistant = stack->topPage()->findChild<AssistantSettingsView*>();
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(processEventsUntil([&] { return assistant->model()->loaded(); }));
    // Typing then replaces the old name instead of adding to it.
    assistant->nameField()->selectAll();
    QTest::keyClicks(assistant->nameField(), QStringLiteral("Juniper"));
    assistant->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return assistant->question() != nullptr; }));
    // The save asks a question first, and its last button is the one that goes ahead.
    assistant->question()->buttons().last()->click();
    // Not saving alone could hold before the save has begun; not dirty as well shows that the new
    // name was taken over.
    ASSERT_TRUE(processEventsUntil([&] { return !assistant->model()->saving() && !assistant->model()->dirty(); }));
    EXPECT_EQ(app->appState()->assistantPreferences().name, QStringLiteral("Juniper"));
    auto* chat = window().findChild<ConversationView*>();
    ASSERT_TRUE(chat);
    ASSERT_TRUE(processEventsUntil([&] { return chat->header()->nameLabel()->text() == QStringLiteral("Juniper"); }));
    // Agreeing to the question started a new chat, so the old messages are gone from the store.
    EXPECT_TRUE(app->store()->messages().empty());
    // The new name everywhere the assistant is named, not only in the header and the composer.
    EXPECT_EQ(assistant->headerSubtitle()->text(), QStringLiteral("Make Juniper yours"));
    auto* launcher = window().findChild<NativeLauncherView*>();
    ASSERT_TRUE(launcher);
    EXPECT_EQ(launcher->title(), QStringLiteral("Juniper’s apps"));

    // A relaunch still calls the assistant Juniper, from the first frame on.
    app.reset();
    launch(&memoryKeychain);
    // Read before the test waits again, so the name has to be there from the launch itself.
    EXPECT_EQ(app->appState()->assistantPreferences().name, QStringLiteral("Juniper"));
    ASSERT_TRUE(processEventsUntil([&] { return window().root() == Root::content; }));
    content = qobject_cast<ContentView*>(window().rootWidget());
    ASSERT_TRUE(content);

    // "FAQ & Support" from the help command shows the stand-in's FAQ page.
    content->menu()->perform(DesktopMenuCommand::help);
    ContactSupportView* support = nullptr;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            support = window().findChild<ContactSupportView*>();
            return support && !support->page()->model()->isLoading();
        },
        30000));
    // A load that has ended may have ended in failure, so this is asked separately.
    EXPECT_FALSE(support->page()->model()->failed());

    // Invites: a phone number invited, and a code that reads as the installation link.
    content->model().openFromChat(NativeConnectorDestination::feature(QStringLiteral("invites")));
    InvitesView* invites = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        invites = window().findChild<InvitesView*>();
        return invites && invites->model()->summary().has_value() && miniAppReady(invites);
    }));
    invites->inviteFriendButton()->click();
    QTest::keyClicks(invites->phoneField(), QStringLiteral("+14155550199"));
    invites->inviteButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return invites->model()->result().has_value(); }));
    invites->qrButton()->click();
    ASSERT_TRUE(invites->qrSheet() && invites->qrSheet()->image());
    // The picture is decoded back to text, so this checks what a camera would read and not which
    // string was given to the encoder.
    EXPECT_EQ(decodeQR(*invites->qrSheet()->image()),
              server->module<standin::InvitesModule>().installationLink.toUtf8().toStdString());
    // Closed before Settings is chosen: with a sheet over the window the menu test below expects
    // no command enabled.
    invites->qrSheet()->accept();

    // "Sign Out" from the hub returns to the sign-up screen, and the keyring keeps no session.
    content->menu()->perform(DesktopMenuCommand::settings);
    ASSERT_TRUE(processEventsUntil([&] {
        // The hub pointer from before the relaunch is stale, so it is found again before use.
        hub = window().findChild<SettingsSheetView*>();
        return hub && hub->isVisible() && miniAppReady(hub);
    }));
    hub->signOutButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return flowPage<WelcomeSignUpView>() != nullptr; }));
    // A fresh KeychainStore over the same memoryKeychain reads what was really kept, not a value
    // the application holds in memory.
    EXPECT_FALSE(runTask(KeychainStore(memoryKeychain).string(QString::fromLatin1(KeychainStore::authTokenKey))));

    qunsetenv("TESSARY_FAQ_URL");
}

TEST_F(SignInEndToEnd, ANewUserOpensFilesFromTheLauncherAndReopensItAtOnce)
{
    launch(&memoryKeychain);
    // Every built-in tile but the store (a destination of its own) opens a screen of its own.
    for (const NativeConnector& app : NativeConnector::builtins()) {
        if (app.id == u"connector-store")
            continue;
        const FeatureRoute route = FeatureRoute::decide(app.id, true);
        EXPECT_TRUE(route.screen != FeatureScreen::connectionDetail && FeatureScreens::find(route.screen))
            << app.id.toStdString();
    }
    signUpThroughTheWindow(QStringLiteral("555 010 4646"));
    ASSERT_TRUE(processEventsUntil([&] { return flowPage<OnboardingNotificationsView>() != nullptr; }));
    QTest::mouseClick(flowPage<OnboardingNotificationsView>()->enableButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return window().root() == Root::content; }));
    auto* content = qobject_cast<ContentView*>(window().rootWidget());
    ASSERT_TRUE(content);
    // Counts the list requests the server has logged so far. The question mark ends the path, so
    // /api/v1/files?x=1 counts and /api/v1/files/1 does not.
    const auto fileLists = [&] {
        int lists = 0;
        for (const auto& request : server->requests())
            lists += request.method == "GET" && request.target.startsWith("/api/v1/files?") ? 1 : 0;
        return lists;
    };

    // A provider the account connected elsewhere has its tile on the chat's launchpad.
    ASSERT_TRUE(app->appState()->userID());
    // The record is filed under the user's ID, so it can be made only after sign-up; it is in
    // place before the launchpad is opened.
    server->module<standin::ConnectionsModule>().setConnection(*app->appState()->userID(), QStringLiteral("monday"),
                                                               QJsonObject{{"status", "connected"}});
    content->menu()->perform(DesktopMenuCommand::apps);
    NativeLauncherView* launcher = nullptr;
    EXPECT_TRUE(processEventsUntil([&] {
        launcher = window().findChild<NativeLauncherView*>();
        if (!launcher || !launcher->isVisible())
            return false;
        // The launcher can be visible before the tile is in its grid, so the tiles are searched
        // again in each round.
        for (const auto& tile : launcher->grid()->tiles())
            if (tile.id == u"monday")
                return true;
        return false;
    }));
    const auto clickFiles = [&] {
        NativeLauncherGrid::Tile files;
        EXPECT_TRUE(processEventsUntil([&] {
            launcher = window().findChild<NativeLauncherView*>();
            if (!launcher || !launcher->isVisible())
                return false;
            for (const auto& tile : launcher->grid()->tiles())
                if (tile.id == u"files")
                    files = tile;
            return !files.id.isEmpty();
        }));
        // The tiles are not widgets: the click goes to the grid, at the middle of the tile's
        // frame.
        QTest::mouseClick(launcher->grid(), Qt::LeftButton, {}, files.frame.center());
    };
    clickFiles();
    NativeMiniAppModalView* modal = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        modal = window().findChild<NativeMiniAppModalView*>();
        return modal && modal->isVisible();
    }));
    // Until the list reports how its load went, the launch screen names the app over it.
    if (modal->launchLayer()->isVisible()) {
        // Checked only if the launch screen is still up, since a quick load may already have taken
        // it away.
        EXPECT_EQ(modal->launchScreen()->accessibleName(), QStringLiteral("Opening Files"));
    }
    NativeFilesView* files = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        files = window().findChild<NativeFilesView*>();
        return files && miniAppReady(files);
    }));
    EXPECT_FALSE(modal->launchLayer()->isVisible());
    EXPECT_EQ(fileLists(), 1);

    modal->closeButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !modal->isVisible(); }));
    // The checks after this click do not wait, as a resident screen has to be there as soon as the
    // click returns.
    clickFiles();
    // Resident: the same screen shows at once, with no launch screen, and refreshes once.
    EXPECT_TRUE(modal->isVisible());
    EXPECT_FALSE(modal->launchLayer()->isVisible());
    // The same pointer as before: the screen was kept, not built again.
    EXPECT_EQ(window().findChild<NativeFilesView*>(), files);
    EXPECT_TRUE(miniAppReady(files));
    // It refreshes once: one more request for the list.
    ASSERT_TRUE(processEventsUntil([&] { return fileLists() >= 2; }));
    // Waiting for two requests ends at the second and would miss a third, so events are run for a
    // while longer before the exact count.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(fileLists(), 2);

    app->appState()->signOut();
    ASSERT_TRUE(processEventsUntil([&] { return flowPage<WelcomeSignUpView>() != nullptr; }));
    signUpThroughTheWindow(QStringLiteral("555 010 4747"));
    // This sign-up may pass the notification step or go straight to the content, so both are
    // accepted.
    ASSERT_TRUE(processEventsUntil(
        [&] { return window().root() == Root::content || flowPage<OnboardingNotificationsView>(); }));
    if (flowPage<OnboardingNotificationsView>())
        QTest::mouseClick(flowPage<OnboardingNotificationsView>()->enableButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return window().root() == Root::content; }));
    content = qobject_cast<ContentView*>(window().rootWidget());
    ASSERT_TRUE(content);
    // Screens kept for the first account must not be there for the second: Files was resident
    // before the sign-out.
    EXPECT_TRUE(content->model().sessions().resident().isEmpty());

    app.reset();
    const QByteArray seen = seenEvents();
    EXPECT_TRUE(seen.contains("mini_app_opened")) << seen.constData();
}

namespace {

// What the application shows, as far as a menu command can change it: every window on screen and the texts
// of what shows in it, and the control that has the keyboard.
QStringList shownNow()
{
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        out << QStringLiteral("window %1 %2").arg(top->metaObject()->className(), top->windowTitle());
        for (const QWidget* w : top->findChildren<QWidget*>()) {
            // A dialog is a child of the window and also a top-level widget of its own. Its
            // widgets are listed under it alone, not a second time under the window.
            if (!w->isVisible() || w->window() != top)
                continue;
            QString text = w->accessibleName();
            if (const auto* label = qobject_cast<const QLabel*>(w))
                text += u'|' + label->text();
            else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                text += u'|' + button->text();
            else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w))
                text += u'|' + edit->toPlainText();
            out << QString::fromLatin1(w->metaObject()->className()) + u' ' + text;
        }
    }
    // Focus counts too, so a command that only moves the keyboard changes the list. It is recorded
    // by class name, so a move between two widgets of one class does not show.
    const QWidget* focus = QApplication::focusWidget();
    out << QStringLiteral("keys %1").arg(focus ? focus->metaObject()->className() : "none");
    return out;
}

} // namespace

// Every command of the menus, on every screen of the chat root: an item is enabled exactly where it has
// something to do, and chosen there it changes what shows.
TEST_F(SignInEndToEnd, AMenuCommandIsEnabledWhereItActsAndActsWhereItIsEnabled)
{
    launch(&memoryKeychain);
    window().activateWindow();
    QApplication::setActiveWindow(&window());
    // The commands depend on the window being active, so without activation the test would have
    // nothing to judge.
    if (!QTest::qWaitForWindowActive(&window()))
        GTEST_SKIP() << "the platform does not activate windows";
    signUpThroughTheWindow(QStringLiteral("555 010 5151"));
    ASSERT_TRUE(processEventsUntil([&] { return flowPage<OnboardingNotificationsView>() != nullptr; }));
    QTest::mouseClick(flowPage<OnboardingNotificationsView>()->enableButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return window().root() == Root::content; }));
    auto* content = qobject_cast<ContentView*>(window().rootWidget());
    ASSERT_TRUE(content);
    auto* chat = window().findChild<ConversationView*>();
    ASSERT_TRUE(chat);
    ComposerView* composer = chat->findChild<ComposerView*>();
    ASSERT_TRUE(composer);
    // History arriving later would change what shows and could pass for the effect of a command.
    ASSERT_TRUE(processEventsUntil([&] { return app->store()->hasLoadedInitialHistory(); }));

    // Gathered from the menu bar itself and not from a list kept here. Quit is left out because it
    // would end the application under the test.
    QList<std::pair<QString, QAction*>> items;
    for (QAction* menu : window().menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator() && item->text() != u"Quit" && item->text() != u"Check for Updates…")
                items.append({item->text(), item});
    // Ties the tables below to the menus: a command added or removed fails here, and the expected
    // lists have to be brought up to date with it.
    ASSERT_EQ(items.size(), 11);
    // Titles are compared as UTF-8 because some end in an ellipsis character. An unknown title
    // gives null, so the callers have to spell it as the menu does.
    const auto item = [&](const char* title) {
        for (const auto& [text, action] : std::as_const(items))
            if (text == QString::fromUtf8(title))
                return action;
        return static_cast<QAction*>(nullptr);
    };

    // One object for the whole process, so its state outlives a screen and has to be set back to
    // idle between the cases.
    ConversationLiveVoice& voice = ConversationLiveVoice::shared();
    // The window has the keyboard, as the desktop gives it to the window a person works in, unless a sheet
    // holds it.
    const auto keepTheKeys = [&] {
        if (!KitScrim::topmost() && QGuiApplication::focusWindow() != window().windowHandle())
            window().activateWindow();
    };
    // Undoes whatever a screen or a command left behind, so that each case starts from the same
    // bare chat: dialogs, call, mini app, launchpad, pages, notice, draft and focus.
    const auto backToTheChat = [&] {
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        voice.setStateForTesting(ConversationLiveVoice::State::idle);
        voice.setNotice(std::nullopt);
        content->model().setMiniApp(std::nullopt);
        content->model().setLaunchpadOpen(false);
        content->model().setPath({});
        composer->dismissNotice();
        composer->textEdit()->clear();
        // Focus left in the message field would leave Focus Message with nothing to do.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        // A sent message can keep the store working for a while, and the window may be slow to
        // become active again, so the case starts only when the chat can be edited and its window
        // is the active one.
        EXPECT_TRUE(processEventsUntil([&] {
            keepTheKeys();
            return !content->model().miniApp() && composer->isVisible() && QApplication::activeWindow() == &window()
                   && QGuiApplication::applicationState() == Qt::ApplicationActive
                   && app->appState()->selectedTab() == AppTab::chat && app->store()->canEdit()
                   && !app->store()->isWorking();
        }));
    };
    const auto openMiniApp = [&](const QString& id) {
        content->model().openFromChat(NativeConnectorDestination::feature(id));
        EXPECT_TRUE(processEventsUntil([&] {
            const QWidget* shown = content->miniAppHost()->presentedContent();
            return shown && shown->isVisible() && miniAppReady(shown);
        }));
    };
    // The commands for an empty, unfocused composer. Once Hi is typed, Focus Message, dictation
    // and the live call drop out and Send Message comes in; Attach File… stays.
    const QStringList composing{"Attach File…", "Focus Message", "Start/Stop Dictation", "Start Live Call"};
    const QStringList root{"Settings…", "Show Apps", "Quibb Help", "About Quibb"};
    // A mini app covers the chat, so the composing commands are gone and the two ways back to the
    // chat are there instead.
    const QStringList covered{"Settings…", "Show Chat", "Show Apps", "Back to Chat", "Quibb Help", "About Quibb"};
    // Each entry puts a screen up with show and lists the commands expected there; a command
    // missing from the list must be disabled. A command for what is already showing is left out,
    // such as Show Apps on the apps.
    const struct {
        const char* screen;
        std::function<void()> show;
        QStringList enabled;
    } screens[] = {
        {"the chat", [] {}, root + composing},
        {"the chat with a message typed",
         [&] {
             composer->textEdit()->setFocus();
             QTest::keyClicks(composer->textEdit(), QStringLiteral("Hi"));
         },
         root + QStringList{"Attach File…", "Send Message"}},
        {"FAQ & Support over the chat",
         [&] { item("Quibb Help")->trigger(); },
         {"Settings…", "Show Chat", "Show Apps", "About Quibb"}},
        {"the apps",
         [&] { item("Show Apps")->trigger(); },
         {"Settings…", "Show Chat", "Back to Chat", "Quibb Help", "About Quibb"}},
        {"a mini app from the apps", [&] { openMiniApp(QStringLiteral("files")); }, covered},
        {"Settings",
         [&] { item("Settings…")->trigger(); },
         {"Show Chat", "Show Apps", "Back to Chat", "Quibb Help", "About Quibb"}},
        {"a sheet over the window",
         [&] {
             // open() returns at once, so the loop goes on with the sheet up. The sheet deletes
             // itself when backToTheChat() ends it with done().
             auto* sheet = new KitSheet(&window());
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->open();
         },
         {}},
        {"a call under way", [&] { voice.setStateForTesting(ConversationLiveVoice::State::live); }, {"About Quibb"}},
    };
    // Eight screens with eleven commands each make 88 cases. The screen is built afresh for each
    // command, because the one before may have been triggered and changed it.
    for (const auto& screen : screens) {
        for (const auto& [title, action] : std::as_const(items)) {
            SCOPED_TRACE(std::string(screen.screen) + ", " + title.toStdString());
            backToTheChat();
            screen.show();
            QCoreApplication::processEvents();
            const bool expected = screen.enabled.contains(title);
            ASSERT_TRUE(processEventsUntil([&] {
                keepTheKeys();
                // The enabled state may follow the screen with a delay, so it is waited for in
                // both directions.
                return action->isEnabled() == expected;
            })) << (expected ? "shown disabled where it would act" : "shown enabled where it has nothing to do");
            if (!expected)
                continue;
            // Taken right before the trigger, so that a difference comes from the command and not
            // from bringing up the screen.
            const QStringList before = shownNow();
            action->trigger();
            EXPECT_TRUE(processEventsUntil([&] { return shownNow() != before; })) << "enabled, and nothing changed";
        }
    }
    // Leaves the shared voice object idle and no dialog open for what runs next.
    backToTheChat();
}

// The application torn down while its window still shows, as when it goes without its event loop ending
// first: what the screens do as they hide must find a whole window. The item editor open, a secret shown and
// nothing edited: hiding, its form hides the secret again and the vault lets the unedited editor go.
class TessaryAppTeardown : public AppWindowFixture { };

TEST_F(TessaryAppTeardown, TheApplicationGoesWithAVaultEditorOpen)
{
    launch(&memoryKeychain);
    // Active, as the window a person works in is: the vault covers itself in an inactive one.
    window().activateWindow();
    QApplication::setActiveWindow(&window());
    signUpThroughTheWindow(QStringLiteral("555 010 4949"));
    ASSERT_TRUE(processEventsUntil([&] { return flowPage<OnboardingNotificationsView>() != nullptr; }));
    QTest::mouseClick(flowPage<OnboardingNotificationsView>()->enableButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return window().root() == RootFlow::Root::content; }));
    auto* content = qobject_cast<ContentView*>(window().rootWidget());
    ASSERT_TRUE(content);
    content->model().openFromChat(NativeConnectorDestination::feature(QStringLiteral("passwords")));
    NativeVaultView* vault = nullptr;
    // The rows can be searched only once the vault has stopped loading and holds items.
    ASSERT_TRUE(processEventsUntil([&] {
        vault = window().findChild<NativeVaultView*>();
        return vault && miniAppReady(vault) && !vault->loading() && !vault->items().empty();
    }));
    // The row is found by its title, so the test does not depend on the order of the items. If no
    // row is called Mail, no detail page opens and the next check ends the test.
    for (int row = 0; row < vault->model().rowCount(); ++row)
        if (vault->model().index(row).data(Qt::DisplayRole).toString() == u"Mail")
            vault->openRow(row);
    ASSERT_TRUE(vault->detail());
    vault->detail()->editButton()->click();
    VaultEditorPage* editor = vault->editor();
    ASSERT_TRUE(editor);
    // The form's fields come with the preset, so they are shown only after it has loaded.
    ASSERT_TRUE(processEventsUntil([&] { return !editor->model().loadingPreset(); }));
    // Shows every concealed field, which gives the form something to hide again during the
    // teardown.
    for (const NativeVaultField& field : editor->model().draft().fields)
        if (field.concealed)
            editor->presetFields()->toggleShown(field.id);
    // These three checks hold the case to its conditions: a secret shown, nothing edited, the
    // window on screen. Otherwise the teardown would pass without going through the code it is
    // meant for.
    ASSERT_FALSE(editor->presetFields()->shown().isEmpty());
    ASSERT_FALSE(editor->model().hasChanges());
    ASSERT_TRUE(window().isVisible());

    // Gone whole: nothing crashed on its way out.
    app.reset();
}

} // namespace
} // namespace tessary::test
