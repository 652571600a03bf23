#include "StandInBackend/modules/LinkModule.h"
#include "StandInBackend/modules/QuickBooksModule.h"
#include "Tessary/features/money/QuickBooksScreen.h"
#include "Tessary/features/money/ui/NativeQuickBooksView.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/CustomMCPAPI.h"
#include "Tessary/api/LinkAPI.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/money/LinkBalanceStore.h"
#include "TessaryCore/money/QuickBooksStore.h"
#include "TessaryCore/money/NativeWalletStore.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/money/MoneyFixture.h"
#include "tests/support/Http.h"
#include "tests/support/TaskFailure.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>

namespace tessary::test {
namespace {

using standin::LinkModule;

// A status of 0 leaves the status code unchecked, so failures that carry none, such as
// networkError and invalidURL, are matched by kind alone. An exception that caughtAPIError finds
// no API error in gives false rather than ending the test.
bool failsWith(const std::exception_ptr& error, APIError::Kind kind, int status = 0)
{
    const auto api = caughtAPIError(error);
    return api && api->kind() == kind && (status == 0 || api->statusCode() == status);
}

class LinkOverHTTP : public MoneyFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the client, the server and the user it provides are
        // used in the lines after it.
        MoneyFixture::SetUp();
        link = std::make_unique<LinkAPI>(*client);
        linkConnected(true);
        // With the day pinned, the default month is March 2026 and its period ends on the 18th,
        // whatever day the test runs on.
        module().today = QDate(2026, 3, 18);
    }
    // Only the status differs between the two states. Payment access and generation "g1" stay as
    // they are, so a refusal after linkConnected(false) comes from the status alone.
    void linkConnected(bool connected)
    {
        server->module<standin::ConnectionsModule>().setConnection(
            user, QStringLiteral("link"),
            QJsonObject{
                {"status", connected ? "connected" : "disconnected"}, {"payment_access", true}, {"generation", "g1"}});
    }
    // This is the server's own module, so a change made through the reference counts for the
    // requests that follow.
    LinkModule& module() { return server->module<LinkModule>(); }

    std::unique_ptr<LinkAPI> link;
};

TEST_F(LinkOverHTTP, SnapshotQueryCarriesTheZoneMonthAndLowerCasedCurrency)
{
    const NativeMoneySnapshot snapshot = runTask(
        link->fetchSnapshot(QStringLiteral("2026-02"), QStringLiteral("EUR"), QStringLiteral("Etc/GMT+5"), token));
    const auto sent = requestsTo("GET", "/link/money");
    ASSERT_EQ(sent.size(), 1);
    // The plus sign of the zone has to travel as %2B, because a bare plus in a query is commonly
    // read as a space. The currency goes out in lower case, yet the snapshot below gives it back
    // as "EUR".
    EXPECT_EQ(sent[0].target, QByteArray("/link/money?timezone=Etc/GMT%2B5&month=2026-02&currency=eur"));
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(snapshot.currency, QStringLiteral("EUR"));
    EXPECT_EQ(snapshot.month(), QStringLiteral("2026-02"));

    // The default month and currency: the items are left out, and the stand-in's sums agree with ours.
    const NativeMoneySnapshot current = runTask(link->fetchSnapshot({}, {}, QStringLiteral("UTC"), token));
    // The recorded list still holds the February request, so the last entry is the one to look at.
    EXPECT_EQ(requestsTo("GET", "/link/money").back().target, QByteArray("/link/money?timezone=UTC"));
    EXPECT_EQ(current.period.through, QStringLiteral("2026-03-18"));
    // A well-filled month keeps the two comparisons below from passing on empty sums.
    EXPECT_GT(current.transactions.size(), 50u);
    EXPECT_EQ(current.nonTransferDaily(), current.spending.daily);
    EXPECT_EQ(current.nonTransferOutflows(), current.spending.current);
    // There must be transfers in the month. Without them the sums above would agree even if
    // transfers were counted as spending.
    EXPECT_GT(current.transferOutflows().value_or(0), 0);

    // Month 13 has the right form but does not exist. The client sends it all the same, and the
    // 422 is the server's refusal.
    EXPECT_TRUE(failsWith(failureOf(link->fetchSnapshot(QStringLiteral("2024-13"), {}, QStringLiteral("UTC"), token)),
                          APIError::Kind::httpError, 422));
}

TEST_F(LinkOverHTTP, WalletReadsAndOnePurchaseByUUIDOnly)
{
    NativeWalletStore store;
    runTask(store.load(token, *link, true, true, false));
    ASSERT_TRUE(store.connection());
    EXPECT_TRUE(store.connection()->connected());
    EXPECT_EQ(store.purchases().size(), 13u);
    EXPECT_EQ(store.methods().size(), 4u);
    const auto& pending = store.purchases().front();
    EXPECT_TRUE(pending.needsAttention());
    EXPECT_TRUE(pending.approvalURL());

    // An upper-case UUID is accepted, and the purchase comes back under its usual spelling.
    const auto one = runTask(link->linkPurchase(QString::fromLatin1(LinkModule::pendingPurchase).toUpper(), token));
    EXPECT_EQ(one.id, QString::fromLatin1(LinkModule::pendingPurchase));

    // Counting the requests before and after shows that a bad id is refused before anything is
    // sent. The cases are a path that would climb to another route, a UUID one digit short, a UUID
    // in braces, which QUuid itself would parse, and an empty text.
    const qsizetype before = server->requests().size();
    for (const char* id :
         {"../balance", "5f0c2f5e-4a3b-4c1d-9e8f-0a1b2c3d4e0", "{5f0c2f5e-4a3b-4c1d-9e8f-0a1b2c3d4e01}", ""})
        EXPECT_TRUE(
            failsWith(failureOf(link->linkPurchase(QString::fromLatin1(id), token)), APIError::Kind::invalidURL))
            << id;
    EXPECT_EQ(server->requests().size(), before);

    // Disconnected: every Link read is refused with 409, which the store takes as lost access.
    linkConnected(false);
    EXPECT_TRUE(failsWith(failureOf(link->linkPurchases(token)), APIError::Kind::httpError, 409));
    // The same store is loaded again below, so its earlier "connected" has to give way to the new
    // status.
    server->module<standin::ConnectionsModule>().setConnection(user, QStringLiteral("link"),
                                                               QJsonObject{{"status", "reconnect_required"}});
    runTask(store.load(token, *link, true, true, false));
    EXPECT_EQ(store.connection()->status, QStringLiteral("reconnect_required"));
}

TEST_F(LinkOverHTTP, BalanceCarriesTheRequestIDAndTakesASetUpAFewReadsLater)
{
    const NativeLinkBalance before = runTask(link->linkBalance(token));
    EXPECT_EQ(before.generation, QStringLiteral("g1"));
    EXPECT_FALSE(before.balance);
    // 36 characters is the length of a UUID written with hyphens and without braces: 32 digits and
    // 4 hyphens.
    EXPECT_EQ(requestsTo("GET", "/link/balance").back().header("X-Tessary-Link-Request-ID").size(), 36);

    // Amounts are in cents: a balance of $50.00 and a limit of $25.00 for one purchase.
    const auto result = runTask(link->setupLinkBalance(NativeLinkBalanceSetup{5000, 2500}, token));
    ASSERT_TRUE(result.url());
    // The bodies are compared byte for byte, so key order and spacing count too. QJsonObject keeps
    // its keys sorted, which puts the balance before the limit.
    EXPECT_EQ(requestsTo("POST", "/link/balance/setup").back().body,
              QByteArray(R"({"desired_balance_amount":5000,"desired_transaction_limit":2500})"));
    // The loop starts at 1 and so makes one read fewer than the constant says. If that were 3, two
    // reads would come back without a balance and the third, made after the loop, would carry it.
    for (int read = 1; read < LinkModule::readsUntilSetupApplies; ++read)
        EXPECT_FALSE(runTask(link->linkBalance(token)).balance);
    const NativeLinkBalance after = runTask(link->linkBalance(token));
    // Both optionals are tested here because the next check reads through them.
    ASSERT_TRUE(after.balance && after.balance->available);
    EXPECT_EQ(after.balance->available->amount, 5000);
    // The limit that was asked for comes back in the approval policy, not in the balance.
    EXPECT_EQ(after.approval_policy.per_purchase->amount, 2500);

    // The host is right but the scheme is not https. The call still succeeds, and it is url() of
    // the result that gives nothing. Leaving the balance out asks for a new limit only.
    module().setupOrigin = QStringLiteral("http://app.link-wallet.example");
    EXPECT_FALSE(runTask(link->setupLinkBalance(NativeLinkBalanceSetup{std::nullopt, 1000}, token)).url());
    // This host merely begins with the expected one, so comparing by prefix would accept it. The
    // whole host has to match.
    module().setupOrigin = QStringLiteral("https://app.link-wallet.example.phish.test");
    EXPECT_FALSE(runTask(link->setupLinkBalance(NativeLinkBalanceSetup{std::nullopt, 1000}, token)).url());
}

TEST_F(LinkOverHTTP, RefusedBalanceReadsAsTheCardSeesThem)
{
    // A 409 alone does not mean lost access; its detail decides. "payment_permission_required" and
    // "insufficient_scope" count as lost, "try_later" and "conflict" do not. A 401 counts without
    // a detail, and a 500 leaves access as it was.
    const struct {
        int status;
        std::optional<QString> detail;
        bool plain;
        bool lost;
    } cases[] = {
        {401, std::nullopt, false, true},
        {409, QStringLiteral("payment_permission_required"), false, true},
        {409, QStringLiteral("insufficient_scope"), false, true},
        {409, QStringLiteral("try_later"), false, false},
        {409, QStringLiteral("conflict"), true, false},
        {500, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        // The failure applies to the next balance request only, so it is armed again for each
        // case.
        module().failNext(LinkModule::Route::balance, c.status, c.detail, c.plain);
        const auto error = failureOf(link->linkBalance(token));
        ASSERT_TRUE(error);
        EXPECT_EQ(LinkBalanceStore::accessLost(error), c.lost)
            << c.status << c.detail.value_or(QString()).toStdString();
    }
}

TEST_F(LinkOverHTTP, CancellingAReadEndsTheExchange)
{
    // The server keeps this request unanswered, so the read is still running when it is cancelled.
    module().holdNext(LinkModule::Route::money);
    CancellationToken cancel;
    std::exception_ptr error;
    bool done = false;
    // What the read needs is in its parameters: a capturing lambda's captures die with the lambda,
    // before the read resumes.
    const auto read = [](LinkAPI& link, QString token, CancellationToken cancel, std::exception_ptr& error,
                         bool& done) -> QCoro::Task<> {
        // Nobody awaits this coroutine, so its exception has to be caught here and kept for the
        // check below.
        try {
            co_await link.fetchSnapshot({}, {}, QStringLiteral("UTC"), token, cancel);
        } catch (...) {
            error = std::current_exception();
        }
        // Set after the try block, so the wait below ends whether the read failed or succeeded.
        done = true;
    };
    // A QCoro task starts at once and runs on after its Task object is gone. It writes to `error`
    // and `done` through references, so the test waits for `done` before it ends.
    read(*link, token, cancel, error, done);
    // Cancelling before the request has arrived would test a read that never reached the server.
    ASSERT_TRUE(waitUntil([&] { return module().heldCount() == 1; }));
    cancel.cancel();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // A cancelled read surfaces as a networkError, which callers have to tell from a real one by
    // their own token.
    EXPECT_TRUE(failsWith(error, APIError::Kind::networkError));
    module().release();
}

TEST_F(LinkOverHTTP, TheLinkPagesAreTheStandInsOwnOnceItsOriginIsSet)
{
    const QString origin = baseUrl.toString();
    // From here on, the links in the answers point back at this server, so the test can open them
    // itself.
    module().webOrigin = origin;
    // Reads the whole list anew on each call, so a later call sees the decision made in between.
    // When the purchase is missing, the empty one returned has no approval link and the check
    // after the call fails.
    const auto approval = [&] {
        for (const NativeWalletPurchase& p : runTask(link->linkPurchases(token)).purchases)
            if (p.id == QLatin1StringView(LinkModule::pendingPurchase))
                return p;
        return NativeWalletPurchase{};
    };
    const NativeWalletPurchase pending = approval();
    ASSERT_TRUE(pending.approval_url);
    ASSERT_TRUE(pending.approval_url->startsWith(origin + QStringLiteral("/approve/0?")))
        << pending.approval_url->toStdString();
    ASSERT_TRUE(pending.activity_url && pending.activity_url->startsWith(origin + QStringLiteral("/activity/0")));

    // The approval page offers "Approve" and "Decline"; the choice becomes the purchase's status.
    const HttpResult page = http("GET", QUrl(*pending.approval_url));
    ASSERT_EQ(page.status, 200);
    ASSERT_TRUE(page.body.contains(">Approve</a>") && page.body.contains(">Decline</a>")) << page.body.toStdString();
    // 17 is the length of the text searched for, up to and including the quote that opens the
    // link. What follows is cut at the closing quote and its escaped ampersands are undone:
    // /x?a=1&amp;b=2 becomes /x?a=1&b=2.
    const QByteArray href =
        page.body.mid(page.body.indexOf("id=\"allow\" href=\"") + 17).split('"').front().replace("&amp;", "&");
    ASSERT_EQ(http("GET", QUrl(origin + QString::fromUtf8(href))).status, 200) << href.toStdString();
    // Decisions are kept by user and by the index in the page's path, here 0.
    EXPECT_EQ(module().decision(user, 0), QStringLiteral("approved"));
    const NativeWalletPurchase approved = approval();
    EXPECT_EQ(approved.status, QStringLiteral("approved"));
    // An approved purchase offers no approval link any more, so the app has nothing left to ask
    // for.
    EXPECT_FALSE(approved.approval_url);

    // The set-up page names what was asked; an unknown session or account has none.
    const auto setup = runTask(link->setupLinkBalance(NativeLinkBalanceSetup{5000, 2500}, token));
    // This is the first set-up of the test, hence session 1. Session 2, tried below, was never
    // opened.
    ASSERT_TRUE(setup.setup_url.startsWith(origin + QStringLiteral("/balance/setup?session=1")));
    const HttpResult setupPage = http("GET", QUrl(setup.setup_url));
    EXPECT_TRUE(setupPage.body.contains("$50.00") && setupPage.body.contains("$25.00")) << setupPage.body.toStdString();
    EXPECT_EQ(http("GET", QUrl(origin + QStringLiteral("/balance/setup?session=2&account=") + uuidLower(user))).status,
              404);
    EXPECT_EQ(http("GET", QUrl(origin + QStringLiteral("/approve/99?account=") + uuidLower(user))).status, 404);
    // The purchase exists, but without an account in the query the server cannot say whose it is.
    EXPECT_EQ(http("GET", QUrl(origin + QStringLiteral("/approve/0"))).status, 404);
    EXPECT_EQ(http("GET", QUrl(origin + QStringLiteral("/wallet"))).status, 200);

    // Link's own sign-in page names the access it grants.
    const HttpResult authorize =
        http("POST", QUrl(origin + QStringLiteral("/link/connection/authorize")),
             R"({"return_surface":"ios","resume_shopping":false,"financial_insights":false,"payment_access":true})",
             {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}});
    ASSERT_EQ(authorize.status, 200) << authorize.body.toStdString();
    const HttpResult signIn = http("GET", QUrl(authorize.json().value("authorization_url").toString()));
    // The closing angle bracket marks the end of the text, so the check also proves that no second
    // kind of access is listed after payment access.
    EXPECT_TRUE(signIn.body.contains("Access asked for: payment access<")) << signIn.body.toStdString();
}

TEST(QuickBooksStore, OnlyTheNewestLoadWritesTheConnectionAndEndsChecking)
{
    // The fake keeps the checks in the order they were asked for, and the test answers or fails
    // them one at a time. The API objects below are there only because the connection store is
    // built from them.
    FakeConnectionStatusClient status;
    APIClient unused(QUrl(QStringLiteral("http://127.0.0.1:9")));
    CustomMCPAPI custom(unused);
    AssistantNumberAPI numbers(unused);
    // The settings go to a temporary folder, so the user's own are not touched. It is declared
    // before QSettings and therefore removed after it, since QSettings may still write its file
    // when it is destroyed.
    QTemporaryDir folder;
    QSettings defaults(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    NativeConnectionStore connections(status, custom, numbers, defaults);
    std::optional<QString> token = QStringLiteral("t1");
    // The store asks for the token through this function, so assigning to `token` later changes
    // the account it sees.
    QuickBooksStore store(status, connections, [&] { return token; });
    EXPECT_TRUE(store.loading()) << "the page says \"Checking…\" before the first check";

    // An older load's failure, then another's answer, each after a newer load began and while that one is
    // still out: both are dropped, and "Checking…" stays for the newest.
    auto first = store.load();
    auto second = store.load();
    ASSERT_EQ(status.checks.size(), 2u);
    EXPECT_EQ(status.checks[0].get<0>(), QStringLiteral("quickbooks"));
    status.checks[0].fail(APIError::networkError({}));
    // loading() must not change here, so the only sign that the dropped load is over is its own
    // task.
    ASSERT_TRUE(waitUntil([&] { return first.isReady(); }));
    EXPECT_TRUE(store.loading()) << "a dropped failure ends no load";
    EXPECT_FALSE(store.error());
    EXPECT_EQ(QuickBooksStore::statusLabel(store.connection(), store.loading()), QStringLiteral("Checking…"));
    auto third = store.load();
    ASSERT_EQ(status.checks.size(), 3u);
    status.checks[1].answer(ServiceConnection::withStatus(QStringLiteral("disconnected")));
    ASSERT_TRUE(waitUntil([&] { return second.isReady(); }));
    EXPECT_TRUE(store.loading()) << "a dropped answer ends no load";
    EXPECT_FALSE(store.connection());

    // The newest answers; a slow, older one coming after it must not undo it.
    store.load();
    ASSERT_EQ(status.checks.size(), 4u);
    // The fourth check is answered before the third: the newest load settles the state, and the
    // older answer then comes too late.
    status.checks[3].answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    status.checks[2].answer(ServiceConnection::withStatus(QStringLiteral("disconnected")));
    ASSERT_TRUE(waitUntil([&] { return third.isReady(); }));
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.connection()->status, QStringLiteral("connected"));

    // A failure of the newest load keeps the connection and words the failure once.
    store.load();
    status.checks[4].fail(APIError::networkError({}));
    ASSERT_TRUE(waitUntil([&] { return store.error().has_value(); }));
    EXPECT_EQ(store.error(), QString::fromUtf8(QuickBooksStore::errorText));
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.connection()->status, QStringLiteral("connected"));

    // Another account's answer is dropped, and "Checking…" waits for the new account's load.
    auto before = store.load();
    // The token changes before the store is told, so that the store finds the new account when it
    // asks.
    token = QStringLiteral("t2");
    store.tokenChanged();
    status.checks[5].answer(ServiceConnection::withStatus(QStringLiteral("error")));
    ASSERT_TRUE(waitUntil([&] { return before.isReady(); }));
    EXPECT_EQ(store.connection()->status, QStringLiteral("connected"));
    // The test starts no load for the new account, so nothing has ended the checking state yet.
    EXPECT_TRUE(store.loading());
}

// The QuickBooks page checks the status as it shows and each time it shows again; "Try again" and
// another account check once more, and a page put away checks nothing.
TEST(QuickBooksScreen, ChecksTheStatusEachTimeThePageShowsAndWhenAskedAgain)
{
    FakeConnectionStatusClient status;
    APIClient unused(QUrl(QStringLiteral("http://127.0.0.1:9")));
    CustomMCPAPI custom(unused);
    AssistantNumberAPI numbers(unused);
    QTemporaryDir folder;
    QSettings defaults(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    NativeConnectionStore connections(status, custom, numbers, defaults);
    std::optional<QString> token = QStringLiteral("t1");
    // The screen has a store of its own. The view is built on that store, so what the view shows
    // and what the test reads are the same state.
    QuickBooksScreen screen(status, connections, [&] { return token; });
    NativeQuickBooksView view(screen.store(), {}, &screen);
    EXPECT_TRUE(status.checks.empty()) << "nothing is checked before the page shows";
    view.show();
    ASSERT_EQ(status.checks.size(), 1u);
    status.checks[0].fail(APIError::networkError({}));
    ASSERT_TRUE(waitUntil([&] { return !screen.store().loading(); }));

    // The button is found by its label; the check after the loop stops the test if the label has
    // changed.
    QPushButton* again = nullptr;
    for (QPushButton* button : view.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Try again"))
            again = button;
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->isVisible());
    again->click();
    ASSERT_EQ(status.checks.size(), 2u);
    status.checks[1].answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    ASSERT_TRUE(waitUntil([&] { return !screen.store().loading(); }));

    view.hide();
    EXPECT_EQ(status.checks.size(), 2u);
    view.show();
    ASSERT_EQ(status.checks.size(), 3u);
    status.checks[2].answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    ASSERT_TRUE(waitUntil([&] { return !screen.store().loading(); }));

    // The same order as for the store: new token first, then the notice. The fourth check is
    // expected once the view has run its keyed work as well.
    token = QStringLiteral("t2");
    screen.accountMoved();
    view.runKeyed();
    ASSERT_EQ(status.checks.size(), 4u);
    status.checks[3].answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    ASSERT_TRUE(waitUntil([&] { return !screen.store().loading(); }));
    EXPECT_EQ(screen.store().connection()->status, QStringLiteral("connected"));
}

// The QuickBooks screen against the stand-in's QuickBooks status, through the app-wide store.
class QuickBooksOverHTTP : public MoneyFixture {
protected:
    // Each object is handed references to those made before it, so the two API objects come first,
    // then the app-wide store, then the QuickBooks store.
    void SetUp() override
    {
        MoneyFixture::SetUp();
        ASSERT_TRUE(settingsFolder.isValid());
        custom = std::make_unique<CustomMCPAPI>(*client);
        numbers = std::make_unique<AssistantNumberAPI>(*client);
        store = std::make_unique<NativeConnectionStore>(*connections, *custom, *numbers, defaults);
        quickBooks =
            std::make_unique<QuickBooksStore>(*connections, *store, [this] { return std::optional<QString>(token); });
    }
    standin::QuickBooksModule& module() { return server->module<standin::QuickBooksModule>(); }

    // The order of these members matters. The settings file's path is taken from the folder, and
    // on the way out the QuickBooks store goes first and the folder last.
    QTemporaryDir settingsFolder;
    QSettings defaults{settingsFolder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    std::unique_ptr<CustomMCPAPI> custom;
    std::unique_ptr<AssistantNumberAPI> numbers;
    std::unique_ptr<NativeConnectionStore> store;
    std::unique_ptr<QuickBooksStore> quickBooks;
};

TEST_F(QuickBooksOverHTTP, EachStatusReachesTheStoreAndTheScreen)
{
    // The view is never shown here; its badge follows the store all the same.
    NativeQuickBooksView view(*quickBooks, {});
    const struct {
        const char* status;
        const char* badge;
    } cases[] = {{"connected", "Connected"},
                 {"reconnect_required", "Reconnect needed"},
                 {"unavailable", "Unavailable"},
                 {"disconnected", "Not connected"},
                 {"paused", "Not connected"}};
    for (const auto& c : cases) {
        // "paused" is a status the badge has no words of its own for: it reads "Not connected",
        // while the store keeps the text as sent.
        module().setStatus(user, QString::fromLatin1(c.status));
        runTask(quickBooks->load());
        ASSERT_TRUE(quickBooks->connection()) << c.status;
        EXPECT_EQ(quickBooks->connection()->status, QString::fromLatin1(c.status));
        // One load feeds two places, the QuickBooks store and the summaries of the app-wide store.
        EXPECT_EQ(store->summaries().at(QStringLiteral("quickbooks")).status, QString::fromLatin1(c.status));
        EXPECT_EQ(quickBooks->connection()->account.has_value(), std::string_view(c.status) == "connected") << c.status;
        EXPECT_EQ(view.badge()->text(), QString::fromLatin1(c.badge)) << c.status;
    }
    EXPECT_EQ(server->requests().back().target, QByteArray("/api/v1/connections/quickbooks"));
}

TEST_F(QuickBooksOverHTTP, ASlowOlderAnswerNeitherEndsCheckingNorUndoesTheNewest)
{
    NativeQuickBooksView view(*quickBooks, {});
    QPushButton* again = nullptr;
    for (QPushButton* button : view.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Try again"))
            again = button;
    ASSERT_TRUE(again);

    // Nothing stored yet: the older load's answer comes first and is dropped, and the page still checks.
    module().holdNext();
    // A hold covers one request, so it is armed anew for the second load.
    auto older = quickBooks->load();
    module().holdNext();
    quickBooks->load();
    // With both requests held, the order of release is known: the older one goes first.
    ASSERT_TRUE(waitUntil([&] { return module().heldCount() == 2; }));
    // A held request is answered with the status set when it is released, not when it arrived.
    // That is how the two loads get different answers.
    module().setStatus(user, QStringLiteral("disconnected"));
    module().release();
    ASSERT_TRUE(waitUntil([&] { return older.isReady(); }));
    EXPECT_TRUE(quickBooks->loading()) << "the newest load is still out";
    EXPECT_EQ(view.badge()->text(), QStringLiteral("Checking…"));
    EXPECT_EQ(view.message()->text(), QStringLiteral("Checking QuickBooks…"));
    EXPECT_FALSE(again->isEnabled()) << "\"Try again\" is disabled while any load runs";
    module().setStatus(user, QStringLiteral("connected"));
    module().release();
    ASSERT_TRUE(waitUntil([&] { return !quickBooks->loading(); }));
    EXPECT_EQ(view.badge()->text(), QStringLiteral("Connected"));
    // Kept to prove later that a refresh leaves the wording untouched.
    const QString connectedMessage = view.message()->text();
    EXPECT_NE(connectedMessage, QStringLiteral("Checking QuickBooks…"));

    // A refresh: the older answer comes late and changes nothing, the stored status stays in view.
    module().holdNext();
    auto slow = quickBooks->load();
    module().holdNext();
    quickBooks->load();
    ASSERT_TRUE(waitUntil([&] { return module().heldCount() == 2; }));
    module().setStatus(user, QStringLiteral("disconnected"));
    module().release();
    ASSERT_TRUE(waitUntil([&] { return slow.isReady(); }));
    EXPECT_TRUE(quickBooks->loading());
    EXPECT_FALSE(again->isEnabled());
    // The older load was answered "disconnected"; seeing "connected" here shows that the answer
    // was dropped.
    EXPECT_EQ(quickBooks->connection()->status, QStringLiteral("connected"));
    EXPECT_EQ(view.badge()->text(), QStringLiteral("Connected"));
    EXPECT_EQ(view.message()->text(), connectedMessage) << "a refresh keeps the stored status in view";

    module().setStatus(user, QStringLiteral("reconnect_required"));
    module().release();
    ASSERT_TRUE(waitUntil([&] { return !quickBooks->loading(); }));
    EXPECT_EQ(quickBooks->connection()->status, QStringLiteral("reconnect_required"));
    EXPECT_TRUE(again->isEnabled());
}

TEST_F(QuickBooksOverHTTP, AFailedRefreshKeepsTheStatusAndSaysSoOnce)
{
    module().setStatus(user, QStringLiteral("connected"));
    runTask(quickBooks->load());
    // Not even a 401 or a 404 clears the connection; the three statuses give the same text.
    for (const int status : {500, 401, 404}) {
        module().failNext(status);
        runTask(quickBooks->load());
        EXPECT_EQ(quickBooks->error(), QString::fromUtf8(QuickBooksStore::errorText)) << status;
        EXPECT_EQ(quickBooks->connection()->status, QStringLiteral("connected")) << status;
        EXPECT_FALSE(quickBooks->loading());
    }
    // The armed failure is used up, so this load succeeds, and its success is what clears the
    // error.
    runTask(quickBooks->load());
    EXPECT_FALSE(quickBooks->error());
}

} // namespace
} // namespace tessary::test
