/*
 * Judges whether the dictation engine is ready, keeps the shared observation queue short and
 * recent, and turns the state into JSON. The time checks use the times passed in and never read a
 * clock.
 */
#include "TessaryCore/dictation/BridgeState.h"

#include <algorithm>

namespace tessary {

namespace {

// One day in seconds: 24 × 3,600.
constexpr double observationLifetime = 86'400;

} // namespace

bool BridgeState::isWarm(ReferenceTime at) const
{
    // A heartbeat exactly 3 seconds old no longer counts; one 2.9 seconds old does.
    if (!heartbeat || at.secondsSince(*heartbeat) >= heartbeatLifetime)
        return false;
    if (session && (session->phase == Phase::recording || session->phase == Phase::finishRequested))
        return true;
    return idleDeadline && *idleDeadline > at;
}

void BridgeState::appendObservation(const RoradedObservation& observation, bool fullAccess)
{
    if (!fullAccess || !accountID || observation.accountID != *accountID)
        return;
    std::vector<RoradedObservation> kept;
    kept.reserve(observationLimit + 1);
    if (observations) {
        for (const RoradedObservation& queued : *observations) {
            // Age is measured against the new observation's own timestamp, so an entry exactly
            // 86,400 seconds older is dropped.
            if (queued.accountID == *accountID
                && observation.timestamp.secondsSince(queued.timestamp) < observationLifetime)
                kept.push_back(queued);
        }
    }
    kept.push_back(observation);
    // Entries go from the front, where the earliest queued are: with 17 kept, the first is erased
    // and 16 remain.
    if (kept.size() > observationLimit)
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(observationLimit));
    observations = std::move(kept);
}

std::vector<RoradedObservation> BridgeState::drainObservations(const QUuid& account, ReferenceTime now)
{
    std::vector<RoradedObservation> taken;
    if (observations) {
        std::copy_if(observations->begin(), observations->end(), std::back_inserter(taken),
                     [&](const RoradedObservation& queued) {
                         return queued.accountID == account && now.secondsSince(queued.timestamp) < observationLifetime;
                     });
    }
    // The whole queue is cleared, including entries of other accounts and expired ones that were
    // not returned.
    observations.reset();
    return taken;
}

std::optional<QByteArray> writeBridgeState(const BridgeState& state)
{
    try {
        return json::encodeBytes(state);
    } catch (const NonFiniteNumber&) {
        return std::nullopt;
    }
}

} // namespace tessary
