#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

namespace tessary {

// The few words that every message repeats (roles, statuses, the final-answer phase,
// content types): decoded to one shared copy each, so a long chat does not hold
// thousands of copies of "assistant". Any other text decodes as usual.
struct ConversationWordCodec {
    static QString decode(const QJsonValue& value, const json::Path& path);
    static QJsonValue encode(const QString& value) { return value; }
};

} // namespace tessary
