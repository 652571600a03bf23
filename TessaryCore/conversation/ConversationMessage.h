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

// Which version of a message a store holds. A store gives every message it takes in or changes a
// new one, so a list model finds what changed by comparing two numbers per row. It is no part of
// the message's value: messages compare equal whatever their revisions, and it is never written.
struct ConversationRevision {
    quint64 value = 0; // 0: never given, so never taken as unchanged

    // A revision no message of this process had before.
    static ConversationRevision next();
    friend constexpr bool operator==(ConversationRevision, ConversationRevision) { return true; }
};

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
    bool fromPublication = false;
    std::vector<ConversationPreparedImage> localAttachments{};
    // Only drafts carry a hand-off and few messages a chip, so both live out of line.
    HeapOptional<QuibbHandoff> localContext{};
    HeapOptional<ConversationSelectedContext> context{};
    ConversationRevision revision{};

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
