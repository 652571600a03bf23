#pragma once

#include "TessaryCore/dictation/DictationSession.h"
#include "TessaryCore/dictation/DictationStyle.h"
#include "TessaryCore/dictation/KeyboardPractice.h"
#include "TessaryCore/dictation/ReferenceTime.h"
#include "TessaryCore/dictation/RoradedObservation.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QByteArray>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary {

// The state document the application shares with the dictation keyboard. Its JSON form
// is a contract between the two processes: keys are the field names, times are seconds
// since 2001, identifiers upper-case UUID text, absent values left out; one invalid value
// anywhere makes the whole document unreadable (json::decode throws).
struct BridgeState {
    std::optional<KeyboardPractice> practice{};
    std::optional<std::vector<RoradedObservation>> observations{}; // at most 16
    std::optional<QUuid> accountID{}; // the bound account
    std::optional<DictationSession> session{};
    std::optional<ReferenceTime> heartbeat{}; // the engine's latest sign of life
    std::optional<ReferenceTime> idleDeadline{}; // the engine stays ready until then
    bool stopRequested = false;
    std::optional<DictationStyle> defaultStyle{};
    std::optional<std::vector<DictationStyle>> customStyles{};

    bool operator==(const BridgeState&) const = default;

    // The engine answered within 3 seconds and is recording or still inside its idle time.
    bool isWarm(ReferenceTime at) const;

    // The keyboard queues an observation of the bound account: older ones of a day or
    // more before it and those of other accounts go, and the newest 16 stay.
    void appendObservation(const RoradedObservation& observation, bool fullAccess);
    // The application takes the account's observations of the last day and empties the queue.
    std::vector<RoradedObservation> drainObservations(const QUuid& account, ReferenceTime now);

    static constexpr size_t observationLimit = 16;
    // Seconds after which the engine's heartbeat no longer counts.
    static constexpr double heartbeatLifetime = 3;

    TESSARY_JSON_FIELDS(BridgeState, practice, observations, accountID, session, heartbeat, idleDeadline, stopRequested,
                        defaultStyle, customStyles)
};

// The document's JSON text, or nothing when a time or level in it is not a finite number:
// such a state is refused rather than written with a value the keyboard cannot read.
std::optional<QByteArray> writeBridgeState(const BridgeState& state);

} // namespace tessary
