/*
 * Holds the assistant's chosen name, colour and voices, with defaults that make a usable persona
 * before anything is loaded. The colour is kept as a name for JSON and turned into a drawable
 * colour by tint.
 */
#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QColor>
#include <QString>

#include <optional>

namespace tessary {

// The assistant persona: display name, colour and voices.
struct AssistantPreferences {
    QString name = QStringLiteral("Quibb");
    QString color = QStringLiteral("green");
    // This default and live_voice_id form a matching pair: "cedar" capitalized after "openai-"
    // gives "openai-Cedar", which sharedVoiceID accepts.
    QString voice_id = QStringLiteral("openai-Cedar");
    QString live_voice_id = QStringLiteral("cedar");
    std::optional<QString> session_id;

    bool operator==(const AssistantPreferences&) const = default;

    // The display colour of the colour name; unknown names get the default green.
    QColor tint() const
    {
        // The match is exact and case-sensitive, so "Blue" falls through to green.
        if (color == QLatin1String("blue"))
            return QColor(0x80, 0xBF, 0xFF);
        if (color == QLatin1String("lavender"))
            return QColor(0xBC, 0xA2, 0xF5);
        if (color == QLatin1String("rose"))
            return QColor(0xF5, 0xA7, 0xBE);
        if (color == QLatin1String("amber"))
            return QColor(0xF5, 0xCA, 0x71);
        return QColor(0x75, 0xF0, 0x6F);
    }

    static constexpr auto jsonFields()
    {
        using S = AssistantPreferences;
        return std::tuple{json::field("name", &S::name), json::field("color", &S::color),
                          json::field("voice_id", &S::voice_id), json::fieldOr("live_voice_id", &S::live_voice_id),
                          json::field("session_id", &S::session_id)};
    }
};

} // namespace tessary
