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

    static constexpr auto jsonFields()
    {
        using S = ConversationVoiceSharedItem;
        return std::tuple{json::field("type", &S::type), json::field("id", &S::id), json::field("url", &S::url),
                          json::field("filename", &S::filename)};
    }
};

} // namespace tessary
