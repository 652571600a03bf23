#include "StandInBackend/modules/LinkModule.h"
#include "Tessary/api/LinkAPI.h"
#include "Tessary/features/money/ui/NativeLinkBalanceView.h"
#include "Tessary/features/money/ui/NativeMoneyChart.h"
#include "Tessary/features/money/ui/NativeMoneyView.h"
#include "Tessary/features/money/ui/NativeWalletView.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/money/NativeMoneyChartSeries.h"
#include "tests/core/money/FakeLinkClient.h"
#include "tests/money/MoneyFixture.h"
#include "tests/money/NaturalScreenFixture.h"
#include "tests/support/Wait.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace tessary::test {
namespace {

using standin::LinkModule;

// isVisibleTo asks whether a widget would show if the root were shown, so this works on a root
// that is still hidden. Labels and button texts match on a part of the text, accessible names only
// as a whole.
bool showsText(const QWidget& root, const QString& text)
{
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root) && label->text().contains(text))
            return true;
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&root) && (button->text().contains(text) || button->accessibleName() == text))
            return true;
    return false;
}

// The whole text or accessible name has to match, and the first visible button wins. It gives
// nullptr when there is none, which some tests use to prove that a button is absent.
QAbstractButton* buttonNamed(const QWidget& root, const QString& name)
{
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&root) && (button->text() == name || button->accessibleName() == name))
            return button;
    return nullptr;
}

// The setup sheet over a balance that can be set up; what it opens goes into `opened`.
struct SetupSheet {
    // A balance not set up yet: no amounts, an inactive policy and the set-up on offer. It is
    // static so that the member initializer below and other tests can use it without a SetupSheet.
    static NativeLinkBalance setupable()
    {
        NativeLinkBalance snapshot;
        snapshot.generation = QStringLiteral("g1");
        snapshot.approval_policy.status = QStringLiteral("inactive");
        snapshot.setup_available = true;
        return snapshot;
    }

    // The sheet is declared last because it is built from the client and the haptics and fills
    // `opened` through a lambda. That lambda holds `this`, so a SetupSheet has to stay where it
    // was made.
    FakeLinkClient client;
    CountingHaptics haptics;
    std::vector<QUrl> opened;
    NativeLinkBalanceSetupView sheet{NativeLinkBalanceSetupMode::setup,
                                     setupable(),
                                     client,
                                     [] { return std::optional<QString>(QStringLiteral("t")); },
                                     [this](const QUrl& url) { opened.push_back(url); },
                                     haptics};
};

TEST(LinkSpendingChartWidget, KeysAndAccessibilityActionsMoveTheDayAndOnlyChangesRepaint)
{
    // The expected texts contain a dollar sign and a decimal point, whose form depends on the
    // locale.
    const ScopedLocale locale("en_US");
    NativeMoneyChart chart;
    chart.resize(310, 180);
    // The values are running totals in cents and the list starts at day 1. The third entry, 600,
    // therefore reads "Through day 3: $6.00", and the last day is selected at the start.
    chart.setSeries({100, 300, 600}, {50, 80}, QStringLiteral("usd"));
    chart.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(chart.summary(), QStringLiteral("Through day 3: $6.00"));

    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &left);
    EXPECT_EQ(chart.selectedDay(), 2);
    // A screen reader takes this path rather than the keys, and it has to move the same selection.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_TRUE(access && access->actionInterface());
    access->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(chart.selectedDay(), 1);
    // Day 1 is the lower end: a further step down stays there instead of leaving the series.
    access->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(chart.selectedDay(), 1);
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("Through day 1: $1.00"));
    access->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(chart.selectedDay(), 2);

    // The same series again, or nothing happening, paints nothing more.
    QCoreApplication::processEvents();
    // The repaints owed to the day changes above were done by the event turn just before. Counting
    // earlier would blame them on the calls below.
    const quint64 paints = chart.paints();
    chart.setSeries({100, 300, 600}, {50, 80}, QStringLiteral("usd"));
    // Day 2 is already selected, so this changes nothing either.
    chart.setSelectedDay(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(chart.paints(), paints);
}

// The chart names its lines and its days: the legend says which line is which month, the day axis
// marks the first of each week, and a press picks the day drawn under it, also while last month's
// longer line sets the days across.
TEST(LinkSpendingChartWidget, TheLegendAndDayAxisNameWhatIsDrawnAndAPressPicksTheDayUnderIt)
{
    const ScopedLocale locale("en_US");
    const auto titles = [](const NativeMoneyChart& chart) {
        QStringList out;
        for (const auto& item : chart.legend())
            out << item.title;
        return out;
    };
    // A line without values gets no legend entry. The axis follows the longer of the two lines: 8
    // days against 28 give marks up to 22, because the next one, 29, lies past the end, while a
    // month of 31 days does reach 29.
    const struct {
        std::vector<qint64> daily;
        std::vector<qint64> previous;
        QStringList legend;
        std::vector<qint64> axis;
    } cases[] = {
        {{}, {}, {}, {}},
        {{100, 300, 600}, {}, {"Selected month"}, {1}},
        {{100, 300, 600, 700, 800, 900, 950, 990},
         std::vector<qint64>(28, 50),
         {"Selected month", "Previous month"},
         {1, 8, 15, 22}},
        {std::vector<qint64>(31, 10),
         std::vector<qint64>(30, 5),
         {"Selected month", "Previous month"},
         {1, 8, 15, 22, 29}},
    };
    for (const auto& c : cases) {
        NativeMoneyChart chart;
        chart.setSeries(c.daily, c.previous, QStringLiteral("usd"));
        EXPECT_EQ(titles(chart), c.legend);
        EXPECT_EQ(NativeMoneyChartSeries::axisDays(std::max(c.daily.size(), c.previous.size())), c.axis);
    }

    NativeMoneyChart chart;
    // The height the chart asks for itself has to leave the plot at least 170 high, which is
    // checked once it shows.
    chart.resize(600, chart.sizeHint().height());
    chart.setSeries({100, 300, 600, 700, 800, 900, 950, 990}, std::vector<qint64>(28, 50), QStringLiteral("usd"));
    chart.show();
    EXPECT_GE(chart.plot().height(), 170);
    // The days are spread over 28, the length of last month's line, although the selected month
    // has only 8 so far. A press worked out from 8 days would pick another day here.
    const QPointF day5(NativeMoneyChartSeries::xOf(5, chart.plot(), 28), chart.plot().center().y());
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, day5.toPoint());
    EXPECT_EQ(chart.selectedDay(), 5);
    // Day 5 is the fifth running total, 800 cents.
    EXPECT_EQ(chart.summary(), QStringLiteral("Through day 5: $8.00"));
}

TEST(LinkSetupSheet, PresetReplacesTheTypedAmountAndTheKeypadTypesWholeDollars)
{
    SetupSheet setup;
    // The names bind to the members in the order they are declared, so reordering SetupSheet would
    // break this line and the others like it.
    auto& [client, haptics, opened, sheet] = setup;
    // Without an amount there is nothing to send, so the button starts disabled.
    EXPECT_FALSE(sheet.continueButton()->isEnabled());
    ASSERT_TRUE(buttonNamed(sheet, QStringLiteral("7")));
    buttonNamed(sheet, QStringLiteral("7"))->click();
    EXPECT_EQ(sheet.form().target(), QStringLiteral("7"));
    // The preset takes the place of the 7 typed before: the result is 50, neither 750 nor 57.
    buttonNamed(sheet, QStringLiteral("Add 50 dollars"))->click();
    EXPECT_EQ(sheet.form().target(), QStringLiteral("50"));
    EXPECT_TRUE(sheet.continueButton()->isEnabled());
    sheet.continueButton()->click();
    ASSERT_EQ(client.setups.size(), 1u);
    // The form holds dollars and the request cents, so 50 becomes 5000. The 2500 is the limit of
    // $25 that the form starts with, since the test never set one.
    EXPECT_EQ(client.setups[0].get<0>(), (NativeLinkBalanceSetup{5000, 2500}));
    client.setups[0].answer(
        NativeLinkBalanceSetupResult{QStringLiteral("https://app.link-wallet.example/balance/setup")});
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
}

// A set-up's answer: a link of the Link web app opens and ends the wait; another link or a failure
// says the set-up failed and keeps the sheet to try again.
TEST(LinkSetupSheet, AnAnswerOpensItsLinkOrSaysTheSetUpFailed)
{
    struct Case {
        const char* name;
        std::optional<QString> link; // none: the request fails
        bool opens;
    };
    const Case cases[] = {
        {"link", QStringLiteral("https://app.link-wallet.example/balance/setup"), true},
        {"another host", QStringLiteral("https://elsewhere.example/balance/setup"), false},
        {"failure", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupSheet setup;
        auto& [client, haptics, opened, sheet] = setup;
        buttonNamed(sheet, QStringLiteral("Add 50 dollars"))->click();
        // This click sends the set-up, and the form stays busy until the answer comes.
        sheet.continueButton()->click();
        ASSERT_EQ(client.setups.size(), 1u);
        EXPECT_TRUE(sheet.form().busy());
        if (c.link)
            client.setups[0].answer(NativeLinkBalanceSetupResult{*c.link});
        else
            client.setups[0].failStatus(500);
        // Waiting for `busy` to end suits the three cases, whereas `opened` stays empty in two of
        // them.
        ASSERT_TRUE(waitUntil([&] { return !sheet.form().busy(); }));
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        // A link to another host and a failed request end in the same text; after success there is
        // no error.
        EXPECT_EQ(sheet.form().error(),
                  c.opens ? std::nullopt : std::optional(QString::fromUtf8(NativeLinkBalanceSetupForm::failureText)));
    }
}

// Return in a field of the sheet presses no button the user did not choose: not a preset (which would
// replace the amount typed) and not Cancel (which would drop the sheet).
TEST(LinkSetupSheet, ReturnInTheLimitFieldKeepsTheAmountAndTheSheet)
{
    SetupSheet setup;
    auto& [client, haptics, opened, sheet] = setup;
    sheet.show();
    buttonNamed(sheet, QStringLiteral("7"))->click();
    // The field is told from the sheet's other inputs by its accessible name, which is also what a
    // screen reader says.
    QLineEdit* limit = nullptr;
    for (auto* field : sheet.findChildren<QLineEdit*>())
        if (field->accessibleName() == QStringLiteral("Per-purchase limit in dollars"))
            limit = field;
    ASSERT_TRUE(limit);
    limit->setFocus();
    // Return and the keypad's Enter are different keys in Qt, so both are tried.
    QTest::keyClick(limit, Qt::Key_Return);
    QTest::keyClick(limit, Qt::Key_Enter);
    EXPECT_EQ(sheet.form().target(), QStringLiteral("7"));
    EXPECT_TRUE(sheet.isVisible());
    // Continue was not pressed either: no request has gone out.
    EXPECT_TRUE(client.setups.empty());
}

// A limit that is not taken says why under its field, for a first set-up's limit and the limit
// sheet's amount alike; one that is taken says nothing.
TEST(LinkSetupSheet, ALimitNotTakenSaysWhyUnderItsField)
{
    using Mode = NativeLinkBalanceSetupMode;
    const QString tooHigh = QString::fromUtf8(NativeLinkBalanceSetupForm::limitTooHighText);
    const QString notDollars = QString::fromUtf8(NativeLinkBalanceSetupForm::limitNotDollarsText);
    // $500 is the highest limit taken, and 501 is too high. Twenty nines exceed a 64-bit integer
    // and must still read as too high, not as something other than dollars. Zero, a fraction, a
    // negative number and an empty field are not whole dollars.
    const struct {
        Mode mode;
        const char* typed;
        QString problem;
    } cases[] = {
        {Mode::setup, "25", {}},        {Mode::setup, "500", {}},
        {Mode::setup, "501", tooHigh},  {Mode::setup, "99999999999999999999", tooHigh},
        {Mode::setup, "0", notDollars}, {Mode::setup, "12.5", notDollars},
        {Mode::setup, "", notDollars},  {Mode::limit, "600", tooHigh},
        {Mode::limit, "500", {}},       {Mode::limit, "-3", notDollars},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode == Mode::setup ? "setup " : "limit ") + c.typed);
        FakeLinkClient client;
        CountingHaptics haptics;
        NativeLinkBalanceSetupView sheet{c.mode,
                                         SetupSheet::setupable(),
                                         client,
                                         [] { return std::optional<QString>(QStringLiteral("t")); },
                                         [](const QUrl&) {},
                                         haptics};
        sheet.show();
        // A first set-up needs a good amount too, so 50 is filled in and Continue then depends on
        // the limit alone. The limit sheet has one amount, and that is held as the form's target.
        if (c.mode == Mode::setup) {
            sheet.form().setTarget(QStringLiteral("50"));
            sheet.form().setLimit(QString::fromLatin1(c.typed));
        } else {
            sheet.form().setTarget(QString::fromLatin1(c.typed));
        }
        ASSERT_TRUE(sheet.limitProblemLabel());
        EXPECT_EQ(sheet.limitProblemLabel()->isVisibleTo(&sheet), !c.problem.isEmpty());
        EXPECT_EQ(sheet.limitProblemLabel()->text(), c.problem);
        // The label and the button must agree: a limit with a problem cannot be sent.
        EXPECT_EQ(sheet.continueButton()->isEnabled(), c.problem.isEmpty());
    }
}

// Inside the test namespace this name hides the app's own LinkScreen, which is why the app's class
// is written out in full below.
class LinkScreen : public MoneyFixture {
protected:
    void SetUp() override
    {
        MoneyFixture::SetUp();
        link = std::make_unique<LinkAPI>(*client);
        // The pinned day makes March 2026 the current month, which the tests find on the month
        // button.
        server->module<LinkModule>().today = QDate(2026, 3, 18);
        server->module<standin::ConnectionsModule>().setConnection(
            user, QStringLiteral("link"),
            QJsonObject{{"status", "connected"}, {"payment_access", true}, {"generation", "g1"}});
    }
    // The Link mini app, its page first in the page stack; shown on its own, or left to `parent`.
    NativeWalletView* screen(QWidget* parent = nullptr)
    {
        // The services point into the fixture: the client, the clock, the haptics and the vectors
        // that record what was asked and opened. The view can therefore be used only while the
        // fixture lives.
        NativeWalletView::Services s;
        s.client = link.get();
        s.clock = &clock;
        s.haptics = &haptics;
        // The token is read anew at each call, so a test changes accounts by assigning to the
        // member.
        s.token = [this] { return std::optional<QString>(token); };
        s.onAsk = [this](const QuibbHandoff& h) { asked.push_back(h); };
        s.open = [this](const QUrl& url) { opened.push_back(url); };
        s.showConnection = [this](QWidget*) { ++connectionSheets; };
        s.timezone = [] { return QStringLiteral("Etc/GMT+5"); };
        MiniAppPageStack* stack = ::tessary::LinkScreen::app(std::move(s), parent);
        // Without a parent the fixture owns the stack and shows it. With one, `app` stays empty
        // and the parent owns the stack, so such a test has to reach it through the view.
        if (!parent) {
            app.reset(stack);
            stack->resize(900, 800);
            stack->show();
        }
        return qobject_cast<NativeWalletView*>(stack->root());
    }

    std::unique_ptr<LinkAPI> link;
    std::unique_ptr<MiniAppPageStack> app;
    ManualClock clock;
    CountingHaptics haptics;
    std::vector<QuibbHandoff> asked;
    std::vector<QUrl> opened;
    int connectionSheets = 0;
};

TEST_F(LinkScreen, TabsShowTheWalletPurchasesAndAMonthOfAccounts)
{
    const ScopedLocale locale("en_US");
    auto view = screen();
    ASSERT_TRUE(waitUntil([&] { return showsText(*view, QStringLiteral("Visa Signature")); }));
    // The set-up card is waited for on its own, since the balance is a read apart from the payment
    // methods.
    EXPECT_TRUE(waitUntil([&] { return showsText(*view, QStringLiteral("Set up in Link")); }));
    EXPECT_EQ(view->shell().outcome(), MiniAppLoadVisit::Outcome::ready);

    view->setTab(QStringLiteral("purchases"));
    ASSERT_TRUE(waitUntil(
        [&] { return buttonNamed(*view, QStringLiteral("Review in Link, Wireless headphones")) != nullptr; }));
    buttonNamed(*view, QStringLiteral("Review in Link, Wireless headphones"))->click();
    ASSERT_EQ(opened.size(), 1u);
    // The query is taken off before comparing, so only the page and the purchase's index, 0, are
    // checked.
    EXPECT_EQ(opened[0].adjusted(QUrl::RemoveQuery), QUrl(QStringLiteral("https://app.link-wallet.example/approve/0")));

    view->setTab(QStringLiteral("accounts"));
    ASSERT_TRUE(waitUntil([&] { return view->money().periodMatches(); }));
    NativeMoneyView* money = view->findChild<NativeMoneyView*>();
    ASSERT_TRUE(money);
    EXPECT_EQ(money->monthButton()->text(), QStringLiteral("March 2026"));
    EXPECT_EQ(money->chart()->daily(), view->money().data()->spending.daily);
    // The search ignores case and matches inside a name: "bottle" finds "Blue Bottle Cafe".
    money->searchField()->setText(QStringLiteral("bottle"));
    // Without a row the loop below would prove nothing.
    EXPECT_GT(money->model().rowCount(), 0);
    for (int row = 0; row < money->model().rowCount(); ++row) {
        // Not every row need be a transaction; transaction() gives null for the others, and they
        // are skipped.
        if (const NativeMoneyTransaction* t = money->model().transaction(row)) {
            EXPECT_EQ(t->name, QStringLiteral("Blue Bottle Cafe"));
        }
    }

    // Another month: the old month stays on screen as "updating" until the new one applies.
    server->module<LinkModule>().holdNext(LinkModule::Route::money);
    // The request is held, so the state between two months lasts long enough to be looked at. The
    // label shows at once, and the list has no rows until the answer is let go.
    view->money().setMonth(QStringLiteral("2026-02"));
    EXPECT_TRUE(money->updatingLabel()->isVisibleTo(money));
    EXPECT_EQ(money->model().rowCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return server->module<LinkModule>().heldCount() == 1; }));
    server->module<LinkModule>().release();
    ASSERT_TRUE(waitUntil([&] { return view->money().periodMatches(); }));
    EXPECT_FALSE(money->updatingLabel()->isVisibleTo(money));
    EXPECT_EQ(money->monthButton()->text(), QStringLiteral("February 2026"));

    // A transaction's page asks about it.
    const NativeMoneyTransaction& first = view->money().data()->transactions.front();
    money->openDetail(first.id);
    ASSERT_TRUE(money->detailPage());
    // The detail is a page of its own on the mini app's stack, which is why the title belongs to
    // the stack and not to the tab.
    EXPECT_EQ(app->top(), money->detailPage());
    EXPECT_EQ(app->title(), QStringLiteral("Transaction"));
    QAbstractButton* ask = buttonNamed(*money->detailPage(), QStringLiteral("Ask Quibb"));
    ASSERT_TRUE(ask);
    ask->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].question, QStringLiteral("Help me understand this transaction."));
    // The question travels with its source, so the assistant is told which transaction is meant.
    EXPECT_EQ(asked[0].source->id, first.id);
}

// Inside a mini app's window, the window's back action (Escape) leaves a purchase's, a method's or a
// transaction's page, each over Link in its page stack, for its tab; only from a tab itself does it
// close Link.
TEST_F(LinkScreen, TheBackActionLeavesAnItemsPageForItsTabBeforeLinkCloses)
{
    const ScopedLocale locale("en_US");
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    NativeWalletView* view = screen(holder);
    // The stack belongs to `holder` here and the fixture's `app` is empty, so it is looked up from
    // the view.
    auto* stack = MiniAppPageStack::of(view);
    ASSERT_TRUE(stack);
    layout->addWidget(stack);
    NavigationStack navigation(holder, {}, NavigationStack::Bar::always);
    navigation.resize(900, 800);
    navigation.show();
    ASSERT_TRUE(waitUntil([&] { return showsText(*view, QStringLiteral("Visa Signature")); }));
    // A tab is the bottom of the stack. With no item page open the window has nothing to go back
    // to, and its back action is free to close Link.
    EXPECT_FALSE(navigation.canGoBack());

    ASSERT_FALSE(view->store().methods().empty());
    const auto& method = view->store().methods().front();
    view->openMethod(method.id);
    EXPECT_EQ(stack->title(), QStringLiteral("Payment method"));
    // A method goes by its nickname and, if it has none, by its display name.
    EXPECT_TRUE(showsText(*stack->top(), method.nickname.value_or(method.display_name)));
    EXPECT_TRUE(navigation.canGoBack());
    navigation.goBack();
    EXPECT_TRUE(showsText(*view, QStringLiteral("Set up in Link")));
    EXPECT_EQ(stack->top(), view);
    EXPECT_FALSE(navigation.canGoBack());

    view->setTab(QStringLiteral("purchases"));
    ASSERT_TRUE(waitUntil([&] { return view->store().purchasesLoaded() && !view->store().purchases().empty(); }));
    // Any purchase will do; the last one is taken. Its page covers the tab, so the search field is
    // out of sight until the way back.
    view->openPurchase(view->store().purchases().back().id);
    EXPECT_FALSE(view->searchField()->isVisible());
    EXPECT_EQ(stack->title(), QStringLiteral("Purchase"));
    EXPECT_TRUE(navigation.canGoBack());
    navigation.goBack();
    EXPECT_EQ(view->tab(), QStringLiteral("purchases"));
    EXPECT_TRUE(view->searchField()->isVisible());
    EXPECT_FALSE(navigation.canGoBack());

    view->setTab(QStringLiteral("accounts"));
    ASSERT_TRUE(waitUntil([&] { return view->money().periodMatches(); }));
    NativeMoneyView* money = view->findChild<NativeMoneyView*>();
    ASSERT_TRUE(money);
    // The id is copied, as it is needed again for a second visit to the same page further down.
    const QString first = view->money().data()->transactions.front().id;
    money->openDetail(first);
    EXPECT_FALSE(money->searchField()->isVisible());
    EXPECT_TRUE(navigation.canGoBack());
    navigation.goBack();
    EXPECT_TRUE(money->searchField()->isVisible());
    EXPECT_FALSE(navigation.canGoBack());

    // Another tab (a new account's wallet) takes the item's page with it: back on the accounts
    // tab, the month shows and the back action has nothing of the page left to leave.
    money->openDetail(first);
    view->setTab(QStringLiteral("wallet"));
    EXPECT_EQ(stack->top(), view);
    EXPECT_FALSE(navigation.canGoBack());
    view->setTab(QStringLiteral("accounts"));
    EXPECT_TRUE(money->searchField()->isVisible());
    EXPECT_FALSE(navigation.canGoBack());
}

// A refresh reads what the visible tab shows and nothing else: the accounts tab only through its
// money screen, the balance card only from the wallet tab. Another account opens on the wallet.
TEST_F(LinkScreen, RetryReadsTheVisibleTabOnlyAndAnotherAccountOpensOnTheWallet)
{
    // Counts requests by the end of their path, with the query cut off. "/link/purchases" does not
    // count the read of a single purchase, whose path ends in an id.
    const auto sent = [&](const char* path) {
        qsizetype n = 0;
        for (const auto& r : server->requests())
            n += r.target.split('?').front().endsWith(path);
        return n;
    };
    auto view = screen();
    // The shell and the store report their work separately. Only when both are quiet can the
    // counts be trusted not to move by themselves.
    const auto updating = [&] { return view->shell().isUpdating() || view->store().loading(); };
    ASSERT_TRUE(waitUntil([&] { return view->store().methodsLoaded() && view->balance().loaded() && !updating(); }));
    EXPECT_EQ(sent("/link/balance"), 1);

    view->setTab(QStringLiteral("purchases"));
    ASSERT_TRUE(waitUntil([&] { return view->store().purchasesLoaded() && !updating(); }));
    // The count is taken before the retry, so the check asks for exactly one more read, however
    // many the tab made when it opened.
    const qsizetype purchases = sent("/link/purchases");
    view->retry();
    ASSERT_TRUE(waitUntil([&] { return sent("/link/purchases") == purchases + 1 && !updating(); }));
    view->setTab(QStringLiteral("wallet"));
    EXPECT_FALSE(view->balance().loading()) << "a refresh of the purchases is none of the balance card's";
    EXPECT_FALSE(view->store().loading());

    view->setTab(QStringLiteral("accounts"));
    ASSERT_TRUE(waitUntil([&] { return view->money().periodMatches() && !updating(); }));
    const qsizetype money = sent("/link/money");
    const qsizetype connections = sent("/link/connection");
    view->retry();
    // Checked right after retry(), before the event loop turns, so a store load would still be
    // seen running.
    EXPECT_FALSE(view->store().loading()) << "the accounts tab has no store data";
    ASSERT_TRUE(waitUntil([&] { return sent("/link/money") == money + 1 && !updating(); }));
    // The connection count taken before the retry has not moved, so the refresh went through the
    // money screen alone.
    EXPECT_EQ(sent("/link/connection"), connections);
    EXPECT_EQ(sent("/link/balance"), 1);

    // A search text and a filter are set first, so that the change of account has something to
    // clear.
    view->searchField()->setText(QStringLiteral("bottle"));
    view->attentionToggle()->setChecked(true);
    // The getter must give the new account by the time tokenChanged() runs. Generation "g7"
    // differs from the fixture's "g1", so the last check can tell whose connection was loaded.
    token = server->accounts().signIn(QStringLiteral("+15550199"));
    server->module<standin::ConnectionsModule>().setConnection(
        *server->accounts().userForToken(token), QStringLiteral("link"),
        QJsonObject{{"status", "connected"}, {"payment_access", true}, {"generation", "g7"}});
    view->tokenChanged();
    EXPECT_EQ(view->tab(), QStringLiteral("wallet"));
    EXPECT_TRUE(view->searchField()->text().isEmpty());
    EXPECT_FALSE(view->attentionToggle()->isChecked());
    // This is read before any answer can have arrived: the old data goes at once, not when the new
    // data replaces it.
    EXPECT_FALSE(view->store().connection()) << "nothing of the last account stays";
    ASSERT_TRUE(waitUntil([&] { return view->balance().loaded() && !updating(); }));
    EXPECT_EQ(view->store().connection()->generation, QStringLiteral("g7"));
}

// Put away and shown again, Link reads once more what the visible tab shows, and a purchase's page
// over it its purchase; a page taken away and shown again within the same visit reads nothing more.
TEST_F(LinkScreen, ShownAgainReadsTheVisibleTabAndTheOpenPurchaseOnceMore)
{
    // Takes a QString because one of the paths is put together from a purchase's id while the test
    // runs.
    const auto sent = [&](const QString& path) {
        qsizetype n = 0;
        for (const auto& r : server->requests())
            n += QString::fromUtf8(r.target.split('?').front()).endsWith(path);
        return n;
    };
    auto view = screen();
    const auto settled = [&] { return !view->shell().isUpdating() && !view->store().loading(); };
    ASSERT_TRUE(waitUntil([&] { return view->store().methodsLoaded() && view->balance().loaded() && settled(); }));
    const qsizetype connections = sent(QStringLiteral("/link/connection"));
    // Hiding the stack and showing it again starts a new visit, which costs one more read of the
    // connection.
    app->hide();
    app->show();
    ASSERT_TRUE(waitUntil([&] { return sent(QStringLiteral("/link/connection")) == connections + 1 && settled(); }));

    view->setTab(QStringLiteral("purchases"));
    ASSERT_TRUE(waitUntil([&] { return view->store().purchasesLoaded() && settled(); }));
    ASSERT_FALSE(view->store().purchases().empty());
    const QString purchase = QStringLiteral("/link/purchases/") + view->store().purchases().front().id;
    view->openPurchase(view->store().purchases().front().id);
    // Opening the page reads the purchase once by itself, so the next visit makes it two.
    ASSERT_TRUE(waitUntil([&] { return sent(purchase) == 1 && !view->store().purchaseLoading(); }));
    app->hide();
    app->show();
    ASSERT_TRUE(waitUntil([&] { return sent(purchase) == 2 && !view->store().purchaseLoading(); }));
    EXPECT_EQ(app->title(), QStringLiteral("Purchase"));
    app->pop();
    EXPECT_EQ(app->top(), view);
    // A read started by the return to the tab would go out in this turn; the count of 2 shows that
    // there was none.
    QCoreApplication::processEvents();
    EXPECT_EQ(sent(purchase), 2);
}

TEST_F(LinkScreen, LostAccessShowsTheConnectCardAndNothingOfTheWallet)
{
    server->module<standin::ConnectionsModule>().setConnection(user, QStringLiteral("link"),
                                                               QJsonObject{{"status", "reconnect_required"}});
    auto view = screen();
    // The status arrives with the connection, and only then can the card be chosen.
    ASSERT_TRUE(waitUntil([&] { return view->store().connection().has_value(); }));
    // The card's widgets show a turn after the layout takes them.
    EXPECT_TRUE(waitUntil([&] { return showsText(*view, QStringLiteral("Reconnect Link")); }));
    EXPECT_FALSE(showsText(*view, QStringLiteral("Visa Signature")));
    // Lost access is an outcome of its own for the shell, apart from a finished load.
    EXPECT_EQ(view->shell().outcome(), MiniAppLoadVisit::Outcome::accessRequired);
    // The card's action and the options menu both open the connection sheet; "Manage in Link" stays.
    ASSERT_TRUE(buttonNamed(*view, QStringLiteral("Manage payment access")));
    buttonNamed(*view, QStringLiteral("Manage payment access"))->click();
    EXPECT_EQ(connectionSheets, 1);
    const QList<QAction*> items = view->optionsButton()->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Connection settings"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Refresh"));
    // The second way to the same sheet: the counter goes from 1 to 2.
    items[0]->trigger();
    EXPECT_EQ(connectionSheets, 2);
    // This link has to work without access, since the user may need Link's own site to put things
    // right.
    buttonNamed(*view, QStringLiteral("Manage in Link"))->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/wallet"));
}

TEST_F(LinkScreen, PurchasesAreSearchedAndFilteredAndEachAttentionCardHasItsWayToLink)
{
    const ScopedLocale locale("en_US");
    auto view = screen();
    view->setTab(QStringLiteral("purchases"));
    ASSERT_TRUE(waitUntil([&] { return showsText(*view, QStringLiteral("Quibb purchases")); }));
    ASSERT_TRUE(waitUntil([&] { return buttonNamed(*view, QStringLiteral("Order 2")) != nullptr; }));
    // A requires-action purchase has no approval to review: its card opens its activity in Link.
    EXPECT_FALSE(buttonNamed(*view, QStringLiteral("Review in Link, Order 1")));
    // Order 1 is asked for under both wordings: the approval one must be absent and this one
    // present.
    buttonNamed(*view, QStringLiteral("Open Link, Order 1"))->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/activity/1"));

    // The search ignores case and also looks at the merchant: "blue bottle" finds Order 2. With no
    // query, the filter alone keeps Order 1 and drops Order 2. `empty` is set only where nothing
    // is left, and the test then looks for the no-match text.
    const struct {
        QString query;
        bool attention;
        QStringList shown;
        QStringList hidden;
        QString empty;
    } cases[] = {
        {QStringLiteral("HEADPHONES"),
         false,
         {QStringLiteral("Review in Link, Wireless headphones")},
         {QStringLiteral("Order 2")},
         {}},
        {QStringLiteral("blue bottle"), false, {QStringLiteral("Order 2")}, {QStringLiteral("Open Link, Order 1")}, {}},
        {QString(), true, {QStringLiteral("Open Link, Order 1")}, {QStringLiteral("Order 2")}, {}},
        {QStringLiteral("order 2 "), false, {}, {QStringLiteral("Order 2")}, QStringLiteral("No matching purchases")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // Both controls are set for each case, so nothing of the one before carries over.
        view->searchField()->setText(c.query);
        view->attentionToggle()->setChecked(c.attention);
        QCoreApplication::processEvents(); // new rows show on the next turn
        for (const QString& name : c.shown)
            EXPECT_TRUE(buttonNamed(*view, name)) << name.toStdString();
        for (const QString& name : c.hidden)
            EXPECT_FALSE(buttonNamed(*view, name)) << name.toStdString();
        EXPECT_EQ(showsText(*view, QStringLiteral("No matching purchases")), !c.empty.isEmpty());
    }
    // That text is for a wallet without purchases. A search that finds nothing must not claim it.
    EXPECT_FALSE(showsText(*view, QStringLiteral("No purchases yet")));
}

// The set-up sheet over a small window: no taller than the window, its actions inside it.
// The actions stay in reach, and the footnote beside them shows whole, also once the form scrolls
// to a limit's problem.
TEST(LinkSetupSheet, FitsASmallWindowAndDrawsNoPresetAsChosen)
{
    KitSheetFit fit;
    // Two heights, the lower one leaving the form less room than the other while the actions have
    // to stay whole.
    for (const int height : {600, 500}) {
        SCOPED_TRACE(height);
        QWidget window;
        window.resize(800, height);
        window.show();
        FakeLinkClient client;
        CountingHaptics haptics;
        // The window is the sheet's parent and deletes it at the end of each round.
        auto* sheet = new NativeLinkBalanceSetupView(
            NativeLinkBalanceSetupMode::setup, SetupSheet::setupable(), client,
            [] { return std::optional<QString>(QStringLiteral("t")); }, [](const QUrl&) {}, haptics, &window);
        sheet->show();
        QCoreApplication::processEvents();
        EXPECT_LE(sheet->height(), window.height());
        EXPECT_LE(sheet->width(), window.width());
        const QRect inside = sheet->rect();
        for (QWidget* action : {static_cast<QWidget*>(sheet->continueButton()),
                                static_cast<QWidget*>(buttonNamed(*sheet, QStringLiteral("Cancel")))}) {
            ASSERT_TRUE(action);
            // The button's corner is mapped into the sheet's coordinates and its full rectangle
            // tested, so a button cut off at the edge fails too.
            EXPECT_TRUE(inside.contains(QRect(action->mapTo(sheet, QPoint()), action->size())))
                << action->accessibleName().toStdString();
        }
        // Qt makes push buttons inside a dialog auto-default unless told otherwise. Such a button
        // would be drawn as chosen and pressed by Return.
        for (auto* button : sheet->findChildren<QPushButton*>())
            EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->text().toStdString();

        // 600 is above the limit of 500, so the problem label appears and the form needs more
        // height than before.
        sheet->form().setLimit(QStringLiteral("600"));
        // Layout and scrolling follow through posted events, some of which post others, so one
        // turn may not be enough before measuring.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(sheet->limitProblemLabel()->isVisible());
        // The footnote is found by the form's own text for it, so a new wording needs no change
        // here.
        const QLabel* note = nullptr;
        for (const QLabel* label : sheet->findChildren<QLabel*>())
            if (label->text() == sheet->form().note())
                note = label;
        ASSERT_TRUE(note);
        // The visible region leaves out whatever a parent clips, so it equals the full rectangle
        // only if the note shows whole.
        EXPECT_EQ(note->visibleRegion(), QRegion(note->rect())) << "no line of it cut off";
    }
}

} // namespace
} // namespace tessary::test
