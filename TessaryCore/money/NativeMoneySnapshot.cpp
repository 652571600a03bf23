#include "TessaryCore/money/NativeMoneySnapshot.h"

#include "TessaryCore/base/DecimalText.h"

#include <array>

namespace tessary {

bool NativeMoneyTransaction::isTransferOrRepayment() const
{
    static constexpr std::array<QStringView, 5> categories{u"investment_and_retirement_funds_transfer_out",
                                                           u"transfer_out_to_apps", u"credit_card_payment",
                                                           u"transfer_in", u"transfer_out"};
    const QString key = category.value_or(QString());
    for (const QStringView c : categories)
        if (key == c)
            return true;
    return false;
}

bool NativeMoneySnapshot::counts(const NativeMoneyTransaction& transaction, bool transfers) const
{
    const QString monthStart = period.through.left(7) + QStringLiteral("-01");
    return transaction.amount < 0 && transaction.date >= monthStart && transaction.date <= period.through
        && transaction.isTransferOrRepayment() == transfers;
}

std::optional<qint64> NativeMoneySnapshot::outflowTotal(bool transfers) const
{
    qint64 sum = 0;
    for (const NativeMoneyTransaction& t : transactions) {
        if (!counts(t, transfers))
            continue;
        qint64 out = 0;
        if (__builtin_sub_overflow(qint64(0), t.amount, &out) || __builtin_add_overflow(sum, out, &sum))
            return std::nullopt;
    }
    return sum;
}

std::vector<qint64> NativeMoneySnapshot::nonTransferDaily() const
{
    const int dayCount = period.elapsed < 1 ? 0 : (period.elapsed < 31 ? period.elapsed : 31);
    std::vector<qint64> days(size_t(dayCount), 0);
    for (const NativeMoneyTransaction& t : transactions) {
        if (!counts(t, false))
            continue;
        const auto parsed = parseDecimal(QStringView(t.date).right(2));
        if (!parsed || *parsed < 1 || *parsed > dayCount)
            continue;
        const auto day = size_t(*parsed);
        qint64 out = 0;
        if (__builtin_sub_overflow(qint64(0), t.amount, &out)
            || __builtin_add_overflow(days[day - 1], out, &days[day - 1]))
            return {};
    }
    for (size_t i = 1; i < days.size(); ++i)
        if (__builtin_add_overflow(days[i], days[i - 1], &days[i]))
            return {};
    return days;
}

} // namespace tessary
