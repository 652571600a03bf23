#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace tessary {

// The state of the assistant's own phone number and of texting on it.
struct AssistantNumber {
    bool available = false;
    QString status; // "connected", "provisioning_unknown", "disable_pending", "release_pending", …
    std::optional<QString> number{};
    std::optional<QString> smsReadiness{}; // the wire key is "sms_readiness"

    bool operator==(const AssistantNumber&) const = default;

    // Enabling may be offered: not while provisioning is unconfirmed or a release is pending.
    bool canEnable() const;
    // The number is on, or a disable is pending.
    bool shouldDisable() const;
    // "Texting ready", "Activation unconfirmed", "Number disabled", …
    QString statusLabel() const;

    static constexpr auto jsonFields()
    {
        using S = AssistantNumber;
        return std::tuple{json::field("available", &S::available), json::field("status", &S::status),
                          json::field("number", &S::number), json::field("sms_readiness", &S::smsReadiness)};
    }
};

// One text message. Identity: `message_id`.
struct AssistantSMSMessage {
    QString message_id;
    QString peer;
    QString direction; // "inbound" or "outbound"
    QString body;
    std::vector<QString> media_urls;
    QString status;
    bool unread = false;
    QString timestamp;

    bool operator==(const AssistantSMSMessage&) const = default;

    // "Sent", "Delivered", …, "Delivery unconfirmed", "Status unavailable".
    QString deliveryLabel() const;
    // The media address when it is https (as written) with a host and no user name or password.
    static std::optional<QUrl> attachmentURL(const QString& text);

    TESSARY_JSON_FIELDS(AssistantSMSMessage, message_id, peer, direction, body, media_urls, status, unread, timestamp)
};

// One conversation with one peer. Identity: `peer`.
struct NativeSMSThread {
    QString peer;
    QString timestamp;
    QString direction;
    QString preview;
    bool unread = false;

    bool operator==(const NativeSMSThread&) const = default;

    TESSARY_JSON_FIELDS(NativeSMSThread, peer, timestamp, direction, preview, unread)
};

struct NativeSMSThreadPage {
    std::vector<NativeSMSThread> threads;
    std::optional<QString> next_cursor{};

    TESSARY_JSON_FIELDS(NativeSMSThreadPage, threads, next_cursor)
};

struct NativeSMSMessagePage {
    std::vector<AssistantSMSMessage> messages;
    std::optional<QString> next_cursor{};

    TESSARY_JSON_FIELDS(NativeSMSMessagePage, messages, next_cursor)
};

} // namespace tessary
