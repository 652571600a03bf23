#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// The transcript of one voice call held inside the conversation.
struct ConversationVoiceTranscript {
    // One utterance.
    struct Part {
        QString speaker;
        QString text;

        bool operator==(const Part&) const = default;

        TESSARY_JSON_FIELDS(Part, speaker, text)
    };

    QString id;
    std::optional<QString> afterMessageID{};
    QString startedAt; // kept as text, not parsed here
    std::optional<QString> endedAt{};
    std::vector<Part> transcript;

    bool operator==(const ConversationVoiceTranscript&) const = default;

    static constexpr auto jsonFields()
    {
        using S = ConversationVoiceTranscript;
        return std::tuple{json::field("id", &S::id), json::field("after_message_id", &S::afterMessageID),
                          json::field("started_at", &S::startedAt), json::field("ended_at", &S::endedAt),
                          json::field("transcript", &S::transcript)};
    }
};

} // namespace tessary
