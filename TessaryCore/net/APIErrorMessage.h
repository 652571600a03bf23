#pragma once

#include <QString>

#include <optional>

namespace tessary {

// The sentence a screen shows for a failed backend request.
struct APIErrorMessage {
    static QString text(const QString& description);
    // The sentence for a kept description; none while there is none.
    static std::optional<QString> text(const std::optional<QString>& description)
    {
        return description ? std::optional<QString>(text(*description)) : std::nullopt;
    }
};

} // namespace tessary
