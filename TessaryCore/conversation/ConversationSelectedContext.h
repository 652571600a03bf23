#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// The chip of a hand-off or of a sent message's context.
struct ConversationSelectedContext {
    QString connectorID;
    QString title;
    std::optional<QString> subtitle{};

    bool operator==(const ConversationSelectedContext&) const = default;

    static constexpr auto jsonFields()
    {
        using S = ConversationSelectedContext;
        return std::tuple{json::field("connector_id", &S::connectorID), json::field("title", &S::title),
                          json::field("subtitle", &S::subtitle)};
    }
};

} // namespace tessary
