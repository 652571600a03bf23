#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/money/NativeNaturalStore.h"
#include "TessaryCore/money/NaturalMoneyStore.h"
#include "tests/money/MoneyFixture.h"
#include "tests/support/Wait.h"

#include <QJsonDocument>

namespace tessary::test {
namespace {

using standin::NaturalModule;
using standin::Scripted;

// Goes into bind() together with the user, while requests go out through `natural`. The restart
// test binds its second store with the same pair and finds the id that the first one saved.
const QString base = QStringLiteral("https://api.tessary.app");

class NaturalOverHTTP : public MoneyFixture {
protected:
    std::shared_ptr<NaturalMoneyStore> newStore()
    {
        auto store = NaturalMoneyStore::create(*natural, *references, Clock::system());
        store->bind(uuidUpper(user), base);
        return store;
    }
    // The defaults are untidy on purpose: "12.5" lacks a decimal and the recipient has spaces
    // around it. The request body is later expected to carry "12.50" and the bare address, which
    // shows that the store normalises both.
    void fill(NaturalMoneyStore& store, const QString& amount = QStringLiteral("12.5"))
    {
        store.setAmount(amount);
        store.setRecipient(QStringLiteral(" sam@example.com "));
        store.setWalletID(QString::fromLatin1(NaturalModule::dollarWallet));
    }
    // Waits for both conditions, because the store's busy flag and its submission task are
    // separate. A failed ASSERT leaves just this helper, so the calling test carries on with an
    // unsettled store.
    void settle(NaturalMoneyStore& store)
    {
        ASSERT_TRUE(waitUntil([&] { return !store.busy() && !store.hasSubmissionTask(); }));
    }
};

// An error that yields no APIError gives false, so the expectation fails instead of reading a kind
// that isn't there.
bool invalidURL(const std::exception_ptr& error)
{
    const auto api = caughtAPIError(error);
    return api && api->kind() == APIError::Kind::invalidURL;
}

TEST_F(NaturalOverHTTP, ReadsWalletsAndActivityPageByPageAndLosesAccessWhenDisconnected)
{
    NativeNaturalStore store(*natural);
    runTask(store.load(token, false));
    ASSERT_TRUE(store.connection());
    EXPECT_EQ(store.connection()->status, QStringLiteral("connected"));
    ASSERT_TRUE(store.wallets());
    EXPECT_EQ(store.wallets()->wallets.size(), 3u);
    EXPECT_EQ(store.transactions().size(), size_t(NaturalModule::pageSize));
    ASSERT_TRUE(store.cursor());
    // Continues from the cursor that the first load left behind. The second page is appended, so
    // the count becomes twice the page size.
    runTask(store.loadMore(token));
    EXPECT_EQ(store.transactions().size(), size_t(2 * NaturalModule::pageSize));
    const auto pages = requestsTo("GET", "/api/v1/connections/natural/reader/transactions");
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].target, QByteArray("/api/v1/connections/natural/reader/transactions"));
    // The first page is asked for without a query, and the second differs just by the cursor. The
    // token has to travel with follow-up pages too.
    EXPECT_EQ(pages[1].target, QByteArray("/api/v1/connections/natural/reader/transactions?cursor=act~50"));
    EXPECT_EQ(pages[1].header("Authorization"), "Bearer " + token.toUtf8());

    connect(false);
    runTask(store.load(token, false));
    EXPECT_EQ(store.connection()->status, QStringLiteral("disconnected"))
        << "the status answers, the lists are not asked";
    EXPECT_FALSE(store.wallets());
    connect(true);
    // The connection itself answers as connected here, and the refusal comes from the wallet list.
    // A 409 there still turns the whole store to reconnect_required and leaves no transactions
    // behind.
    module().failNext(NaturalModule::Route::wallets, 409);
    runTask(store.load(token, false));
    EXPECT_EQ(store.connection()->status, QStringLiteral("reconnect_required"));
    EXPECT_TRUE(store.transactions().empty());
    // A 403 on the status request itself leads to the same state as the 409 on the wallets.
    server->script("GET", QStringLiteral("/api/v1/connections/natural"), Scripted{.status = 403, .body = "{}"});
    runTask(store.load(token, false));
    EXPECT_EQ(store.connection()->status, QStringLiteral("reconnect_required"));
}

TEST_F(NaturalOverHTTP, MovesTheMoneyOnceAndTheReaderShowsIt)
{
    auto store = newStore();
    fill(*store);
    store->submit(token);
    settle(*store);
    ASSERT_TRUE(store->proposal());
    EXPECT_EQ(store->proposal()->status, QStringLiteral("COMPLETED"));
    EXPECT_FALSE(store->error());
    // The body is checked as the server received it, after the store has tidied the draft.
    const auto proposals = requestsTo("POST", "/api/v1/connections/natural/money/proposals");
    ASSERT_GE(proposals.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(proposals[0].body).object();
    EXPECT_EQ(body.value("amount").toString(), QStringLiteral("12.50"));
    EXPECT_EQ(body.value("recipient").toString(), QStringLiteral("sam@example.com"));
    EXPECT_EQ(proposals[0].header("Content-Type"), QByteArray("application/json"));
    // submit() was the one call made, so this confirmation came from the store itself after the
    // review matched the draft.
    EXPECT_EQ(confirms(), 1);
    ASSERT_EQ(module().movements(user).size(), 1u);
    // Balances are kept in cents: 12.50 takes 1250 off the starting balance.
    EXPECT_EQ(module().available(user), NaturalModule::startingBalance - 1250);

    // A separate store reads the result back through the reader routes, so the payment is visible
    // outside the store that made it.
    NativeNaturalStore reader(*natural);
    runTask(reader.load(token, false));
    EXPECT_EQ(reader.transactions().front().description, QStringLiteral("Payment to sam@example.com"));
    EXPECT_EQ(reader.wallets()->wallets.front().balance->available, NaturalModule::startingBalance - 1250);

    // Confirming the same proposal again moves nothing.
    runTask(natural->confirmNaturalMoney(store->proposal()->approval_id, token));
    EXPECT_EQ(module().movements(user).size(), 1u);
}

TEST_F(NaturalOverHTTP, ADroppedConfirmationIsCheckedNeverSentAgainAlsoAfterARestart)
{
    auto store = newStore();
    fill(*store);
    // The connection drops after the module has applied the confirmation, so the money has moved
    // but the store gets no answer. It can't tell this from a confirmation that was lost on the
    // way, and therefore has to report the outcome as unconfirmed.
    module().dropAfterConfirm = true;
    store->submit(token);
    settle(*store);
    EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::unconfirmedMessage));
    EXPECT_TRUE(store->recovering());
    EXPECT_EQ(confirms(), 1);
    EXPECT_EQ(module().movements(user).size(), 1u) << "the stand-in applied it before the connection dropped";
    const QString approval = *store->savedID();

    // Both ways of sending are tried while the store is recovering. Either one going through could
    // pay a second time, so the confirmation count has to stay at 1.
    store->submit(token);
    store->confirmReview(token);
    settle(*store);
    EXPECT_EQ(confirms(), 1) << "nothing is sent again while the outcome is unconfirmed";

    // A new store on the same file, as after quitting: it starts at the gate and only checks.
    store.reset();
    // The saved approval id is all that carries over. There is no proposal until the status has
    // been checked, yet recovering() is already true, which keeps the new store from starting
    // another payment.
    auto restarted = newStore();
    EXPECT_EQ(restarted->savedID(), approval);
    EXPECT_TRUE(restarted->recovering());
    EXPECT_FALSE(restarted->proposal());
    // Asks for the saved proposal with a GET. The answer COMPLETED ends the recovery, and neither
    // the confirmations nor the movements grow.
    runTask(restarted->checkStatus(token));
    EXPECT_EQ(restarted->proposal()->status, QStringLiteral("COMPLETED"));
    EXPECT_FALSE(restarted->recovering());
    EXPECT_EQ(requestsTo("GET", "/api/v1/connections/natural/money/proposals/" + approval.toLatin1()).size(), 1);
    EXPECT_EQ(confirms(), 1);
    EXPECT_EQ(module().movements(user).size(), 1u);
}

TEST_F(NaturalOverHTTP, FailuresAfterApplyingAndReviewsThatDiffer)
{
    auto store = newStore();
    fill(*store);
    // An error response after applying is as unclear as a dropped connection, so it has to lead to
    // recovery as well. The later confirmation in this test completes although this switch is not
    // reset here.
    module().confirmFailsAfterApplying = true;
    store->submit(token);
    settle(*store);
    EXPECT_TRUE(store->recovering());
    runTask(store->checkStatus(token));
    EXPECT_EQ(store->proposal()->status, QStringLiteral("COMPLETED"));
    EXPECT_EQ(module().movements(user).size(), 1u);
    store->clearPending();

    // The draft holds no fee, so a quoted 0.30 makes the review differ from what was entered. The
    // store stops with the mismatch message and leaves the proposal waiting.
    module().quotedFee = QStringLiteral("0.30");
    fill(*store, QStringLiteral("5"));
    store->submit(token);
    settle(*store);
    EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::mismatchMessage));
    EXPECT_EQ(confirms(), 1) << "a quoted fee is never confirmed on its own";
    // An explicit confirmation accepts the changed review. It is the second confirmation of the
    // test and brings the second movement.
    runTask(store->confirmReview(token));
    EXPECT_EQ(confirms(), 2);
    EXPECT_EQ(store->proposal()->status, QStringLiteral("COMPLETED"));
    EXPECT_EQ(module().movements(user).size(), 2u);
    store->clearPending();
    module().quotedFee.reset();

    // A different recipient in the review also stops the automatic confirmation. This proposal is
    // cleared without being confirmed, so the count stays at 2.
    module().changedRecipient = QStringLiteral("mallory@example.com");
    fill(*store, QStringLiteral("7"));
    store->submit(token);
    settle(*store);
    EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::mismatchMessage));
    EXPECT_EQ(confirms(), 2);
    module().changedRecipient.reset();
    store->clearPending();

    fill(*store, QStringLiteral("0.00"));
    // Counts requests of every kind, so even a proposal for the zero amount would show up.
    const auto before = server->requests().size();
    store->submit(token);
    settle(*store);
    EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::notSubmittedMessage));
    EXPECT_EQ(server->requests().size(), before) << "an amount of zero sends nothing";
}

// The dollar wallet's ledger: a payment past the available balance comes back declined with the
// reason, and one prepared while the money was there fails when another spent it first.
TEST_F(NaturalOverHTTP, APaymentPastTheAvailableBalanceMovesNothing)
{
    // `refused` means that the proposal itself comes back declined. The starting balance equals
    // 12500.00, so "12500.01" is one cent too much and "12500" empties the wallet exactly. A
    // request asks for money instead of sending it, so its huge amount is accepted, stays OPEN and
    // spends nothing.
    const struct {
        const char* kind;
        const char* amount;
        bool refused;
        qint64 spent; // cents
    } cases[] = {
        {"send", "1000000000", true, 0},
        {"send", "12500.01", true, 0},
        {"request", "1000000000", false, 0},
        {"send", "12500", false, NaturalModule::startingBalance},
    };
    // Carried across the cases, because they share one ledger. The case that spends the whole
    // balance has to come last, or the later ones would start from zero.
    qint64 available = NaturalModule::startingBalance;
    for (const auto& c : cases) {
        // confirms() counts over the whole test, so each case compares with its own starting
        // count.
        const qsizetype confirmed = confirms();
        SCOPED_TRACE(std::string(c.kind) + " " + c.amount);
        auto store = newStore();
        store->setKind(QString::fromLatin1(c.kind));
        fill(*store, QString::fromLatin1(c.amount));
        store->submit(token);
        settle(*store);
        if (c.refused) {
            ASSERT_TRUE(store->proposal());
            EXPECT_EQ(store->proposal()->status, QStringLiteral("DECLINED"));
            EXPECT_EQ(store->proposal()->message, QStringLiteral("The wallet's available balance is too low."));
            EXPECT_FALSE(store->error()) << "the reason is the backend's; no review differs";
            EXPECT_TRUE(store->proposal()->safeToLeave());
            EXPECT_EQ(confirms(), confirmed) << "nothing to confirm";
            store->clearPending();
        } else {
            EXPECT_EQ(store->proposal()->status, QString::fromLatin1(c.spent > 0 ? "COMPLETED" : "OPEN"));
            store->clearPending();
        }
        available -= c.spent;
        EXPECT_EQ(module().available(user), available);
    }
    EXPECT_EQ(module().available(user), 0);

    // Two payments prepared while the money was there: the second one confirmed finds it spent.
    module().setAvailable(user, 1000);
    // Goes straight to the client without a store, since two proposals have to be open at the same
    // time and a store would confirm the first one at once.
    const auto draft = [&] {
        return NaturalMoneyDraft{QStringLiteral("send"), QStringLiteral("8.00"), QStringLiteral("USD"),
                                 QStringLiteral("sam@example.com"), QString::fromLatin1(NaturalModule::dollarWallet)};
    };
    // With 1000 cents available, each payment of 800 fits when it is proposed. Confirming the
    // first leaves 200, so the second fails at confirmation and the 200 stays.
    const NaturalMoneyProposal first = runTask(natural->proposeNaturalMoney(draft(), token));
    const NaturalMoneyProposal second = runTask(natural->proposeNaturalMoney(draft(), token));
    EXPECT_EQ(runTask(natural->confirmNaturalMoney(first.approval_id, token)).status, QStringLiteral("COMPLETED"));
    const NaturalMoneyProposal spent = runTask(natural->confirmNaturalMoney(second.approval_id, token));
    EXPECT_EQ(spent.status, QStringLiteral("FAILED"));
    EXPECT_EQ(spent.title(), QStringLiteral("Couldn’t complete this movement"));
    EXPECT_EQ(module().available(user), 200);
    // The three are the open request, the payment of 12500 and the first payment of 8.00.
    EXPECT_EQ(module().movements(user).size(), 3u) << "nothing of the payment that failed";
}

TEST_F(NaturalOverHTTP, ApprovalIdsStayOneSegmentOrAreRefused)
{
    // Each id holds something that could change the request if it went into the path as it is:
    // slashes and dot segments, a query, a fragment, a space with a non-ASCII letter, or sheer
    // length.
    for (const QString& id : {QStringLiteral("nap/../../auth/profile"), QStringLiteral("nap?x=1"),
                              QStringLiteral("nap#frag"), QStringLiteral("nap ü"), QString(300, u'a')}) {
        module().nextApprovalID = id;
        const auto proposal = runTask(natural->proposeNaturalMoney(
            NaturalMoneyDraft{QStringLiteral("send"), QStringLiteral("1"), QStringLiteral("USD"), QStringLiteral("sam"),
                              QString::fromLatin1(NaturalModule::dollarWallet)},
            token));
        ASSERT_EQ(proposal.approval_id, id);
        const auto confirmed = runTask(natural->confirmNaturalMoney(id, token));
        EXPECT_EQ(confirmed.approval_id, id) << "the stand-in found the proposal under its whole id";
        EXPECT_EQ(runTask(natural->naturalMoneyProposal(id, token)).status, QStringLiteral("COMPLETED"));
        const auto sent = server->requests().last().target;
        EXPECT_TRUE(sent.startsWith("/api/v1/connections/natural/money/proposals/")) << sent.toStdString();
        // The fixed part of the path has six slashes and the one before the id makes seven. A
        // slash from inside the id has to arrive escaped, or "nap/../../auth/profile" would raise
        // the count to eleven.
        EXPECT_EQ(sent.count('/'), 7) << sent.toStdString();
        EXPECT_FALSE(sent.contains('?') || sent.contains('#')) << sent.toStdString();
    }
    // Escaping can't rescue these. An empty id would address the collection of proposals, and dot
    // segments are folded away when a URL is normalised, so the client has to refuse them before
    // sending.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        const auto before = server->requests().size();
        std::exception_ptr failure;
        try {
            runTask(natural->confirmNaturalMoney(id, token));
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_TRUE(invalidURL(failure)) << id.toStdString();
        try {
            runTask(natural->naturalMoneyProposal(id, token));
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_TRUE(invalidURL(failure)) << id.toStdString();
        EXPECT_EQ(server->requests().size(), before) << "nothing sent for " << id.toStdString();
    }
}

} // namespace
} // namespace tessary::test
