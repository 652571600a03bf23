#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// The backend's agent session of a conversation.
struct ConversationSession {
    QString id;
    std::optional<QString> status{};

    bool operator==(const ConversationSession&) const = default;

    bool isWorking() const { return status == u"in_progress"; }

    TESSARY_JSON_FIELDS(ConversationSession, id, status)
};

} // namespace tessary
