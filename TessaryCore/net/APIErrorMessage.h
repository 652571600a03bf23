#pragma once

#include <QString>

#include <optional>

namespace tessary {

// The sentence a screen shows for a failed backend request.
struct APIErrorMessage {
    // A backend's sentence longer than this is cut, with an ellipsis.
    static constexpr qsizetype maxShownCharacters = 280;

    static QString text(const QString& description);
    // The sentence for a kept description; none while there is none.
    static std::optional<QString> text(const std::optional<QString>& description)
    {
        return description ? std::optional<QString>(text(*description)) : std::nullopt;
    }
    // The text as it is when short enough, else cut between characters with an ellipsis.
    static QString shortened(const QString& text);
};

} // namespace tessary
