/*
 * Adapts six money stores to the read-rule tables, each owning a scripted client that records
 * requests for the case to answer. The hooks work alike throughout: start() triggers a read,
 * held() counts the open ones, answer() settles one by index, and content() picks one field of the
 * answer to prove it arrived. The stores differ in how they learn of the session: QuickBooksStore
 * calls back for the token, the Natural and wallet stores are handed it with each load, and the
 * balance and Link money stores are given it through setToken(). Cases that use FakeNaturalClient
 * or FakeLinkClient settle open requests in their destructor.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/money/LinkBalanceStore.h"
#include "TessaryCore/money/LinkMoneyStore.h"
#include "TessaryCore/money/NativeNaturalStore.h"
#include "TessaryCore/money/NativeWalletStore.h"
#include "TessaryCore/money/QuickBooksStore.h"
#include "TessaryCore/net/AssistantNumberClient.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/core/money/FakeLinkClient.h"
#include "tests/core/money/FakeNaturalClient.h"
#include "tests/core/reads/ReadRuleRows.h"

#include <QSettings>
#include <QTemporaryDir>

#include <stdexcept>

namespace tessary::test {
namespace moneyReads {

// The app-wide connection store the QuickBooks screen writes into; only its status checks are asked.
class FakeConnections : public FakeConnectionStatusClient, public CustomMCPClient, public AssistantNumberClient {
public:
    // There is no co_await or co_return in this body, so it is a plain function and the exception
    // leaves the call itself rather than being kept in the task. The other unscripted calls below
    // behave the same way.
    QCoro::Task<CustomMCPConnections> list(QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<CustomMCPConnection> create(QString, QString, QString) override
    {
        throw std::logic_error("not scripted");
    }
    QCoro::Task<QUrl> authorize(QUuid, QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<CustomMCPConnection> saveCredential(QUuid, QString, QString, QString) override
    {
        throw std::logic_error("not scripted");
    }
    QCoro::Task<CustomMCPConnection> remove(QUuid, QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<AssistantNumber> assistantNumber(QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<> enableNumber(QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<> disableNumber(QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<> releaseNumber(QString, QString) override { throw std::logic_error("not scripted"); }
};

struct QuickBooks : ReadRuleCase {
    // Declared before the settings, whose file lies inside it. Destruction runs in reverse, so
    // QSettings is finished with its file before the folder is removed, and the user's own
    // settings stay untouched.
    QTemporaryDir folder;
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    FakeConnections client;
    // The fake stands in for three client interfaces at once. This store must come before the
    // QuickBooks store, which is built with it.
    NativeConnectionStore connections{client, client, client, defaults};
    std::optional<QString> session = QStringLiteral("tok");
    QuickBooksStore store{client, connections, [this] { return session; }};

    void signOut() override { session.reset(); }
    void start() override { store.load(); }
    int held() const override { return heldCount(client.checks); }
    void answer(int index, bool fail) override
    {
        ServiceConnection connection = ServiceConnection::withStatus(QStringLiteral("connected"));
        // The account is the field content() reads back, so a successful answer shows as "Books
        // Inc.".
        connection.account = QStringLiteral("Books Inc.");
        answerHeld(client.checks, index, fail, connection);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        const auto connection = store.connection();
        return connection ? connection->account.value_or(QString()) : QString();
    }
};

// Connected: the wallets and the first activity page follow the status, side by side.
struct Natural : ReadRuleCase {
    FakeNaturalClient client;
    NativeNaturalStore store{client};
    std::optional<QString> session = QStringLiteral("tok");

    // A destructor's body runs before the members are destroyed, so the store is still alive while
    // settleAll() deals with the client's requests. The Link cases below rely on the same order.
    ~Natural() override { client.settleAll(); }
    void signOut() override { session.reset(); }
    void start() override
    {
        // The token is dereferenced below, so a signed-out start has to stop here; it then leaves
        // no request behind.
        if (!session)
            return;
        store.load(*session, false);
        // One start covers two stages. The first settle comes before the count so that the store's
        // connection check can be in the list; the second lets the reads that follow the connected
        // answer be held before the case counts them.
        detail::settleReads();
        // heldAt() needs an open request to pick, so the answer is skipped when the store asked
        // for no check.
        if (heldCount(client.connections) > 0)
            heldAt(client.connections, 0).answer(ServiceConnection::withStatus(QStringLiteral("connected")));
        detail::settleReads();
    }
    // Counts the wallet reads alone. The activity read goes out beside each one, and counting both
    // would report a single start as two reads.
    int held() const override { return heldCount(client.wallets); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.wallets, index, fail,
                   NativeNaturalWalletPage{
                       {NativeNaturalWallet{QStringLiteral("w1"), QStringLiteral("Everyday"), QStringLiteral("active"),
                                            QStringLiteral("wallet"), std::nullopt}},
                       false,
                       std::nullopt});
        NativeNaturalTransactionPage page;
        // The same index and the same outcome go to both lists, so wallet and activity requests
        // have to stay in step. A failure reaches both, and failureShown() accepts either error.
        answerHeld(client.transactions, index, fail, page);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.walletError() || store.activityError(); }
    QString content() const override
    {
        // The emptiness check guards front(), which is undefined on an empty vector. After a
        // success this reads "w1".
        return store.wallets() && !store.wallets()->wallets.empty() ? store.wallets()->wallets.front().id : QString();
    }
};

// The wallet's connection alone: no part is asked for.
struct LinkWallet : ReadRuleCase {
    FakeLinkClient client;
    NativeWalletStore store;
    std::optional<QString> session = QStringLiteral("tok");

    ~LinkWallet() override { client.settleAll(); }
    void signOut() override { session.reset(); }
    void start() override
    {
        if (session)
            store.load(*session, client, false, false, false);
    }
    int held() const override { return heldCount(client.connections); }
    void answer(int index, bool fail) override
    {
        NativeWalletConnection connection;
        connection.status = QStringLiteral("connected");
        connection.payment_access = true;
        // The generation serves as the content: nothing else of the connection is compared by this
        // case.
        connection.generation = QStringLiteral("g1");
        answerHeld(client.connections, index, fail, connection);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        return store.connection() ? store.connection()->generation.value_or(QString()) : QString();
    }
};

struct LinkBalance : ReadRuleCase {
    FakeLinkClient client;
    ManualClock clock;
    LinkBalanceStore store{{&client, &clock, {}, {}}, true};
    std::optional<QString> session = QStringLiteral("tok");
    qint64 revision = 0;
    bool shown = false;

    // Set before the store gets a token or becomes active, and equal to the generation answer()
    // puts in the balance.
    LinkBalance() { store.setGeneration(QStringLiteral("g1")); }
    ~LinkBalance() override { client.settleAll(); }
    void signOut() override
    {
        session.reset();
        // This store keeps the token it was handed, so clearing the case's session alone would not
        // reach it; the empty value has to be pushed.
        store.setToken(session);
    }
    // The card's first showing loads it; a refresh moves the revision.
    void start() override
    {
        // The flag never goes back to false, so the token and the activation are given once. Later
        // starts only move the revision, to 1 on the second start and 2 on the third, so each
        // value is new to the store.
        if (!shown) {
            shown = true;
            store.setToken(session);
            store.setActive(true);
        } else {
            store.setRevision(++revision);
        }
    }
    int held() const override { return heldCount(client.balances); }
    void answer(int index, bool fail) override
    {
        NativeLinkBalance balance;
        balance.generation = QStringLiteral("g1");
        balance.approval_policy.status = QStringLiteral("active");
        balance.setup_available = true;
        answerHeld(client.balances, index, fail, balance);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error(); }
    QString content() const override { return store.snapshot() ? store.snapshot()->generation : QString(); }
};

struct LinkMoney : ReadRuleCase {
    FakeLinkClient client;
    // A fixed zone keeps the case from depending on the machine's own. The Etc names carry an
    // inverted sign, so GMT+5 lies five hours behind UTC.
    LinkMoneyStore store{client, [] { return QStringLiteral("Etc/GMT+5"); }};
    std::optional<QString> session = QStringLiteral("tok");
    qint64 refresh = 0;
    bool shown = false;

    ~LinkMoney() override { client.settleAll(); }
    void signOut() override { session.reset(); }
    // The tab's first showing loads the month; a refresh moves the refresh count.
    void start() override
    {
        // Works like the balance card: token first, then activation, and from the second start on
        // a refresh count of 1, 2 and so on, each differing from the one before.
        if (!shown) {
            shown = true;
            store.setToken(session);
            store.setActive(true);
        } else {
            store.setRefresh(++refresh);
        }
    }
    int held() const override { return heldCount(client.snapshots); }
    void answer(int index, bool fail) override
    {
        NativeMoneySnapshot snapshot;
        snapshot.connected = true;
        snapshot.currency = QStringLiteral("USD");
        snapshot.period = {QStringLiteral("Month"), QStringLiteral("2026-03-18"), 31, 31};
        answerHeld(client.snapshots, index, fail, snapshot);
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    // The currency stands for the whole snapshot, so "USD" means the answer is in and an empty
    // string means no data.
    QString content() const override { return store.data() ? store.data()->currency : QString(); }
};

// A purchase's page of the Link wallet.
struct LinkPurchase : ReadRuleCase {
    FakeLinkClient client;
    // The same store type as in LinkWallet, but this case reads its purchase side:
    // purchaseLoading(), purchaseDetailError() and purchase(), not the connection's loading() and
    // error().
    NativeWalletStore store;
    std::optional<QString> session = QStringLiteral("tok");

    ~LinkPurchase() override { client.settleAll(); }
    void signOut() override { session.reset(); }
    void start() override
    {
        // The id asked for matches the one answer() returns, and a signed-out start makes no
        // request.
        if (session)
            store.loadPurchase(QStringLiteral("p1"), *session, client, {});
    }
    int held() const override { return heldCount(client.purchase); }
    void answer(int index, bool fail) override
    {
        NativeWalletPurchase purchase;
        purchase.id = QStringLiteral("p1");
        purchase.merchant_name = QStringLiteral("Shop");
        answerHeld(client.purchase, index, fail, purchase);
    }
    bool loading() const override { return store.purchaseLoading(); }
    bool failureShown() const override { return store.purchaseDetailError().has_value(); }
    QString content() const override { return store.purchase() ? store.purchase()->merchant_name : QString(); }
};

} // namespace moneyReads

// Only these functions are declared in ReadRuleRows.h. The case structs stay local to this source,
// so they can change without touching the tables.
ReadRuleRow quickBooksRead()
{
    return readRow<moneyReads::QuickBooks>("QuickBooks status");
}
ReadRuleRow naturalRead()
{
    return readRow<moneyReads::Natural>("Natural wallets and activity");
}
ReadRuleRow linkWalletRead()
{
    return readRow<moneyReads::LinkWallet>("Link wallet");
}
ReadRuleRow linkBalanceRead()
{
    return readRow<moneyReads::LinkBalance>("Link balance");
}
ReadRuleRow linkPurchaseRead()
{
    return readRow<moneyReads::LinkPurchase>("Link purchase");
}
ReadRuleRow linkMoneyRead()
{
    return readRow<moneyReads::LinkMoney>("Link money");
}

} // namespace tessary::test
