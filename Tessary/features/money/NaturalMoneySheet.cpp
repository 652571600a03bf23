/*
 * Turns the state of a money movement into what its sheet shows: the page, the buttons, the review
 * texts, and the wording and readiness of the form and keypad. Nothing is kept between calls, so a
 * caller must ask again after the store or the draft changes. The store's flags choose the page,
 * and on the outcome page the proposal's status then chooses the buttons. On the form side, the
 * draft's canonical amount feeds the shown amount, the balance comparison and the submit check, so
 * these agree on what counts as an amount.
 */
#include "Tessary/features/money/NaturalMoneySheet.h"

#include "Tessary/features/money/ui/MoneyText.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/money/NaturalMoneyStore.h"

#include <algorithm>

namespace tessary {

std::vector<NativeNaturalWallet> naturalEligibleWallets(const std::vector<NativeNaturalWallet>& wallets)
{
    std::vector<NativeNaturalWallet> out;
    for (const NativeNaturalWallet& w : wallets) {
        if (w.status.toLower() != u"active" || w.type.toLower() == u"vault")
            continue;
        // Only a known balance can rule a wallet out by currency: "usd" passes and "EUR" is
        // dropped. A wallet without a balance stays in, so later code must cope with one.
        if (w.balance && w.balance->currency.toUpper() != u"USD")
            continue;
        out.push_back(w);
    }
    return out;
}

// The order of the tests is the rule. A running submission keeps the details page up even when a
// reference is already saved, and a saved or unreadable reference leads to the outcome page before
// `details` is looked at.
NaturalMoneySheetPresentation::Content
NaturalMoneySheetPresentation::content(bool initialized, const NaturalMoneyStore& store, bool details)
{
    if (!initialized)
        return Content::loading;
    if (store.submitting())
        return Content::details;
    if (store.savedID() || store.referencesUnreadable())
        return Content::outcome;
    return details ? Content::details : Content::keypad;
}

std::vector<NaturalMoneySheetPresentation::Button>
NaturalMoneySheetPresentation::actions(const NaturalMoneyStore& store)
{
    const bool busy = store.busy();
    // This check is a secondary button, disabled while the store is busy. The one offered below
    // for a saved ID without a proposal is primary and stays enabled.
    const Button check{Action::checkStatus, QStringLiteral("Check confirmation state"), false, true, !busy};
    const auto& proposal = store.proposal();
    // Unreadable references matter only when there is neither a proposal nor a saved ID; with
    // either of them, a status check is still possible.
    if (!proposal && !store.savedID() && store.referencesUnreadable())
        return {Button{Action::checkedInNatural, QStringLiteral("I’ve checked it in Natural"), false, false, !busy}};
    if (!proposal && !store.savedID())
        return {}; // nothing saved that a check could ask about
    if (!proposal)
        return {Button{Action::checkStatus, QStringLiteral("Check confirmation state"), true, true, true}};
    // While the store is recovering, a proposal in REVIEW falls through to the check alone, so
    // Confirm and Edit are not offered.
    if (proposal->status == u"REVIEW" && !store.recovering())
        return {
            Button{Action::confirm,
                   proposal->kind == u"send" ? QStringLiteral("Confirm payment") : QStringLiteral("Confirm request"),
                   true, true, !busy},
            Button{Action::editDetails, QStringLiteral("Edit details"), false, false, !busy}};
    if (store.recovering() || !proposal->safeToLeave())
        return {check};
    return {Button{Action::done, QStringLiteral("Done"), true, false, true}};
}

bool NaturalMoneySheetPresentation::checksOnReturn(const NaturalMoneyStore& store, bool hasToken)
{
    const auto& p = store.proposal();
    // Recovering counts as open even without a proposal. Otherwise a proposal in REVIEW starts no
    // check, and neither does one that is safe to leave.
    const bool open = store.recovering() || (p && p->status != u"REVIEW" && !p->safeToLeave());
    return open && hasToken;
}

std::optional<QString> NaturalMoneySheetPresentation::walletName(const NaturalMoneyProposal& proposal,
                                                                 const std::vector<NativeNaturalWallet>& eligible)
{
    for (const NativeNaturalWallet& w : eligible)
        if (w.id == proposal.wallet_id)
            return w.name;
    return std::nullopt;
}

NaturalMoneyReviewText NaturalMoneyReviewText::of(const NaturalMoneyProposal& p,
                                                  const std::optional<QString>& walletName, bool uncertain)
{
    const bool send = p.kind == u"send";
    NaturalMoneyReviewText t;
    t.headline = uncertain ? QStringLiteral("Checking the outcome") : p.title();
    t.metricLabel = send ? QStringLiteral("Send") : QStringLiteral("Request");
    t.metricValue = p.currency + u' ' + p.amount;
    t.partyLabel = send ? QStringLiteral("To") : QStringLiteral("From");
    t.party = p.recipient;
    t.walletLabel = send ? QStringLiteral("Pay from") : QStringLiteral("Receive into");
    // The proposal's own wallet name comes first, then the one looked up among the eligible
    // wallets, then the bare id, so a wallet no longer eligible is still identified.
    t.wallet = p.wallet_name ? *p.wallet_name : walletName ? *walletName : p.wallet_id;
    t.status = uncertain ? QStringLiteral("Unconfirmed") : NativeFinanceFormat::label(p.status);
    t.message = p.message;
    // The first match wins: REVIEW shows the fees and the warning even when `uncertain` is set,
    // and a message on the proposal takes the place of the standing notes below.
    if (p.status == u"REVIEW")
        t.note = {
            p.fees ? QStringLiteral("Fees: ") + *p.fees : QStringLiteral("Fees are not quoted."),
            QStringLiteral("Review the recipient and amount carefully. Confirming authorizes this exact movement.")};
    else if (p.status == u"COMPLETED" || p.message)
        t.note = {};
    else if (uncertain || p.status == u"UNKNOWN")
        t.note = {QStringLiteral("Don’t submit another movement while this outcome is unconfirmed.")};
    else
        t.note = {QStringLiteral("This is not a completed payment. Open Natural for updates.")};
    t.reference = p.record_id;
    return t;
}

QString NaturalMoneyDetailsRules::recipientHeader(const NaturalMoneyDraft& draft)
{
    return sends(draft) ? QStringLiteral("Send to") : QStringLiteral("Request from");
}

QString NaturalMoneyDetailsRules::walletLabel(const NaturalMoneyDraft& draft)
{
    return sends(draft) ? QStringLiteral("Pay from") : QStringLiteral("Receive into");
}

QString NaturalMoneyDetailsRules::amountText(const NaturalMoneyDraft& draft)
{
    // While the typed text has no canonical form it is shown as it stands, so the heading and the
    // button follow the typing.
    return dollarText(draft.canonicalAmount().value_or(draft.amount));
}

QString NaturalMoneyDetailsRules::submitTitle(const NaturalMoneyDraft& draft)
{
    return (sends(draft) ? QStringLiteral("Send ") : QStringLiteral("Request ")) + amountText(draft);
}

// An empty result means no shortfall is known, not that the wallet covers the amount; canSubmit
// tests the wallet's presence itself.
std::optional<QString> NaturalMoneyDetailsRules::balanceShortfall(const NaturalMoneyDraft& draft,
                                                                  const std::vector<NativeNaturalWallet>& wallets)
{
    const auto amount = draft.canonicalAmount();
    if (!sends(draft) || !amount)
        return std::nullopt;
    // At most twelve digits and two decimals: the cents fit a 64-bit count.
    const qint64 cents = QString(*amount).remove(u'.').toLongLong();
    for (const NativeNaturalWallet& w : wallets) {
        if (w.id != draft.wallet_id || !w.balance)
            continue;
        // The whole balance may be spent: with 5000 cents available, 5000 passes and 5001 gives
        // the sentence.
        if (cents <= w.balance->available)
            return std::nullopt;
        // An overdrawn wallet is reported as having zero available; the comparison above still
        // uses the real, negative figure.
        const qint64 available = std::max<qint64>(0, w.balance->available);
        return QStringLiteral("The amount is more than the ")
               + NativeFinanceFormat::money(available, w.balance->currency, true) + QStringLiteral(" available in ")
               + w.name.value_or(w.id) + u'.';
    }
    return std::nullopt;
}

bool NaturalMoneyDetailsRules::canSubmit(const NaturalMoneyDraft& draft,
                                         const std::vector<NativeNaturalWallet>& wallets, bool busy)
{
    if (busy || !draft.canonicalAmount() || trimmedWhitespaceAndNewlines(draft.recipient).isEmpty())
        return false;
    // A payment the wallet cannot cover is not offered: the backend would refuse it.
    if (balanceShortfall(draft, wallets))
        return false;
    // balanceShortfall says nothing about a wallet that is not in the list, so membership is
    // checked here. An empty list or an outdated wallet_id ends in false.
    for (const NativeNaturalWallet& w : wallets)
        if (w.id == draft.wallet_id)
            return true;
    return false;
}

// The array always has twelve entries because position is meaning: the empty text holds the tenth
// place, which keeps "0" in the middle of the last row and "delete" at its right. accessibleLabel
// matches the same key texts, so change both together.
std::array<QString, 12> NativeMoneyKeypadRules::keys(bool allowsDecimal)
{
    return {QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5"), QStringLiteral("6"),
            QStringLiteral("7"), QStringLiteral("8"),
            QStringLiteral("9"), allowsDecimal ? QStringLiteral(".") : QString(),
            QStringLiteral("0"), QStringLiteral("delete")};
}

QString NativeMoneyKeypadRules::accessibleLabel(const QString& key)
{
    if (key == u"delete")
        return QStringLiteral("Delete last digit");
    if (key == u".")
        return QStringLiteral("Decimal point");
    return key;
}

QString NativeMoneyKeypadRules::amountText(const QString& amount)
{
    return dollarText(amount);
}

// Dropping the first character relies on dollarText starting with "$": "1234.5" becomes "$1,234.5"
// and reads "Amount, 1,234.5 dollars", while an empty amount reads "Amount, 0 dollars".
QString NativeMoneyKeypadRules::amountAccessibleText(const QString& amount)
{
    // The digits as shown, without the sign that the word "dollars" says.
    return QStringLiteral("Amount, ") + amountText(amount).mid(1) + QStringLiteral(" dollars");
}

bool NativeMoneyKeypadRules::valid(const QString& amount)
{
    // A throwaway draft lends its parsing, so the keypad needs no amount rules of its own beside
    // those of the details form. The recipient and wallet stay empty here.
    return NaturalMoneyDraft{QStringLiteral("send"), amount, QStringLiteral("USD"), QString(), QString()}
        .canonicalAmount()
        .has_value();
}

NaturalTransactionDetailText NaturalTransactionDetailText::of(const NativeNaturalTransaction& item)
{
    NaturalTransactionDetailText t;
    t.title = item.title();
    t.amount = NativeFinanceFormat::money(item.amount, item.currency, true);
    // The match is exact, so a direction other than "INBOUND" reads as outgoing.
    t.direction = item.direction == u"INBOUND" ? QStringLiteral("Incoming") : QStringLiteral("Outgoing");
    t.status = NativeFinanceFormat::label(item.status);
    // The two notes are independent, and each stays unset unless its own condition holds.
    if (item.pending())
        t.pendingNote = QStringLiteral("This movement hasn’t completed.");
    if (item.status == u"RETURNED")
        t.returnedNote = QStringLiteral("These funds were returned. This is not a completed payment.");
    t.created = NativeFinanceFormat::timestamp(item.createdAt);
    t.currency = item.currency;
    t.type = NativeFinanceFormat::label(item.transactionType);
    return t;
}

} // namespace tessary
