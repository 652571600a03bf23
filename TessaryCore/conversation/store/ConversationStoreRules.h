#pragma once

#include "TessaryCore/conversation/ConversationMessage.h"

#include <algorithm>
#include <cstddef>

namespace tessary::store {

// An assistant message that finished as the final answer of its turn.
inline bool isFinishedFinalAnswer(const ConversationMessage& message)
{
    return message.role == u"assistant" && message.status == u"completed" && message.phase == u"final_answer";
}

// Image, file and unavailable-attachment parts: what an echoed user message shows of a draft's pictures.
inline std::size_t attachmentPartCount(const ConversationMessage& message)
{
    return static_cast<std::size_t>(std::count_if(message.content.cbegin(), message.content.cend(),
                                                  [](const ConversationContent& part) { return part.isAttachment(); }));
}

} // namespace tessary::store
