/*
 * Builds what a proposal request sends from a copy of the draft, checking the amount first, so the
 * draft itself stays as typed.
 */
#include "TessaryCore/money/NaturalClient.h"

#include "TessaryCore/base/TextTrim.h"

namespace tessary {

NaturalMoneyDraft NaturalClient::proposalBody(const NaturalMoneyDraft& draft)
{
    const auto amount = draft.canonicalAmount();
    if (!amount)
        throw NaturalMoneyValidation::invalidAmount;
    NaturalMoneyDraft body = draft;
    body.amount = *amount;
    body.recipient = trimmedWhitespaceAndNewlines(draft.recipient).toString();
    return body;
}

} // namespace tessary
