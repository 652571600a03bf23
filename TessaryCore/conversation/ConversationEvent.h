/*
 * Gathers whatever one stream push may carry into a single flat struct. Everything except the type
 * is optional, so a reader has to test a member before using it. The field table ties JSON keys to
 * members, and nested records such as ConversationBrowser and ConversationActivity bring tables of
 * their own.
 */
#pragma once

#include "TessaryCore/conversation/ConversationActivity.h"
#include "TessaryCore/conversation/ConversationBrowser.h"
#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/conversation/ConversationMessage.h"
#include "TessaryCore/conversation/ConversationRequest.h"
#include "TessaryCore/conversation/ConversationSession.h"
#include "TessaryCore/conversation/ConversationVoiceSharedItem.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One push of the conversation event stream. Only decoded; `type` says what
// happened and is interpreted by the conversation store, not here.
struct ConversationEvent {
    // A struct of its own because the status sits inside a nested object, not directly in the
    // event.
    struct Environment {
        QString status;

        TESSARY_JSON_FIELDS(Environment, status)
    };

    QString type;
    std::optional<Environment> environment;
    std::optional<ConversationRequest> latestRequest;
    std::optional<ConversationBrowser> browser;
    // Being optional keeps index 0 distinct from no index at all.
    std::optional<qint64> outputIndex;
    std::optional<ConversationActivity> activity;
    std::optional<ConversationMessage> message;
    // An absent list and an empty one are different values, so check presence before size.
    std::optional<std::vector<ConversationMessage>> messages;
    std::optional<std::vector<ConversationMessage>> messageUpdates;
    std::optional<ConversationSession> session;
    std::optional<QString> turnID;
    std::optional<std::vector<ConversationFile>> attachments;
    std::optional<std::vector<ConversationVoiceSharedItem>> sharedItems;
    std::optional<QString> voiceID;
    // Testing the optional itself asks only whether a value is present: one holding false still
    // counts as true in a condition, so read the contained value.
    std::optional<bool> ended;
    std::optional<QString> error;

    static constexpr auto jsonFields()
    {
        using S = ConversationEvent;
        // The strings are the keys in the JSON and the pointers say where each value goes.
        // Renaming a member leaves the format alone, while changing a string does not; a new
        // member needs an entry here to be decoded.
        return std::tuple{json::field("type", &S::type),
                          json::field("environment", &S::environment),
                          json::field("latest_request", &S::latestRequest),
                          json::field("browser", &S::browser),
                          json::field("output_index", &S::outputIndex),
                          json::field("activity", &S::activity),
                          json::field("message", &S::message),
                          json::field("messages", &S::messages),
                          json::field("message_updates", &S::messageUpdates),
                          json::field("session", &S::session),
                          json::field("turn_id", &S::turnID),
                          json::field("attachments", &S::attachments),
                          json::field("shared_items", &S::sharedItems),
                          json::field("voice_id", &S::voiceID),
                          json::field("ended", &S::ended),
                          json::field("error", &S::error)};
    }
};

} // namespace tessary
