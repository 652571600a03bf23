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

    TESSARY_JSON_FIELDS(ConversationChat, id, title, session_id, is_main)
};

} // namespace tessary
