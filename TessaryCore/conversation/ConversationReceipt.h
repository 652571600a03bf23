#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

namespace tessary {

// The backend's acknowledgement of a submitted turn or a cancel request.
struct ConversationReceipt {
    QString status;

    static constexpr auto jsonFields() { return std::tuple{json::field("status", &ConversationReceipt::status)}; }
};

} // namespace tessary
