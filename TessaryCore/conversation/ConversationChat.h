#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace tessary {

// One entry of the list of chats: the main chat or a side chat.
struct ConversationChat {
    QUuid id;
    QString title;
    std::optional<QString> session_id{};
    bool is_main = false;

    bool operator==(const ConversationChat&) const = default;

    static constexpr auto jsonFields()
    {
        using S = ConversationChat;
        return std::tuple{json::field("id", &S::id), json::field("title", &S::title),
                          json::field("session_id", &S::session_id), json::field("is_main", &S::is_main)};
    }
};

} // namespace tessary
