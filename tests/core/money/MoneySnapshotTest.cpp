/*
 * Pins down how a money snapshot is read from JSON and what is worked out from it: month keys,
 * balance rows with their sums, and the handoff that turns one transaction into a question with
 * its source. Input that cannot be used is expected to give an empty result or a missing row, not
 * a wrong figure. The decoding and handoff tests start from the same JSON text, so an edit to it
 * reaches both. Amounts are whole counts of the currency's smallest unit.
 */
#include "TessaryCore/money/NativeMoneySnapshot.h"

#include "tests/support/Decodes.h"
#include "tests/support/ScopedLocale.h"

#include <QSet>

#include <gtest/gtest.h>

#include <limits>

using namespace tessary;

namespace {

// The handoff test expects values that come from here: through 2025-02-28 gives the range
// 2025-02-01 to 2025-02-28, and -450 is shown as -$4.50.
const char* snapshotText =
    R"({"connected":true,"currency":"USD","origin":"link",)"
    R"("period":{"label":"February","through":"2025-02-28","days":28,"elapsed":28},)"
    R"("accounts":[{"id":"a1","name":"Checking","kind":"cash","amount":5000}],)"
    R"("transactions":[{"id":"t1","name":"Coffee","amount":-450,"date":"2025-02-03","account_id":"a1"}],)"
    R"("spending":{"current":450,"daily":[450],"previous_daily":[],"categories":[{"name":"food","amount":450}]}})";

// Both figures are optional because a missing figure is a case of its own, different from zero.
NativeMoneyAccount account(const char* kind, std::optional<qint64> amount, std::optional<qint64> current = std::nullopt)
{
    NativeMoneyAccount a;
    a.id = QStringLiteral("a");
    a.name = QStringLiteral("Account");
    a.kind = QString::fromLatin1(kind);
    a.amount = amount;
    a.current_amount = current;
    return a;
}

// Pairs compare with ==, so one expectation covers the labels, the amounts and the order of the
// rows.
std::vector<std::pair<QString, qint64>> rowsOf(const NativeMoneyAccount& a)
{
    std::vector<std::pair<QString, qint64>> out;
    for (const auto& row : a.balances())
        out.emplace_back(row.label, row.amount);
    return out;
}

using Rows = std::vector<std::pair<QString, qint64>>;

} // namespace

TEST(NativeMoneySnapshot, DecodesStrictly)
{
    // Numbers must be JSON numbers: "days" as the text "28" is refused, and so is 1.5 in "daily",
    // since amounts are whole.
    test::expectKeys<NativeMoneySnapshot>(
        snapshotText,
        {
            {"connected", "1", false},
            {"origin", nullptr, true},
            {"currencies", R"(["USD","EUR"])", true},
            {"currencies", R"(["USD",1])", false},
            {"period", R"({"label":"F","through":"2025-02-28","days":"28","elapsed":1})", false},
            {"accounts", R"([{"id":"a","name":"n","kind":"cash","amount":"5"}])", false},
            {"accounts", R"([{"id":"a","name":"n"}])", false},
            {"transactions", R"([{"id":"t","name":"n","amount":1,"date":"d","account_id":"a","pending":"no"}])", false},
            {"spending", R"({"current":1,"daily":[1.5],"previous_daily":[],"categories":[]})", false},
            {"spending", R"({"current":1,"daily":[],"categories":[]})", false},
            {"spending", nullptr, false},
        });
}

TEST(NativeMoneySnapshot, MonthKeysStepWithinTheLatestMonth)
{
    // The key is the front part of the date, so a text as short as "2025" comes back whole instead
    // of failing.
    NativeMoneySnapshot s;
    s.period.through = QStringLiteral("2025-03-31");
    EXPECT_EQ(s.month(), QStringLiteral("2025-03"));
    s.period.through = QStringLiteral("2025");
    EXPECT_EQ(s.month(), QStringLiteral("2025"));

    // The result is empty when the month reached lies after latest or when from is not a month
    // written as YYYY-MM. Counted in months, 2024-11 is 2024 * 12 + 10 = 24298; 14 more is 24312 =
    // 2026 * 12 + 0, which is January 2026. The two qint64 limits must give an empty result too,
    // so the step may not overflow on the way.
    const struct {
        const char* from;
        qint64 by;
        const char* latest;
        std::optional<QString> to;
    } cases[] = {
        {"2025-01", -1, "2025-03", QStringLiteral("2024-12")},
        {"2025-02", 1, "2025-03", QStringLiteral("2025-03")},
        {"2025-03", 1, "2025-03", std::nullopt},
        {"2025-03", 0, "2025-03", QStringLiteral("2025-03")},
        {"2025-03", -120, "2025-03", QStringLiteral("2015-03")},
        {"2024-11", 14, "2026-12", QStringLiteral("2026-01")},
        {"2025-03", 0, "2025-02", std::nullopt},
        {"2025-3", 0, "2025-03", std::nullopt},
        {"2025-13", 0, "2026-03", std::nullopt},
        {"2025-00", 0, "2026-03", std::nullopt},
        {"2025/03", 0, "2026-03", std::nullopt},
        {"", 0, "2026-03", std::nullopt},
        {"2025-03", std::numeric_limits<qint64>::max(), "9999-12", std::nullopt},
        {"2025-03", std::numeric_limits<qint64>::min(), "9999-12", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativeMoneySnapshot::shiftedMonth(QString::fromLatin1(c.from), c.by, QString::fromLatin1(c.latest)),
                  c.to)
            << c.from << " by " << c.by;
}

TEST(NativeMoneySnapshot, BalanceRowsAndSummaryLeaveOutWhatCannotBeSummed)
{
    // For "cash" the current amount is shown only when amount is missing: with 5000 and 5200 the
    // 5200 is dropped, and without the 5000 it becomes the one row, "Balance".
    EXPECT_EQ(rowsOf(account("cash", 5000, 5200)), (Rows{{"Available", 5000}}));
    EXPECT_EQ(rowsOf(account("cash", std::nullopt, 5200)), (Rows{{"Balance", 5200}}));
    EXPECT_EQ(rowsOf(account("credit", 50, 300)), (Rows{{"Posted card balance", 300}, {"Credit used", 50}}));
    EXPECT_EQ(rowsOf(account("loan", 50, 300)), (Rows{{"Balance", 300}, {"Balance", 50}}));
    // The kind is compared with its case, so "Cash" gets the general labels, as "loan" does.
    EXPECT_EQ(rowsOf(account("Cash", 50, 300)), (Rows{{"Balance", 300}, {"Balance", 50}}));
    EXPECT_TRUE(rowsOf(account("cash", std::nullopt)).empty());

    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    using Summary = std::vector<NativeMoneySnapshot::SummaryRow>;
    // A sum is left out when one account of its kind lacks the figure or when it does not fit a
    // qint64, and the other sums stay. Credit accounts with current 100 and 200 and amounts 50 and
    // none still give 300 posted, but no "Credit used". The smallest plus the largest value is -1,
    // which fits.
    const struct {
        std::vector<NativeMoneyAccount> accounts;
        Summary rows;
    } cases[] = {
        {{}, {}},
        {{account("cash", 1000), account("cash", 2500)}, {{"Available cash", 3500, false}}},
        {{account("cash", 1000), account("cash", std::nullopt, 7)}, {}},
        {{account("credit", 50, 100), account("credit", std::nullopt, 200)}, {{"Posted card balance", 300, true}}},
        {{account("cash", max), account("cash", 1)}, {}},
        {{account("cash", max), account("cash", 0)}, {{"Available cash", max, false}}},
        {{account("cash", min), account("cash", -1)}, {}},
        {{account("cash", min), account("cash", max)}, {{"Available cash", -1, false}}},
        {{account("cash", 5), account("credit", max, max), account("credit", 1, 1)}, {{"Available cash", 5, false}}},
        {{account("savings", 5), account("credit", 2, 3)},
         {{"Posted card balance", 3, true}, {"Credit used", 2, true}}},
    };
    for (const auto& c : cases) {
        NativeMoneySnapshot s;
        s.accounts = c.accounts;
        EXPECT_EQ(s.balanceSummary(), c.rows);
    }
}

TEST(NativeMoneySnapshot, TransactionHandoffNeedsLinkOriginAndWellFormedDates)
{
    // The scope detail is written by locale, so this has to live until the last handoff is
    // compared.
    const test::ScopedLocale pinned("en_US", "UTC");
    NativeMoneySnapshot s = json::decode<NativeMoneySnapshot>(QByteArray(snapshotText));
    const NativeMoneyTransaction t = s.transactions.at(0);
    const auto handoff = s.handoff(t);
    ASSERT_TRUE(handoff);
    EXPECT_EQ(handoff->question, QStringLiteral("Help me understand this transaction."));
    EXPECT_EQ(handoff->title, QStringLiteral("Coffee"));
    EXPECT_EQ(handoff->source->source, QuibbSourceReference::Source::money);
    EXPECT_EQ(handoff->source->id, QStringLiteral("t1"));
    EXPECT_EQ(handoff->source->accountID, QStringLiteral("a1"));
    EXPECT_EQ(handoff->source->start, QStringLiteral("2025-02-01"));
    EXPECT_EQ(handoff->source->end, QStringLiteral("2025-02-28"));
    EXPECT_EQ(handoff->source->origin, QStringLiteral("link"));
    EXPECT_EQ(handoff->scopeDetail, QStringLiteral("-$4.50 · Feb 3, 2025"));

    // Each change is made to copies, so the cases do not add up. True means that no handoff was
    // offered.
    const auto without = [&](auto change) {
        NativeMoneySnapshot copy = s;
        NativeMoneyTransaction tx = t;
        change(copy, tx);
        return !copy.handoff(tx).has_value();
    };
    EXPECT_TRUE(without([](auto& c, auto&) { c.origin.reset(); }));
    EXPECT_TRUE(without([](auto& c, auto&) { c.origin = QStringLiteral("Link"); }));
    EXPECT_FALSE(without([](auto& c, auto&) { c.origin = QStringLiteral("external_connection"); }));
    EXPECT_TRUE(without([](auto& c, auto&) { c.period.through = QStringLiteral("2025-13-01"); }));
    EXPECT_TRUE(without([](auto& c, auto&) { c.period.through = QStringLiteral("2025-02"); }));
    // A pattern whose end anchor lets a final line break pass would accept this date.
    EXPECT_TRUE(without([](auto& c, auto&) { c.period.through = QStringLiteral("2025-02-28\n"); }));
    EXPECT_TRUE(without([](auto&, auto& tx) { tx.account_id.clear(); }));
    EXPECT_TRUE(without([](auto&, auto& tx) { tx.id.clear(); }));

    // The yen has no decimals, so the same -450 now reads as 450 whole yen.
    s.currency = QStringLiteral("JPY");
    EXPECT_EQ(s.handoff(t)->scopeDetail, QStringLiteral("-¥450 · Feb 3, 2025")) << "the currency's own decimals";
}

TEST(NativeMoneyTransaction, EqualityAndHashCoverEveryField)
{
    NativeMoneyTransaction a;
    a.id = QStringLiteral("t");
    NativeMoneyTransaction b = a;
    // False is a stated value and must not compare equal to a pending that was never set.
    b.pending = false;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    NativeMoneyTransaction c = a;
    // In the same way, a null string that was assigned differs from no category.
    c.category = QString();
    EXPECT_NE(a, c);
    // The second a is a duplicate and falls away, which leaves three.
    const QSet<NativeMoneyTransaction> set{a, b, c, a};
    EXPECT_EQ(set.size(), 3);
}
