#pragma once

#include "TessaryCore/dictation/Phase.h"
#include "TessaryCore/dictation/ReferenceTime.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <map>
#include <optional>

namespace tessary {

struct BridgeState;
struct DictationSession;

// What the keyboard saw when it tried to take over a dictation.
struct HandoffDiagnostics {
    Phase phase = Phase::requested;
    bool visible = false;
    bool keyboardMatches = false;
    bool documentMatches = false;
    qint64 elapsedMS = 0; // since the session's latest milestone, at most a day
    std::optional<qint64> heartbeatAgeMS{}; // none without a heartbeat

    HandoffDiagnostics() = default;
    HandoffDiagnostics(const DictationSession& session, const BridgeState& state, const QUuid& keyboard,
                       const QUuid& document, bool visible, ReferenceTime now);

    bool operator==(const HandoffDiagnostics&) const = default;

    // Analytics properties, snake-case keys, text values.
    std::map<QString, QString> properties() const;

    TESSARY_JSON_FIELDS(HandoffDiagnostics, phase, visible, keyboardMatches, documentMatches, elapsedMS, heartbeatAgeMS)
};

} // namespace tessary
