/*
 * Drives the root view model, its mini app sessions and the modal's close rules without building a
 * view. The fixture's plain fields stand behind the callbacks given to the view model, so a test
 * changes a field and then calls the method that announces the change. Opening a destination makes
 * its session active, and the outcomes recorded on it help decide whether it stays resident after
 * closing. The modal consults its guard before an ordinary close goes through, and a discard drops
 * the session as well.
 */
#include "Tessary/ui/kit/MiniDesignExitProtection.h"
#include "Tessary/app/ContentViewModel.h"
#include "Tessary/features/launcher/NativeMiniAppModal.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tessary;
using D = NativeConnectorDestination;
using O = MiniAppLoadVisit::Outcome;

TEST(NativeConnectorDestination, EqualityHashingAndAppID)
{
    EXPECT_EQ(D::store(), D::store());
    EXPECT_EQ(D::feature("gmail"), D::feature("gmail"));
    EXPECT_NE(D::feature("gmail"), D::feature("calendar"));
    // The flag takes part in equality even when there is no id to compare.
    EXPECT_NE(D::customMCP(std::nullopt, false), D::customMCP(std::nullopt, true));
    // The same string under another kind of destination is a different destination.
    EXPECT_NE(D::savedLive("calls"), D::feature("calls"));
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(D::customMCP(id, true), D::customMCP(id, true));
    // Equal destinations must hash alike, otherwise a hash lookup with an equal key could miss its
    // entry.
    EXPECT_EQ(qHash(D::customMCP(id, true)), qHash(D::customMCP(id, true)));
    EXPECT_EQ(qHash(D::feature("gmail")), qHash(D::feature("gmail")));

    EXPECT_EQ(D::store().appID(), QStringLiteral("connector-store"));
    EXPECT_EQ(D::feature("gmail").appID(), QStringLiteral("gmail"));
    // A saved live destination answers with the shared "calls" id and not with its own string
    // "abc".
    EXPECT_EQ(D::savedLive("abc").appID(), QStringLiteral("calls"));
    EXPECT_EQ(D::customMCP(std::nullopt, false).appID(), QStringLiteral("custom-mcp"));
}

namespace {

// The plain fields are declared ahead of the view model because its callbacks reach them through
// this. Members are destroyed in reverse order, so the fields are still there while the view model
// goes away.
struct RootFixture : ::testing::Test {
    std::optional<QString> token = QStringLiteral("tok");
    bool settingsTab = false;
    bool pendingLink = false;
    bool liveIdle = true;
    int chatTabSelections = 0;
    int editingEnded = 0;
    bool dirty = false;
    bool saving = false;
    // Each callback reads its field when it is called and keeps no copy, so assigning to a field
    // is seen at the next query.
    ContentViewModel root{{
        .token = [this] { return token; },
        .settingsTabSelected = [this] { return settingsTab; },
        .hasPendingDeepLink = [this] { return pendingLink; },
        .clearPendingDeepLink = [this] { pendingLink = false; },
        .selectChatTab =
            [this] {
                // Selecting the chat tab is counted and also leaves the settings tab, so a test
                // can check the number of calls and the resulting tab separately.
                ++chatTabSelections;
                settingsTab = false;
            },
        .liveVoiceIdle = [this] { return liveIdle; },
        .endTextEditing = [this] { ++editingEnded; },
    }};
    std::unique_ptr<NativeMiniAppModal> modalFor(NativeMiniAppSession* s)
    {
        // The first guard callback tells whether there are unsaved edits, the second whether a
        // save is running. Both read the fixture's fields live, so one modal can be taken through
        // several states.
        return std::make_unique<NativeMiniAppModal>(
            s, NativeMiniAppModal::Guard{[this] { return dirty; }, [this] { return saving; }});
    }
};

} // namespace

TEST_F(RootFixture, AppearanceFollowsThePersistedTabAndPendingLinks)
{
    settingsTab = true;
    root.appear();
    EXPECT_TRUE(root.launchpadOpen());
    EXPECT_EQ(root.miniApp(), D::feature("settings"));
    // Settings open without a launch screen.
    EXPECT_FALSE(modalFor(root.sessions().active())->launchLayerVisible());

    root.setMiniApp(std::nullopt);
    // With a link pending, appearing opens neither a mini app nor the launchpad, and the link is
    // cleared through the callback.
    pendingLink = true;
    root.appear();
    EXPECT_FALSE(root.miniApp());
    EXPECT_FALSE(root.launchpadOpen());
    EXPECT_FALSE(pendingLink);
}

TEST_F(RootFixture, ClosingKeepsLoadedSessionsResidentAndDiscardDropsThem)
{
    root.openFromChat(D::feature("gmail"));
    EXPECT_TRUE(root.launchpadOpen());
    NativeMiniAppSession* gmail = root.sessions().active();
    ASSERT_NE(gmail, nullptr);
    auto modal = modalFor(gmail);
    EXPECT_TRUE(modal->launchLayerVisible());
    EXPECT_EQ(modal->launchAppID(), QStringLiteral("gmail"));
    // A cancelled outcome does not count as loaded content, so the launch layer stays up until
    // ready arrives.
    gmail->record(O::cancelled);
    EXPECT_TRUE(modal->launchLayerVisible());
    gmail->record(O::ready);
    EXPECT_FALSE(modal->launchLayerVisible());

    // Nothing is dirty or saving, so this closes without a question. The session has loaded, so it
    // stays resident.
    modal->pressClose();
    EXPECT_FALSE(root.miniApp());
    EXPECT_EQ(root.sessions().resident().size(), 1);
    EXPECT_GE(chatTabSelections, 1);
    // A second click on the same close control does nothing.
    modal->pressClose();

    // Opening an equal destination finds the resident session again: the pointer is the same and
    // its presentation count goes from 1 to 2.
    root.setMiniApp(D::feature("gmail"));
    EXPECT_EQ(root.sessions().active(), gmail);
    EXPECT_EQ(gmail->presentation(), 2);

    // From here the guard reports unsaved edits, so the close control raises the question and the
    // mini app stays open until it is answered.
    dirty = true;
    modal->pressClose();
    EXPECT_TRUE(modal->showDiscard());
    modal->keepEditing();
    EXPECT_EQ(root.miniApp(), D::feature("gmail"));
    saving = true;
    EXPECT_FALSE(modal->closeEnabled());
    saving = false;
    // The edits are still unsaved, so the question comes up again. Discarding closes the app and
    // drops its session, although the same session survived the earlier plain close.
    modal->pressClose();
    modal->discardChanges();
    EXPECT_FALSE(root.miniApp());
    EXPECT_TRUE(root.sessions().resident().isEmpty());
    // Carries out pending deleteLater deletions now, since this test runs no event loop that would
    // do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RootFixture, SessionsWithoutContentInvitesAndTrimmedOnesAreDroppedOnClose)
{
    root.setMiniApp(D::feature("calendar"));
    NativeMiniAppSession* calendar = root.sessions().active();
    // The temporary modal lives only for this statement, which is long enough to close the session
    // behind it.
    modalFor(calendar)->pressLaunchClose(); // nothing loaded yet
    EXPECT_TRUE(root.sessions().resident().isEmpty());

    // Invites is not kept even after a ready outcome, unlike gmail in the test above.
    root.setMiniApp(D::feature("invites"));
    root.sessions().active()->record(O::ready);
    root.setMiniApp(std::nullopt);
    EXPECT_TRUE(root.sessions().resident().isEmpty());

    root.setMiniApp(D::feature("gmail"));
    root.sessions().active()->record(O::ready);
    // Moving straight from one loaded app to another keeps both: gmail in the background and trips
    // in front.
    root.setMiniApp(D::feature("trips"));
    root.sessions().active()->record(O::ready);
    EXPECT_EQ(root.sessions().resident().size(), 2);
    // The change drops the background session at once, taking the count from 2 to 1, and spares
    // the one on screen. That one goes when it closes, even though it had loaded.
    root.connectionStatusesChanged();
    EXPECT_EQ(root.sessions().resident().size(), 1);
    root.setMiniApp(std::nullopt);
    EXPECT_TRUE(root.sessions().resident().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RootFixture, LinksHandBacksAndAccountChangesReturnToTheChat)
{
    root.openFromChat(D::feature("gmail"));
    root.sessions().active()->record(O::ready);
    // The field is set before the change is announced because the view model asks for the link
    // through its callback.
    pendingLink = true;
    root.pendingDeepLinkChanged();
    EXPECT_FALSE(root.miniApp());
    EXPECT_FALSE(root.launchpadOpen());
    EXPECT_FALSE(pendingLink);
    EXPECT_TRUE(root.sessions().resident().isEmpty()); // closed with discard

    root.setMiniApp(D::feature("trips"));
    root.sessions().active()->record(O::ready);
    // The session was ready and would have stayed resident after a plain close, so the empty list
    // shows that a hand-back discards it.
    root.connectorReturnVersionChanged();
    EXPECT_FALSE(root.miniApp());
    EXPECT_TRUE(root.sessions().resident().isEmpty());

    root.setMiniApp(D::feature("notion"));
    root.sessions().active()->record(O::ready);
    // This plain close leaves the loaded session resident, which gives the token change below
    // something to drop.
    root.setMiniApp(std::nullopt);
    token = QStringLiteral("other");
    root.tokenChanged();
    EXPECT_TRUE(root.sessions().resident().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RootFixture, AnAccountChangeOrAHandBackSelectsTheChatTabWhenItClearsALayer)
{
    enum class Layer { miniApp, pushedPage, none };
    for (const bool accountChange : {true, false}) {
        for (const Layer layer : {Layer::miniApp, Layer::pushedPage, Layer::none}) {
            SCOPED_TRACE(testing::Message() << "account change " << accountChange << ", layer " << int(layer));
            // Every combination starts without a mini app or a pushed page, since the view model
            // is shared by all six rounds.
            root.setMiniApp(std::nullopt);
            root.setPath({});
            if (layer == Layer::miniApp)
                root.perform(DesktopMenuCommand::settings);
            if (layer == Layer::pushedPage)
                root.perform(DesktopMenuCommand::help);
            // Both values are set after the layer is opened, so a tab selection made while opening
            // it is not counted.
            settingsTab = true;
            chatTabSelections = 0;
            if (accountChange) {
                // Switches between two values, so the token really differs from the one used in
                // the previous round.
                token = token == QStringLiteral("tok") ? QStringLiteral("other") : QStringLiteral("tok");
                root.tokenChanged();
            } else {
                root.connectorReturnVersionChanged();
            }
            EXPECT_FALSE(root.miniApp());
            EXPECT_FALSE(root.launchpadOpen());
            EXPECT_TRUE(root.path().isEmpty());
            // The tab moves only if something was cleared. With a pushed page there is one
            // selection and the settings tab is left; with no layer there are none and the
            // settings tab stays selected.
            EXPECT_EQ(chatTabSelections, layer == Layer::none ? 0 : 1);
            EXPECT_EQ(settingsTab, layer == Layer::none);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RootFixture, MenuCommands)
{
    root.perform(DesktopMenuCommand::apps);
    EXPECT_TRUE(root.launchpadOpen());
    // Dismiss is offered while the launchpad is open, and performing it closes the launchpad.
    EXPECT_TRUE(root.menuCommands().contains(DesktopMenuCommand::dismiss));
    root.perform(DesktopMenuCommand::dismiss);
    EXPECT_FALSE(root.launchpadOpen());
    root.perform(DesktopMenuCommand::help);
    ASSERT_EQ(root.path().size(), 1);
    // The path entry is a variant, and std::get throws if it holds another alternative, so the
    // kind of page is checked along with its value.
    EXPECT_EQ(std::get<SettingsDestination>(root.path().front()), SettingsDestination::support);
    root.perform(DesktopMenuCommand::chat);
    EXPECT_TRUE(root.path().isEmpty());
    root.perform(DesktopMenuCommand::settings);
    EXPECT_EQ(root.miniApp(), D::feature("settings"));

    // While live voice is not idle the offered set shrinks to about alone.
    liveIdle = false;
    EXPECT_EQ(root.menuCommands(), DesktopMenuCommandSet{DesktopMenuCommand::about});
    root.perform(DesktopMenuCommand::apps); // not offered: ignored
    root.perform(DesktopMenuCommand::about);
    EXPECT_TRUE(root.showsDesktopAbout());
}

TEST(NativeMiniAppModal, ReadsTheKitGuard)
{
    NativeMiniAppSession session(D::feature("passwords"));
    MiniDesignExitProtection protection;
    NativeMiniAppModal modal(&session, NativeMiniAppModal::guardOf(&protection));
    session.markPresented(true);
    int closes = 0;
    session.setClose([&](bool) { ++closes; });
    // The two flags are unsaved edits and a running save. A running save disables closing
    // altogether, so the press neither closes nor asks.
    protection.update(QStringLiteral("editor"), true, true);
    EXPECT_FALSE(modal.closeEnabled());
    modal.pressClose();
    EXPECT_EQ(closes, 0);
    protection.update(QStringLiteral("editor"), true, false);
    modal.pressClose();
    EXPECT_TRUE(modal.showDiscard());
    // Hidden sessions never show the question.
    session.markPresented(false);
    EXPECT_FALSE(modal.showDiscard());
    // The launch close does not ask, although the editor is still marked as having unsaved edits.
    // It is also the only press in this test that reaches the close callback.
    modal.pressLaunchClose();
    EXPECT_EQ(closes, 1);
}
