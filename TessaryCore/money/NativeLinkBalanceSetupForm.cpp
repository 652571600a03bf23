/*
 * Turns typed whole dollars into a set-up request and opens the link that comes back. target_
 * holds the amount to add, or the limit itself in limit mode, while limit_ counts only in a first
 * set-up. Both pass through cents, desiredAmount combines the result with the snapshot's balance,
 * and body picks the fields to send for the mode. continueDisabled, limitProblem and note are
 * computed from the same values, so the controls and texts follow the typing. submit sends the
 * body once and hands over the link only after it has been checked.
 */
#include "TessaryCore/money/NativeLinkBalanceSetupForm.h"

#include "TessaryCore/net/APIError.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <algorithm>
#include <limits>

namespace tessary {

NativeLinkBalanceSetupForm::NativeLinkBalanceSetupForm(NativeLinkBalanceSetupMode mode, NativeLinkBalance snapshot,
                                                       LinkClient& client,
                                                       std::function<std::optional<QString>()> token,
                                                       std::function<void(const QUrl&)> onOpen, QObject* parent)
    : ChangeNotifier(parent), mode_(mode), snapshot_(std::move(snapshot)), client_(client), token_(std::move(token)),
      onOpen_(std::move(onOpen))
{
    // The session token serves as the read's account, which is why submit takes it from read_.
    read_.account(token_).onFailure(QString::fromUtf8(failureText));
}

void NativeLinkBalanceSetupForm::setTarget(const QString& target)
{
    assign(target_, target);
}

void NativeLinkBalanceSetupForm::setLimit(const QString& limit)
{
    assign(limit_, limit);
}

void NativeLinkBalanceSetupForm::prefill()
{
    if (mode_ != NativeLinkBalanceSetupMode::limit) {
        setTarget(QString());
        return;
    }
    const auto& perPurchase = snapshot_.approval_policy.per_purchase;
    // Division drops the cents, so a limit of 7550 is shown as "75".
    setTarget(perPurchase ? QString::number(perPurchase->amount / 100) : QStringLiteral("25"));
}

std::optional<qint64> NativeLinkBalanceSetupForm::cents(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 dollars = 0;
    for (const QChar c : text) {
        // An explicit range instead of a general digit test, which would also accept digits of
        // other scripts and give them wrong values below.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Both steps are checked, so a very long input ends as none instead of wrapping around.
        // "25" goes through 2 to 25 and returns 2500; leading zeros are harmless.
        if (__builtin_mul_overflow(dollars, qint64(10), &dollars)
            || __builtin_add_overflow(dollars, qint64(c.unicode() - u'0'), &dollars))
            return std::nullopt;
    }
    // The upper bound keeps the multiplication by 100 within 64 bits.
    if (dollars < 1 || dollars > std::numeric_limits<qint64>::max() / 100)
        return std::nullopt;
    return dollars * 100;
}

std::optional<qint64> NativeLinkBalanceSetupForm::currentBalance() const
{
    if (!snapshot_.balance)
        return qint64(0);
    const auto& available = snapshot_.balance->available;
    if (available && available->currency.toLower() == u"usd")
        return available->amount;
    // Without a known dollar balance targetBalance has nothing to add to, so desiredAmount is none
    // and continuing stays disabled outside limit mode.
    return std::nullopt;
}

std::optional<qint64> NativeLinkBalanceSetupForm::desiredAmount() const
{
    const auto amount = cents(target_);
    if (!amount)
        return std::nullopt;
    if (mode_ == NativeLinkBalanceSetupMode::limit)
        return amount;
    return NativeLinkBalanceSetup::targetBalance(*amount, currentBalance());
}

bool NativeLinkBalanceSetupForm::balanceUnavailable() const
{
    return mode_ != NativeLinkBalanceSetupMode::limit && snapshot_.balance && !snapshot_.balance->available;
}

QString NativeLinkBalanceSetupForm::note() const
{
    if (mode_ == NativeLinkBalanceSetupMode::limit)
        return QStringLiteral("This applies to purchases you ask Quibb to make. You can change this limit in Link.");
    const auto amount = cents(target_);
    const auto desired = desiredAmount();
    if (amount && desired && snapshot_.balance && snapshot_.balance->available) {
        // What Link suggests adding; a sum past the 64-bit range keeps the plain sentence.
        qint64 suggested = 0;
        // Rounding up can make the addition larger than typed: 1250 available and 1000 typed give
        // a target of 2300, so 1050 is suggested. With 1200 available the target is 2200, the
        // difference equals the typed amount and the plain sentence is used.
        if (!__builtin_sub_overflow(*desired, snapshot_.balance->available->amount, &suggested) && suggested != *amount)
            return QStringLiteral("Link will suggest adding ") + NativeFinanceFormat::money(suggested, u"usd", false)
                   + QStringLiteral(" to reach a whole-dollar balance. You can edit it there.");
    }
    if (mode_ == NativeLinkBalanceSetupMode::fund)
        return QStringLiteral("You’ll review and add the money in Link. Your spending permission stays the same.");
    return QStringLiteral("You’ll review and add the money in Link. You can change your spending limit there.");
}

// Must keep the same conditions as body: this is true exactly when body returns none.
bool NativeLinkBalanceSetupForm::continueDisabled() const
{
    const auto desired = desiredAmount();
    if (!desired)
        return true;
    switch (mode_) {
    case NativeLinkBalanceSetupMode::fund: return false;
    case NativeLinkBalanceSetupMode::limit: return *desired > highestLimit;
    case NativeLinkBalanceSetupMode::setup: break;
    }
    // A first set-up needs both a valid amount and a valid limit.
    const auto limit = cents(limit_);
    return !limit || *limit > highestLimit;
}

std::optional<QString> NativeLinkBalanceSetupForm::limitProblem() const
{
    if (mode_ == NativeLinkBalanceSetupMode::fund)
        return std::nullopt;
    const QString& typed = mode_ == NativeLinkBalanceSetupMode::limit ? target_ : limit_;
    // "600" becomes 60000 cents, above the 50000 allowed, and gets the too-high text; "500" is
    // still accepted.
    if (const auto limit = cents(typed))
        return *limit > highestLimit ? std::optional(QString::fromUtf8(limitTooHighText)) : std::nullopt;
    // Digits that make no amount are either zero or more than any amount.
    const bool digits = std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const bool zero = std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c == u'0'; });
    // "99999999999999999999" is reported as too high, while "000", "12.50" and empty input get the
    // whole-dollar text. The empty check is needed because all_of is true for an empty range.
    return QString::fromUtf8(!typed.isEmpty() && digits && !zero ? limitTooHighText : limitNotDollarsText);
}

std::optional<NativeLinkBalanceSetup> NativeLinkBalanceSetupForm::body() const
{
    const auto desired = desiredAmount();
    if (!desired)
        return std::nullopt;
    switch (mode_) {
    // Only the balance is sent, so the limit is left out of the request; limit mode below does the
    // reverse.
    case NativeLinkBalanceSetupMode::fund: return NativeLinkBalanceSetup{desired, std::nullopt};
    case NativeLinkBalanceSetupMode::limit:
        if (*desired > highestLimit)
            return std::nullopt;
        return NativeLinkBalanceSetup{std::nullopt, desired};
    case NativeLinkBalanceSetupMode::setup: break;
    }
    const auto limit = cents(limit_);
    if (!limit || *limit > highestLimit)
        return std::nullopt;
    return NativeLinkBalanceSetup{desired, limit};
}

QCoro::Task<> NativeLinkBalanceSetupForm::submit()
{
    // A second press while a request is running is ignored, so only one link is requested at a
    // time.
    if (read_.busy())
        co_return;
    // Body and token are taken before the wait, so typing during the request does not alter what
    // was sent.
    const auto sent = body();
    const std::optional<QString> token = read_.token();
    if (!sent || !token)
        co_return;
    // Lives in the coroutine's frame, so the callback's reference to it stays valid while the
    // request is suspended.
    std::optional<QUrl> link;
    auto request = client_.setupLinkBalance(*sent, *token);
    const StoreRead::Outcome outcome =
        co_await read_.run(std::move(request), {}, [&link](NativeLinkBalanceSetupResult& result) {
            // Only the Link web app's own link is opened.
            link = result.url();
            // Throwing keeps a refused address from counting as applied; the dereference of link
            // after the run depends on that.
            if (!link)
                throw APIError::invalidURL();
        });
    // Opening may close the sheet, and this form with it: nothing is touched after it.
    if (outcome == StoreRead::Outcome::applied && onOpen_)
        onOpen_(*link);
}

} // namespace tessary
