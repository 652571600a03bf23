/*
 * Turns keypad input into amount text, normalises that text for sending and comparison, and
 * interprets a returned proposal's status. Amounts stay text throughout, so no rounding comes
 * between typing and the equality test in matches(). The status tests share one word list for
 * ended movements and one for unsettled ones; a status in neither, SUBMITTED aside, is judged by
 * whether a record id came with it.
 */
#include "TessaryCore/money/NaturalMoneyMovement.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <QRegularExpression>

namespace tessary {

namespace {

bool statusIsOneOf(const QString& word, std::initializer_list<QStringView> words)
{
    for (const QStringView w : words)
        if (word == w)
            return true;
    return false;
}

bool isTerminalStatus(const QString& status)
{
    return statusIsOneOf(status,
                         {u"COMPLETED", u"FAILED", u"RETURNED", u"CANCELED", u"CANCELLED", u"DECLINED", u"EXPIRED"});
}

bool isOpenStatus(const QString& status)
{
    return statusIsOneOf(status, {u"REVIEW", u"UNKNOWN", u"EXECUTING"});
}

// One user-visible character whose first scalar is a number (every digit 0–9 is).
bool isNumericKey(QStringView key)
{
    if (key.isEmpty() || graphemeCount(key) != 1)
        return false;
    const char32_t first = QStringView(key).toUcs4().value(0);
    return QChar::isDigit(first) || QChar::category(first) == QChar::Number_Letter
           || QChar::category(first) == QChar::Number_Other;
}

} // namespace

QString NaturalMoneyDraft::append(QStringView key, QStringView amount)
{
    QString a = amount.toString();
    if (key == u"delete") {
        if (!a.isEmpty())
            a = leftGraphemes(a, graphemeCount(a) - 1);
        return a;
    }
    if (key == u".") {
        if (a.contains(u'.'))
            return a;
        return a.isEmpty() ? QStringLiteral("0.") : a + u'.';
    }
    if (isNumericKey(key)) {
        const qsizetype point = a.indexOf(u'.');
        // The tail counts the point itself: in "1.23" it is ".23", three characters, so a third
        // decimal is refused.
        if (point >= 0 && graphemeCount(QStringView(a).mid(point)) >= 3)
            return a;
        // The limit of 12 applies while there is no point; a point can still follow the twelfth
        // digit.
        if (point < 0 && graphemeCount(a) >= 12)
            return a;
        // A lone zero is replaced, so "0" then "5" gives "5", and "0" then "0" stays "0".
        if (a == u"0")
            return key.toString();
        return a + key.toString();
    }
    return a;
}

std::optional<QString> NaturalMoneyDraft::canonicalAmount() const
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,12}(\\.[0-9]{0,2})?")));
    // The amount can hold any text, not just keypad results, so its shape is checked here; "5."
    // passes and becomes "5.00".
    if (!pattern.match(amount).hasMatch())
        return std::nullopt;
    bool nonZero = false;
    for (const QChar c : amount)
        nonZero = nonZero || (c >= u'1' && c <= u'9');
    if (!nonZero)
        return std::nullopt;
    const qsizetype point = amount.indexOf(u'.');
    QString whole = point < 0 ? amount : amount.left(point);
    QString fraction = point < 0 ? QString() : amount.mid(point + 1);
    qsizetype zeros = 0;
    // For "007.5" the whole part shrinks to "7" and the fraction grows to "50"; for "0.5" nothing
    // is left of the whole part, so one zero goes back: "0.50".
    while (zeros < whole.size() && whole[zeros] == u'0')
        ++zeros;
    whole = whole.mid(zeros);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.size() < 2)
        fraction += u'0';
    return whole + u'.' + fraction;
}

bool NaturalMoneyProposal::matches(const NaturalMoneyDraft& draft, const QDateTime& now) const
{
    if (status != u"REVIEW" || kind != draft.kind)
        return false;
    const auto amountText = draft.canonicalAmount();
    // The comparison is textual: a draft of "12.5" matches a proposal of "12.50" but not one of
    // "12.5".
    if (!amountText || amount != *amountText)
        return false;
    // Any quoted fee refuses the match, even one of zero, since the field's presence is what is
    // tested.
    if (currency != draft.currency || recipient != trimmedWhitespaceAndNewlines(draft.recipient)
        || wallet_id != draft.wallet_id || fees)
        return false;
    if (!expires_at)
        return false;
    const auto expiry = parseInternetDateTime(*expires_at);
    return expiry && *expiry > now;
}

bool NaturalMoneyProposal::review() const
{
    return status == u"REVIEW";
}

bool NaturalMoneyProposal::completed() const
{
    return status == u"COMPLETED";
}

bool NaturalMoneyProposal::terminal() const
{
    return isTerminalStatus(status);
}

bool NaturalMoneyProposal::safeToLeave() const
{
    if (status == u"SUBMITTED" || isTerminalStatus(status))
        return true;
    // Without a record id a status such as PENDING_CLAIM is not enough to leave; with one it is.
    if (!record_id)
        return false;
    return !isOpenStatus(status);
}

bool NaturalMoneyProposal::needsConfirmationCheck() const
{
    // Not the reverse of safeToLeave(): REVIEW is false in both, as its next step is a
    // confirmation rather than a check.
    if (status == u"REVIEW" || status == u"SUBMITTED" || isTerminalStatus(status))
        return false;
    if (!record_id)
        return true;
    return isOpenStatus(status);
}

QString NaturalMoneyProposal::title() const
{
    const bool send = kind == u"send";
    if (status == u"SUBMITTED")
        return QStringLiteral("Submitted to Natural");
    if (kind == u"request" && status == u"OPEN")
        return QStringLiteral("Request sent");
    if (status == u"PENDING_CLAIM")
        return QStringLiteral("Waiting for recipient to claim");
    if (status == u"REVIEW")
        return send ? QStringLiteral("Review payment") : QStringLiteral("Review request");
    if (status == u"COMPLETED")
        return send ? QStringLiteral("Payment completed") : QStringLiteral("Request paid");
    if (status == u"UNKNOWN")
        return QStringLiteral("Checking the outcome");
    if (status == u"FAILED")
        return QStringLiteral("Couldn’t complete this movement");
    if (status == u"EXPIRED")
        return QStringLiteral("Review expired");
    // Statuses without a sentence of their own, such as OPEN on a payment, get a label made from
    // the status word.
    return NativeFinanceFormat::label(status);
}

} // namespace tessary
