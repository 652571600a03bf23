#pragma once

#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/voice/VoiceDiagnosticEvent.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace tessary {

// The body of the voice session request: the call id the client chose (upper-case text), the
// chat's voice session, the complete offer and the device's time zone. All four keys always.
struct VoiceOffer {
    QUuid id;
    QString session_id;
    QString sdp;
    QString timezone;

    TESSARY_JSON_FIELDS(VoiceOffer, id, session_id, sdp, timezone)
};

// The body of a diagnostics post: the events in queue order.
struct VoiceDiagnosticBatch {
    std::vector<VoiceDiagnosticEvent> events;

    TESSARY_JSON_FIELDS(VoiceDiagnosticBatch, events)
};

} // namespace tessary
