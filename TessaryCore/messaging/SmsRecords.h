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

    static constexpr auto jsonFields()
    {
        using S = AssistantSMSMessage;
        return std::tuple{json::field("message_id", &S::message_id), json::field("peer", &S::peer),
                          json::field("direction", &S::direction),   json::field("body", &S::body),
                          json::field("media_urls", &S::media_urls), json::field("status", &S::status),
                          json::field("unread", &S::unread),         json::field("timestamp", &S::timestamp)};
    }
};

// One conversation with one peer. Identity: `peer`.
struct NativeSMSThread {
    QString peer;
    QString timestamp;
    QString direction;
    QString preview;
    bool unread = false;

    bool operator==(const NativeSMSThread&) const = default;

    static constexpr auto jsonFields()
    {
        using S = NativeSMSThread;
        return std::tuple{json::field("peer", &S::peer), json::field("timestamp", &S::timestamp),
                          json::field("direction", &S::direction), json::field("preview", &S::preview),
                          json::field("unread", &S::unread)};
    }
};

struct NativeSMSThreadPage {
    std::vector<NativeSMSThread> threads;
    std::optional<QString> next_cursor{};

    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("threads", &NativeSMSThreadPage::threads),
                          json::field("next_cursor", &NativeSMSThreadPage::next_cursor)};
    }
};

struct NativeSMSMessagePage {
    std::vector<AssistantSMSMessage> messages;
    std::optional<QString> next_cursor{};

    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("messages", &NativeSMSMessagePage::messages),
                          json::field("next_cursor", &NativeSMSMessagePage::next_cursor)};
    }
};

} // namespace tessary
