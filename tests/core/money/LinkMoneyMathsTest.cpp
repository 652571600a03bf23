/*
 * Checks the arithmetic and text behind the money screens: typed dollars to cents, top-up targets,
 * credit text, chart positions and month choice. Most tests walk a table of inputs and expected
 * results, with many rows placed at the edges of qint64 where a sum or a negation would overflow.
 * The form tests build a NativeLinkBalanceSetupForm over a snapshot from balanceWith and a
 * FakeLinkClient, which matters once submit sends a request that the test then answers by hand.
 * Tests that compare formatted money pin the locale where the text depends on it.
 */
#include "TessaryCore/money/NativeLinkBalanceSetupForm.h"
#include "TessaryCore/money/NativeMoneyChartSeries.h"
#include "TessaryCore/money/LinkMoneyStore.h"
#include "tests/core/money/FakeLinkClient.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tessary;
using namespace tessary::test;

namespace {

// The range is lopsided: minInt has no positive counterpart, so negating it cannot be represented.
constexpr qint64 maxInt = std::numeric_limits<qint64>::max();
constexpr qint64 minInt = std::numeric_limits<qint64>::min();

// Makes three different snapshots: a balance with an amount, a balance whose available amount is
// unknown (nullopt), and no balance record at all (hasBalance false). The form treats the last two
// differently, so they must stay apart.
NativeLinkBalance balanceWith(std::optional<qint64> available, QString currency = QStringLiteral("usd"),
                              bool hasBalance = true)
{
    NativeLinkBalance b;
    b.generation = QStringLiteral("g1");
    b.approval_policy.status = QStringLiteral("active");
    b.setup_available = true;
    if (hasBalance) {
        NativeLinkBalance::Balance inner;
        inner.id = QStringLiteral("bal");
        if (available)
            inner.available = NativeLinkBalance::Money{*available, currency};
        b.balance = inner;
    }
    return b;
}

} // namespace

TEST(LinkBalanceSetupForm, WholeDollarsToCents)
{
    // Input is ASCII digits alone; signs, spaces, separators and other scripts' digits give
    // nullopt, and so does zero. The upper edge follows from the multiplication by 100:
    // 92233720368547758 gives 9223372036854775800, which is 7 below the qint64 maximum, while one
    // dollar more would pass it.
    const struct {
        const char* text;
        std::optional<qint64> cents;
    } cases[] = {
        {"", std::nullopt},
        {"0", std::nullopt},
        {"1", 100},
        {"007", 700},
        {"20", 2000},
        {"92233720368547758", 9223372036854775800},
        {"92233720368547759", std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"1,000", std::nullopt},
        {"1.5", std::nullopt},
        {"-5", std::nullopt},
        {" 5", std::nullopt},
        {"+5", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic three
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativeLinkBalanceSetupForm::cents(QString::fromUtf8(c.text)), c.cents) << c.text;
}

TEST(LinkBalanceSetupForm, DesiredAmountFootnoteAndBodyPerMode)
{
    // The expected notes contain formatted amounts such as $20.66, which depend on the locale.
    const ScopedLocale locale("en_US");
    using Mode = NativeLinkBalanceSetupMode;
    const QString plainFund =
        QStringLiteral("You’ll review and add the money in Link. Your spending permission stays the same.");
    const QString plainSetup =
        QStringLiteral("You’ll review and add the money in Link. You can change your spending limit there.");
    // In fund mode the typed dollars are added to the balance and the sum is rounded up to a whole
    // dollar: 1234 + 2000 = 3234 becomes 3300, and 3300 - 1234 = 2066 is the $20.66 in the note.
    // With 1200 the sum is whole already, so the plain note stays.
    const struct {
        Mode mode;
        NativeLinkBalance snapshot;
        const char* target;
        const char* limit;
        // The desired amount and the body are separate results. A limit of 501 dollars still reads
        // as 50100 cents, but it is over the 500 dollar ceiling, so there is no body to send.
        std::optional<qint64> desired;
        std::optional<NativeLinkBalanceSetup> body;
        QString note;
    } cases[] = {
        {Mode::fund, balanceWith(1234), "20", "25", 3300, NativeLinkBalanceSetup{3300, std::nullopt},
         QStringLiteral("Link will suggest adding $20.66 to reach a whole-dollar balance. You can edit it there.")},
        {Mode::fund, balanceWith(1200), "20", "25", 3200, NativeLinkBalanceSetup{3200, std::nullopt}, plainFund},
        {Mode::setup, balanceWith(std::nullopt, {}, false), "20", "25", 2000, NativeLinkBalanceSetup{2000, 2500},
         plainSetup},
        {Mode::setup, balanceWith(std::nullopt, {}, false), "20", "501", 2000, std::nullopt, plainSetup},
        {Mode::limit, balanceWith(0), "500", "25", 50000, NativeLinkBalanceSetup{std::nullopt, 50000},
         QStringLiteral("This applies to purchases you ask Quibb to make. You can change this limit in Link.")},
        {Mode::limit, balanceWith(0), "501", "25", 50100, std::nullopt,
         QStringLiteral("This applies to purchases you ask Quibb to make. You can change this limit in Link.")},
        // An unknown or foreign balance cannot be topped up to a whole dollar.
        {Mode::fund, balanceWith(std::nullopt), "20", "25", std::nullopt, std::nullopt, plainFund},
        {Mode::fund, balanceWith(500, QStringLiteral("eur")), "20", "25", std::nullopt, std::nullopt, plainFund},
        // The largest amount over a negative balance: D fits, D minus the balance does not.
        {Mode::fund, balanceWith(-1050), "92233720368547758", "25", 9223372036854774800,
         NativeLinkBalanceSetup{9223372036854774800, std::nullopt}, plainFund},
        // The same amount over a positive balance has no whole-dollar target.
        {Mode::fund, balanceWith(1), "92233720368547758", "25", std::nullopt, std::nullopt, plainFund},
    };
    FakeLinkClient client;
    for (const auto& c : cases) {
        NativeLinkBalanceSetupForm form(c.mode, c.snapshot, client,
                                        [] { return std::optional<QString>(QStringLiteral("t")); }, {});
        form.setTarget(QString::fromLatin1(c.target));
        form.setLimit(QString::fromLatin1(c.limit));
        EXPECT_EQ(form.desiredAmount(), c.desired) << c.target;
        EXPECT_EQ(form.body(), c.body) << c.target;
        // The button follows the body: without something valid to send it is disabled, even where
        // a desired amount exists.
        EXPECT_EQ(form.continueDisabled(), !c.body.has_value()) << c.target;
        EXPECT_EQ(form.note(), c.note) << c.target;
    }
}

TEST(LinkBalanceSetupForm, LimitPrefillsFromThePolicyInWholeDollars)
{
    FakeLinkClient client;
    // Cents are cut down to whole dollars, never rounded up: 2599 gives 25 and 99 gives 0. A
    // policy without an amount falls back to 25.
    const struct {
        std::optional<qint64> perPurchase;
        const char* target;
    } cases[] = {{2599, "25"}, {std::nullopt, "25"}, {99, "0"}, {50000, "500"}};
    for (const auto& c : cases) {
        NativeLinkBalance snapshot = balanceWith(0);
        if (c.perPurchase)
            snapshot.approval_policy.per_purchase = NativeLinkBalance::Money{*c.perPurchase, QStringLiteral("usd")};
        NativeLinkBalanceSetupForm form(NativeLinkBalanceSetupMode::limit, snapshot, client, {}, {});
        form.prefill();
        EXPECT_EQ(form.target(), QString::fromLatin1(c.target));
    }
    // In fund mode prefill clears what was typed, since a top-up has no earlier value to start
    // from.
    NativeLinkBalanceSetupForm fund(NativeLinkBalanceSetupMode::fund, balanceWith(0), client, {}, {});
    fund.setTarget(QStringLiteral("7"));
    fund.prefill();
    EXPECT_EQ(fund.target(), QString());
}

TEST(LinkBalanceSetupForm, SubmitHandsOnOnlyTheLinkSetupPageOfTheSameAccount)
{
    // The page must match in scheme, host and path, without user info. The host is compared
    // without regard to case, a query or fragment may follow, but a trailing slash already makes
    // it another path.
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://app.link-wallet.example/balance/setup?session=1", true},
        {"https://APP.LINK-WALLET.EXAMPLE/balance/setup#top", true},
        {"http://app.link-wallet.example/balance/setup", false},
        {"https://user:pw@app.link-wallet.example/balance/setup", false},
        {"https://app.link-wallet.example.evil.test/balance/setup", false},
        {"https://app.link-wallet.example/balance/setup/", false},
        {"https://app.link-wallet.example/balance", false},
        {"https://elsewhere.test/balance/setup", false},
    };
    for (const auto& c : cases) {
        FakeLinkClient client;
        QString token = QStringLiteral("t1");
        std::vector<QUrl> opened;
        // The token callback captures by reference, so the form sees the account as it is at the
        // moment it asks.
        NativeLinkBalanceSetupForm form(
            NativeLinkBalanceSetupMode::fund, balanceWith(0), client, [&] { return std::optional<QString>(token); },
            [&](const QUrl& url) { opened.push_back(url); });
        form.setTarget(QStringLiteral("50"));
        form.submit();
        form.submit(); // busy: no second request
        ASSERT_EQ(client.setups.size(), 1u);
        EXPECT_TRUE(form.busy());
        client.setups[0].answer(NativeLinkBalanceSetupResult{QString::fromLatin1(c.url)});
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.busy());
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.url;
        // A refused page is reported as an error, so the user is not left with a button that did
        // nothing.
        EXPECT_EQ(form.error().has_value(), !c.opened) << c.url;
    }

    // Another account by the time the answer comes: nothing is opened and nothing is said.
    FakeLinkClient client;
    QString token = QStringLiteral("t1");
    int opened = 0;
    NativeLinkBalanceSetupForm form(
        NativeLinkBalanceSetupMode::fund, balanceWith(0), client, [&] { return std::optional<QString>(token); },
        [&](const QUrl&) { ++opened; });
    form.setTarget(QStringLiteral("50"));
    form.submit();
    // The account changes between the request and its answer. The answer itself is valid, so the
    // changed token alone must keep the page from opening.
    token = QStringLiteral("t2");
    client.setups[0].answer(
        NativeLinkBalanceSetupResult{QStringLiteral("https://app.link-wallet.example/balance/setup")});
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(form.error());
    EXPECT_FALSE(form.busy());
}

TEST(LinkMoneyText, CreditMagnitudesAtTheEdges)
{
    const ScopedLocale locale("en_US");
    // The sign becomes a word: negative is owed, positive is credit, and zero gets neither. minInt
    // keeps its minus sign because its magnitude does not fit in qint64.
    const struct {
        qint64 amount;
        const char* text;
    } cases[] = {
        {-1250, "$12.50 owed"},
        {1250, "$12.50 credit"},
        {0, "$0.00"},
        {maxInt, "$92,233,720,368,547,758.07 credit"},
        {-maxInt, "$92,233,720,368,547,758.07 owed"},
        {minInt, "-$92,233,720,368,547,758.08 owed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkMoneyStore::creditBalanceText(c.amount, QStringLiteral("usd")), QString::fromUtf8(c.text))
            << c.amount;
}

TEST(LinkSpendingChart, DaySelectionAndReadOut)
{
    const ScopedLocale locale("en_US");
    const QRectF plot(10, 0, 300, 100);
    // With 31 days over a width of 300, neighbouring days are 10 apart and the nearest one wins: x
    // = 163 is 15.3 steps from the left edge and gives day 16, x = 166 is 15.6 steps and gives day
    // 17. Positions outside the plot clamp to the first or last day, a single day needs no
    // division by zero gaps, and no days give no selection.
    const struct {
        double x;
        size_t count;
        std::optional<qint64> day;
    } positions[] = {
        {10, 31, 1},   {310, 31, 31}, {-500, 31, 1}, {9000, 31, 31},        {160, 31, 16},
        {163, 31, 16}, {166, 31, 17}, {40, 1, 1},    {40, 0, std::nullopt},
    };
    for (const auto& p : positions)
        EXPECT_EQ(NativeMoneyChartSeries::dayAt(p.x, plot, p.count), p.day) << p.x << " of " << p.count;

    // Without a selection the step starts from the last day, so of 10 days down gives 9 and up
    // stays at 10. The result never falls below 1, even for an empty series.
    const struct {
        std::optional<qint64> day;
        size_t count;
        bool up;
        qint64 next;
    } steps[] = {
        {std::nullopt, 10, false, 9}, {std::nullopt, 10, true, 10}, {1, 10, false, 1}, {5, 10, true, 6},
        {std::nullopt, 0, false, 1},
    };
    for (const auto& s : steps)
        EXPECT_EQ(NativeMoneyChartSeries::adjusted(s.day, s.count, s.up), s.next);

    // The values are running totals, so the text shows the entry itself and adds nothing up: day 2
    // reads 450, not 900. A day past the end is taken as the last one.
    const std::vector<qint64> daily{450, 450, 1200};
    EXPECT_EQ(NativeMoneyChartSeries::selectionSummary(daily, std::nullopt, QStringLiteral("usd")),
              "Through day 3: $12.00");
    EXPECT_EQ(NativeMoneyChartSeries::selectionSummary(daily, 2, QStringLiteral("usd")), "Through day 2: $4.50");
    EXPECT_EQ(NativeMoneyChartSeries::selectionSummary(daily, 99, QStringLiteral("usd")), "Through day 3: $12.00");
    EXPECT_EQ(NativeMoneyChartSeries::selectionSummary({}, 1, QStringLiteral("usd")), "No daily values returned");

    // Totals across the whole range stay inside the plot.
    for (const auto& series :
         {std::vector<qint64>{0, maxInt}, std::vector<qint64>{minInt, maxInt}, std::vector<qint64>{5, 5}}) {
        // The span from minInt to maxInt does not fit in qint64, and the series of equal values
        // has a span of zero to divide by; both must still give points within the plot.
        for (const QPointF& point : NativeMoneyChartSeries::points(series, plot)) {
            EXPECT_GE(point.y(), plot.top());
            EXPECT_LE(point.y(), plot.bottom());
        }
    }
}

TEST(LinkMonthPicker, DoneOnlyUpToTheLatestMonth)
{
    // Year and month are compared together, so an early year passes with any month up to December.
    // Without a latest month nothing can be confirmed.
    const struct {
        int year;
        int month;
        const char* latest;
        bool done;
    } cases[] = {
        {2026, 3, "2026-03", true},
        {2026, 4, "2026-03", false},
        {1990, 1, "2026-03", true},
        {2026, 1, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativeMoneyMonthChoice::doneEnabled(c.year, c.month, QString::fromLatin1(c.latest)), c.done);
    // The upper year comes from the latest month but is never below 1990; the second argument is
    // used when there is no latest month.
    EXPECT_EQ(NativeMoneyMonthChoice::upperYear(QStringLiteral("2026-03"), 2000), 2026);
    EXPECT_EQ(NativeMoneyMonthChoice::upperYear(QStringLiteral("0000-01"), 2000), 1990);
    EXPECT_EQ(NativeMoneyMonthChoice::upperYear(QString(), 2011), 2011);

    // Year and month are judged apart: "2024-13" sets the year and leaves month 6, "0000-01"
    // leaves 2020 and sets month 1.
    const struct {
        const char* value;
        int year;
        int month;
    } reads[] = {{"2024-13", 2024, 6}, {"0000-01", 2020, 1}, {"2025-02", 2025, 2}, {"", 2020, 6}};
    for (const auto& r : reads) {
        // Set anew for each row, because read leaves a variable untouched when its half of the
        // text is unusable.
        int year = 2020;
        int month = 6;
        NativeMoneyMonthChoice::read(QString::fromLatin1(r.value), year, month);
        EXPECT_EQ(year, r.year) << r.value;
        EXPECT_EQ(month, r.month) << r.value;
    }
}
