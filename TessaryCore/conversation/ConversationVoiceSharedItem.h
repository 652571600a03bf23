#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// A link, image or file the assistant shares during a voice conversation or call.
// Kept exactly as received; the results strip interprets it.
struct ConversationVoiceSharedItem {
    QString type;
    std::optional<QString> id{};
    std::optional<QString> url{};
    std::optional<QString> filename{};

    bool operator==(const ConversationVoiceSharedItem&) const = default;

    TESSARY_JSON_FIELDS(ConversationVoiceSharedItem, type, id, url, filename)
};

} // namespace tessary
