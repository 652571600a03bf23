/*
 * Derives a title, a pending test and a chat question from a decoded transaction; handoff() builds
 * on title(), while pending() looks at the status alone.
 */
#include "TessaryCore/money/NaturalRecords.h"

#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <QRegularExpression>

#include <array>

namespace tessary {

QString NativeNaturalTransaction::title() const
{
    // Only an absent description falls back to the type; one that is present but empty is returned
    // as it is.
    return description ? *description : NativeFinanceFormat::label(transactionType);
}

bool NativeNaturalTransaction::pending() const
{
    // Compared exactly: a status in another letter case, or one not listed, counts as not pending.
    static constexpr std::array<QStringView, 4> statuses{u"CREATED", u"PROCESSING", u"IN_REVIEW", u"PENDING_CLAIM"};
    for (const QStringView s : statuses)
        if (status == s)
            return true;
    return false;
}

std::optional<QuibbHandoff> NativeNaturalTransaction::handoff() const
{
    // Anchored so that the whole id must match: "txn_" with nothing after it fails, and so does a
    // longer text that merely contains a valid id.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("txn_[A-Za-z0-9_-]{1,196}")));
    if (!pattern.match(transactionId).hasMatch())
        return std::nullopt;
    return QuibbHandoff{.question = QStringLiteral("Help me understand this Natural transaction."),
                        .title = title(),
                        .source =
                            QuibbSourceReference{.source = QuibbSourceReference::Source::natural, .id = transactionId},
                        .scopeDetail = NativeFinanceFormat::money(amount, currency, false) + QStringLiteral(" · ")
                                       + NativeFinanceFormat::date(createdAt)};
}

} // namespace tessary
