#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tessary {

// One voice the assistant can speak with, for live talk or for calls it places.
struct AssistantVoice {
    QString id;
    QString name;
    std::optional<QString> accent;
    std::optional<QString> gender;
    std::optional<QString> preview_audio_url;
    bool recommended = false;
    // On a call voice: the live voice that sounds the same.
    std::optional<QString> live_voice_id;

    bool operator==(const AssistantVoice&) const = default;

    TESSARY_JSON_FIELDS(AssistantVoice, id, name, accent, gender, preview_audio_url, recommended, live_voice_id)
};

// The body of both voice lists.
struct AssistantVoicesResponse {
    std::vector<AssistantVoice> voices;

    TESSARY_JSON_FIELDS(AssistantVoicesResponse, voices)
};

namespace AssistantVoiceRules {

// The live voices whose call voice of the same sound is "openai-" and the capitalized live id.
const QStringList& knownLiveVoices();

// Each word's first letter upper case, its other letters lower case; words are runs of letters,
// marks and digits.
QString capitalizedWords(const QString& text);

// The live voice when the call voice is its "openai-" twin, else none.
std::optional<QString> sharedVoiceID(const QString& voiceID, const QString& liveVoiceID);

// The name a list gives the id, else the id without provider prefixes, capitalized.
QString voiceName(const QString& id, const std::vector<AssistantVoice>& list);

} // namespace AssistantVoiceRules

namespace AssistantColours {

// The colour names offered for the assistant, in order.
const QStringList& names();

} // namespace AssistantColours

namespace AssistantNameRule {

constexpr qsizetype maximumCharacters = 40;

// Trimmed of white space and line breaks, 1 to 40 user-perceived characters, and only letters
// (L, M), decimal digits (Nd), space, straight apostrophe, hyphen-minus and full stop.
bool isValid(QStringView name);

} // namespace AssistantNameRule

} // namespace tessary
