#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

namespace tessary {

// The backend's acknowledgement of a submitted turn or a cancel request.
struct ConversationReceipt {
    QString status;

    TESSARY_JSON_FIELDS(ConversationReceipt, status)
};

} // namespace tessary
