/*
 * Decides what a keyboard may do with a dictation session: resume an activation, insert the
 * finished transcript, or learn why it may not. The checks are const and take the current time as
 * an argument. Both skip-reason methods test their conditions in order and return the first that
 * fails, so reordering the tests changes which reason is reported when several apply.
 */
#include "TessaryCore/dictation/DictationSession.h"

#include "TessaryCore/dictation/BridgeState.h"

namespace tessary {

namespace {

// Seconds from the activation reference, end excluded: 9.9 is inside the window, 10 is outside.
constexpr double activationWindow = 10;
// Seconds after finishing, end included: exactly 5 still counts.
constexpr double finishGrace = 5;

} // namespace

DictationSession::DictationSession(QUuid id, QUuid accountID, Source source, std::optional<QUuid> keyboardID,
                                   std::optional<QUuid> documentID, bool activationOnly,
                                   std::optional<DictationStyle> style, ReferenceTime now)
    : id(id), accountID(accountID), source(source), keyboardID(keyboardID), documentID(documentID),
      activationOnly(activationOnly ? std::optional(true) : std::nullopt), style(std::move(style)), createdAt(now),
      updatedAt(now)
{
}

void DictationSession::complete(const QString& transcript, ReferenceTime now)
{
    phase = Phase::completed;
    text = transcript;
    updatedAt = now;
    // An absent keyboardVisible differs from true and so counts as not visible. The flag is set
    // here but not cleared, so completing again with the keyboard on screen leaves it set.
    if (source == Source::keyboard && keyboardVisible != true)
        requiresExplicitInsertion = true;
}

QString DictationSession::failureMessage() const
{
    // Tested first, so an interruption keeps its own text even when failureReason is set as well.
    if (failure == QStringLiteral("interrupted"))
        return QStringLiteral("Recording interrupted.");
    if (failureReason == RoradedReason::connection)
        return QStringLiteral("Check your connection.");
    if (failureReason == RoradedReason::rateLimited)
        return QStringLiteral("Too many attempts. Try later.");
    if (failureReason == RoradedReason::unavailable)
        return QStringLiteral("Service unavailable.");
    return QStringLiteral("Couldn't finish your dictation.");
}

bool DictationSession::activationWindowIsOpen(ReferenceTime at) const
{
    // Elapsed time is negative when `at` lies before the reference, for instance after the clock
    // was set back; the window then counts as closed.
    const double elapsed = at.secondsSince(activationReference());
    return activationOnly == true && phase == Phase::activated && elapsed >= 0 && elapsed < activationWindow;
}

bool DictationSession::canResumeAfterActivation(const std::optional<QUuid>& account, const QUuid& keyboard,
                                                const QUuid& document, ReferenceTime now) const
{
    // The ids are optionals compared with plain values, so a session lacking either id never
    // matches.
    return activationWindowIsOpen(now) && source == Source::keyboard && accountMatches(account)
           && keyboardID == keyboard && documentID == document;
}

std::optional<RoradedReason> DictationSession::insertionSkipReason(const std::optional<QUuid>& account,
                                                                   const QUuid& document, ReferenceTime now) const
{
    if (!accountMatches(account))
        return RoradedReason::accountChanged;
    if (activationOnly == true || source != Source::keyboard)
        return RoradedReason::wrongSource;
    if (phase != Phase::completed || !text || text->isEmpty())
        return RoradedReason::notCompleted;
    if (requiresExplicitInsertion == true)
        return RoradedReason::notVisible;
    if (finishedAt) {
        // Just finished: the user cannot have moved to another document yet.
        const double elapsed = now.secondsSince(*finishedAt);
        // Within the grace period the document is not compared. If finishedAt is 100, a call at
        // 105 permits insertion into any document, while one at 106 goes on to the id checks
        // below.
        if (elapsed >= 0 && elapsed <= finishGrace)
            return std::nullopt;
    }
    // documentID does not stand in for a missing insertion target here; without a target the
    // transcript is held back.
    if (!insertionDocumentID)
        return RoradedReason::destinationUnknown;
    if (*insertionDocumentID == document)
        return std::nullopt;
    return RoradedReason::documentChanged;
}

bool DictationSession::canAutoInsert(const std::optional<QUuid>& account, const QUuid&, const QUuid& document,
                                     ReferenceTime now) const
{
    // The keyboard id is unnamed because it plays no part: a different keyboard may insert the
    // transcript.
    return !insertionSkipReason(account, document, now);
}

std::optional<RoradedReason> DictationSession::activationSkipReason(const std::optional<QUuid>& account,
                                                                    const QUuid& keyboard, const QUuid& document,
                                                                    const BridgeState& state, bool visible,
                                                                    ReferenceTime now) const
{
    if (source != Source::keyboard)
        return RoradedReason::wrongSource;
    if (!accountMatches(account))
        return RoradedReason::accountChanged;
    // Comes before the phase tests, so a session that was interrupted but is past the window
    // reports expired, not interrupted.
    if (now.secondsSince(activationReference()) >= activationWindow)
        return RoradedReason::expired;
    if (phase == Phase::failed)
        return failure == QStringLiteral("interrupted") ? RoradedReason::interrupted : RoradedReason::notActivated;
    if (phase != Phase::activated || activationOnly != true)
        return RoradedReason::notActivated;
    if (keyboardID != keyboard)
        return RoradedReason::keyboardRecreated;
    if (documentID != document)
        return RoradedReason::documentChanged;
    if (!visible)
        return RoradedReason::notVisible;
    if (!state.heartbeat)
        return RoradedReason::missingHeartbeat;
    // An age equal to the lifetime is already stale. Testing it before isWarm() keeps a stale
    // heartbeat from being reported as idleExpired.
    if (now.secondsSince(*state.heartbeat) >= BridgeState::heartbeatLifetime)
        return RoradedReason::staleHeartbeat;
    if (!state.isWarm(now))
        return RoradedReason::idleExpired;
    return std::nullopt;
}

} // namespace tessary
