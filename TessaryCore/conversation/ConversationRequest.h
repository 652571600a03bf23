#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

namespace tessary {

// The latest request of a session, as events report it.
struct ConversationRequest {
    QString turnID;
    QString status;

    static constexpr auto jsonFields()
    {
        using S = ConversationRequest;
        return std::tuple{json::field("turn_id", &S::turnID), json::field("status", &S::status)};
    }
};

} // namespace tessary
