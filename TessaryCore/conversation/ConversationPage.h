/*
 * Holds one page of history and the table that ties its members to their JSON keys.
 * ConversationLibraryItem::collect() reads the messages' attachments, earlierDownloads and uploads
 * from it and leaves the other lists alone.
 */
#pragma once

#include "TessaryCore/conversation/ConversationActivity.h"
#include "TessaryCore/conversation/ConversationBrowser.h"
#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/conversation/ConversationMessage.h"
#include "TessaryCore/conversation/ConversationSession.h"
#include "TessaryCore/conversation/ConversationVoiceTranscript.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One page of conversation history; messages newest first. An absent optional
// list says nothing about that kind of item, unlike an empty one.
struct ConversationPage {
    // A page of the conversation's own history.
    static constexpr qint64 maxAnswerBytes = 16 * 1024 * 1024;

    std::optional<std::vector<ConversationVoiceTranscript>> voiceCalls{};
    std::optional<std::vector<ConversationBrowser>> browsers{};
    std::optional<std::vector<QString>> itemOrder{};
    std::optional<std::vector<ConversationActivity>> activity{};
    std::optional<ConversationSession> session{};
    // The order matters to ConversationLibraryItem::collect(): when two messages attach the same
    // file, the newer message's copy is kept.
    std::vector<ConversationMessage> data;
    std::optional<QString> lastID{};
    bool hasMore = false;
    // The library marks these as uploads, so one that is also attached to a message is listed
    // twice.
    std::vector<ConversationFile> uploads;
    std::vector<ConversationFile> earlierDownloads;

    // Several keys differ from the member names, such as has_more for hasMore, so renaming a
    // member leaves the JSON as it is; a new member takes part only with an entry here.
    static constexpr auto jsonFields()
    {
        using S = ConversationPage;
        return std::tuple{
            json::field("voice_calls", &S::voiceCalls), json::field("browsers", &S::browsers),
            json::field("item_order", &S::itemOrder),   json::field("activity", &S::activity),
            json::field("session", &S::session),        json::field("data", &S::data),
            json::field("last_id", &S::lastID),         json::field("has_more", &S::hasMore),
            json::field("uploads", &S::uploads),        json::field("earlier_downloads", &S::earlierDownloads)};
    }
};

} // namespace tessary
