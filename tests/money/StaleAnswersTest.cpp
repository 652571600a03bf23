#include "StandInBackend/modules/LinkModule.h"
#include "StandInBackend/modules/QuickBooksModule.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/CustomMCPAPI.h"
#include "Tessary/api/LinkAPI.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/money/LinkBalanceStore.h"
#include "TessaryCore/money/LinkMoneyStore.h"
#include "TessaryCore/money/NativeNaturalStore.h"
#include "TessaryCore/money/QuickBooksStore.h"
#include "TessaryCore/money/NativeWalletStore.h"
#include "tests/money/MoneyFixture.h"
#include "tests/support/RunTask.h"
#include "tests/support/Wait.h"

#include <QScopeGuard>
#include <QSettings>

#include <algorithm>

// Every money store against the stand-in: an answer held there goes stale while it waits (another
// account, a newer request of the same kind, the screen closed); released, nothing of it is applied,
// shown or acted on, and the newer state stays.

namespace tessary::test {
namespace {

using standin::LinkModule;
using standin::NaturalModule;

// What overtakes the held answer: the same store asked for another account, asked again for the
// same account, or destroyed while its request is still out.
enum class Stale { accountSwitched, newerRequest, screenClosed };
// The tests loop over this list and treat whatever is not one of the first two cases as a closed
// screen, so a new case needs an entry here and a branch in each test.
constexpr Stale staleCases[] = {Stale::accountSwitched, Stale::newerRequest, Stale::screenClosed};

const char* nameOf(Stale c)
{
    switch (c) {
    case Stale::accountSwitched: return "account switched";
    case Stale::newerRequest: return "newer request";
    case Stale::screenClosed: return "screen closed";
    }
    return "";
}

// The application's Link client, counting its calls still in flight, so that a test knows when a
// released answer has reached the store that asked. A store's cancellation does not stop a call:
// each answer is one already on its way, which the store must recognise as stale by itself.
class SettlingLinkClient : public LinkClient {
public:
    explicit SettlingLinkClient(LinkClient& inner) : inner_(inner) { }
    // Example: the held call and a finished newer one give 2 started and 1 settled, so 1 in
    // flight; after the release it is 2 - 2 = 0.
    int inFlight() const { return started_ - settled_; }

    QCoro::Task<NativeMoneySnapshot> fetchSnapshot(QString month, QString currency, QString timezone, QString token,
                                                   CancellationToken) override
    {
        // The caller's token is left unnamed and a default one is passed on, which is what keeps
        // the store's cancellation from reaching the inner call. The other reads do the same.
        return counted(
            inner_.fetchSnapshot(std::move(month), std::move(currency), std::move(timezone), std::move(token), {}));
    }
    QCoro::Task<NativeWalletConnection> linkConnection(QString token, CancellationToken) override
    {
        return counted(inner_.linkConnection(std::move(token), {}));
    }
    QCoro::Task<NativeWalletPage> linkPurchases(QString token, CancellationToken) override
    {
        return counted(inner_.linkPurchases(std::move(token), {}));
    }
    QCoro::Task<NativeWalletMethodsPage> linkPaymentMethods(QString token, CancellationToken) override
    {
        return counted(inner_.linkPaymentMethods(std::move(token), {}));
    }
    QCoro::Task<NativeWalletPurchase> linkPurchase(QString id, QString token, CancellationToken) override
    {
        return counted(inner_.linkPurchase(std::move(id), std::move(token), {}));
    }
    QCoro::Task<NativeLinkBalance> linkBalance(QString token, CancellationToken) override
    {
        return counted(inner_.linkBalance(std::move(token), {}));
    }
    QCoro::Task<NativeLinkBalanceSetupResult> setupLinkBalance(NativeLinkBalanceSetup body, QString token) override
    {
        return counted(inner_.setupLinkBalance(std::move(body), std::move(token)));
    }

private:
    // A QCoro task starts running when it is called, so the count rises at once and not when the
    // store awaits the result.
    template <typename T>
    QCoro::Task<T> counted(QCoro::Task<T> call)
    {
        ++started_;
        // The guard counts on leaving the body by a value or by an exception. Without it a call
        // that fails, as the tests provoke with failNext, would stay in flight and the waits would
        // time out.
        const auto count = qScopeGuard([this] { ++settled_; });
        T value = co_await std::move(call);
        co_return value;
    }

    LinkClient& inner_;
    int started_ = 0;
    int settled_ = 0;
};

// Two signed-in accounts share one server. Their Link connections carry different generations, g1
// for the first and gB for the second, so that a test can tell whose connection a store holds.
class StaleAnswers : public MoneyFixture {
protected:
    void SetUp() override
    {
        MoneyFixture::SetUp();
        ASSERT_TRUE(settingsFolder.isValid());
        api = std::make_unique<LinkAPI>(*client);
        link = std::make_unique<SettlingLinkClient>(*api);
        other = server->accounts().signIn(QStringLiteral("+15550199"));
        otherUser = *server->accounts().userForToken(other);
        auto& connected = server->module<standin::ConnectionsModule>();
        connected.setConnection(otherUser, QStringLiteral("natural"), QJsonObject{{"status", "connected"}});
        for (const auto& [who, generation] : {std::pair{user, "g1"}, std::pair{otherUser, "gB"}})
            connected.setConnection(
                who, QStringLiteral("link"),
                QJsonObject{{"status", "connected"}, {"payment_access", true}, {"generation", generation}});
        linkModule().today = QDate(2026, 3, 18);
    }
    LinkModule& linkModule() { return server->module<LinkModule>(); }
    // Waits until the stand-in holds the request.
    template <typename Module>
    void held(Module& m)
    {
        // Exactly one: two held requests would not meet the wait. It also makes sure that the
        // request has left the store before the test goes on to overtake it.
        ASSERT_TRUE(waitUntil([&] { return m.heldCount() == 1; }));
    }
    // Releases the Link answer held and waits until no Link call is in flight; nothing follows it.
    void releaseLink()
    {
        // Counted before the release. The held request is already in the log, so any growth
        // afterwards is a call made because of the stale answer.
        const auto received = server->requests().size();
        linkModule().release();
        ASSERT_TRUE(waitUntil([&] { return link->inFlight() == 0; }));
        EXPECT_EQ(server->requests().size(), received) << "nothing is acted on";
    }

    qsizetype activityRequests() const
    {
        const auto log = server->requests();
        return std::ranges::count_if(
            log, [](const standin::RecordedRequest& r) { return r.target.contains("/natural/reader/transactions"); });
    }

    QTemporaryDir settingsFolder;
    // Declared before link, which refers to it, because members are destroyed in reverse order.
    std::unique_ptr<LinkAPI> api;
    std::unique_ptr<SettlingLinkClient> link;
    QString other;
    QUuid otherUser;
};

// Needs a store whose wallets have loaded and a dollar wallet with a balance, as both are
// dereferenced. A list without that wallet gives a default Balance.
NativeNaturalWallet::Balance dollars(const NativeNaturalStore& store)
{
    for (const NativeNaturalWallet& w : store.wallets()->wallets)
        if (w.id == QLatin1StringView(NaturalModule::dollarWallet))
            return *w.balance;
    return {};
}

TEST_F(StaleAnswers, NaturalWalletsAndActivity)
{
    auto& standIn = server->module<NaturalModule>();
    for (const Stale c : staleCases) {
        SCOPED_TRACE(nameOf(c));
        // Set anew for each case, because the previous round left 777 behind.
        standIn.setAvailable(user, 100000);
        auto store = std::make_unique<NativeNaturalStore>(*natural);
        standIn.holdNext(NaturalModule::Route::wallets);
        const auto activityAsked = activityRequests();
        // The task is kept: its completion later tells that the released answer was handled, even
        // when the store is gone by then.
        auto first = store->load(token, false);
        held(standIn);
        // The activity goes out beside the held wallets; it must have arrived before the count below.
        ASSERT_TRUE(waitUntil([&] { return activityRequests() > activityAsked; }));
        std::optional<QCoro::Task<>> newer;
        if (c == Stale::accountSwitched)
            newer = store->load(other, false);
        else if (c == Stale::newerRequest)
            newer = store->load(token, false);
        else
            store.reset();
        // The newer load must finish while the older is still held; otherwise the answers could
        // arrive in order and nothing would be stale.
        if (newer) {
            ASSERT_TRUE(waitUntil([&] { return newer->isReady(); }));
        }
        const qint64 shown = store ? dollars(*store).available : 0;
        EXPECT_EQ(shown, c == Stale::accountSwitched ? NaturalModule::startingBalance : store ? 100000 : 0);

        standIn.setAvailable(user, 777); // what the held answer would bring
        const auto received = server->requests().size();
        standIn.release();
        // In the closed case this task belongs to a destroyed store, and it must still run to its
        // end.
        ASSERT_TRUE(waitUntil([&] { return first.isReady(); }));
        EXPECT_EQ(server->requests().size(), received) << "nothing is acted on";
        if (store) {
            EXPECT_EQ(dollars(*store).available, shown);
            EXPECT_FALSE(store->loading());
            EXPECT_FALSE(store->walletError());
        }
    }
}

TEST_F(StaleAnswers, LinkWalletPaymentMethods)
{
    for (const Stale c : staleCases) {
        SCOPED_TRACE(nameOf(c));
        auto store = std::make_unique<NativeWalletStore>();
        linkModule().holdNext(LinkModule::Route::methods);
        // The task is dropped, but the load runs on; its calls are followed through
        // link->inFlight() instead.
        store->load(token, *link, true, false, false);
        held(linkModule());
        // The newer request's methods fail, so that the held ones, answered, would show.
        linkModule().failNext(LinkModule::Route::methods, 500);
        std::optional<QCoro::Task<>> newer;
        if (c == Stale::accountSwitched)
            newer = store->load(other, *link, true, false, false);
        else if (c == Stale::newerRequest)
            newer = store->load(token, *link, true, false, false);
        else
            store.reset();
        if (newer) {
            ASSERT_TRUE(waitUntil([&] { return newer->isReady() && link->inFlight() == 1; }));
            ASSERT_TRUE(store->methodError());
        }
        releaseLink();
        if (store) {
            // Empty methods with an error are the newer request's result. Had the held answer been
            // applied, methods would be listed.
            EXPECT_TRUE(store->methods().empty());
            EXPECT_TRUE(store->methodError());
            EXPECT_FALSE(store->methodsLoading());
            EXPECT_EQ(store->connection()->generation, c == Stale::accountSwitched ? "gB" : "g1");
        }
    }
}

TEST_F(StaleAnswers, LinkPurchasePage)
{
    const QString id = QString::fromLatin1(LinkModule::pendingPurchase);
    const auto shownID = [](const NativeWalletStore& store) {
        return store.purchase() ? std::optional(store.purchase()->id) : std::nullopt;
    };
    for (const Stale c : staleCases) {
        SCOPED_TRACE(nameOf(c));
        auto store = std::make_unique<NativeWalletStore>();
        // Run to its end first: openPurchase takes its record from the list this load brings.
        runTask(store->load(token, *link, false, true, false));
        store->openPurchase(id);
        ASSERT_TRUE(store->purchase()) << "the page opens on the list's record";
        linkModule().holdNext(LinkModule::Route::purchase);
        store->loadPurchase(id, token, *link, {});
        held(linkModule());
        std::optional<QCoro::Task<>> newer;
        if (c == Stale::accountSwitched)
            newer = store->load(other, *link, false, true, false);
        else if (c == Stale::newerRequest)
            newer = store->loadPurchase(id, token, *link, {});
        else
            store.reset();
        if (newer) {
            ASSERT_TRUE(waitUntil([&] { return newer->isReady() && link->inFlight() == 1; }));
        }
        const std::optional<QString> shown = store ? shownID(*store) : std::nullopt;
        // What the held answer would bring: Link's access lost.
        linkModule().failNext(LinkModule::Route::purchase, 409, QStringLiteral("disconnected"));
        releaseLink();
        if (store) {
            EXPECT_TRUE(store->connection()->connected());
            EXPECT_FALSE(store->purchaseDetailError());
            EXPECT_FALSE(store->purchaseLoading());
            EXPECT_EQ(shownID(*store), shown);
        }
    }
}

TEST_F(StaleAnswers, LinkMonthOfAccounts)
{
    for (const Stale c : staleCases) {
        SCOPED_TRACE(nameOf(c));
        auto store = std::make_unique<LinkMoneyStore>(*link, [] { return QStringLiteral("UTC"); });
        // Set before the setters, because the store sends its request by itself once they have
        // given it a token, a month and an active screen.
        linkModule().holdNext(LinkModule::Route::money);
        store->setToken(token);
        store->setMonth(QStringLiteral("2026-03"));
        store->setActive(true);
        held(linkModule());
        // A newer request here is another month, not a repeated load, so the held March answer
        // must not land under February.
        if (c == Stale::accountSwitched)
            store->setToken(other);
        else if (c == Stale::newerRequest)
            store->setMonth(QStringLiteral("2026-02"));
        else
            store.reset();
        if (store) {
            // The held call alone already gives a count of 1, so periodMatches is needed too
            // before the shown data is noted.
            ASSERT_TRUE(waitUntil([&] { return link->inFlight() == 1 && store->periodMatches(); }));
        }
        const std::optional<NativeMoneySnapshot> shown = store ? store->data() : std::nullopt;
        linkModule().failNext(LinkModule::Route::money, 500); // what the held answer would bring
        releaseLink();
        if (store) {
            EXPECT_EQ(store->data(), shown);
            EXPECT_FALSE(store->error());
            EXPECT_EQ(store->readState(), NativeLinkReadState::ready);
            EXPECT_EQ(store->token(), c == Stale::accountSwitched ? other : token);
        }
    }
}

TEST_F(StaleAnswers, LinkBalanceOfAnOlderConnectionGeneration)
{
    auto& connected = server->module<standin::ConnectionsModule>();
    const auto linkGeneration = [&](const char* generation) {
        connected.setConnection(
            user, QStringLiteral("link"),
            QJsonObject{{"status", "connected"}, {"payment_access", true}, {"generation", generation}});
    };
    for (const Stale c : staleCases) {
        SCOPED_TRACE(nameOf(c));
        linkGeneration("g1");
        auto card =
            std::make_unique<LinkBalanceStore>(LinkBalanceStore::Services{link.get(), &Clock::system(), {}, {}}, true);
        linkModule().holdNext(LinkModule::Route::balance);
        card->setToken(token);
        card->setGeneration(QStringLiteral("g1"));
        card->setActive(true);
        held(linkModule());
        if (c == Stale::accountSwitched) {
            // Both are changed, since the card checks answers against its generation: with g1
            // kept, the second account's gB answer would be refused.
            card->setToken(other);
            card->setGeneration(QStringLiteral("gB"));
        } else if (c == Stale::newerRequest) {
            // Link reconnected: the screen's connection and the card move on to a new generation.
            linkGeneration("g2");
            // The server moved to g2 first. In the other order the card's read could be answered
            // for g1 and be refused.
            card->setGeneration(QStringLiteral("g2"));
        } else {
            card.reset();
        }
        if (card) {
            ASSERT_TRUE(waitUntil([&] { return link->inFlight() == 1 && card->loaded(); }));
        }
        const std::optional<NativeLinkBalance> shown = card ? card->snapshot() : std::nullopt;
        linkGeneration("g1"); // the held answer speaks of the older generation
        releaseLink();
        if (card) {
            EXPECT_EQ(card->snapshot(), shown);
            EXPECT_NE(card->snapshot()->generation, QStringLiteral("g1"));
            EXPECT_EQ(card->readState(), NativeLinkReadState::ready);
        }
    }

    // A read answered for another generation than the card's is not shown, even when current.
    auto card =
        std::make_unique<LinkBalanceStore>(LinkBalanceStore::Services{link.get(), &Clock::system(), {}, {}}, true);
    card->setToken(token);
    // The server was left at g1 by the last round, so the read comes back for g1 while the card
    // expects g3.
    card->setGeneration(QStringLiteral("g3"));
    card->setActive(true);
    ASSERT_TRUE(waitUntil([&] { return !card->loading(); }));
    EXPECT_FALSE(card->snapshot());
    EXPECT_EQ(card->readState(), NativeLinkReadState::failed);
}

TEST_F(StaleAnswers, QuickBooksStatus)
{
    CustomMCPAPI custom(*client);
    AssistantNumberAPI numbers(*client);
    QSettings defaults(settingsFolder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    auto& quickBooks = server->module<standin::QuickBooksModule>();
    for (const Stale c : staleCases) {
        SCOPED_TRACE(nameOf(c));
        // Built anew for each case, so no summary carries over. The local name hides the fixture's
        // member, hence this->connections. It is declared before the store, which uses it, and so
        // outlives it.
        NativeConnectionStore connections(*this->connections, custom, numbers, defaults);
        // The store reads the token through a lambda that refers to this variable, so it must be
        // changed before tokenChanged and the next load.
        QString signedIn = token;
        quickBooks.setStatus(user, QStringLiteral("disconnected"));
        quickBooks.setStatus(otherUser, QStringLiteral("reconnect_required"));
        auto store = std::make_unique<QuickBooksStore>(*this->connections, connections,
                                                       [&] { return std::optional<QString>(signedIn); });
        quickBooks.holdNext();
        auto first = store->load();
        held(quickBooks);
        std::optional<QCoro::Task<>> newer;
        if (c == Stale::accountSwitched) {
            signedIn = other;
            store->tokenChanged();
            newer = store->load();
        } else if (c == Stale::newerRequest) {
            newer = store->load();
        } else {
            store.reset();
        }
        if (newer) {
            ASSERT_TRUE(waitUntil([&] { return newer->isReady(); }));
        }
        // Read from the connection store and not from QuickBooksStore, so it still works after the
        // screen has closed. No summary gives an empty string.
        const auto status = [&] {
            const auto shown = connections.summary(QStringLiteral("quickbooks"));
            return shown ? shown->status : QString();
        };
        const QString shown = status();
        EXPECT_EQ(shown, c == Stale::accountSwitched ? "reconnect_required" : store ? "disconnected" : "");
        quickBooks.setStatus(user, QStringLiteral("connected")); // what the held answer would bring
        const auto received = server->requests().size();
        quickBooks.release();
        ASSERT_TRUE(waitUntil([&] { return first.isReady(); }));
        EXPECT_EQ(server->requests().size(), received) << "nothing is acted on";
        // Checked without a store as well: the connection store outlives the screen, and a late
        // "connected" must not be written into it.
        EXPECT_EQ(status(), shown);
        if (store) {
            EXPECT_FALSE(store->loading());
            EXPECT_FALSE(store->error());
        }
    }
}

} // namespace
} // namespace tessary::test
