#pragma once

#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/conversation/ConversationWords.h"
#include "TessaryCore/json/HeapOptional.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

namespace tessary {

// One part of a message's content.
struct ConversationContent {
    QString type;
    QString text;
    // Text parts, the usual kind, have none; out of line it costs them a pointer.
    HeapOptional<ConversationFile> file{};

    bool operator==(const ConversationContent&) const = default;

    // "image", "file" and "attachment_unavailable"; every other type is text.
    bool isAttachment() const { return type == u"image" || type == u"file" || type == u"attachment_unavailable"; }

    static constexpr auto jsonFields()
    {
        using S = ConversationContent;
        return std::tuple{json::fieldWith<ConversationWordCodec>("type", &S::type), json::field("text", &S::text),
                          json::field("file", &S::file)};
    }
};

} // namespace tessary
