#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// The assistant persona: display name, colour and voices.
struct AssistantPreferences {
    QString name = QStringLiteral("Quibb");
    QString color = QStringLiteral("green");
    QString voice_id = QStringLiteral("openai-Cedar");
    QString live_voice_id = QStringLiteral("cedar");
    std::optional<QString> session_id;

    bool operator==(const AssistantPreferences&) const = default;

    static constexpr auto jsonFields()
    {
        using S = AssistantPreferences;
        return std::tuple{json::field("name", &S::name), json::field("color", &S::color),
                          json::field("voice_id", &S::voice_id), json::fieldOr("live_voice_id", &S::live_voice_id),
                          json::field("session_id", &S::session_id)};
    }
};

} // namespace tessary
