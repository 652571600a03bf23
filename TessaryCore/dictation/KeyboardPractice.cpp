/*
 * Decides whether a practice request still counts, by three checks that build on one another:
 * active, then acknowledged, then matching. Callers pass in the current time, so the checks read
 * no clock.
 */
#include "TessaryCore/dictation/KeyboardPractice.h"

namespace tessary {

KeyboardPractice::KeyboardPractice(const QUuid& accountID, ReferenceTime now)
    : id(QUuid::createUuid()), accountID(accountID), requestedAt(now)
{
}

bool KeyboardPractice::isActive(const std::optional<QUuid>& account, ReferenceTime now) const
{
    // A negative value means `now` lies before the request and is refused; exactly 2 seconds is
    // already too late.
    const double elapsed = now.secondsSince(requestedAt);
    return account && *account == accountID && elapsed >= 0 && elapsed < 2;
}

bool KeyboardPractice::isAcknowledged(const std::optional<QUuid>& account, ReferenceTime now) const
{
    if (!isActive(account, now) || !acknowledgedAt || !keyboardID || !documentID)
        return false;
    const double elapsed = now.secondsSince(*acknowledgedAt);
    return elapsed >= 0 && elapsed < 1;
}

bool KeyboardPractice::matches(const std::optional<QUuid>& account, const std::optional<QUuid>& keyboard,
                               const std::optional<QUuid>& document, ReferenceTime now) const
{
    // isAcknowledged has established that both stored identifiers exist, so an empty argument
    // cannot match.
    return isAcknowledged(account, now) && keyboardID == keyboard && documentID == document;
}

} // namespace tessary
