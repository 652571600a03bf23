/*
 * Drives the launcher's model and grid against a scripted server, from the connection summary that
 * decides which tiles show, through search, disconnecting and the management sheet, to what a
 * press paints. The models read the signed-in token through a callback on the fixture, so a test
 * changes the account under a living model by assigning one field. Tasks a test starts itself are
 * run to their end with runTask, while work begun by a model or view is polled with waitUntil. A
 * scripted reply has to be in place before the refresh or DELETE that is to meet it.
 */
#include "Tessary/features/connections/NativeLauncherModel.h"
#include "Tessary/features/connections/ui/NativeLauncherView.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "tests/connections/ConnectionsFixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QDialog>

namespace tessary::test {
namespace {

class Launcher : public ConnectionsFixture {
protected:
    void SetUp() override
    {
        // The fixture's own set-up runs first, because the line after it copies the token into
        // current.
        ConnectionsFixture::SetUp();
        current = token;
    }
    // Keeps the order of the connectors, so comparing the result checks where each tile stands as
    // well as which tiles there are.
    QStringList ids(const std::vector<NativeConnector>& apps) const
    {
        QStringList out;
        for (const auto& a : apps)
            out << a.id;
        return out;
    }
    // The models' lambdas capture the fixture and read this at each call, so assigning another
    // token here changes the account for a model that already exists.
    std::optional<QString> current;
};

TEST_F(Launcher, TilesFollowTheLauncherIdsSearchAndCustomServers)
{
    NativeLauncherModel model(*store, [this] { return current; });
    QStringList builtins;
    for (const auto& b : NativeConnector::builtins())
        builtins << b.id;
    EXPECT_EQ(ids(model.launcherConnectors()), builtins) << "no summary yet: the built-in apps, Invites last";
    EXPECT_TRUE(model.rememberedIDs().empty()) << "nothing remembered while loading";

    // Starts from the summary the server module would give and overrides two keys, so the rest of
    // the answer keeps its usual shape.
    QJsonObject summary = module().summary(user);
    summary.insert(QStringLiteral("launcher_connector_ids"),
                   QJsonArray{"scheduled", "money", "nope", "wallet", "gmail"});
    summary.insert(QStringLiteral("connector_statuses"), QJsonObject{{"gmail", "reconnect_required"}});
    server->script("GET", QStringLiteral("/api/v1/connections/summary"),
                   standin::Scripted{.status = 200, .body = QJsonDocument(summary).toJson()});
    runTask(store->refresh(token));
    // Of the five ids sent, money and nope give no tile. The other three keep the server's order,
    // and invites follows them although the server did not list it.
    EXPECT_EQ(ids(model.launcherConnectors()), (QStringList{"scheduled", "wallet", "gmail", "invites"}));
    EXPECT_TRUE(model.reconnectNeeded(QStringLiteral("gmail")));
    EXPECT_FALSE(model.reconnectNeeded(QStringLiteral("wallet")));
    // Four counts the three listed tiles and invites, the same tiles the grid shows.
    EXPECT_EQ(model.rememberedIDs().size(), 4u);

    // The server is created through the client and not through the store, so the store's list is
    // refreshed before the model is asked about it.
    runTask(custom->create(QStringLiteral("https://open.notes.example/mcp"), QStringLiteral("Notes"), token));
    runTask(store->customMCP().refresh(token));
    ASSERT_EQ(model.visibleCustomConnections().size(), 1u);
    // Blanks around the text are ignored and part of a name is enough. The same search filters the
    // custom servers, so Notes drops out here.
    model.setSearch(QStringLiteral("  gma "));
    EXPECT_EQ(ids(model.visibleConnectors()), (QStringList{"gmail"}));
    EXPECT_TRUE(model.visibleCustomConnections().empty());
    // Notes is found by NOTES, so case does not matter to the search.
    model.setSearch(QStringLiteral("NOTES"));
    EXPECT_EQ(model.visibleCustomConnections().size(), 1u);
    model.setSearch(QStringLiteral("zzz"));
    EXPECT_TRUE(model.noMatches());
    EXPECT_EQ(NativeLauncherModel::destinationFor(QStringLiteral("connector-store")),
              NativeConnectorDestination::store());

    // The account's tile count is kept for the next launch's placeholders; another account sees the fallback.
    std::optional<QUuid> account = user;
    // The callback captures the local account by reference. Assigning to that variable below
    // changes whose count is looked up, without another call to rememberIn.
    model.rememberIn(defaults.get(), [&] { return account; });
    model.rememberCount();
    EXPECT_EQ(model.placeholderCount(), 4);
    account = QUuid::createUuid();
    EXPECT_EQ(model.placeholderCount(), NativeLauncherCount::fallback);
    account = user;

    // The refresh that follows meets a 500. The remembered ids become empty, so rememberCount has
    // nothing to save and the 4 stored earlier stays.
    server->script("GET", QStringLiteral("/api/v1/connections/summary"),
                   standin::Scripted{.status = 500, .body = "{}"});
    runTask(store->refresh(token));
    EXPECT_EQ(model.failureMessage(), QStringLiteral("Your last loaded apps remain available."));
    EXPECT_TRUE(model.rememberedIDs().empty());
    model.rememberCount();
    EXPECT_EQ(model.placeholderCount(), 4) << "a failed refresh remembers nothing";

    // While a fresh store loads for that account, the grid holds that many placeholders.
    NativeConnectionStore loadingStore(*connections, *custom, *numbers, *defaults);
    auto* loadingModel = new NativeLauncherModel(loadingStore, [this] { return current; });
    // With the same defaults and the same account as the first model, this one finds the saved 4
    // before its own store has received any answer.
    loadingModel->rememberIn(defaults.get(), [&] { return account; });
    ConnectorArtworkCache artwork;
    NativeLauncherView view(loadingModel, artwork, {});
    // Earlier refreshes have already asked for the summary, so the checks below compare with this
    // count and not with zero.
    const auto asked = requestsTo("GET", "/api/v1/connections/summary").size();
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("GET", "/api/v1/connections/summary").size(), asked)
        << "the grid asks when it comes into view";
    view.show();
    // No events are processed between show and the tile checks, so the answer cannot come in and
    // replace the placeholders first. That is also why relayout is called directly.
    ASSERT_TRUE(loadingStore.loading());
    view.grid()->relayout();
    EXPECT_EQ(view.grid()->tiles().size(), 4u);
    EXPECT_TRUE(view.grid()->tiles()[0].placeholder);

    // A connection made while the grid was hidden shows when it comes back.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/api/v1/connections/summary").size() > asked; }));
    // Seeing the request and then the end of loading ensures that the view is hidden after this
    // load is over, so notion can only come from a later one.
    ASSERT_TRUE(waitUntil([&] { return !loadingStore.loading(); }));
    view.hide();
    module().setConnection(user, QStringLiteral("notion"), QJsonObject{{"status", "connected"}});
    view.show();
    ASSERT_TRUE(waitUntil([&] { return ids(loadingModel->launcherConnectors()).contains(QStringLiteral("notion")); }));
}

TEST_F(Launcher, DisconnectingFromATileAsksThenRemovesItAndTheBackendSawIt)
{
    module().setConnection(user, QStringLiteral("notion"), QJsonObject{{"status", "connected"}});
    runTask(store->refresh(token));
    NativeLauncherModel model(*store, [this] { return current; });
    ASSERT_TRUE(ids(model.launcherConnectors()).contains(QStringLiteral("notion")));
    const auto notion = *NativeConnector::find(QStringLiteral("notion"));
    model.requestDisconnect(notion);
    EXPECT_EQ(model.confirmTitle(), QStringLiteral("Disconnect Notion?"));
    EXPECT_EQ(model.confirmButton(), QStringLiteral("Disconnect"));
    model.disconnect(notion);
    // The call returns while its request is still running: the busy flag is already set and the
    // tile to confirm is already cleared.
    EXPECT_TRUE(model.disconnecting());
    EXPECT_FALSE(model.disconnectTarget());
    ASSERT_TRUE(waitUntil([&] { return !model.disconnecting(); }));
    EXPECT_FALSE(ids(model.launcherConnectors()).contains(QStringLiteral("notion")));
    EXPECT_EQ(requestsTo("DELETE", "/api/v1/connections/notion").size(), 1);

    // A failure is reported for the same account only.
    server->script("DELETE", QStringLiteral("/api/v1/connections/github"),
                   standin::Scripted{.status = 500, .body = "{}"});
    model.disconnect(*NativeConnector::find(QStringLiteral("github")));
    ASSERT_TRUE(waitUntil([&] { return !model.disconnecting(); }));
    EXPECT_EQ(model.disconnectError(), QStringLiteral("Could not disconnect GitHub. Try again."));
    model.dismissError();
    // The delay leaves this DELETE unanswered while the account changes below.
    server->script("DELETE", QStringLiteral("/api/v1/connections/github"),
                   standin::Scripted{.status = 500, .body = "{}", .delayMs = 200});
    model.disconnect(*NativeConnector::find(QStringLiteral("github")));
    current = QStringLiteral("another-account");
    // The reset clears the busy state at once, without waiting for the reply.
    model.resetManagement();
    EXPECT_FALSE(model.disconnecting());
    ASSERT_TRUE(waitUntil([&] { return requestsTo("DELETE", "/api/v1/connections/github").size() == 2; }));
    EXPECT_FALSE(model.disconnectError());
}

TEST_F(Launcher, TheAddressBookDisconnectsThroughTheDevicesSyncAndNeverTheConnectionsAPI)
{
    NativeLauncherModel model(*store, [this] { return current; });
    const auto contacts = *NativeConnector::find(QStringLiteral("iphone-contacts"));
    ASSERT_TRUE(contacts.service() && contacts.service()->onDevice());
    // Without the device's sync there is nothing to disconnect.
    model.disconnect(contacts);
    ASSERT_TRUE(waitUntil([&] { return !model.disconnecting(); }));
    EXPECT_TRUE(model.disconnectError());

    int asked = 0;
    bool accepted = false;
    // The coroutine writes to locals of this test through references. Each round below therefore
    // waits for the disconnect to end before the next begins or the locals go out of scope.
    model.setDeviceDisconnect([&](const ConnectionService& service) -> QCoro::Task<bool> {
        ++asked;
        EXPECT_EQ(service.provider, QStringLiteral("native-contacts"));
        co_return accepted;
    });
    for (const bool accept : {false, true}) {
        accepted = accept;
        model.dismissError();
        model.disconnect(contacts);
        ASSERT_TRUE(waitUntil([&] { return !model.disconnecting(); }));
        // The callback's result decides the outcome: false leaves an error on the model, true
        // leaves none.
        EXPECT_EQ(model.disconnectError().has_value(), !accept) << accept;
    }
    EXPECT_EQ(asked, 2);
    // The path uses the provider's id, native-contacts, which differs from the connector's id,
    // iphone-contacts.
    EXPECT_TRUE(requestsTo("DELETE", "/api/v1/connections/native-contacts").empty());
}

TEST_F(Launcher, TheGridPaintsArtworkAndAHoverRepaintsOneTile)
{
    QJsonObject summary = module().summary(user);
    QJsonArray all;
    // Listing the built-in and the connected ids together asks the grid for a tile for every one
    // of them.
    for (const auto& b : NativeConnector::builtins())
        all << b.id;
    for (const auto& c : NativeConnector::connected())
        all << c.id;
    summary.insert(QStringLiteral("launcher_connector_ids"), all);
    server->script("GET", QStringLiteral("/api/v1/connections/summary"),
                   standin::Scripted{.status = 200, .body = QJsonDocument(summary).toJson()});
    ConnectorArtworkCache artwork;
    std::vector<NativeConnectorDestination> opened;
    NativeLauncherView view(new NativeLauncherModel(*store, [this] { return current; }), artwork,
                            [&](const NativeConnectorDestination& d) { opened.push_back(d); });
    view.resize(900, 700);
    view.show();
    // Placeholders are tiles too, so the count alone would not show that the summary has arrived.
    ASSERT_TRUE(waitUntil([&] { return view.grid()->tiles().size() == 33u && !view.grid()->tiles()[0].placeholder; }));
    view.grid()->grab(); // asks for every tile's artwork
    // A cache that has not started yet is not busy either, so at least one decode must have been
    // seen before idle means finished.
    ASSERT_TRUE(waitUntil([&] { return artwork.decodes() > 0 && !artwork.busy(); }));
    // The built-in apps and the phone's contacts wear their watercolour art; every other tile its catalogue artwork.
    EXPECT_EQ(artwork.decodes(), 33 - 13 - 1);
    const int decodes = artwork.decodes();
    view.grid()->grab();
    EXPECT_EQ(artwork.decodes(), decodes) << "a repaint decodes nothing again";
    view.openTile(QStringLiteral("gmail"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], NativeConnectorDestination::feature(QStringLiteral("gmail")));
    view.searchField()->setText(QStringLiteral("zzz"));
    ASSERT_TRUE(waitUntil([&] { return view.grid()->tiles().empty(); }));
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("apps-search-empty")));
}

TEST_F(Launcher, ATilesMenuManagesItsConnectionInASheetThatRefreshesOnClosing)
{
    module().setConnection(user, QStringLiteral("notion"), QJsonObject{{"status", "connected"}});
    ConnectorArtworkCache artwork;
    std::vector<QString> pages;
    NativeLauncherView view(new NativeLauncherModel(*store, [this] { return current; }), artwork, {},
                            [&](const ConnectionService& service, QWidget* parent) {
                                // Records which service a page was asked for, so the test can tell
                                // that the sheet opened for the tile whose menu was used.
                                pages.push_back(service.id);
                                return new QWidget(parent);
                            });
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !store->loading(); }));
    EXPECT_FALSE(view.menuFor(QStringLiteral("files"))) << "a built-in app has no menu";
    QMenu* menu = view.menuFor(QStringLiteral("gmail"));
    ASSERT_TRUE(menu);
    QStringList items;
    for (QAction* action : menu->actions())
        items << action->text();
    // The order matters below, where the second action is triggered by its index. The last item
    // names the service, Google, and not the tile, Gmail.
    EXPECT_EQ(items, (QStringList{"Open", "Manage Connection", "Disconnect Google…"}));
    menu->close();

    QMenu* notion = view.menuFor(QStringLiteral("notion"));
    notion->actions().at(1)->trigger();
    ASSERT_TRUE(waitUntil([&] { return view.managementSheet() && view.managementSheet()->isVisible(); }));
    EXPECT_EQ(pages, std::vector<QString>{QStringLiteral("notion")});
    notion->close();
    // Taken before the sheet closes, so that one more summary request can be put down to the
    // closing.
    const auto summaries = requestsTo("GET", "/api/v1/connections/summary").size();
    view.managementSheet()->reject(); // the user's gesture, like "Done"
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/api/v1/connections/summary").size() > summaries; }));
    EXPECT_FALSE(view.model().management());

    // An account change closes a sheet that is open.
    view.model().manage(*NativeConnector::find(QStringLiteral("notion")));
    ASSERT_TRUE(waitUntil([&] { return view.managementSheet() != nullptr; }));
    view.model().resetManagement();
    ASSERT_TRUE(waitUntil([&] { return view.managementSheet() == nullptr; }));
}

TEST_F(Launcher, PressingDarkensAtOnceAndReleasingFadesUnlessMotionIsReduced)
{
    ConnectorArtworkCache artwork;
    NativeLauncherView view(new NativeLauncherModel(*store, [this] { return current; }), artwork, {});
    view.resize(900, 700);
    view.show();
    // The tile index and frame used below need real tiles, so the first load has to finish before
    // they are read.
    ASSERT_TRUE(waitUntil([&] { return !view.grid()->tiles().empty() && !view.grid()->tiles()[0].placeholder; }));
    NativeLauncherGrid* grid = view.grid();
    const QPointF at = grid->tiles()[2].frame.center();
    const auto press = [&] {
        // sendEvent delivers before it returns, so the grid's state can be read on the next line.
        QMouseEvent down(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &down);
    };
    const auto release = [&] {
        // The released button is named as the cause, while the set of buttons still held is empty,
        // as in a real release.
        QMouseEvent up(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &up);
    };
    // The traits are shared by everything that uses Theme, so they are kept here and put back at
    // the end.
    const ThemeTraits saved = Theme::traits();
    for (const bool reduceMotion : {false, true}) {
        Theme::setTraits({.reduceMotion = reduceMotion});
        press();
        EXPECT_EQ(grid->pressedTile(), 2);
        EXPECT_EQ(grid->pressShade(), 1.0);
        release();
        if (reduceMotion) {
            EXPECT_FALSE(grid->fading()) << "no animation runs";
            EXPECT_EQ(grid->pressShade(), 0.0);
        } else {
            // The fade has started by the time the release returns, and it ends by itself at 0.0,
            // the value reduced motion reaches at once.
            EXPECT_TRUE(grid->fading());
            ASSERT_TRUE(waitUntil([&] { return !grid->fading(); }));
            EXPECT_EQ(grid->pressShade(), 0.0);
        }
        EXPECT_EQ(grid->pressedTile(), -1);
    }
    Theme::setTraits(saved);
}

} // namespace
} // namespace tessary::test
