/*
 * Turns decoded Link balance data into display text, computes the balance to request and filters
 * the set-up link before use.
 */
#include "TessaryCore/money/NativeLinkBalance.h"

#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/money/NativeWalletModels.h"

namespace tessary {

QString NativeLinkBalance::Money::formatted() const
{
    return NativeFinanceFormat::money(amount, currency, false);
}

QString NativeLinkBalance::permissionText() const
{
    if (approval_policy.status == u"active" && approval_policy.per_purchase)
        return QStringLiteral("No extra approval for purchases below ") + approval_policy.per_purchase->formatted()
               + u'.';
    if (approval_policy.status == u"unknown")
        return QStringLiteral("Your spending permission couldn’t refresh.");
    // Also reached by an active policy that has no per-purchase amount.
    return QStringLiteral("Quibb asks before each purchase.");
}

std::optional<qint64> NativeLinkBalanceSetup::targetBalance(qint64 adding, std::optional<qint64> to)
{
    if (adding < 100 || adding % 100 != 0 || !to)
        return std::nullopt;
    qint64 sum = 0;
    // With 1250 held and 1000 added, the sum 2250 leaves 50 and is raised to 2300. A negative
    // balance may use up the addition: -950 plus 1000 is 50, below one dollar, so there is no
    // target. The lower bound also keeps the remainder from being negative.
    if (__builtin_add_overflow(*to, adding, &sum) || sum < 100)
        return std::nullopt;
    const qint64 remainder = sum % 100;
    if (remainder != 0 && __builtin_add_overflow(sum, 100 - remainder, &sum))
        return std::nullopt;
    return sum;
}

std::optional<QUrl> NativeLinkBalanceSetupResult::url() const
{
    const auto link = linkWebURL(setup_url);
    if (!link || link->path(QUrl::FullyDecoded) != u"/balance/setup")
        return std::nullopt;
    return link;
}

} // namespace tessary
