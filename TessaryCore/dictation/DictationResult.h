#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// The state of one server-side dictation job as the backend reports it on each poll.
// Nothing is normalised: status and error hold exactly the received strings.
struct DictationResult {
    QString id;
    QString status; // "processing", "completed", "failed", or anything the backend adds
    std::optional<QString> text{};
    std::optional<QString> error{}; // e.g. "no_speech"
    std::optional<qint64> retry_after_seconds{};

    bool operator==(const DictationResult&) const = default;

    TESSARY_JSON_FIELDS(DictationResult, id, status, text, error, retry_after_seconds)
};

} // namespace tessary
