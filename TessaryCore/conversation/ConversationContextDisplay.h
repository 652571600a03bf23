#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// The title and subtitle sent with a turn; only ever encoded.
struct ConversationContextDisplay {
    QString title;
    std::optional<QString> subtitle{};

    static constexpr auto jsonFields()
    {
        using S = ConversationContextDisplay;
        return std::tuple{json::field("title", &S::title), json::field("subtitle", &S::subtitle)};
    }
};

} // namespace tessary
