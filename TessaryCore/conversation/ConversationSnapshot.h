#pragma once

#include "TessaryCore/conversation/ConversationMessage.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <vector>

namespace tessary {

// The state of a conversation as one response; messages newest first.
struct ConversationSnapshot {
    static constexpr qint64 maxAnswerBytes = 16 * 1024 * 1024;

    QString sessionID;
    std::vector<ConversationMessage> data;

    static constexpr auto jsonFields()
    {
        using S = ConversationSnapshot;
        return std::tuple{json::field("session_id", &S::sessionID), json::field("data", &S::data)};
    }
};

} // namespace tessary
