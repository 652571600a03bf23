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

    static constexpr auto jsonFields()
    {
        using S = DictationResult;
        return std::tuple{json::field("id", &S::id), json::field("status", &S::status), json::field("text", &S::text),
                          json::field("error", &S::error), json::field("retry_after_seconds", &S::retry_after_seconds)};
    }
};

} // namespace tessary
