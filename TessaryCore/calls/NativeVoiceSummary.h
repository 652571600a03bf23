#pragma once

#include "TessaryCore/conversation/ConversationVoiceSharedItem.h"
#include "TessaryCore/conversation/ConversationVoiceTranscript.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// A saved voice conversation with the assistant, in summary form. Times stay text until a
// date is needed. The JSON keys are the field names.
struct NativeVoiceSummary {
    QString id;
    QString started_at;
    std::optional<QString> ended_at{}; // absent while the conversation still runs
    std::optional<QString> preview{};
    std::optional<double> duration_seconds{};

    bool operator==(const NativeVoiceSummary&) const = default;

    TESSARY_JSON_FIELDS(NativeVoiceSummary, id, started_at, ended_at, preview, duration_seconds)
};

// One page of saved voice conversations; no cursor on the last page.
struct NativeVoiceSummaryPage {
    std::vector<NativeVoiceSummary> calls;
    std::optional<QString> next_cursor{};

    bool operator==(const NativeVoiceSummaryPage&) const = default;

    TESSARY_JSON_FIELDS(NativeVoiceSummaryPage, calls, next_cursor)
};

// One saved voice conversation in full.
struct NativeVoiceDetail {
    QString id;
    QString started_at;
    std::optional<QString> ended_at{};
    std::vector<ConversationVoiceTranscript::Part> transcript;
    std::optional<std::vector<ConversationVoiceSharedItem>> shared_items{};

    bool operator==(const NativeVoiceDetail&) const = default;

    TESSARY_JSON_FIELDS(NativeVoiceDetail, id, started_at, ended_at, transcript, shared_items)
};

} // namespace tessary
