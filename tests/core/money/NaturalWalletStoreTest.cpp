/*
 * Drives a NativeNaturalStore against a fake client whose requests stay pending until a test
 * answers them, so each test picks the order in which replies land. A load asks for the connection
 * status first and then, if that says connected, for the wallets and the first activity page side
 * by side. Paging later sends further activity requests with the cursor the store kept. The client
 * keeps its requests for the whole test, so counts grow and later steps build on earlier ones.
 * Answers take effect through the event loop, which is why checks follow a wait or some rounds of
 * event processing.
 */
#include "TessaryCore/money/NativeNaturalStore.h"
#include "tests/core/money/FakeNaturalClient.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

// The id depends on i alone, so pages whose ranges overlap carry the same ids, which the merge
// test relies on. Row 3 is txn_3 with amount 300.
NativeNaturalTransaction activityRow(int i, QString status = QStringLiteral("COMPLETED"))
{
    return NativeNaturalTransaction{QStringLiteral("txn_%1").arg(i),
                                    100 * i,
                                    QStringLiteral("USD"),
                                    std::move(status),
                                    QStringLiteral("2026-01-01T10:00:00Z"),
                                    QStringLiteral("TRANSFER"),
                                    QStringLiteral("OUTBOUND"),
                                    std::nullopt};
}

// Rows run from first to first + count - 1, so (2, 3) gives txn_2, txn_3 and txn_4. A count of 0
// gives a page without rows that may still claim more and carry a cursor.
NativeNaturalTransactionPage activityPage(int first, int count, bool more, std::optional<QString> next)
{
    NativeNaturalTransactionPage p;
    for (int i = first; i < first + count; ++i)
        p.transactions.push_back(activityRow(i));
    p.hasMore = more;
    p.nextCursor = std::move(next);
    return p;
}

NativeNaturalWalletPage naturalWallets()
{
    return NativeNaturalWalletPage{
        {NativeNaturalWallet{QStringLiteral("w1"), QStringLiteral("Everyday"), QStringLiteral("active"),
                             QStringLiteral("wallet"), std::nullopt}},
        false,
        std::nullopt};
}

class NaturalWalletStoreTest : public ::testing::Test {
protected:
    // Runs while both the store and the client still exist, so requests a test left open are dealt
    // with before either is destroyed.
    void TearDown() override { client.settleAll(); }

    // Starts a load and answers the status with `status`.
    void startLoad(const QString& token, bool ifNeeded = false, const QString& status = QStringLiteral("connected"))
    {
        // Counted before the load, because requests from earlier loads are still in these lists
        // and only growth shows what this one sent.
        const size_t connections = client.connections.size();
        const size_t wallets = client.wallets.size();
        store.load(token, ifNeeded);
        // A fatal assertion returns from the function it stands in, so the helper has to return
        // void.
        ASSERT_EQ(client.connections.size(), connections + 1);
        client.connections.back().answer(ServiceConnection::withStatus(status));
        // There are two ways forward: a connected status brings a new wallets request, while any
        // other status used here ends the load without one. Waiting for the request alone would
        // time out in the second case.
        ASSERT_TRUE(waitUntil([&] { return !store.loading() || client.wallets.size() > wallets; }));
    }
    // Takes a load to its end with both lists answered. The default status is connected, so the
    // last wallets and activity requests are the ones this load sent.
    void loaded(const QString& token, NativeNaturalTransactionPage first)
    {
        startLoad(token);
        client.wallets.back().answer(naturalWallets());
        client.transactions.back().answer(std::move(first));
        ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    }

    // Declared before the store, which is built from it and is therefore destroyed first.
    FakeNaturalClient client;
    NativeNaturalStore store{client};
};

} // namespace

TEST_F(NaturalWalletStoreTest, LoadsStatusThenWalletsAndActivityTogether)
{
    store.load(QStringLiteral("t1"), true);
    EXPECT_TRUE(store.loading());
    ASSERT_EQ(client.connections.size(), 1u);
    EXPECT_TRUE(client.wallets.empty()) << "the lists wait for the status";
    client.connections[0].answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    ASSERT_TRUE(waitUntil([&] { return client.wallets.size() == 1 && client.transactions.size() == 1; }));
    EXPECT_FALSE(client.transactions[0].get<0>()) << "the first page has no cursor";
    // The activity is answered while the wallets still wait, so a store that applied each answer
    // by itself would show three rows here.
    client.transactions[0].answer(activityPage(0, 3, true, QStringLiteral("c1")));
    // Gives the answer a chance to be delivered. Without this the empty check below would pass
    // whatever the store does.
    QCoreApplication::processEvents();
    EXPECT_TRUE(store.transactions().empty()) << "both answers are awaited before either applies";
    client.wallets[0].answer(naturalWallets());
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_EQ(store.transactions().size(), 3u);
    EXPECT_EQ(store.cursor(), QStringLiteral("c1"));
    EXPECT_EQ(store.loadedToken(), QStringLiteral("t1"));
    EXPECT_TRUE(store.wallets());

    const auto before = client.connections.size();
    store.load(QStringLiteral("t1"), true);
    EXPECT_EQ(client.connections.size(), before) << "loaded for this token: nothing sent";
    EXPECT_FALSE(store.loading());

    // No events are processed before these checks, so the clearing and the switch of account must
    // happen inside load itself, before any answer for t2.
    store.load(QStringLiteral("t2"), true);
    EXPECT_FALSE(store.wallets()) << "another account clears before it loads";
    EXPECT_TRUE(store.transactions().empty());
    EXPECT_EQ(store.account(), QStringLiteral("t2"));
}

TEST_F(NaturalWalletStoreTest, AccessLossAndOtherFailures)
{
    // Here 403 counts as lost access along with 401 and 409, while
    // NativeWalletConnection::accessLost is expected to say false for 403. The two rules are
    // separate and should not be merged.
    const struct {
        APIError error;
        bool lost;
    } statuses[] = {
        {APIError::httpError(403, {}), true},  {APIError::httpError(401, {}), true},
        {APIError::unauthorized(), true},      {APIError::httpError(409, {}), true},
        {APIError::httpError(404, {}), false}, {APIError::httpError(500, {}), false},
        {APIError::decodingError({}), false},
    };
    for (const auto& s : statuses) {
        // Each case starts clean, or the connection left by a lost case would satisfy the next
        // check.
        store.reset();
        store.load(QStringLiteral("t"), false);
        client.connections.back().fail(s.error);
        ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
        // On lost access the store holds a connection of its own making that asks for a reconnect,
        // and drops the account. Any other failure here leaves no connection and raises
        // connectionError, so the two outcomes exclude each other.
        EXPECT_EQ(store.connection().has_value(), s.lost) << s.error.statusCode();
        if (s.lost) {
            EXPECT_EQ(store.connection()->status, QStringLiteral("reconnect_required"));
            EXPECT_FALSE(store.account());
        }
        EXPECT_EQ(store.connectionError(), !s.lost);
    }

    // Lost access in one list discards the other's rows.
    startLoad(QStringLiteral("t"));
    // The good rows are answered before the 401, so the store has them in hand and must still drop
    // them.
    client.transactions.back().answer(activityPage(0, 2, false, std::nullopt));
    client.wallets.back().failStatus(401);
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_EQ(store.connection()->status, QStringLiteral("reconnect_required"));
    EXPECT_TRUE(store.transactions().empty());

    // Wallets alone failing still counts the load as done; activity failing does not.
    startLoad(QStringLiteral("t"));
    client.wallets.back().failStatus(500);
    client.transactions.back().answer(activityPage(0, 2, false, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_TRUE(store.walletError());
    EXPECT_EQ(store.loadedToken(), QStringLiteral("t"));
    // Passing false forces a new load although t already counts as loaded.
    store.load(QStringLiteral("t"), false);
    client.connections.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    // The three activity requests are those of the 401 load, the wallets failure and this load.
    // The status failures above never got as far as the lists.
    ASSERT_TRUE(waitUntil([&] { return client.transactions.size() == 3; }));
    client.wallets.back().answer(naturalWallets());
    client.transactions.back().failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_TRUE(store.activityError());
    EXPECT_FALSE(store.walletError());
    EXPECT_EQ(store.transactions().size(), 2u) << "the rows shown stay";
    // The token from the earlier load still stands after the activity failure, so ifNeeded finds t
    // loaded and sends nothing.
    const auto sent = client.connections.size();
    store.load(QStringLiteral("t"), true);
    EXPECT_EQ(client.connections.size(), sent) << "the load that failed its activity was not the last finished one";

    // Not connected: no list is asked for.
    store.reset();
    // A status other than connected completes the load, token included. The wallets count stays at
    // the 3 sent before the reset.
    startLoad(QStringLiteral("t"), false, QStringLiteral("reconnect_required"));
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.loadedToken(), QStringLiteral("t"));
    EXPECT_EQ(client.wallets.size(), 3u);
}

TEST_F(NaturalWalletStoreTest, FurtherPagesMergeByIdAndStopWhenNothingNewComes)
{
    loaded(QStringLiteral("t"), activityPage(0, 3, true, QStringLiteral("c1")));
    // Connected only after the first page is in, so the list starts with what paging reports.
    std::vector<std::vector<RowChange>> changes;
    QObject::connect(&store, &NativeNaturalStore::rowsChanged, [&](const auto& c) { changes.push_back(c); });

    store.loadMore(QStringLiteral("t"));
    store.loadMore(QStringLiteral("t"));
    ASSERT_EQ(client.transactions.size(), 2u) << "one page at a time";
    EXPECT_EQ(client.transactions[1].get<0>(), QStringLiteral("c1"));
    // The page holds txn_2 to txn_4 while the store has txn_0 to txn_2. One row overlaps, so 3 + 3
    // - 1 = 5 remain: index 2 is changed and two rows are inserted from index 3.
    NativeNaturalTransactionPage next = activityPage(2, 3, true, QStringLiteral("c2"));
    next.transactions[0].status = QStringLiteral("FAILED");
    client.transactions[1].answer(next);
    ASSERT_TRUE(waitUntil([&] { return !store.paging(); }));
    ASSERT_EQ(store.transactions().size(), 5u);
    EXPECT_EQ(store.transactions()[2].status, QStringLiteral("FAILED")) << "replaced in place";
    EXPECT_EQ(store.cursor(), QStringLiteral("c2"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (std::vector<RowChange>{{RowChange::Kind::changed, 2, 1}, {RowChange::Kind::inserted, 3, 2}}))
        << "the row replaced in place, then the rows added";

    store.loadMore(QStringLiteral("t"));
    // All five ids are already held, so the new cursor c3 is ignored although the page claims
    // more.
    client.transactions.back().answer(activityPage(0, 5, true, QStringLiteral("c3")));
    ASSERT_TRUE(waitUntil([&] { return !store.paging(); }));
    EXPECT_EQ(store.transactions().size(), 5u);
    EXPECT_FALSE(store.cursor()) << "a page with nothing new ends paging";

    loaded(QStringLiteral("t"), activityPage(0, 3, true, QStringLiteral("c1")));
    store.loadMore(QStringLiteral("t"));
    // These rows are new, but c1 is the cursor just used. Keeping it would ask for the same page
    // again.
    client.transactions.back().answer(activityPage(3, 3, true, QStringLiteral("c1")));
    ASSERT_TRUE(waitUntil([&] { return !store.paging(); }));
    EXPECT_FALSE(store.cursor()) << "a repeated cursor ends paging";

    loaded(QStringLiteral("t"), activityPage(0, 0, true, QStringLiteral("c1")));
    EXPECT_FALSE(store.cursor()) << "a first page without rows has no next page";

    loaded(QStringLiteral("t"), activityPage(0, 3, true, QStringLiteral("c1")));
    store.loadMore(QStringLiteral("t"));
    client.transactions.back().failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return !store.paging(); }));
    EXPECT_TRUE(store.pageError());
    EXPECT_EQ(store.cursor(), QStringLiteral("c1")) << "the same page can be asked for again";
}

TEST_F(NaturalWalletStoreTest, StaleAnswersApplyNothing)
{
    loaded(QStringLiteral("t"), activityPage(0, 3, true, QStringLiteral("c1")));
    store.loadMore(QStringLiteral("t"));
    ASSERT_TRUE(store.paging());
    // At this point the first page is answered and the second still open. The new load has to make
    // that open request stale.
    store.load(QStringLiteral("t"), false);
    EXPECT_FALSE(store.paging()) << "a load clears paging at once";
    EXPECT_TRUE(store.loading());
    store.loadMore(QStringLiteral("t"));
    EXPECT_EQ(client.transactions.size(), 2u) << "no page during a load";
    // If this late page were applied, txn_3 to txn_5 would bring the rows to six and c2 would
    // become the cursor.
    client.transactions[1].answer(activityPage(3, 3, true, QStringLiteral("c2")));
    // A dropped answer changes nothing that could be waited for, so the events are simply
    // processed twice before checking.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.transactions().size(), 3u);
    EXPECT_TRUE(store.loading()) << "the old page leaves the newer load's flag alone";

    // The status request of the load is still open when the store is reset. Its answer must not
    // bring a connection back.
    store.reset();
    EXPECT_FALSE(store.loading());
    client.connections.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(store.connection());
    EXPECT_FALSE(store.loading());

    // A store gone while its load waits is never touched again.
    auto gone = std::make_unique<NativeNaturalStore>(client);
    gone->load(QStringLiteral("t"), false);
    gone.reset();
    client.connections.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
