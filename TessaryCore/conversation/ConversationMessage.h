#pragma once

#include "TessaryCore/conversation/ConversationContent.h"
#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/conversation/ConversationPreparedImage.h"
#include "TessaryCore/conversation/ConversationSelectedContext.h"
#include "TessaryCore/conversation/ConversationWords.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/HeapOptional.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary {

// Local delivery state of a message; no wire form. Decoded messages are canonical;
// the other states belong to the store's own drafts.
enum class ConversationDeliveryState { canonical, sending, accepted, uncertain };

// One message of the timeline.
struct ConversationMessage {
    std::optional<QString> createdAt{};
    QString id;
    std::optional<QUuid> clientTurnID{};
    std::optional<QString> turnID{};
    QString role;
    std::optional<QString> status{};
    std::optional<QString> phase{};
    std::vector<ConversationContent> content;
    std::vector<ConversationFile> attachments;
    // Local fields: never written, and decoding leaves them at these values.
    ConversationDeliveryState delivery = ConversationDeliveryState::canonical;
    std::vector<ConversationPreparedImage> localAttachments{};
    // Only drafts carry a hand-off, so it lives out of line.
    HeapOptional<QuibbHandoff> localContext{};
    std::optional<ConversationSelectedContext> context{};
    bool fromPublication = false;

    bool operator==(const ConversationMessage&) const = default;

    // The upper-case client turn id when present, else `id`, so a draft and the
    // backend's copy of it share one identity on screen.
    QString displayID() const;
    // The chip from the backend, else the chip of the local hand-off.
    std::optional<ConversationSelectedContext> attachedContext() const;
    // A draft with its own images drops the attachment parts of its content.
    std::vector<ConversationContent> displayContent() const;
    // Non-blank text parts without files, joined with a blank line.
    QString copyableText() const;
    // `createdAt` read as an internet date-time, with or without fractional seconds.
    std::optional<QDateTime> timestamp() const;

    static constexpr auto jsonFields()
    {
        using S = ConversationMessage;
        return std::tuple{json::field("created_at", &S::createdAt),
                          json::field("id", &S::id),
                          json::fieldWith<ConversationWordCodec>("role", &S::role),
                          json::fieldWith<ConversationWordCodec>("status", &S::status),
                          json::fieldWith<ConversationWordCodec>("phase", &S::phase),
                          json::field("content", &S::content),
                          json::field("attachments", &S::attachments),
                          json::field("context", &S::context),
                          json::field("client_turn_id", &S::clientTurnID),
                          json::field("turn_id", &S::turnID)};
    }
};

} // namespace tessary
