/*
 * Checks the Natural screen from its filter and presentation logic up to the real widgets. Server
 * answers are held and given by hand, so each test steps through loading, success and failure in a
 * chosen order. A load asks for the connection first, and wallets and activity follow once that
 * says connected. The store holds the results, the presentation and the row model are derived from
 * it, and the widgets show those. Waiting for the store to stop loading or paging is needed before
 * the outcome is read.
 */
#include "Tessary/features/money/NativeNaturalScreen.h"
#include "Tessary/features/money/NaturalScreen.h"
#include "Tessary/features/money/ui/NativeNaturalTransactionView.h"
#include "Tessary/features/money/ui/NativeNaturalView.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "tests/money/NaturalScreenFixture.h"
#include "tests/support/ModelMirror.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

namespace tessary::test {
namespace {

// The amount is always 1234 cents and positive, so a sign in a row's text can come just from the
// direction. Ten in the morning UTC falls on March 5 in the pinned time zone.
NativeNaturalTransaction entry(const char* id, const char* status, const char* type, std::optional<QString> description,
                               const char* direction = "OUTBOUND")
{
    return NativeNaturalTransaction{QString::fromLatin1(id),
                                    1234,
                                    QStringLiteral("USD"),
                                    QString::fromLatin1(status),
                                    QStringLiteral("2025-03-05T10:00:00Z"),
                                    QString::fromLatin1(type),
                                    QString::fromLatin1(direction),
                                    std::move(description)};
}

// Each entry covers a case of its own: no description, a waiting status, a status in lower case,
// an id without the "txn_" prefix, a returned payment and a title with an accent.
std::vector<NativeNaturalTransaction> sample()
{
    return {entry("txn_1", "COMPLETED", "CARD_PAYMENT", std::nullopt),
            entry("txn_2", "PENDING_CLAIM", "TRANSFER", QStringLiteral("Rent share")),
            entry("txn_3", "completed", "CARD_REFUND", QStringLiteral("Lunch"), "INBOUND"),
            entry("42", "CREATED", "DEPOSIT", QStringLiteral("Paycheck"), "INBOUND"),
            entry("txn_5", "RETURNED", "PAYOUT", QStringLiteral("Café")),
            entry("txn_6", "IN_REVIEW", "TRANSFER", QStringLiteral("Bike repair"))};
}

class NaturalScreenTest : public NaturalScreenFixture {
protected:
    // The screen's load answered: connected, wallets and a first page.
    void answerLoad(std::vector<NativeNaturalTransaction> rows, bool more = false,
                    std::vector<NativeNaturalWallet> wallets = {wallet("w1")})
    {
        // Looks for an open request at the end of the list, so that an earlier load's settled
        // answer isn't taken for the new one.
        ASSERT_TRUE(
            waitUntil([&] { return !client.connections.empty() && !client.connections.back().pending->settled(); }));
        client.connections.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
        ASSERT_TRUE(
            waitUntil([&] { return !client.transactions.empty() && !client.transactions.back().pending->settled(); }));
        // Waiting for the activity request is enough for both, as the wallets have been asked for
        // by then. With `more` set the page carries a cursor, which loadMore() needs to go on.
        client.wallets.back().answer(NativeNaturalWalletPage{std::move(wallets), false, std::nullopt});
        client.transactions.back().answer(NativeNaturalTransactionPage{
            std::move(rows), more, more ? std::optional(QStringLiteral("c1")) : std::nullopt});
    }
    // The Natural page first in its mini app's page stack, shown.
    struct Shown {
        // The arrow leads to the page and `stack` to the navigation around it. The page pointer
        // doesn't own anything and is good for as long as the stack lives.
        std::unique_ptr<MiniAppPageStack> stack;
        NativeNaturalView* page;
        NativeNaturalView* operator->() const { return page; }
        NativeNaturalView* get() const { return page; }
    };
    Shown shown()
    {
        // Showing the stack is what starts the first load. The page is looked up before the stack
        // is moved into the result, because the local pointer is empty after that.
        std::unique_ptr<MiniAppPageStack> stack(NaturalScreen::app(*session));
        auto* page = qobject_cast<NativeNaturalView*>(stack->root());
        stack->resize(800, 600);
        stack->show();
        return {std::move(stack), page};
    }
};

QStringList ids(const NaturalActivityRows& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.transaction(i).transactionId;
    return out;
}

} // namespace

TEST(NaturalActivityFilter, StatusTagsAndSearchOverTitleIdAndType)
{
    const auto rows = sample();
    // Applies the filter to the sample directly, without a store or model. The query is read as
    // UTF-8 so that "CAFÉ" arrives intact.
    const auto passing = [&](const char* query, const char* filter) {
        QStringList out;
        for (const auto& r : rows)
            if (naturalActivityPasses(r, QString::fromUtf8(query), QString::fromLatin1(filter)))
                out << r.transactionId;
        return out;
    };
    // "pending" is a group and not a status: it takes in PENDING_CLAIM, CREATED and IN_REVIEW. The
    // other filters name one exact status, including its case.
    EXPECT_EQ(passing("", "pending"), (QStringList{"txn_2", "42", "txn_6"}));
    EXPECT_EQ(passing("", "COMPLETED"), (QStringList{"txn_1"})) << "lower-case completed is another status";
    EXPECT_EQ(passing("", "RETURNED"), (QStringList{"txn_5"}));
    EXPECT_EQ(passing("txn_", "all"), (QStringList{"txn_1", "txn_2", "txn_3", "txn_5", "txn_6"}));
    // "Lunch" is found through its type CARD_REFUND, although its title doesn't contain the word.
    EXPECT_EQ(passing("card", "all"), (QStringList{"txn_1", "txn_3"})) << "a title, or a type like CARD_REFUND";
    // Neither the currency nor the amount takes part in the search.
    EXPECT_EQ(passing("USD", "all"), QStringList{});
    EXPECT_EQ(passing("1234", "all"), QStringList{});
    EXPECT_EQ(passing(" ", "all").size(), 6) << "a query of one space is not trimmed";
    // Case is ignored for accented letters too, but the accent itself has to match.
    EXPECT_EQ(passing("CAFÉ", "all"), (QStringList{"txn_5"}));
    EXPECT_EQ(passing("cafe", "all"), QStringList{}) << "marks count";
    // Query and filter both have to pass.
    EXPECT_EQ(passing("rent", "pending"), (QStringList{"txn_2"}));

    // The minus is the typographic U+2212, not a hyphen, so a plain "-" would not compare equal.
    EXPECT_EQ(NaturalActivityRowText::of(rows[0]).amount, QStringLiteral("\u2212$12.34"));
    EXPECT_EQ(NaturalActivityRowText::of(rows[2]).amount, QStringLiteral("+$12.34"));
    EXPECT_EQ(NaturalActivityRowText::of(rows[1]).subtitle, QStringLiteral("Pending claim · Mar 5, 2025"));
    EXPECT_TRUE(NaturalActivityRowText::of(rows[2]).inbound);
    // Only the exact "INBOUND" counts as incoming. The lower-case form is treated as outgoing, and
    // the transaction page follows the same rule.
    EXPECT_FALSE(NaturalActivityRowText::of(entry("t", "X", "T", std::nullopt, "inbound")).inbound);
}

TEST_F(NaturalScreenTest, PresentationFollowsTheStore)
{
    NativeNaturalStore store(client);
    using P = NativeNaturalScreenPresentation;
    // Derives the presentation afresh from the store at each call. `noRows` is passed in because
    // the store doesn't know what the search and filter leave visible; the final `true` stands for
    // a signed-in user.
    const auto now = [&](bool noRows = true, const QString& query = {}, const QString& filter = QStringLiteral("all")) {
        return P::of(store, noRows, query, filter, QStringLiteral("t"), true);
    };
    store.load(QStringLiteral("t"), false);
    EXPECT_TRUE(now().loadingRow);
    EXPECT_FALSE(now().emptyTitle) << "no empty state while loading";
    EXPECT_FALSE(now().outcome);
    client.connections.back().failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_EQ(now().connectionNotice, QStringLiteral("Could not load Natural."));
    EXPECT_EQ(now().outcome, MiniAppLoadVisit::Outcome::error);
    EXPECT_EQ(now().body, P::Body::nothing);

    // Each status leads to the same panel with its own title. "unavailable" offers no action,
    // since the user can't do anything about it. The titles hold typographic apostrophes and are
    // therefore read as UTF-8.
    for (const auto& [status, title, action] : {std::tuple{"reconnect_required", "Reconnect Natural", true},
                                                std::tuple{"unavailable", "Natural isn’t available yet", false},
                                                std::tuple{"not_connected", "Your Natural account, together", true}}) {
        store.load(QStringLiteral("t"), false);
        client.connections.back().answer(ServiceConnection::withStatus(QString::fromLatin1(status)));
        ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
        EXPECT_EQ(now().body, P::Body::notConnected);
        EXPECT_EQ(now().panelTitle, QString::fromUtf8(title));
        EXPECT_EQ(now().panelAction, action);
        EXPECT_EQ(now().outcome, MiniAppLoadVisit::Outcome::accessRequired);
    }

    store.load(QStringLiteral("t"), false);
    client.connections.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    // The count is still 1 after four earlier loads, which shows that wallets aren't asked for
    // unless the status says connected.
    ASSERT_TRUE(waitUntil([&] { return client.wallets.size() == 1; }));
    EXPECT_EQ(now().wallets, P::Wallets::loading);
    EXPECT_FALSE(now().moveMoneyEnabled);
    // An empty page that still announces more is allowed: the presentation reports no wallets and
    // more wallets at once. Moving money needs a finished load and a user, but no wallet in the
    // list.
    client.wallets.back().answer(NativeNaturalWalletPage{{}, true, std::nullopt});
    client.transactions.back().answer(NativeNaturalTransactionPage{{}, false, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_EQ(now().body, P::Body::connected);
    EXPECT_EQ(now().wallets, P::Wallets::empty);
    EXPECT_TRUE(now().moreWallets);
    EXPECT_TRUE(now().moveMoneyEnabled);
    EXPECT_FALSE(P::of(store, true, {}, QStringLiteral("all"), QStringLiteral("t"), false).moveMoneyEnabled)
        << "not without a user";
    // The text depends on why the list is empty: nothing came back, or a query or filter hid it.
    EXPECT_EQ(now().emptyTitle, QStringLiteral("No activity returned"));
    EXPECT_EQ(now(true, QStringLiteral("x")).emptyTitle, QStringLiteral("No matching activity"));
    EXPECT_EQ(now(true, {}, QStringLiteral("pending")).emptyTitle, QStringLiteral("No matching activity"));
    EXPECT_EQ(now().outcome, MiniAppLoadVisit::Outcome::ready);

    // A refresh that fails keeps what is shown and says so.
    store.load(QStringLiteral("t"), false);
    client.connections.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    ASSERT_TRUE(waitUntil([&] { return client.wallets.size() == 2; }));
    // Just the two lists fail while the connection answers, so the outcome is partial and not an
    // error. The earlier wallet page counts as loaded although it was empty, hence the wording
    // about previously loaded values.
    client.wallets.back().failStatus(500);
    client.transactions.back().failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_EQ(now().walletNotice, QStringLiteral("Could not refresh balances. Previously loaded values are shown."));
    EXPECT_EQ(now().activityNotice, QStringLiteral("Could not load activity."));
    EXPECT_FALSE(now().emptyTitle) << "no empty state beside the activity notice";
    EXPECT_EQ(now().outcome, MiniAppLoadVisit::Outcome::partial);
}

TEST_F(NaturalScreenTest, TheActivityListFollowsPagesRowByRow)
{
    NativeNaturalStore store(client);
    NaturalActivityRows model(store);
    store.load(QStringLiteral("t"), false);
    answerLoad(sample(), true);
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    // Filtered before the mirror and the counters are attached, so they start from three rows and
    // see just the changes of the next page.
    model.setSearch(QString(), QStringLiteral("pending"));
    EXPECT_EQ(ids(model), (QStringList{"txn_2", "42", "txn_6"}));
    ModelMirror mirror(model);
    int inserted = 0;
    int removed = 0;
    int resets = 0;
    // Both ends of the range are included, so rows 0 to 2 count as 3.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int a, int b) { inserted += b - a + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int a, int b) { removed += b - a + 1; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // The next page settles txn_2 (it leaves the pending rows) and brings one new pending entry.
    store.loadMore(QStringLiteral("t"));
    // The same id with a new status replaces the known entry instead of adding a second one.
    NativeNaturalTransaction settled = sample()[1];
    settled.status = QStringLiteral("COMPLETED");
    // One entry for each effect: txn_2 leaves the pending rows, txn_7 joins them at the end, and
    // txn_8 is stored but filtered out. That makes one removal and one insertion.
    client.transactions.back().answer(
        NativeNaturalTransactionPage{{settled, entry("txn_7", "PROCESSING", "TRANSFER", std::nullopt),
                                      entry("txn_8", "COMPLETED", "TRANSFER", std::nullopt)},
                                     false,
                                     std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return !store.paging(); }));
    EXPECT_EQ(ids(model), (QStringList{"42", "txn_6", "txn_7"}));
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(resets, 0) << "a page never goes through every row";
    EXPECT_EQ(mirror.rows, mirror.read()) << "a view that followed the announcements shows what the model holds";
    // A screen reader gets the row as one sentence made of title, subtitle and signed amount.
    EXPECT_EQ(model.data(model.index(0), Qt::AccessibleTextRole).toString(),
              QStringLiteral("Paycheck, Created · Mar 5, 2025, +$12.34"));
}

TEST_F(NaturalScreenTest, TheScreenShowsConnectionWalletsAndActivity)
{
    auto view = shown();
    ASSERT_EQ(client.connections.size(), 1u) << "the first appearance loads";
    EXPECT_TRUE(view->presentation().loadingRow);
    // The name has to be reset by hand because the helper fills it from the id. This wallet then
    // shows the fallback for each missing value.
    NativeNaturalWallet noBalance = wallet("w2", "frozen_by_bank", "vault", std::nullopt, std::nullopt);
    noBalance.name.reset();
    NativeNaturalWallet same = wallet("w3");
    same.balance->total = same.balance->available;
    // Overdrawn: what the wallet owes is said as such, never shown as money available.
    NativeNaturalWallet overdrawn = wallet("w4");
    // In cents, so this is 999,987,500.00 below zero. The card shows $0.00 as available and puts
    // the debt in a label of its own, without a minus sign on screen or in the accessible name.
    overdrawn.balance->available = -99998750000;
    overdrawn.balance->total = -99998750000;
    answerLoad(sample(), true, {wallet("w1"), noBalance, same, overdrawn});
    ASSERT_TRUE(waitUntil([&] { return !view->store().loading(); }));
    EXPECT_TRUE(view->moveMoneyButton()->isEnabled());
    const auto cards = view->walletCards()->findChildren<NativeNaturalWalletRow*>();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[3]->amountLabel()->text(), QStringLiteral("$0.00"));
    ASSERT_TRUE(cards[3]->overdraftLabel());
    EXPECT_EQ(cards[3]->overdraftLabel()->text(), QStringLiteral("Overdrawn by $999,987,500.00"));
    EXPECT_FALSE(cards[3]->accessibleName().contains(u'\u2212') || cards[3]->accessibleName().contains(u'-'))
        << cards[3]->accessibleName().toStdString();
    EXPECT_FALSE(cards[0]->overdraftLabel());
    EXPECT_EQ(cards[0]->amountLabel()->text(), QStringLiteral("$1,250.00"));
    EXPECT_EQ(cards[0]->caption()->text(), QStringLiteral("Available · USD"));
    // The total has a row because 1,300.00 differs from the 1,250.00 available.
    ASSERT_TRUE(cards[0]->totalLabel());
    EXPECT_EQ(cards[0]->totalLabel()->text(), QStringLiteral("$1,300.00"));
    EXPECT_FALSE(cards[0]->statusLabel()) << "an active wallet shows no status";
    EXPECT_EQ(cards[1]->nameLabel()->text(), QStringLiteral("Wallet"));
    EXPECT_EQ(cards[1]->amountLabel()->text(), QStringLiteral("Not returned"));
    EXPECT_EQ(cards[1]->caption()->text(), QStringLiteral("Balance not returned"));
    // A status without special wording is turned into readable text: underscores become spaces and
    // the first letter a capital.
    EXPECT_EQ(cards[1]->statusLabel()->text(), QStringLiteral("Frozen by bank"));
    EXPECT_FALSE(cards[1]->totalLabel());
    EXPECT_FALSE(cards[2]->totalLabel()) << "a total equal to the available balance has no row";
    EXPECT_EQ(view->activityList()->rowCount(), 6);
    // The loaded page announced another one, so the paging indicator is there.
    EXPECT_TRUE(view->pageProgress()->isVisibleTo(view.get()));

    view->statusPicker()->segment(1)->click();
    EXPECT_EQ(view->filter(), QStringLiteral("pending"));
    EXPECT_EQ(view->activityList()->rowCount(), 3);
    view->searchField()->setText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(view->activityEmpty()->isVisibleTo(view.get()));
    EXPECT_EQ(view->activityEmpty()->titleView()->text(), QStringLiteral("No matching activity"));
    EXPECT_EQ(client.connections.size(), 1u) << "searching and filtering send nothing";

    // A row opens the entry's page; another session closes it and empties the screen.
    view->searchField()->clear();
    // The pending filter is still on, as clearing the search field doesn't touch it.
    view->openTransaction(0);
    ASSERT_EQ(view.stack->depth(), 2);
    EXPECT_EQ(view.stack->title(), QStringLiteral("Transaction"));
    EXPECT_TRUE(view.stack->backButton()->isVisibleTo(view.stack.get()));
    EXPECT_FALSE(view->connectionButton()->isVisibleTo(view.stack.get())) << "the list's bar item stays with the list";
    // A new token means another account. The open page, the filter, the query and the old rows all
    // have to go at once, so that nothing of the first account stays on screen while the second
    // one loads.
    session->setToken(QStringLiteral("tok-2"));
    EXPECT_EQ(view.stack->depth(), 1);
    EXPECT_TRUE(view->connectionButton()->isVisibleTo(view.stack.get()));
    EXPECT_EQ(view->filter(), QStringLiteral("all"));
    EXPECT_EQ(view->query(), QString());
    EXPECT_TRUE(view->store().transactions().empty());
    ASSERT_EQ(client.connections.size(), 2u) << "and loads for the new account";
    EXPECT_EQ(client.connections.back().get<0>(), QStringLiteral("tok-2"));
}

TEST_F(NaturalScreenTest, NoticesRetryAndThePagingFooter)
{
    auto view = shown();
    answerLoad(sample(), true);
    ASSERT_TRUE(waitUntil([&] { return !view->store().loading(); }));
    // Gives the indicator its chance to react to the finished layout before the test says that it
    // asked for nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->store().paging()) << "out of view, the indicator asks for nothing";
    // Scrolled to the end as the page settles at its full height, the way a user keeps scrolling.
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    // Scrolls again on every check, because the maximum grows while the page is still being laid
    // out and a single jump could stop short of the end.
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return view->store().paging();
    })) << "in view, it asks for the next page";
    // After a failed page the retry button replaces the indicator, so paging doesn't start again
    // by itself while the footer stays in view.
    client.transactions.back().failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return !view->store().paging(); }));
    EXPECT_TRUE(view->pageRetry()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->pageProgress()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->pageRetryButton()->isEnabled());
    view->refresh();
    // A reload replaces the state that the retry would continue from, so the button waits for it.
    EXPECT_FALSE(view->pageRetryButton()->isEnabled()) << "off while a load runs";
    // The failure comes with records already held, so the notice speaks of refreshing and keeps
    // them. With nothing loaded the text is "Could not load Natural."
    client.connections.back().failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return !view->store().loading(); }));
    EXPECT_TRUE(view->connectionNotice()->isVisibleTo(view.get()));
    EXPECT_EQ(view->connectionNotice()->notice()->messageView()->text(),
              QStringLiteral("Could not refresh Natural. Previously loaded records are retained."));
    const auto before = client.connections.size();
    view->connectionNotice()->retryButton()->click();
    EXPECT_EQ(client.connections.size(), before + 1) << "Try again reloads everything";
}

TEST_F(NaturalScreenTest, TheConnectionSheetIsShownOnlyWhilePresentedAndReloadsWhenItCloses)
{
    // Goes null by itself once the sheet is deleted after closing.
    QPointer<QDialog> opened;
    manageConnection = [&](QWidget* parent) -> QDialog* {
        auto* sheet = new QDialog(parent);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns straight away, unlike exec(), so the test can go on and close the sheet
        // itself.
        sheet->open();
        opened = sheet;
        return sheet;
    };
    // Runs a second time because the session copies manageConnection when it is built, and the
    // first run came before the assignment above.
    SetUp();
    auto view = shown();
    answerLoad({});
    ASSERT_TRUE(waitUntil([&] { return !view->store().loading(); }));
    view->connectionButton()->click();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(view->showsConnection());
    const auto before = client.connections.size();
    // Nothing is waited for after this, so closing the sheet has to clear the flag and start the
    // reload within the call itself.
    opened->accept();
    EXPECT_FALSE(view->showsConnection());
    EXPECT_EQ(client.connections.size(), before + 1) << "dismissing always reloads";
}

TEST_F(NaturalScreenTest, TransactionPageAsksCopiesAndBelongsToItsAccount)
{
    int dismissed = 0;
    // Built with the session's current token, without a page stack. The callback stands in for the
    // stack's way back.
    NativeNaturalTransactionView page(entry("txn_9", "RETURNED", "CARD_PAYMENT", std::nullopt, "inbound"),
                                      QStringLiteral("tok-1"), *session, [&] { ++dismissed; });
    const auto facts = page.findChildren<MiniAppFact*>();
    QStringList texts;
    // Collects the text of every label below the page, visible or not, so a missing text was not
    // created at all.
    for (auto* label : page.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Outgoing"))) << "inbound in lower case is outgoing";
    EXPECT_TRUE(texts.contains(QStringLiteral("$12.34"))) << "no sign on the page";
    // A returned payment gets its own explanation in place of the general one for unfinished
    // movements.
    EXPECT_TRUE(texts.contains(QStringLiteral("These funds were returned. This is not a completed payment.")));
    EXPECT_FALSE(texts.contains(QStringLiteral("This movement hasn’t completed.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("USD")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Card payment")));
    EXPECT_TRUE(page.askButton()->isEnabled());
    page.askButton()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].source->id, QStringLiteral("txn_9"));

    // Each press copies again, but the success haptic comes with the first one alone.
    page.copyButton()->click();
    page.copyButton()->click();
    EXPECT_EQ(pasteboard.copied, (std::vector<QString>{"txn_9", "txn_9"}));
    EXPECT_FALSE(pasteboard.lastSensitive);
    EXPECT_EQ(haptics.successes, 1) << "the first copy only";
    EXPECT_EQ(page.copyButton()->text(), QStringLiteral("Reference copied"));
    EXPECT_EQ(page.copyButton()->symbol(), QStringLiteral("checkmark"));

    // The lower-case currency shows that the page prints the code as it came.
    NativeNaturalTransaction plain = entry("42", "CREATED", "DEPOSIT", std::nullopt, "INBOUND");
    plain.currency = QStringLiteral("usd");
    // Given no callback for leaving. It is still alive when the token changes below, so that
    // change has to cope with an empty one.
    NativeNaturalTransactionView other(plain, QStringLiteral("tok-1"), *session, {});
    texts.clear();
    for (auto* label : other.findChildren<QLabel*>())
        texts << label->text();
    // An entry can be shown and copied even when its id gives nothing to hand off.
    EXPECT_FALSE(other.askButton()->isEnabled()) << "42 has no hand-off";
    EXPECT_TRUE(texts.contains(QStringLiteral("Incoming")));
    EXPECT_TRUE(texts.contains(QStringLiteral("usd"))) << "the code as received";
    EXPECT_TRUE(texts.contains(QStringLiteral("This movement hasn’t completed.")));
    other.copyReference();
    EXPECT_EQ(pasteboard.copied.back(), QStringLiteral("42"));

    EXPECT_TRUE(page.showsContent());
    // The page belongs to the token it was made with. Another token hides its content and calls
    // the dismissal once.
    session->setToken(QStringLiteral("tok-2"));
    EXPECT_FALSE(page.showsContent());
    EXPECT_FALSE(page.content()->isVisibleTo(&page));
    EXPECT_EQ(dismissed, 1);
}

TEST(NativeFinanceSupport, LoadingErrorAndConnectionSheet)
{
    // The trailing space stays in the title, which shows that the name is used exactly as given.
    NativeFinanceLoading loading(QStringLiteral("natural balances "));
    EXPECT_EQ(loading.titleView()->text(), QStringLiteral("Loading natural balances "));
    EXPECT_EQ(loading.rowCount(), 4);
    int retried = 0;
    NativeFinanceError error(QStringLiteral("Could not load balances."), [&] { ++retried; });
    EXPECT_EQ(error.notice()->titleView()->text(), QStringLiteral("Couldn’t refresh"));
    EXPECT_EQ(error.retryButton()->text(), QStringLiteral("Try again"));
    error.retryButton()->click();
    error.retryButton()->click();
    EXPECT_EQ(retried, 2);

    std::vector<std::optional<QString>> refreshed;
    // These services are shared by all sheets, so they have to be set before one is created. The
    // second callback records the token that a refresh was asked for with.
    NativeFinanceConnectionSheet::setServices(
        {[](const ConnectionService& service, QWidget* parent) { return new QLabel(service.name, parent); },
         [&](const std::optional<QString>& token) { refreshed.push_back(token); }});
    QString token = QStringLiteral("t1");
    // The sheet gets a function instead of a token, so it reads the value current at each refresh.
    // Showing it refreshes with "t1".
    NativeFinanceConnectionSheet sheet(QStringLiteral("natural"), [&]() -> std::optional<QString> { return token; });
    ASSERT_TRUE(sheet.page());
    EXPECT_EQ(static_cast<QLabel*>(sheet.page())->text(), QStringLiteral("Natural"));
    sheet.show();
    EXPECT_EQ(refreshed, (std::vector<std::optional<QString>>{QStringLiteral("t1")}));
    token = QStringLiteral("t2");
    // Reports that the token has changed without passing it. The sheet asks its function again and
    // refreshes with "t2".
    sheet.tokenChanged();
    EXPECT_EQ(refreshed.back(), QStringLiteral("t2"));
    ASSERT_TRUE(sheet.doneButton());
    sheet.doneButton()->click();
    EXPECT_FALSE(sheet.isVisible());
    // Service ids are matched with their case, so "Natural" finds nothing. The sheet can still be
    // built, but has neither a page nor a Done button.
    NativeFinanceConnectionSheet unknown(QStringLiteral("Natural"), {});
    EXPECT_FALSE(unknown.page());
    EXPECT_FALSE(unknown.doneButton());
    // Cleared before the end, because the shared callback refers to `refreshed`, which goes away
    // with this test.
    NativeFinanceConnectionSheet::setServices({});
}

} // namespace tessary::test
