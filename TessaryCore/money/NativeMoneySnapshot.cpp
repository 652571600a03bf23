/*
 * Derives what is displayed from a decoded month of accounts and transactions: balance rows,
 * neighbouring month keys, outflow totals, a running daily series and the hand-off of one
 * transaction to the chat. The outflow figures share counts(), which splits spending from
 * transfers by category and limits both to the covered period. Sums are overflow-checked and give
 * up their whole result instead of wrapping. Dates and month keys are compared as text, which
 * depends on their zero-padded form.
 */
#include "TessaryCore/money/NativeMoneySnapshot.h"

#include "TessaryCore/base/DecimalText.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <QRegularExpression>

#include <array>

namespace tessary {

namespace {

// An absent value hashes apart from every present one.
template <typename T>
size_t hashOptionalField(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

// "yyyy-MM" with a month of 01 to 12, as a count of months since year 0.
std::optional<qint64> monthKeyIndex(QStringView key)
{
    if (key.size() != 7 || key[4] != u'-')
        return std::nullopt;
    // The digits are checked by hand because toInt() would also accept a sign, as in "+202".
    for (const qsizetype i : {0, 1, 2, 3, 5, 6})
        if (key[i] < u'0' || key[i] > u'9')
            return std::nullopt;
    const int year = key.left(4).toInt();
    const int month = key.mid(5).toInt();
    if (month < 1 || month > 12)
        return std::nullopt;
    // "2025-03" becomes 2025 * 12 + 2 = 24302, so moving by months is plain addition.
    return qint64(year) * 12 + (month - 1);
}

// Sums one optional field over the accounts of one kind; none when an account lacks it, none has
// the kind, or the sum overflows.
std::optional<qint64> accountKindSum(const std::vector<NativeMoneyAccount>& accounts, QStringView kind,
                                     std::optional<qint64> NativeMoneyAccount::*field)
{
    bool any = false;
    qint64 sum = 0;
    for (const NativeMoneyAccount& account : accounts) {
        if (account.kind != kind)
            continue;
        const std::optional<qint64>& value = account.*field;
        // One account without the field voids the sum, since a partial sum would pass for the full
        // one.
        if (!value || __builtin_add_overflow(sum, *value, &sum))
            return std::nullopt;
        any = true;
    }
    // The flag tells "no account of this kind" from accounts that add up to zero.
    return any ? std::optional<qint64>(sum) : std::nullopt;
}

} // namespace

size_t qHash(const NativeMoneyTransaction& t, size_t seed)
{
    // Covers the same fields as the defaulted operator==. A field added to the struct may be left
    // out here without breaking lookups, but a field ignored by equality must not be hashed.
    seed = qHashMulti(seed, t.id, t.name);
    seed = hashOptionalField(t.domain, seed);
    seed = hashOptionalField(t.category, seed);
    seed = qHashMulti(seed, t.amount, t.date, t.account_id);
    seed = hashOptionalField(t.status, seed);
    return hashOptionalField(t.pending, seed);
}

std::vector<NativeMoneyAccount::BalanceRow> NativeMoneyAccount::balances() const
{
    std::vector<BalanceRow> rows;
    const bool cash = kind == u"cash";
    const bool credit = kind == u"credit";
    // A cash account that has both figures shows just "Available". A credit account with both gets
    // two rows.
    if (current_amount && !(cash && amount))
        rows.push_back({credit ? QStringLiteral("Posted card balance") : QStringLiteral("Balance"), *current_amount});
    if (amount)
        rows.push_back({cash     ? QStringLiteral("Available")
                        : credit ? QStringLiteral("Credit used")
                                 : QStringLiteral("Balance"),
                        *amount});
    return rows;
}

QString NativeMoneySnapshot::month() const
{
    return period.through.left(7);
}

std::optional<QString> NativeMoneySnapshot::shiftedMonth(QStringView month, qint64 by, QStringView latest)
{
    const auto start = monthKeyIndex(month);
    qint64 index = 0;
    // The shift comes from the caller and may be of any size, so the addition is checked before
    // the range test.
    if (!start || __builtin_add_overflow(*start, by, &index))
        return std::nullopt;
    // Only years 1 to 9999 have a four-digit key.
    if (index < 12 || index >= qint64(10000) * 12)
        return std::nullopt;
    // Going back 3 months from "2025-03" gives 24302 - 3 = 24299, which is year 2024 with
    // remainder 11, hence "2024-12".
    const qint64 year = index / 12;
    const qint64 monthOfYear = index % 12 + 1;
    const QString key = QStringLiteral("%1-%2").arg(year, 4, 10, QChar(u'0')).arg(monthOfYear, 2, 10, QChar(u'0'));
    if (key == latest)
        return key;
    // Padded keys sort in calendar order. An empty `latest` sorts before the key, so nothing is
    // returned for it.
    if (latest < QStringView(key))
        return std::nullopt;
    return key;
}

std::vector<NativeMoneySnapshot::SummaryRow> NativeMoneySnapshot::balanceSummary() const
{
    std::vector<SummaryRow> rows;
    // Each row depends on its own sum: a credit account lacking the posted balance removes that
    // row, while "Credit used" can still appear.
    if (const auto cash = accountKindSum(accounts, u"cash", &NativeMoneyAccount::amount))
        rows.push_back({QStringLiteral("Available cash"), *cash, false});
    if (const auto posted = accountKindSum(accounts, u"credit", &NativeMoneyAccount::current_amount))
        rows.push_back({QStringLiteral("Posted card balance"), *posted, true});
    if (const auto used = accountKindSum(accounts, u"credit", &NativeMoneyAccount::amount))
        rows.push_back({QStringLiteral("Credit used"), *used, true});
    return rows;
}

std::optional<QuibbHandoff> NativeMoneySnapshot::handoff(const NativeMoneyTransaction& transaction) const
{
    // Both patterns are compiled once and must match the whole text, not a part of it.
    static const QRegularExpression monthPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-(0[1-9]|1[0-2])")));
    static const QRegularExpression dayPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-\\d{2}-\\d{2}")));
    if (!origin || (*origin != u"link" && *origin != u"external_connection") || transaction.id.isEmpty()
        || transaction.account_id.isEmpty())
        return std::nullopt;
    const QString key = month();
    // The day pattern checks digits and dashes alone, so "2025-13-01" passes it; the month pattern
    // is what rejects month 13.
    if (!monthPattern.match(key).hasMatch() || !dayPattern.match(period.through).hasMatch())
        return std::nullopt;
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::money;
    source.id = transaction.id;
    source.accountID = transaction.account_id;
    // The source spans from the first of the month to the last covered day: a period through
    // "2025-03-17" starts at "2025-03-01".
    source.start = key + QStringLiteral("-01");
    source.end = period.through;
    source.origin = origin;
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("Help me understand this transaction.");
    handoff.title = transaction.name;
    handoff.source = std::move(source);
    handoff.scopeDetail = NativeFinanceFormat::money(transaction.amount, currency, false) + QStringLiteral(" · ")
                          + NativeFinanceFormat::date(transaction.date);
    return handoff;
}

bool NativeMoneyTransaction::isTransferOrRepayment() const
{
    static constexpr std::array<QStringView, 5> categories{u"investment_and_retirement_funds_transfer_out",
                                                           u"transfer_out_to_apps", u"credit_card_payment",
                                                           u"transfer_in", u"transfer_out"};
    // A transaction without a category matches none of the keys and therefore counts as ordinary
    // spending.
    const QString key = category.value_or(QString());
    for (const QStringView c : categories)
        if (key == c)
            return true;
    return false;
}

bool NativeMoneySnapshot::counts(const NativeMoneyTransaction& transaction, bool transfers) const
{
    // Money coming in and zero amounts are never counted. Both date bounds are inclusive and
    // compared as text, so dates have to be "yyyy-MM-dd".
    const QString monthStart = period.through.left(7) + QStringLiteral("-01");
    return transaction.amount < 0 && transaction.date >= monthStart && transaction.date <= period.through
           && transaction.isTransferOrRepayment() == transfers;
}

std::optional<qint64> NativeMoneySnapshot::outflowTotal(bool transfers) const
{
    // With no matching transaction the total is 0; an absent result is reserved for overflow.
    qint64 sum = 0;
    for (const NativeMoneyTransaction& t : transactions) {
        if (!counts(t, transfers))
            continue;
        qint64 out = 0;
        // Negation is checked as well, because the smallest 64-bit value has no positive
        // counterpart.
        if (__builtin_sub_overflow(qint64(0), t.amount, &out) || __builtin_add_overflow(sum, out, &sum))
            return std::nullopt;
    }
    return sum;
}

std::vector<qint64> NativeMoneySnapshot::nonTransferDaily() const
{
    // The length is held between 0 and 31: an elapsed count of -3 gives an empty series, and 40
    // gives 31 entries.
    const int dayCount = period.elapsed < 1 ? 0 : (period.elapsed < 31 ? period.elapsed : 31);
    std::vector<qint64> days(size_t(dayCount), 0);
    for (const NativeMoneyTransaction& t : transactions) {
        if (!counts(t, false))
            continue;
        const auto parsed = parseDecimal(QStringView(t.date).right(2));
        // This test keeps the index below inside the vector. With 10 elapsed days, a transaction
        // dated the 12th is skipped.
        if (!parsed || *parsed < 1 || *parsed > dayCount)
            continue;
        const auto day = size_t(*parsed);
        qint64 out = 0;
        if (__builtin_sub_overflow(qint64(0), t.amount, &out)
            || __builtin_add_overflow(days[day - 1], out, &days[day - 1]))
            return {};
    }
    // Turns amounts per day into running totals, so it has to go from the first day upwards: 5, 0,
    // 7 becomes 5, 5, 12.
    for (size_t i = 1; i < days.size(); ++i)
        if (__builtin_add_overflow(days[i], days[i - 1], &days[i]))
            return {};
    return days;
}

} // namespace tessary
