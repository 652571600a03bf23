#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// The title and subtitle sent with a turn; only ever encoded.
struct ConversationContextDisplay {
    QString title;
    std::optional<QString> subtitle{};

    TESSARY_JSON_FIELDS(ConversationContextDisplay, title, subtitle)
};

} // namespace tessary
