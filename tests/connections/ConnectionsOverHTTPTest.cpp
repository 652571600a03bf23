/*
 * Runs the connection store, the custom MCP store and their API classes against a scripted HTTP
 * server, checking both the state they end in and the requests the server received. Tests seed
 * per-user data through module(), queue replies with server->script, then finish a coroutine with
 * runTask or leave it pending while something else happens. Much of the code is about that
 * overlap: a late answer has to lose to a newer refresh, a local change or a switch of account.
 * Delays of a few hundred milliseconds hold a reply back long enough for the competing step, so
 * the order of scripting, starting and running matters.
 */
#include "TessaryCore/base/BusyRunner.h"
#include "TessaryCore/connectors/NativeConnector.h"
#include "TessaryCore/net/CodedError.h"
#include "tests/connections/ConnectionsFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace tessary::test {
namespace {

using standin::Scripted;

const QString summaryPath = QStringLiteral("/api/v1/connections/summary");

// Keeps the capabilities in the caller's order. The first test relies on that: it passes gmail
// before calendar and expects the store to report them sorted.
QJsonObject googleWith(QStringList capabilities)
{
    return QJsonObject{{"status", "connected"},
                       {"email", "you@example.com"},
                       {"capabilities", QJsonArray::fromStringList(capabilities)}};
}

// Serialises at once, so the result is a snapshot: changing the module afterwards does not alter a
// body already taken.
QByteArray bytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Returns a copy of the service with this id and throws for an unknown one, so a mistyped id fails
// the test instead of running it on an empty service.
ConnectionService httpServiceNamed(const char* id)
{
    for (const ConnectionService& s : ConnectionService::all()) {
        if (s.id == QLatin1String(id))
            return s;
    }
    throw std::logic_error("no such service");
}

class ConnectionStoreOverHTTP : public ConnectionsFixture { };

TEST_F(ConnectionStoreOverHTTP, LoadsTheSummaryCachesTheCatalogueAndKeepsItThroughAFailure)
{
    module().setConnection(user, QStringLiteral("google"), googleWith({"gmail", "calendar"}));
    // A store that has had no answer counts as loading even before the first refresh starts.
    EXPECT_TRUE(store->loading());
    runTask(store->refresh(token));
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(store->summaries().size(), 13u);
    EXPECT_EQ(store->summary(QStringLiteral("google"))->status, QStringLiteral("connected"));
    // Status is kept per connector, not per account: google was granted gmail and calendar, so
    // calendar is connected while drive, behind the same account, is disconnected and stays off
    // the launcher.
    EXPECT_EQ(store->connectorStatuses().at(QStringLiteral("calendar")), QStringLiteral("connected"));
    EXPECT_EQ(store->connectorStatuses().at(QStringLiteral("drive")), QStringLiteral("disconnected"));
    const auto& launcher = store->launcherConnectorIDs();
    EXPECT_NE(std::find(launcher.begin(), launcher.end(), QStringLiteral("gmail")), launcher.end());
    EXPECT_EQ(std::find(launcher.begin(), launcher.end(), QStringLiteral("drive")), launcher.end());
    EXPECT_EQ(store->presentation().size(), static_cast<size_t>(standin::ConnectionsModule::catalogueIDs().size()));
    EXPECT_EQ(NativeConnectorCatalogCache::read(baseUrl, *defaults), store->presentation()) << "the cache is written";
    // Seven fields joined by six bars: status first, email third, sorted capabilities fourth. An
    // empty field keeps its bar, which is why the disconnected provider below still ends in six of
    // them.
    EXPECT_EQ(store->statuses().at(QStringLiteral("provider:google")),
              QStringLiteral("connected||you@example.com|calendar,gmail|||"));
    EXPECT_EQ(store->statuses().at(QStringLiteral("provider:notion")), QStringLiteral("disconnected||||||"));

    // A failure keeps what was loaded and lists every provider; the next success clears the list.
    server->script("GET", summaryPath, Scripted{.status = 503, .body = "{}"});
    runTask(store->refresh(token));
    EXPECT_EQ(store->failed(), ConnectionService::providers());
    // The failure leaves the capabilities empty, whereas the google summary checked next survives
    // it.
    EXPECT_TRUE(store->capabilities().empty());
    EXPECT_EQ(store->summary(QStringLiteral("google"))->status, QStringLiteral("connected"));
    // A summary without a catalogue leaves the catalogue and its cache alone.
    QJsonObject bare = module().summary(user);
    // Only these two keys go, so every provider is still present and the answer decodes. The
    // changed notion entry proves that the answer was applied and not just ignored.
    bare.remove(QStringLiteral("connector_catalog"));
    bare.remove(QStringLiteral("capabilities"));
    bare.insert(QStringLiteral("notion"), QJsonObject{{"status", "connected"}});
    server->script("GET", summaryPath, Scripted{.status = 200, .body = bytes(bare)});
    // Taken by value, so the comparison after the refresh is against the catalogue as it was
    // before.
    const auto catalogue = store->presentation();
    runTask(store->refresh(token));
    EXPECT_TRUE(store->failed().empty());
    EXPECT_EQ(store->summary(QStringLiteral("notion"))->status, QStringLiteral("connected"));
    EXPECT_EQ(store->presentation(), catalogue);

    // A summary missing a provider fails to decode as a whole.
    QJsonObject partial = module().summary(user);
    partial.remove(QStringLiteral("natural"));
    server->script("GET", summaryPath, Scripted{.status = 200, .body = bytes(partial)});
    runTask(store->refresh(token));
    // The reply had status 200, so it is the decoding that fills the failed list here, not the
    // HTTP status.
    EXPECT_FALSE(store->failed().empty());

    // Another account resets before it asks; a new store paints the cached catalogue at once.
    NativeConnectionStore fresh(*connections, *custom, *numbers, *defaults);
    // The new store shares the same defaults and has sent nothing yet, so its catalogue can only
    // come from the cache. It is still loading because the statuses are not known.
    EXPECT_EQ(fresh.presentation(), catalogue);
    EXPECT_TRUE(fresh.loading());
    // No token means nobody is signed in: the refresh has to end the loading state with no
    // summaries rather than leave a screen waiting.
    runTask(fresh.refresh(std::nullopt));
    EXPECT_FALSE(fresh.loading());
    EXPECT_TRUE(fresh.summaries().empty());
}

// The guard every connection screen shares: only the newest work for the same account applies.
TEST_F(ConnectionStoreOverHTTP, OnlyTheNewestOfTwoOverlappingRefreshesApplies)
{
    module().setConnection(user, QStringLiteral("google"), googleWith({"gmail"}));
    // Both bodies are taken up front, older saying connected and newer disconnected, so the
    // replies differ whatever the module holds when the requests arrive.
    const QByteArray older = bytes(module().summary(user));
    module().setConnection(user, QStringLiteral("google"), QJsonObject{{"status", "disconnected"}});
    const QByteArray newer = bytes(module().summary(user));
    // Covers both arrival orders. With true, the older answer takes 400 ms and the newer one 0, so
    // the stale one lands last; with false, 150 ms against 600, so it lands while the newer
    // request is still open.
    for (const bool olderArrivesLast : {true, false}) {
        SCOPED_TRACE(olderArrivesLast);
        server->script("GET", summaryPath,
                       Scripted{.status = 200, .body = older, .delayMs = olderArrivesLast ? 400 : 150});
        server->script("GET", summaryPath,
                       Scripted{.status = 200, .body = newer, .delayMs = olderArrivesLast ? 0 : 600});
        // Requests pile up across the passes, so the wait below compares with the count at this
        // point and not with zero.
        const auto sent = requestsTo("GET", summaryPath.toLatin1()).size();
        auto first = store->refresh(token);
        // The second goes out once the first has arrived, so each meets its own script.
        ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", summaryPath.toLatin1()).size() > sent; }));
        auto second = store->refresh(token);
        runTask(std::move(first));
        // Only in this order is the second request still open once the first is done. In the other
        // order the newer answer is already in, and loading has rightly ended.
        if (!olderArrivesLast) {
            EXPECT_TRUE(store->loading()) << "the older answer, first to arrive, applied nothing";
        }
        runTask(std::move(second));
        EXPECT_EQ(store->summary(QStringLiteral("google"))->status, QStringLiteral("disconnected"));
        EXPECT_FALSE(store->loading());
        // Clears the disconnected status left by this pass, so the next one has to earn its
        // result.
        store->reset();
    }
}

TEST_F(ConnectionStoreOverHTTP, ALocalDisconnectDuringARefreshDropsTheOlderAnswer)
{
    module().setConnection(user, QStringLiteral("link"),
                           QJsonObject{{"status", "connected"}, {"payment_access", true}});
    runTask(store->refresh(token));
    // ids is a reference and is read again after the disconnect to see the live list, while order
    // is a copy of the launcher order from before it.
    const auto& ids = store->launcherConnectorIDs();
    ASSERT_NE(std::find(ids.begin(), ids.end(), QStringLiteral("wallet")), ids.end());
    const auto order = store->launcherOrder();

    int fingerprints = 0;
    // Connected after the first refresh, so the count starts at zero and covers only the
    // disconnect and the late answer.
    QObject::connect(store.get(), &NativeConnectionStore::statusesChanged, [&] { ++fingerprints; });
    // The body is serialised while link is still connected and arrives 300 ms later, after the
    // local disconnect. Applying it would bring the connection back.
    server->script("GET", summaryPath, Scripted{.status = 200, .body = bytes(module().summary(user)), .delayMs = 300});
    auto refresh = store->refresh(token);
    store->disconnect(httpServiceNamed("link"));
    runTask(std::move(refresh));
    EXPECT_EQ(store->summary(QStringLiteral("link"))->status, QStringLiteral("disconnected"));
    // One provider can stand behind several connectors: dropping link takes down both wallet and
    // money.
    EXPECT_EQ(store->connectorStatuses().at(QStringLiteral("wallet")), QStringLiteral("disconnected"));
    EXPECT_EQ(store->connectorStatuses().at(QStringLiteral("money")), QStringLiteral("disconnected"));
    EXPECT_EQ(std::find(ids.begin(), ids.end(), QStringLiteral("wallet")), ids.end());
    // Wallet leaves the list of launcher ids, but the launcher order is untouched by the
    // disconnect.
    EXPECT_EQ(store->launcherOrder(), order);
    // The single signal belongs to the local disconnect; the dropped answer must not add a second.
    EXPECT_EQ(fingerprints, 1);

    // The native service has its summary under the provider id contacts, so that is the key to
    // look up after disconnecting it.
    store->disconnect(ConnectionService::native());
    EXPECT_EQ(store->summary(QStringLiteral("contacts"))->status, QStringLiteral("disconnected"));
    store->disconnect(ConnectionService::health());
    EXPECT_EQ(store->summary(QStringLiteral("health"))->status, QStringLiteral("disconnected"));
}

// No screen may show one account's connections to the next, not even while its answer is on the way
// or after it failed.
TEST_F(ConnectionStoreOverHTTP, ARefreshForAnotherAccountClearsTheOldStatusesAtOnce)
{
    // The first case sets nothing but a delay, leaving status and body at their defaults; the
    // second fails after 100 ms. The old statuses have to be gone in both before the reply comes.
    const struct {
        const char* name;
        Scripted answer;
    } cases[] = {
        {"held", Scripted{.delayMs = 300}},
        {"failed", Scripted{.status = 503, .body = "{}", .delayMs = 100}},
    };
    int phone = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        module().setConnection(user, QStringLiteral("google"), googleWith({"gmail"}));
        runTask(store->refresh(token));
        ASSERT_EQ(store->summary(QStringLiteral("google"))->status, QStringLiteral("connected"));
        int fingerprints = 0;
        const auto counting =
            QObject::connect(store.get(), &NativeConnectionStore::statusesChanged, [&] { ++fingerprints; });

        // The suffix is 0 in the first pass and 1 in the second, so each pass switches to an
        // account of its own.
        const QString other = server->accounts().signIn(QStringLiteral("+1555019%1").arg(phone++));
        server->script("GET", summaryPath, c.answer);
        auto refresh = store->refresh(other);
        // Nothing has run the event loop since refresh was called. These checks therefore hold
        // only if the store clears itself in the part of the coroutine that runs before its first
        // suspension.
        EXPECT_TRUE(store->summaries().empty());
        EXPECT_TRUE(store->connectorStatuses().empty());
        EXPECT_TRUE(store->launcherConnectorIDs().empty());
        EXPECT_TRUE(store->loading());
        EXPECT_EQ(fingerprints, 1) << "the screens heard of it before the answer";
        runTask(std::move(refresh));
        // There may be no google summary at all, as after the failed answer, so its presence is
        // tested before its status is read.
        EXPECT_FALSE(store->summary(QStringLiteral("google"))
                     && store->summary(QStringLiteral("google"))->status == u"connected");
        // The lambda writes to a counter that lives for one pass. Left connected, it would write
        // to a dead variable when the next pass refreshes.
        QObject::disconnect(counting);
    }
}

TEST_F(ConnectionStoreOverHTTP, WarningsNameTheGoogleAppsOnTheLauncher)
{
    // The service has the id gmail but belongs to the provider google, the name used when seeding
    // the module.
    const ConnectionService google = httpServiceNamed("gmail");
    // Nothing has been loaded yet, so the store cannot name the apps and uses the general wording.
    EXPECT_EQ(
        store->disconnectWarning(google),
        QStringLiteral("This disconnects all connected Google services because they share your Google connection. "
                       "Changes already made and information used in conversations will remain."));
    // Seeded as calendar, gmail, yet the warning names Gmail first: the names do not follow the
    // order of the answer.
    module().setConnection(user, QStringLiteral("google"), googleWith({"calendar", "gmail"}));
    runTask(store->refresh(token));
    EXPECT_TRUE(
        store->disconnectWarning(google).startsWith(QStringLiteral("This disconnects Gmail, Google Calendar because")))
        << store->disconnectWarning(google).toStdString();
    EXPECT_EQ(
        store->disconnectWarning(httpServiceNamed("notion")),
        QStringLiteral("Quibb will stop accessing Notion. Changes already made and information used in conversations "
                       "will remain."));
    EXPECT_TRUE(
        store->disconnectWarning(ConnectionService::native()).startsWith(QStringLiteral("Synced contacts stored")));
    EXPECT_EQ(store->presentedService(httpServiceNamed("contacts")).name, QStringLiteral("Google Contacts"));
}

TEST_F(ConnectionStoreOverHTTP, ATokenChangeMidDeleteAppliesNothingAndTheRunnerTakesOneActionAtATime)
{
    // The runner reads the account through the lambda, so assigning to current is all it takes to
    // simulate a switch or a sign-out.
    std::optional<QString> current = token;
    BusyRunner runner([&] { return current; });
    const ConnectionService notion = httpServiceNamed("notion");
    module().setConnection(user, QStringLiteral("notion"), QJsonObject{{"status", "connected"}});

    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        current = token;
        // Both replies are held for 300 ms, which keeps the DELETE in flight while the account
        // changes below.
        server->script("DELETE", QStringLiteral("/api/v1/connections/notion"),
                       failing ? Scripted{.status = 500, .body = "{}", .delayMs = 300} : Scripted{.delayMs = 300});
        bool sent = false;
        int failures = 0;
        int refreshes = 0;
        ASSERT_TRUE(runner.run(
            [&](AccountGuard guard) -> QCoro::Task<> {
                // sent has to become true on both paths, or the wait below would time out in the
                // failing pass. The rethrow keeps the failure visible to the runner.
                try {
                    co_await connections->disconnect(notion, guard.token());
                } catch (...) {
                    sent = true;
                    throw;
                }
                sent = true;
            },
            [&](const std::exception_ptr&, const AccountGuard&) { ++failures; },
            [&](AccountGuard guard) -> QCoro::Task<> {
                ++refreshes;
                co_await store->refresh(guard.token());
            }));
        EXPECT_TRUE(runner.busy());
        EXPECT_FALSE(runner.run([](AccountGuard) -> QCoro::Task<> { co_return; })) << "one action at a time";
        current = QStringLiteral("another-account");
        runner.cancel();
        EXPECT_FALSE(runner.busy());
        // cancel frees the runner at once, but the DELETE still runs to its end. Waiting for it
        // keeps the captured locals alive long enough, and the extra processEvents gives a
        // callback that should not run the chance to show up in the counts.
        ASSERT_TRUE(waitUntil([&] { return sent; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(refreshes, 0);
        EXPECT_FALSE(runner.busy());
    }
    // One DELETE per pass: cancelling suppressed the callbacks, not the request.
    EXPECT_EQ(requestsTo("DELETE", "/api/v1/connections/notion").size(), 2);

    // Unchanged, the work's failure is reported and the refresh still follows.
    current = token;
    server->script("DELETE", QStringLiteral("/api/v1/connections/notion"), Scripted{.status = 500, .body = "{}"});
    int failures = 0;
    bool refreshed = false;
    runner.run([&](AccountGuard guard) -> QCoro::Task<> { co_await connections->disconnect(notion, guard.token()); },
               [&](const std::exception_ptr&, const AccountGuard&) { ++failures; },
               [&](AccountGuard guard) -> QCoro::Task<> {
                   co_await store->refresh(guard.token());
                   refreshed = true;
               });
    // The runner stays busy through the refresh as well as the work, so once it is free both
    // callbacks have finished and can be checked.
    ASSERT_TRUE(waitUntil([&] { return !runner.busy(); }));
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(refreshed);
    current.reset();
    EXPECT_FALSE(runner.run([](AccountGuard) -> QCoro::Task<> { co_return; })) << "signed out";
}

class CustomMCPOverHTTP : public ConnectionsFixture { };

TEST_F(CustomMCPOverHTTP, AnUpsertDuringARefreshWinsAndLoadingEndsAtOnce)
{
    NativeCustomMCPStore& mcp = store->customMCP();
    const CustomMCPConnection added =
        runTask(custom->create(QStringLiteral("https://open.docs.example/mcp"), QString(), token));
    EXPECT_EQ(added.status, QStringLiteral("connected"));
    // The name was left empty, and the connection comes back named after the host of its address.
    EXPECT_EQ(added.name, QStringLiteral("open.docs.example"));
    // The connection was created through the API object, so the store needs a refresh to pick it
    // up.
    runTask(mcp.refresh(token));
    ASSERT_EQ(mcp.connections().size(), 1u);

    // This empty list arrives 300 ms late. If it were applied, it would wipe both the existing
    // connection and the one added meanwhile.
    server->script("GET", QStringLiteral("/api/v1/custom-mcp"),
                   Scripted{.status = 200, .body = R"({"available":true,"connections":[]})", .delayMs = 300});
    auto refresh = mcp.refresh(token);
    EXPECT_TRUE(mcp.loading());
    CustomMCPConnection other = added;
    // A fresh id makes this a second connection; with the id of added, the upsert would stand for
    // the same one.
    other.id = QUuid::createUuid();
    other.name = QStringLiteral("Alpha");
    EXPECT_TRUE(mcp.upsert(other, token));
    EXPECT_FALSE(mcp.loading());
    runTask(std::move(refresh));
    ASSERT_EQ(mcp.connections().size(), 2u) << "the older list did not overwrite the upsert";
    // Added last but listed first: Alpha sorts before open.docs.example.
    EXPECT_EQ(mcp.connections()[0].name, QStringLiteral("Alpha"));
    // The token has to match the account the list belongs to; otherwise the upsert is refused and
    // returns false.
    EXPECT_FALSE(mcp.upsert(other, QStringLiteral("another-account")));

    // A refresh for another account resets at once, and the first account's late answer is dropped.
    server->script("GET", QStringLiteral("/api/v1/custom-mcp"), Scripted{.delayMs = 300});
    auto late = mcp.refresh(token);
    const QString second = server->accounts().signIn(QStringLiteral("+15550178"));
    auto now = mcp.refresh(second);
    // The new account's refresh is finished first and the old one after it, so the checks below
    // run once the late answer has had its chance to do harm.
    runTask(std::move(now));
    runTask(std::move(late));
    EXPECT_TRUE(mcp.connections().empty());
    EXPECT_EQ(mcp.accountToken(), second);

    // Failure keeps the list and says so; available false empties it.
    server->script("GET", QStringLiteral("/api/v1/custom-mcp"), Scripted{.status = 500, .body = "{}"});
    runTask(mcp.refresh(second));
    EXPECT_EQ(mcp.error(), QString::fromUtf8(NativeCustomMCPStore::refreshFailureText));
    EXPECT_FALSE(mcp.loading());
    // The body does contain a connection, so the empty list that follows is due to the available
    // flag alone. This success also clears the error left by the failure before it.
    server->script(
        "GET", QStringLiteral("/api/v1/custom-mcp"),
        Scripted{.status = 200,
                 .body = bytes(QJsonObject{
                     {"available", false},
                     {"connections", QJsonArray{QJsonDocument::fromJson(json::encodeBytes(added)).object()}}})});
    runTask(mcp.refresh(second));
    EXPECT_FALSE(mcp.available());
    EXPECT_TRUE(mcp.connections().empty());
    EXPECT_FALSE(mcp.error());
}

TEST_F(CustomMCPOverHTTP, RequestsCarryLowerCaseIdsAndTheCredentialOnlyInTheBody)
{
    const CustomMCPConnection added =
        runTask(custom->create(QStringLiteral("https://key-only.tools.example/mcp"), QStringLiteral("Tools"), token));
    EXPECT_EQ(added.oauth_available, false);
    EXPECT_NE(added.status, QStringLiteral("connected"));
    // requestsTo also returns targets that go on past the given path, as the query string here
    // shows, so this count is taken before any credential is posted below the same path.
    const auto created = requestsTo("POST", "/api/v1/custom-mcp");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].target, QByteArray("/api/v1/custom-mcp?return_surface=ios"));

    // The requests are looked up by the lower-case id further down, so an id sent in another
    // spelling would not be counted.
    const QString lower = customMCPPathID(added.id);
    // A refused credential is not an exception: the call returns the connection with a status
    // other than connected.
    const CustomMCPConnection refused =
        runTask(custom->saveCredential(added.id, QStringLiteral("X-API-Key"), QStringLiteral("bad key "), token));
    EXPECT_NE(refused.status, QStringLiteral("connected"));
    const CustomMCPConnection accepted =
        runTask(custom->saveCredential(added.id, QStringLiteral("Authorization"), QStringLiteral("s3cret "), token));
    EXPECT_EQ(accepted.status, QStringLiteral("connected"));
    ASSERT_TRUE(accepted.tools);
    EXPECT_EQ(accepted.tools->size(), 7u);
    const auto credential = requestsTo("POST", QByteArray("/api/v1/custom-mcp/") + lower.toLatin1() + "/credential");
    ASSERT_EQ(credential.size(), 2);
    // Index 1 is the second, accepted attempt. Its trailing space has to arrive unchanged, as
    // trimming could alter a valid credential.
    EXPECT_EQ(QJsonDocument::fromJson(credential[1].body).object(),
              (QJsonObject{{"header", "Authorization"}, {"token", "s3cret "}}));
    EXPECT_FALSE(credential[1].target.contains("s3cret"));

    const CustomMCPConnection removed = runTask(custom->remove(added.id, token));
    EXPECT_EQ(removed.status, QStringLiteral("disconnected"));
    EXPECT_EQ(requestsTo("DELETE", QByteArray("/api/v1/custom-mcp/") + lower.toLatin1()).size(), 1);

    // Sign-in addresses are checked before they are handed out.
    const QUrl launch = runTask(custom->authorize(added.id, token));
    EXPECT_EQ(launch.path(), QStringLiteral("/api/v1/custom-mcp/launch"));
    module().launchOrigin = QStringLiteral("https://elsewhere.test");
    // runTask passes on the coroutine's exception, so ADD_FAILURE is reached only if the address
    // was accepted. An exception of another type escapes the catch and fails the test too.
    try {
        runTask(custom->authorize(added.id, token));
        ADD_FAILURE() << "an address on another host was handed out";
    } catch (const CodedError& error) {
        EXPECT_EQ(error.code(), CustomMCPAPI::badServerResponse);
    }
}

// A null id names no server: each call fails as an unusable address before anything is sent.
TEST_F(CustomMCPOverHTTP, ACallForANullIdSendsNothing)
{
    // Stored as functions so that each request starts inside the loop, after the log is cleared.
    // The vector also keeps the lambdas alive while their coroutines run, which they need because
    // captures live in the lambda and not in the coroutine.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<>()>>> calls{
        {"authorize", [&]() -> QCoro::Task<> { co_await custom->authorize(QUuid(), token); }},
        {"credential",
         [&]() -> QCoro::Task<> {
             co_await custom->saveCredential(QUuid(), QStringLiteral("Authorization"), QStringLiteral("s3cret"), token);
         }},
        {"remove", [&]() -> QCoro::Task<> { co_await custom->remove(QUuid(), token); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        server->clearRequests();
        try {
            runTask(call());
            ADD_FAILURE() << "a call without an id went through";
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), APIError::Kind::invalidURL);
        }
        EXPECT_TRUE(server->requests().isEmpty());
    }
}

TEST_F(ConnectionStoreOverHTTP, AuthorizeAsksForTheGivenAccessAndRefusesForeignAddresses)
{
    const auto granted =
        runTask(connections->authorize(httpServiceNamed("gmail"), {QStringLiteral("calendar"), QStringLiteral("gmail")},
                                       false, false, token, std::nullopt));
    EXPECT_TRUE(ConnectionLaunchURL::isValid(granted.url, baseUrl, QStringLiteral("google")));
    EXPECT_FALSE(granted.attemptID);
    const auto sent = requestsTo("POST", "/api/v1/connections/google/authorize");
    ASSERT_EQ(sent.size(), 1);
    // The service id gmail turns into the provider google in the path, and each capability gets a
    // query item of its own instead of one joined list.
    EXPECT_EQ(sent[0].target,
              QByteArray("/api/v1/connections/google/authorize?return_surface=ios&capabilities=calendar&"
                         "capabilities=gmail"));
    EXPECT_TRUE(sent[0].header("Accept").isEmpty());
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toUtf8());

    const QUuid local = QUuid::createUuid();
    // Link has its own endpoint and takes its options in a JSON body rather than the query. The
    // first flag, true here, arrives as financial_insights.
    const auto link = runTask(connections->authorize(httpServiceNamed("link"), {}, true, false, token, local));
    ASSERT_TRUE(link.attemptID);
    EXPECT_NE(*link.attemptID, local) << "the backend's attempt id is used";
    EXPECT_EQ(QJsonDocument::fromJson(requestsTo("POST", "/link/connection/authorize").last().body).object(),
              (QJsonObject{{"return_surface", "ios"},
                           {"resume_shopping", false},
                           {"financial_insights", true},
                           {"payment_access", false}}));

    module().launchOrigin = QStringLiteral("https://elsewhere.test");
    try {
        runTask(connections->authorize(httpServiceNamed("notion"), {}, false, false, token, std::nullopt));
        ADD_FAILURE() << "an address on another host was handed out";
    } catch (const CodedError& error) {
        EXPECT_EQ(error.domain(), QStringLiteral("Connections"));
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.value().localizedDescription, QStringLiteral("Invalid connection sign-in address."));
    }
}

} // namespace
} // namespace tessary::test

namespace tessary::test {
namespace {

class ProviderPaths : public ConnectionsFixture { };

TEST_F(ProviderPaths, AProviderIdTravelsAsOneSegmentAndOneThatCannotSendsNothing)
{
    // Each reserved character must be escaped: the slash becomes %2F, the question mark %3F, the
    // equals sign %3D and the hash %23. Left raw, the first id would climb to another endpoint,
    // the second would start a query and the third would lose its end as a fragment.
    const struct {
        const char* provider;
        const char* target;
    } cases[] = {
        {"notion/../../auth/profile", "/api/v1/connections/notion%2F..%2F..%2Fauth%2Fprofile"},
        {"notion?admin=1", "/api/v1/connections/notion%3Fadmin%3D1"},
        {"notion#x", "/api/v1/connections/notion%23x"},
    };
    for (const auto& c : cases) {
        const auto before = server->requests().size();
        try {
            runTask(connections->serviceConnection(QString::fromUtf8(c.provider), token));
        } catch (...) {
            // An unknown provider is the stand-in's 404: only where the request went matters.
        }
        // Fatal on purpose: without a new request, last() would give the target of an earlier one
        // or fail on an empty list.
        ASSERT_EQ(server->requests().size(), before + 1) << c.provider;
        EXPECT_EQ(server->requests().last().target, QByteArray(c.target)) << c.provider;
    }
    // Escaping cannot rescue these. Dots are unreserved and remain dot segments, which URL
    // resolution removes, and an empty id leaves no segment at all, so the call has to throw
    // before sending.
    for (const char* unsendable : {"", ".", ".."}) {
        const auto before = server->requests().size();
        EXPECT_THROW(runTask(connections->serviceConnection(QString::fromUtf8(unsendable), token)), APIError)
            << unsendable;
        EXPECT_EQ(server->requests().size(), before) << "nothing sent for \"" << unsendable << "\"";
    }
}

TEST_F(ConnectionStoreOverHTTP, AnAccountChangeEmptiesTheAssistantNumber)
{
    server->script(
        "GET", QStringLiteral("/api/v1/sms/number"),
        Scripted{.status = 200, .body = R"({"available":true,"status":"connected","number":"+15550001234"})"});
    runTask(store->refresh(token));
    runTask(store->smsNumber().load(token));
    ASSERT_TRUE(store->smsNumber().summary());
    EXPECT_EQ(store->smsNumber().summary()->number, QStringLiteral("+15550001234"));
    const QString other = server->accounts().signIn(QStringLiteral("+15550178"));
    // Only the connection store is refreshed for the new account. The number is not loaded again,
    // so it is the account change that empties it.
    runTask(store->refresh(other));
    EXPECT_FALSE(store->smsNumber().summary());
    EXPECT_FALSE(store->smsNumber().account());
}

} // namespace
} // namespace tessary::test
