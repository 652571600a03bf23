#pragma once

#include "TessaryCore/dictation/HandoffDiagnostics.h"
#include "TessaryCore/dictation/Phase.h"
#include "TessaryCore/dictation/ReferenceTime.h"
#include "TessaryCore/dictation/RoradedEnums.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <map>
#include <optional>

namespace tessary {

struct DictationSession;

// One dictation telemetry observation, sent as an analytics event named after its event.
// JSON keys are the field names.
struct RoradedObservation {
    // The optional facts an observation may carry.
    struct Details {
        std::optional<RoradedReason> reason;
        std::optional<bool> warm;
        std::optional<qint64> durationMS; // clamped to 0 … one day
        std::optional<bool> automatic;
        std::optional<RoradedTransport> transport; // else the session's
        std::optional<QUuid> attemptID;
    };

    QUuid id;
    ReferenceTime timestamp{};
    RoradedEvent event = RoradedEvent::activation;
    RoradedOutcome outcome = RoradedOutcome::succeeded;
    QUuid accountID;
    Source source = Source::app;
    std::optional<QUuid> dictationID{};
    std::optional<QUuid> activationID{};
    std::optional<RoradedTransport> transport{};
    std::optional<QUuid> attemptID{};
    std::optional<RoradedReason> reason{};
    std::optional<bool> automatic{};
    std::optional<bool> warm{};
    std::optional<qint64> durationMS{};
    std::optional<HandoffDiagnostics> handoff{};

    RoradedObservation() = default;
    // A new observation of `session` with a random identifier and no hand-off diagnosis.
    RoradedObservation(RoradedEvent event, RoradedOutcome outcome, const DictationSession& session, ReferenceTime now,
                       const Details& details = {});

    bool operator==(const RoradedObservation&) const = default;

    // Analytics properties: snake-case keys, text values, identifiers in lower case; the
    // hand-off diagnosis's properties win on a shared key.
    std::map<QString, QString> properties() const;

    TESSARY_JSON_FIELDS(RoradedObservation, id, timestamp, event, outcome, accountID, source, dictationID, activationID,
                        transport, attemptID, reason, automatic, warm, durationMS, handoff)
};

} // namespace tessary
