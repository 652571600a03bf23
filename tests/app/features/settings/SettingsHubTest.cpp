/*
 * Checks the version text made from bundle info, the hub's navigation through a real
 * NavigationStack, and its sign-out and legal links. The screen tests use SettingsFixture's state
 * and host. shownInStack() puts the hub at the root of a stack, so a click on a row travels
 * through SettingsRoutes::page to a SettingsDestinationView, whose content the test then inspects.
 * Sign-out runs on a ManualClock, so its wait passes only when the test advances it.
 */
#include "Tessary/app/SettingsRoutes.h"
#include "Tessary/features/connections/ui/NativeConnectionsView.h"
#include "Tessary/features/profile/ui/NotificationsView.h"
#include "Tessary/features/profile/ui/ProfileView.h"
#include "Tessary/features/settings/ui/AssistantSettingsView.h"
#include "Tessary/features/settings/SettingsScreens.h"
#include "Tessary/features/settings/ui/SettingsDestinationView.h"
#include "Tessary/features/settings/ui/SettingsSheetView.h"
#include "Tessary/platform/KeychainStore.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/app/features/settings/SettingsFixture.h"

#include <QAbstractButton>
#include <QLabel>

#include <functional>

namespace tessary::test {
namespace {

TEST(SettingsHub, VersionLineStandsInADashForWhatTheBundleLacks)
{
    const auto bundle = [](std::optional<QVariantMap> info) { return AppBundle{std::move(info)}; };
    // The number 3 counts as lacking, although a QVariant could turn it into text: a part has to
    // be a string to be shown. With no info at all both parts become dashes.
    const std::pair<AppBundle, const char*> cases[] = {
        {bundle(QVariantMap{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "88"}}), "Version 1.4 (88)"},
        {bundle(QVariantMap{{"CFBundleShortVersionString", "1.4"}}), "Version 1.4 (—)"},
        {bundle(QVariantMap{{"CFBundleShortVersionString", 3}, {"CFBundleVersion", "88"}}), "Version — (88)"},
        {bundle(std::nullopt), "Version — (—)"},
    };
    for (const auto& [b, text] : cases)
        EXPECT_EQ(SettingsHub::versionText(b), QString::fromUtf8(text));
}

class SettingsHubScreen : public SettingsFixture {
protected:
    // The services borrow the state and the clock. TearDown() resets the host, and with it the
    // widgets below it, before the clock is destroyed as a member.
    SettingsServices services() { return {.appState = state.get(), .clock = &clock, .bundle = {}, .companionRow = {}}; }
    // The hub as the window shows it: the root of a navigation stack whose rows route through the table.
    NavigationStack* shownInStack()
    {
        // std::get throws on an entry that holds another type, so this stack may carry
        // SettingsDestination entries only.
        const auto pages = [](const NavigationEntry& entry, QWidget* parent) -> QWidget* {
            return SettingsRoutes::page(std::get<SettingsDestination>(entry), parent);
        };
        auto* stack =
            new NavigationStack(makeSettingsScreen(services()), pages, NavigationStack::Bar::always, host.get());
        host->resize(700, 800);
        stack->resize(700, 800);
        host->show();
        return stack;
    }
    ManualClock clock;
};

TEST_F(SettingsHubScreen, RowsOpenTheirPagesThroughTheOneRoutingTable)
{
    signIn();
    NavigationStack* stack = shownInStack();
    auto* hub = qobject_cast<SettingsSheetView*>(stack->rootPage());
    ASSERT_TRUE(hub);
    EXPECT_EQ(stack->title(), QStringLiteral("Settings"));
    EXPECT_EQ(hub->row(SettingsDestination::yourAssistant)->objectName(), QStringLiteral("settings-assistant"));
    EXPECT_EQ(hub->row(SettingsDestination::quillet)->objectName(), QStringLiteral("settings-quillet"));
    EXPECT_TRUE(hub->row(SettingsDestination::profile)->objectName().isEmpty());

    // A row pushes its page on the stack; back empties it again. "Connections" leads to the Connections list.
    const auto opens = [&](SettingsDestination destination, const std::function<bool(QWidget*)>& isScreen) {
        // A missing row gives false and so a failed expectation, where a click on null would
        // crash.
        QAbstractButton* row = hub->row(destination);
        if (!row)
            return false;
        row->click();
        // The path must hold exactly one entry after the click; with none or two, page is null and
        // the result false. The answer is taken before goBack(), because the page may be gone
        // afterwards, and goBack() runs either way so that the next call starts at the hub.
        auto* page = stack->path().size() == 1 ? qobject_cast<SettingsDestinationView*>(stack->topPage()) : nullptr;
        const bool shown = page && isScreen(page->content());
        stack->goBack();
        return shown && stack->path().isEmpty();
    };
    EXPECT_TRUE(
        opens(SettingsDestination::profile, [](QWidget* w) { return qobject_cast<ProfileView*>(w) != nullptr; }));
    EXPECT_TRUE(opens(SettingsDestination::quibbConnections,
                      [](QWidget* w) { return qobject_cast<NativeConnectionsView*>(w) != nullptr; }));

    // What each destination opens: built screens for real, the others the "not available yet" page.
    using D = SettingsDestination;
    // The flag is the expected screenAvailable(). The list is written by hand, so a new
    // destination is checked here only once it has its own line.
    const std::pair<D, bool> table[] = {
        {D::quillet, false},
        {D::settings, true},
        {D::yourAssistant, true},
        {D::me, false},
        {D::profile, true},
        {D::notifications, true},
        {D::vocabulary, true},
        {D::support, true},
        {D::quibbConnections, true},
        {D::phoneContacts, true},
        {D::appleHealth, false},
        {D::quilletRecents, false},
        {D::quilletWritingStyle, false},
        {D::quilletTryStyles, false},
        {D::quilletHelp, false},
    };
    for (const auto& [destination, built] : table) {
        // The page has the host as its parent and a unique_ptr as its owner. It is deleted at the
        // end of the turn, which takes it off the host, so it is not deleted twice.
        std::unique_ptr<QWidget> made(SettingsRoutes::page(destination, host.get()));
        auto* view = qobject_cast<SettingsDestinationView*>(made.get());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->screenAvailable(), built) << int(destination);
    }
    std::unique_ptr<QWidget> assistant(SettingsRoutes::page(D::yourAssistant, host.get()));
    // The static_cast rests on the loop above, which has already asserted that this destination
    // gives a SettingsDestinationView.
    EXPECT_TRUE(
        qobject_cast<AssistantSettingsView*>(static_cast<SettingsDestinationView*>(assistant.get())->content()));
    EXPECT_EQ(assistant->windowTitle(), QStringLiteral("Your assistant"));
}

// A connection's page opened from Settings › Connections goes back to Connections, and its one back control
// says so, to the eye and to assistive technologies; from Connections it goes back to Settings.
TEST_F(SettingsHubScreen, AConnectionsPageGoesBackToConnectionsAndSaysSo)
{
    signIn();
    NavigationStack* stack = shownInStack();
    auto* hub = qobject_cast<SettingsSheetView*>(stack->rootPage());
    ASSERT_TRUE(hub);
    hub->row(SettingsDestination::quibbConnections)->click();
    auto* page = qobject_cast<SettingsDestinationView*>(stack->topPage());
    auto* connections = page ? qobject_cast<NativeConnectionsView*>(page->content()) : nullptr;
    ASSERT_TRUE(connections);
    // The button is fetched once and read after each step, so the bar has to keep this one button
    // and change its text.
    KitTextButton* back = stack->backButton();
    EXPECT_EQ(back->text(), QStringLiteral("Settings"));
    EXPECT_EQ(back->accessibleDescription(), QStringLiteral("Settings"));

    // If no service had this id, nothing would be opened and the assertion below would end the
    // test.
    for (const ConnectionService& service : ConnectionService::google())
        if (service.id == u"drive")
            connections->open(service);
    ASSERT_TRUE(connections->openedPage());
    EXPECT_EQ(back->text(), QStringLiteral("Connections"));
    EXPECT_EQ(back->accessibleDescription(), QStringLiteral("Connections"));
    EXPECT_EQ(back->accessibleName(), QStringLiteral("Back"));
    EXPECT_TRUE(back->isVisibleTo(host.get()));
    for (const QAbstractButton* other : connections->openedPage()->findChildren<QAbstractButton*>())
        EXPECT_NE(other->accessibleName(), QStringLiteral("Back")) << "one back control, the bar's";

    // An opened connection is no entry of the stack's path. The first goBack() closes it and
    // leaves the path at 1; the second takes Connections off and leaves the path empty.
    stack->goBack();
    EXPECT_FALSE(connections->openedPage());
    EXPECT_EQ(stack->path().size(), 1) << "back on Connections";
    EXPECT_EQ(back->text(), QStringLiteral("Settings"));
    stack->goBack();
    EXPECT_TRUE(stack->path().isEmpty());
}

TEST_F(SettingsHubScreen, SignOutRecordsTheTapThenEndsTheSessionAfterTheWaitEvenWhenTheHubIsGone)
{
    RecordedAnalytics analytics;
    signIn();
    // Owned here and not left to the host, so that the hub can be destroyed while the sign-out is
    // still waiting.
    auto hub = std::make_unique<SettingsSheetView>(services(), host.get());
    hub->signOutButton()->click();
    EXPECT_EQ(analytics.sink().calls.filter(QStringLiteral("capture sign_out_tapped")).size(), 1);
    const auto properties = analytics.sink().lastCapture(QStringLiteral("sign_out_tapped"));
    // Exactly one property goes along, so an additional one fails here as well as a missing one.
    ASSERT_EQ(properties.size(), 1u);
    ASSERT_TRUE(properties.at(QStringLiteral("screen")).string());
    EXPECT_EQ(*properties.at(QStringLiteral("screen")).string(), QStringLiteral("settings"));
    hub.reset();
    // 349 ms keep the token and one more ends the session, which puts the wait at exactly 350 ms.
    clock.advance(std::chrono::milliseconds(349));
    EXPECT_TRUE(state->token());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return !state->token(); }));
    // The token must also be gone from the keychain; a missing entry and an empty one both pass.
    EXPECT_TRUE(test::runTask(KeychainStore(keychain).string(QString::fromLatin1(KeychainStore::authTokenKey)))
                    .value_or(QString())
                    .isEmpty());
}

TEST_F(SettingsHubScreen, LegalLinksGoThroughTheURLOpener)
{
    QList<QUrl> opened;
    URLOpener::setHandler([&](const QUrl& url) { opened << url; });
    SettingsSheetView hub(services(), host.get());
    emit hub.legalLine()->linkActivated(SettingsHub::privacyURL().toString());
    // The handler is shared by the process and refers to the local list, so it is removed before
    // the first ASSERT, which could leave the test early.
    URLOpener::setHandler({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().path(), QStringLiteral("/privacy"));
}

} // namespace
} // namespace tessary::test
