#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

namespace tessary {

// The backend's answer to a voice session offer: the session it opened and the remote session
// description the peer connection applies unchanged. Only ever decoded.
struct LiveVoiceAnswer {
    QUuid id;
    QString sdp;

    bool operator==(const LiveVoiceAnswer&) const = default;

    TESSARY_JSON_FIELDS(LiveVoiceAnswer, id, sdp)
};

} // namespace tessary
