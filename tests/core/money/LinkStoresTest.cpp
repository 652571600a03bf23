/*
 * Drives the wallet, money and balance stores through whole request lifetimes against a
 * FakeLinkClient that holds requests until the test answers them. A test changes a store's inputs,
 * looks at the requests this produced, answers or fails them in a chosen order, and calls settle
 * before it reads the state. What is checked again and again is that late, cancelled or foreign
 * answers change nothing, and that lost access is told apart from an ordinary failure. Time comes
 * from a ManualClock, so the balance watch runs without real waiting. Table tests cover the plain
 * functions for status, filters and access loss.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/money/LinkBalanceStore.h"
#include "TessaryCore/money/LinkMoneyStore.h"
#include "TessaryCore/money/NativeWalletShell.h"
#include "TessaryCore/money/NativeWalletStore.h"
#include "tests/core/money/FakeLinkClient.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tessary;
using namespace tessary::test;
using ReadState = NativeLinkReadState;
using Outcome = MiniAppLoadVisit::Outcome;

namespace {

// Several passes are made because a coroutine resumed in one pass can queue work for the next.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// A healthy connection. Tests pass another generation to act as if the account had been connected
// anew.
NativeWalletConnection linked(std::optional<QString> generation = QStringLiteral("g1"))
{
    return NativeWalletConnection{QStringLiteral("connected"), true, std::move(generation)};
}

// The name serves as both id and merchant name, so a test can open a purchase by id and recognise
// it by name.
NativeWalletPurchase purchaseNamed(const char* name)
{
    NativeWalletPurchase p;
    p.id = QString::fromLatin1(name);
    p.merchant_name = QString::fromLatin1(name);
    p.merchant_url = QStringLiteral("https://shop.example/");
    p.currency = QStringLiteral("usd");
    p.status = QStringLiteral("succeeded");
    return p;
}

NativeWalletMethod methodNamed(const char* name)
{
    NativeWalletMethod m;
    m.id = QString::fromLatin1(name);
    m.type = QStringLiteral("card");
    m.display_name = QString::fromLatin1(name);
    return m;
}

// The date is used for the period's end and for the single transaction, so "2025-07-31" makes a
// snapshot whose month is 2025-07. The amount is negative, which the filters count as money going
// out.
NativeMoneySnapshot snapshotOf(const char* through, const char* currency = "USD")
{
    NativeMoneySnapshot s;
    s.connected = true;
    s.currency = QString::fromLatin1(currency);
    s.period = {QStringLiteral("Month"), QString::fromLatin1(through), 31, 31};
    NativeMoneyTransaction t;
    t.id = QStringLiteral("t1");
    t.name = QStringLiteral("Coffee");
    t.amount = -450;
    t.date = QString::fromLatin1(through);
    t.account_id = QStringLiteral("a1");
    s.transactions.push_back(t);
    return s;
}

// Without an amount the record has no balance part at all, which is how an account looks before
// its balance is set up.
NativeLinkBalance balanceRecord(const char* generation, std::optional<qint64> available)
{
    NativeLinkBalance b;
    b.generation = QString::fromLatin1(generation);
    b.approval_policy.status = QStringLiteral("active");
    b.setup_available = true;
    if (available)
        b.balance = NativeLinkBalance::Balance{QStringLiteral("bal"),
                                               NativeLinkBalance::Money{*available, QStringLiteral("usd")}};
    return b;
}

} // namespace

// The store is declared after the client and is therefore destroyed first. TearDown settles open
// requests while both still exist, so no coroutine is left to resume into a destroyed store.
class LinkWalletStoreTest : public ::testing::Test {
protected:
    void TearDown() override { client.settleAll(); }

    // Brings the store to the point where the connection is known and the purchases and methods
    // requests are waiting for the test. A failed ASSERT here leaves this helper alone, not the
    // calling test.
    void connectionAnswered(const QString& token = QStringLiteral("t1"))
    {
        store.load(token, client, true, true, false);
        ASSERT_FALSE(client.connections.empty());
        client.connections.back().answer(linked());
        settle();
    }

    FakeLinkClient client;
    NativeWalletStore store;
};

TEST_F(LinkWalletStoreTest, PartsApplyInTheOrderTheyArrive)
{
    // Both orders run on the same fixture, so what an earlier turn left open is settled and the
    // store reset before the next one begins.
    for (const bool methodsFirst : {true, false}) {
        client.settleAll();
        store.reset();
        connectionAnswered();
        ASSERT_EQ(client.purchases.size(), client.methods.size());
        EXPECT_TRUE(store.methodsLoading());
        if (methodsFirst) {
            client.methods.back().answer(NativeWalletMethodsPage{{methodNamed("visa")}});
            settle();
            EXPECT_EQ(store.methods().size(), 1u);
            EXPECT_TRUE(store.purchases().empty());
            // The store as a whole counts as loading until the slower part is in, though the
            // methods can already be shown.
            EXPECT_TRUE(store.loading());
            client.purchases.back().answer(NativeWalletPage{{purchaseNamed("lamp")}});
        } else {
            // A server error belongs to the purchases alone; the methods request goes on and still
            // fills its list.
            client.purchases.back().fail(APIError::httpError(500, {}));
            settle();
            EXPECT_EQ(store.purchaseError(), QString::fromUtf8(NativeWalletStore::purchasesErrorText));
            EXPECT_TRUE(store.methodsLoading());
            client.methods.back().answer(NativeWalletMethodsPage{{methodNamed("visa")}});
        }
        settle();
        EXPECT_FALSE(store.loading());
        EXPECT_FALSE(store.methodsLoading());
        EXPECT_EQ(store.methods().size(), 1u);
        EXPECT_EQ(store.purchases().size(), methodsFirst ? 1u : 0u);
    }
}

TEST_F(LinkWalletStoreTest, AccessLossCancelsTheSiblingAndLeavesOnlyTheReconnectState)
{
    // Either status from one part means that the whole connection is unusable, not just that part.
    for (const int status : {401, 409}) {
        client.settleAll();
        store.reset();
        connectionAnswered();
        client.methods.back().failStatus(status);
        settle();
        // The purchases request still in flight was ended, and nothing of it applies.
        EXPECT_TRUE(client.purchases.back().pending->settled());
        // The server last said "connected"; the store itself replaces that with the reconnect
        // state.
        EXPECT_EQ(store.connection()->status, u"reconnect_required");
        EXPECT_EQ(store.error(), QString::fromUtf8(NativeWalletStore::reconnectText));
        EXPECT_TRUE(store.purchases().empty());
        EXPECT_FALSE(store.loading());
    }
}

TEST_F(LinkWalletStoreTest, AnOlderAttemptOrAnotherAccountAppliesNothing)
{
    connectionAnswered(QStringLiteral("t1"));
    auto& oldPurchases = client.purchases.back();
    // A second load (a refresh) takes over; the first one's answers are dropped.
    store.load(QStringLiteral("t1"), client, true, true, false);
    // This answer is good in itself and for the same account. It is dropped because the attempt
    // that asked for it has been replaced.
    oldPurchases.answer(NativeWalletPage{{purchaseNamed("stale")}});
    settle();
    EXPECT_TRUE(store.purchases().empty());
    EXPECT_TRUE(store.loading());

    // Another account empties the store at once.
    store.load(QStringLiteral("t2"), client, true, true, false);
    EXPECT_FALSE(store.connection());
    // The owner changes with the call, before the new account's connection is answered, so nothing
    // of the old account can be shown under the new one.
    EXPECT_EQ(store.owner(), QStringLiteral("t2"));

    // A new connection generation empties the lists.
    client.settleAll();
    store.reset();
    connectionAnswered();
    client.purchases.back().answer(NativeWalletPage{{purchaseNamed("lamp")}});
    client.methods.back().answer(NativeWalletMethodsPage{{methodNamed("visa")}});
    settle();
    ASSERT_EQ(store.purchases().size(), 1u);
    store.load(QStringLiteral("t1"), client, true, true, true); // nothing needed
    // The four are the first load, the refresh, the other account's load and the one after the
    // reset; the call above added none.
    EXPECT_EQ(client.connections.size(), 4u);
    store.load(QStringLiteral("t1"), client, false, true, false);
    // The token is the same as before, so the changed generation alone empties the lists.
    client.connections.back().answer(linked(QStringLiteral("g2")));
    settle();
    EXPECT_TRUE(store.purchases().empty());
    EXPECT_TRUE(store.methods().empty());
}

TEST_F(LinkWalletStoreTest, ACancelledPurchaseReadEndsItsLoadingAndKeepsTheListsRecord)
{
    connectionAnswered();
    client.purchases.back().answer(NativeWalletPage{{purchaseNamed("lamp")}});
    client.methods.back().answer(NativeWalletMethodsPage{{methodNamed("visa")}});
    settle();
    // Opening shows the record from the list at once. The read that follows would refine it, and
    // after a cancel that record is what remains.
    store.openPurchase(QStringLiteral("lamp"));
    CancellationToken cancel;
    auto reading = store.loadPurchase(QStringLiteral("lamp"), QStringLiteral("t1"), client, cancel);
    EXPECT_TRUE(store.purchaseLoading());
    cancel.cancel();
    settle();
    EXPECT_FALSE(store.purchaseLoading()) << "the page of a read that was called off stops loading";
    ASSERT_TRUE(store.purchase());
    EXPECT_EQ(store.purchase()->merchant_name, u"lamp");
    // A cancel is not a failure, so no error text may appear for it.
    EXPECT_FALSE(store.purchaseDetailError());
}

TEST(LinkWalletShell, StatusAndOutcomeOverEveryCombination)
{
    const std::optional<NativeWalletConnection> none;
    const std::optional<NativeWalletConnection> ok = linked();
    const std::optional<NativeWalletConnection> lost =
        NativeWalletConnection{QStringLiteral("reconnect_required"), false, {}};
    // With the second field false the wallet tab does not wait for a balance: its row below is
    // ready while the balance still reads as loading.
    const std::optional<NativeWalletConnection> noPay = NativeWalletConnection{QStringLiteral("connected"), false, {}};
    // Each tab looks at its own parts. Wallet ignores the money state, purchases ignores the
    // balance and method errors, and accounts takes its failure from the money state. A missing
    // connection without an error counts as still updating on the wallet tab, and a lost
    // connection gives accessRequired with no failed parts.
    const struct {
        const char* tab;
        std::optional<NativeWalletConnection> connection;
        bool loading, error, purchaseError, methodError;
        ReadState balance, money;
        bool updating;
        QStringList failed;
        // Empty exactly in the rows that are still updating: an outcome is given once nothing is
        // pending. Failures give partial when there is a usable connection, and error when there
        // is none.
        std::optional<Outcome> outcome;
    } cases[] = {
        {"wallet", none, false, false, false, false, ReadState::loading, ReadState::loading, true, {}, std::nullopt},
        {"wallet", ok, false, false, false, false, ReadState::loading, ReadState::loading, true, {}, std::nullopt},
        {"wallet", ok, false, false, false, false, ReadState::ready, ReadState::loading, false, {}, Outcome::ready},
        {"wallet", ok, true, false, false, false, ReadState::ready, ReadState::ready, true, {}, std::nullopt},
        {"wallet",
         ok,
         false,
         false,
         false,
         true,
         ReadState::failed,
         ReadState::loading,
         false,
         {"balance", "payment methods"},
         Outcome::partial},
        {"wallet",
         noPay,
         false,
         false,
         false,
         false,
         ReadState::loading,
         ReadState::loading,
         false,
         {},
         Outcome::ready},
        {"wallet",
         none,
         false,
         true,
         false,
         false,
         ReadState::loading,
         ReadState::loading,
         false,
         {"Link"},
         Outcome::error},
        {"wallet",
         lost,
         false,
         true,
         false,
         false,
         ReadState::loading,
         ReadState::loading,
         false,
         {},
         Outcome::accessRequired},
        {"purchases",
         ok,
         false,
         true,
         true,
         true,
         ReadState::failed,
         ReadState::failed,
         false,
         {"Link", "purchases"},
         Outcome::partial},
        {"purchases",
         ok,
         false,
         false,
         false,
         false,
         ReadState::loading,
         ReadState::loading,
         false,
         {},
         Outcome::ready},
        {"accounts", none, true, true, false, false, ReadState::loading, ReadState::loading, true, {}, std::nullopt},
        {"accounts",
         none,
         false,
         true,
         false,
         false,
         ReadState::loading,
         ReadState::failed,
         false,
         {"accounts"},
         Outcome::error},
        {"accounts", none, false, false, false, false, ReadState::loading, ReadState::ready, false, {}, Outcome::ready},
        {"accounts",
         lost,
         false,
         true,
         false,
         false,
         ReadState::loading,
         ReadState::ready,
         false,
         {},
         Outcome::accessRequired},
    };
    for (const auto& c : cases) {
        // The fields are filled by position and several neighbours share a type, so a changed
        // order would compile and test the wrong thing.
        const NativeWalletShell shell{QString::fromLatin1(c.tab),
                                      c.connection,
                                      c.loading,
                                      c.error,
                                      c.purchaseError,
                                      c.methodError,
                                      c.balance,
                                      c.money};
        SCOPED_TRACE(::testing::Message()
                     << c.tab << " " << (c.connection ? c.connection->status.toStdString() : "none"));
        EXPECT_EQ(shell.isUpdating(), c.updating);
        EXPECT_EQ(shell.failedParts(), c.failed);
        EXPECT_EQ(shell.outcome(), c.outcome);
    }
    // The balance has failed in both shells, yet the purchases tab names the purchases instead,
    // because the text is built from the tab's own failed parts.
    const NativeWalletShell three{
        QStringLiteral("purchases"), ok, false, true, true, false, ReadState::failed, ReadState::ready};
    const NativeWalletShell wallet{QStringLiteral("wallet"), ok, false, true, false, false, ReadState::failed,
                                   ReadState::ready};
    EXPECT_EQ(wallet.statusText(QLocale(QLocale::English)), QStringLiteral("Couldn’t update Link and balance."));
    EXPECT_EQ(three.statusText(QLocale(QLocale::English)), QStringLiteral("Couldn’t update Link and purchases."));
}

class LinkMoneyStoreTest : public ::testing::Test {
protected:
    void TearDown() override { client.settleAll(); }

    FakeLinkClient client;
    // The time zone comes from a callback with a fixed value, so the request's third argument does
    // not depend on the machine. The client comes first because the store is built with it and
    // must not outlive it.
    LinkMoneyStore store{client, [] { return QStringLiteral("Etc/GMT+5"); }};
};

TEST_F(LinkMoneyStoreTest, LoadsOncePerKeyAndNeverRetriesAFailedPeriodByItself)
{
    store.setToken(QStringLiteral("t1"));
    EXPECT_TRUE(client.snapshots.empty()); // not shown yet
    // A load needs both a token and an active tab; the token alone sent nothing.
    store.setActive(true);
    ASSERT_EQ(client.snapshots.size(), 1u);
    EXPECT_EQ(client.snapshots[0].get<2>(), QStringLiteral("Etc/GMT+5"));
    client.snapshots[0].fail(APIError::httpError(500, {}));
    settle();
    EXPECT_EQ(store.error(), QString::fromUtf8(LinkMoneyStore::errorText));
    EXPECT_EQ(store.readState(), ReadState::failed);

    // Leaving and coming back to the tab does not load the failed key again; a refresh does.
    store.setActive(false);
    store.setActive(true);
    EXPECT_EQ(client.snapshots.size(), 1u);
    // A new refresh number makes a new key, which is what allows another request after the
    // failure.
    store.setRefresh(1);
    ASSERT_EQ(client.snapshots.size(), 2u);
    client.snapshots[1].answer(snapshotOf("2026-03-18"));
    settle();
    EXPECT_TRUE(store.periodMatches());
    EXPECT_EQ(store.readState(), ReadState::ready);

    // Another month keeps the snapshot on screen, but not as the month's, until it is loaded.
    store.setMonth(QStringLiteral("2026-02"));
    ASSERT_EQ(client.snapshots.size(), 3u);
    EXPECT_EQ(client.snapshots[2].get<0>(), QStringLiteral("2026-02"));
    EXPECT_TRUE(store.data());
    EXPECT_FALSE(store.periodMatches());
    // The old snapshot still holds t1, but lists and details must not offer it as part of the
    // newly chosen month.
    EXPECT_TRUE(store.filteredTransactions().empty());
    EXPECT_EQ(store.detail(QStringLiteral("t1")), nullptr);
    // An answer of another month than asked is shown as it came.
    client.snapshots[2].answer(snapshotOf("2025-07-31", "EUR"));
    settle();
    // The match is judged by the request that was answered, not by the month inside the answer.
    // Otherwise a server that replies with another month would leave the page waiting for good.
    EXPECT_TRUE(store.periodMatches());
    EXPECT_EQ(store.data()->month(), QStringLiteral("2025-07"));
}

TEST_F(LinkMoneyStoreTest, LateAnswersAfterAnAccountOrMonthChangeAreDropped)
{
    store.setToken(QStringLiteral("t1"));
    store.setActive(true);
    // No event loop has run since the first request, so the change of month has to cancel it right
    // away, within the setter.
    store.setMonth(QStringLiteral("2026-01"));
    ASSERT_EQ(client.snapshots.size(), 2u);
    EXPECT_TRUE(client.snapshots[0].pending->settled()); // the first key's load was cancelled
    store.setToken(QStringLiteral("t2"));
    // The other account's request ended with the switch; its failure says nothing to this one.
    EXPECT_TRUE(client.snapshots[1].pending->settled());
    settle();
    // Ending the old requests makes them fail inside their coroutines; that must not surface as an
    // error for the new account.
    EXPECT_FALSE(store.error());
    EXPECT_FALSE(store.data());
    ASSERT_EQ(client.snapshots.size(), 3u);
    EXPECT_EQ(client.snapshots[2].get<3>(), QStringLiteral("t2"));

    // Loss of access clears what was shown and is not a failure.
    for (const int status : {401, 409}) {
        // Each turn raises the number so that a new request goes out, and the next line then finds
        // it at the end of the list.
        store.setRefresh(store.refresh() + 1);
        client.snapshots.back().failStatus(status);
        settle();
        EXPECT_TRUE(store.needsAccess());
        EXPECT_FALSE(store.data());
        EXPECT_FALSE(store.showingTransactions());
        // Lost access has its own flag, so the read state does not report failed even though there
        // is no data.
        EXPECT_EQ(store.readState(), ReadState::ready);
    }
}

TEST(LinkMoneyFilters, SearchAccountCategoryAndDirection)
{
    NativeMoneyTransaction t;
    t.name = QStringLiteral("Blue Bottle");
    t.category = QStringLiteral("food_and_drink");
    t.amount = -450;
    t.account_id = QStringLiteral("a1");
    // The filter fields are query, account, category and direction, and an empty one lets
    // everything through. The search ignores case and covers name and category together: "bottle
    // food" matches although neither field holds both words. The amount of -450 counts as "out".
    const struct {
        NativeMoneyFilters filters;
        bool matches;
    } cases[] = {
        {{}, true},
        {{QStringLiteral("bottle")}, true},
        {{QStringLiteral("FOOD_AND")}, true},
        {{QStringLiteral("bottle food")}, true},
        {{QStringLiteral("tea")}, false},
        {{{}, QStringLiteral("a1")}, true},
        {{{}, QStringLiteral("a2")}, false},
        {{{}, {}, QStringLiteral("food_and_drink")}, true},
        {{{}, {}, QStringLiteral("travel")}, false},
        {{{}, {}, {}, QStringLiteral("out")}, true},
        {{{}, {}, {}, QStringLiteral("in")}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filters.matches(t), c.matches)
            << c.filters.query.toStdString() << c.filters.direction.toStdString();
}

TEST(LinkBalanceRead, AFailureStaysShownUntilTheRefreshAnswersAndOnlyLostAccessOrAnotherConnectionDropsTheBalance)
{
    FakeLinkClient client;
    ManualClock clock;
    LinkBalanceStore model({&client, &clock, {}, {}}, true);
    model.setToken(QStringLiteral("t1"));
    model.setGeneration(QStringLiteral("g1"));
    model.setActive(true);
    ASSERT_EQ(client.balances.size(), 1u);
    client.balances[0].answer(balanceRecord("g1", 5000));
    settle();
    ASSERT_TRUE(model.loaded());

    using Held = HeldRequest<NativeLinkBalance, QString>;
    // The rows build on each other, since each starts from the state the one before left behind.
    // The 500 keeps the balance in the first row, but in the fourth there is none to keep, because
    // the g0 answer did not belong to generation g1 and had cleared it.
    const struct {
        const char* name;
        std::function<void(Held&)> answer;
        bool error;
        bool balanceShown;
    } answers[] = {
        {"a server failure", [](Held& r) { r.failStatus(500); }, true, true},
        {"the balance again", [](Held& r) { r.answer(balanceRecord("g1", 7000)); }, false, true},
        {"another connection's balance", [](Held& r) { r.answer(balanceRecord("g0", 100)); }, true, false},
        {"a server failure without a balance", [](Held& r) { r.failStatus(500); }, true, false},
        {"the balance after failures", [](Held& r) { r.answer(balanceRecord("g1", 7000)); }, false, true},
        {"lost access", [](Held& r) { r.failStatus(401); }, true, false},
    };
    for (const auto& a : answers) {
        // Taken before the retry, to show that starting a refresh does not clear an earlier error.
        const bool shown = model.error();
        model.retry();
        settle();
        EXPECT_TRUE(model.loading()) << a.name;
        EXPECT_EQ(model.error(), shown) << a.name << ": what was shown stays while the refresh is out";
        // The error may still be on screen while the read state already says loading; the two are
        // separate.
        EXPECT_EQ(model.readState(), ReadState::loading) << a.name;
        a.answer(client.balances.back());
        settle();
        EXPECT_FALSE(model.loading()) << a.name;
        EXPECT_EQ(model.error(), a.error) << a.name;
        EXPECT_EQ(model.snapshot().has_value(), a.balanceShown) << a.name;
        EXPECT_EQ(model.readState(), a.error ? ReadState::failed : ReadState::ready) << a.name;
    }
}

// Starts with the watch already running: a first record without a balance is loaded, the setup
// form is presented, and its page is opened. The watch compares later records with that first one.
// The model comes last among the members because it is built from the others and its callbacks
// read them, so they must exist before it and outlive it.
class LinkBalanceWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setToken(QStringLiteral("t1"));
        model.setGeneration(QStringLiteral("g1"));
        model.setActive(true);
        ASSERT_EQ(client.balances.size(), 1u);
        client.balances[0].answer(balanceRecord("g1", std::nullopt));
        settle();
        ASSERT_TRUE(model.loaded());
        model.present(NativeLinkBalanceSetupMode::setup);
        // Opening the page closes the form, begins the wait, and ties it to generation g1.
        model.openSetup(QUrl(QStringLiteral("https://app.link-wallet.example/balance/setup")), QStringLiteral("g1"));
    }
    void TearDown() override { client.settleAll(); }

    // One 5-second round: the pause, then its balance read.
    HeldRequest<NativeLinkBalance, QString>& round()
    {
        const size_t before = client.balances.size();
        clock.advance(std::chrono::seconds(5));
        settle();
        // An EXPECT is used since ASSERT cannot return from a function that yields a value. If no
        // read went out, the reference below would be to an earlier, already answered request.
        EXPECT_EQ(client.balances.size(), before + 1);
        return client.balances.back();
    }

    FakeLinkClient client;
    ManualClock clock;
    bool presented = true;
    std::vector<QUrl> opened;
    LinkBalanceStore model{
        {&client, &clock, [this](const QUrl& u) { opened.push_back(u); }, [this] { return presented; }}, true};
};

TEST_F(LinkBalanceWatchTest, ReadsEveryFiveSecondsUntilTheRecordChanges)
{
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(model.waiting());
    EXPECT_FALSE(model.setup());
    // One millisecond short of the pause, so no read may go out yet. The next round adds 5000 and
    // reaches 9999, which is enough for one read but not for two.
    clock.advance(std::chrono::milliseconds(4999));
    settle();
    EXPECT_EQ(client.balances.size(), 1u);
    // The same record as before is no change, so the wait goes on.
    round().answer(balanceRecord("g1", std::nullopt));
    settle();
    EXPECT_TRUE(model.waiting());
    round().answer(balanceRecord("g1", 5000));
    settle();
    EXPECT_FALSE(model.waiting());
    EXPECT_EQ(model.snapshot()->balance->available->amount, 5000);
    // Nothing runs once the change arrived.
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(LinkBalanceWatchTest, PausesWhileHiddenAndEndsOnAnotherAccountOrGeneration)
{
    // Another tab, the application in the background, the mini app hidden: no timer runs.
    model.setActive(false);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    // Made active again first, so that the background phase is the sole reason for the missing
    // timer.
    model.setActive(true);
    model.setScenePhase(ScenePhase::background);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    model.setScenePhase(ScenePhase::active);
    // The model reads this flag through its callback and cannot notice the change by itself, so
    // presentationChanged has to follow.
    presented = false;
    model.presentationChanged();
    EXPECT_EQ(clock.pendingSleepers(), 0);
    presented = true;
    model.presentationChanged();
    EXPECT_EQ(clock.pendingSleepers(), 1);
    // A pause keeps the wait itself alive; being hidden stops the timer but does not give up.
    EXPECT_TRUE(model.waiting());

    // Unlike hiding, a new generation ends the wait for good, as the page was opened for the old
    // one.
    model.setGeneration(QStringLiteral("g2"));
    settle();
    EXPECT_FALSE(model.waiting());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(LinkBalanceWatchTest, GivesUpAfterOneHundredTwentyRounds)
{
    // Unchanged answers use up the rounds one by one. After the last of them the wait ends by
    // itself and no new pause begins.
    for (int i = 0; i < LinkBalanceStore::watchRounds; ++i) {
        round().answer(balanceRecord("g1", std::nullopt));
        settle();
    }
    EXPECT_FALSE(model.waiting());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(LinkBalanceAccess, ConflictNarrowedByItsDetail)
{
    // A 401 is enough on its own, while a 409 counts when its JSON detail is one of the four
    // listed first. A body that is empty, is not JSON or has another detail leaves access in
    // place, and a matching detail under a 500 is ignored.
    const struct {
        APIError error;
        bool lost;
    } cases[] = {
        {APIError::unauthorized(), true},
        {APIError::httpError(401, {}), true},
        {APIError::httpError(409, QStringLiteral(R"({"detail":"disconnected"})")), true},
        {APIError::httpError(409, QStringLiteral(R"({"detail":"reconnect_required"})")), true},
        {APIError::httpError(409, QStringLiteral(R"({"detail":"payment_permission_required"})")), true},
        {APIError::httpError(409, QStringLiteral(R"({"detail":"insufficient_scope"})")), true},
        {APIError::httpError(409, QStringLiteral(R"({"detail":"busy"})")), false},
        {APIError::httpError(409, QStringLiteral("<html>conflict</html>")), false},
        {APIError::httpError(409, {}), false},
        {APIError::httpError(500, QStringLiteral(R"({"detail":"disconnected"})")), false},
        {APIError::networkError({}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkBalanceStore::accessLost(std::make_exception_ptr(c.error)), c.lost)
            << c.error.body().toStdString();
}

TEST_F(LinkMoneyStoreTest, AHundredThousandTransactionsAtTheIntegerEdgesStayWhole)
{
    constexpr qint64 maxInt = std::numeric_limits<qint64>::max();
    constexpr qint64 minInt = std::numeric_limits<qint64>::min();
    NativeMoneySnapshot month = snapshotOf("2026-03-31");
    month.transactions.clear();
    // Repeated every five transactions, these give 20000 of each value. Adding up several maxInt
    // or minInt amounts leaves the range of qint64 at once.
    const qint64 edges[] = {maxInt, minInt, -maxInt, -1, 0};
    for (int i = 0; i < 100000; ++i) {
        NativeMoneyTransaction t;
        t.id = QStringLiteral("t%1").arg(i);
        t.name = i % 2 ? QStringLiteral("Coffee") : QStringLiteral("Rent");
        t.amount = edges[i % 5];
        // The days run through 1 to 31 in turn, so the whole month is covered.
        t.date = QString::asprintf("2026-03-%02d", 1 + i % 31);
        t.account_id = QStringLiteral("a1");
        month.transactions.push_back(std::move(t));
    }
    store.setToken(QStringLiteral("t1"));
    store.setActive(true);
    client.snapshots.back().answer(month);
    settle();
    ASSERT_TRUE(store.periodMatches());
    // Sums that overflow are no sums: the chart and the month's total are empty, nothing wraps.
    EXPECT_TRUE(store.data()->nonTransferDaily().empty());
    EXPECT_FALSE(store.data()->nonTransferOutflows());
    store.setDirection(QStringLiteral("out"));
    store.setQuery(QStringLiteral("coffee"));
    const auto rows = store.filteredTransactions();
    // Three of the five amounts are negative, which makes 60000 going out. Names alternate with
    // odd and even numbers, so half of those are Coffee: 30000.
    EXPECT_EQ(rows.size(), 30000u);
    const auto days = LinkMoneyStore::days(rows);
    ASSERT_EQ(days.size(), 31u);
    // Days come newest first, whatever order the transactions arrived in.
    EXPECT_EQ(days.front().date, QStringLiteral("2026-03-31"));
    // Its positive counterpart does not fit in qint64, so the value is returned as it is instead
    // of being negated.
    EXPECT_EQ(LinkMoneyStore::creditMagnitude(minInt), minInt);
}
