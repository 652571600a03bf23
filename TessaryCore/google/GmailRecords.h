#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tessary {

// Gmail as the backend relays it: its own records in snake case, the provider's data inside
// a message in the provider's camel case.
struct NativeGmailMessage {
    // A message with its body, HTML included, as one answer.
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;

    struct Identity {
        QString name;
        QString email;

        // "Name <address>", or the address alone when the name is empty.
        QString display() const;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("name", &Identity::name), json::field("email", &Identity::email)};
        }
    };
    struct Attachment {
        struct Size {
            std::optional<qint64> size{};
            static constexpr auto jsonFields() { return std::tuple{json::field("size", &Size::size)}; }
        };

        QString filename;
        QString type;
        std::optional<Size> body{};

        // "PDF · 12 KB · Opens in Gmail".
        QString metadata() const;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("filename", &Attachment::filename), json::field("type", &Attachment::type),
                              json::field("body", &Attachment::body)};
        }
    };
    struct Provider {
        std::optional<std::vector<QString>> labelIds{};
        std::optional<QString> snippet{};
        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("labelIds", &Provider::labelIds), json::field("snippet", &Provider::snippet)};
        }
    };

    QString id;
    std::optional<QString> thread_id{};
    std::optional<QString> subject{};
    std::optional<QString> from{};
    std::optional<QString> date{};
    std::optional<QString> to{};
    std::optional<QString> cc{};
    std::optional<QString> body{};
    // Present when the body was cut: where the rest continues.
    std::optional<qint64> next_offset{};
    // "html" for HTML; anything else is plain text.
    std::optional<QString> body_format{};
    std::optional<std::map<QString, std::vector<Identity>>> identities{};
    std::optional<std::vector<Attachment>> attachments{};
    std::optional<Provider> provider_result{};

    static constexpr auto jsonFields()
    {
        using S = NativeGmailMessage;
        return std::tuple{json::field("id", &S::id),
                          json::field("thread_id", &S::thread_id),
                          json::field("subject", &S::subject),
                          json::field("from", &S::from),
                          json::field("date", &S::date),
                          json::field("to", &S::to),
                          json::field("cc", &S::cc),
                          json::field("body", &S::body),
                          json::field("next_offset", &S::next_offset),
                          json::field("body_format", &S::body_format),
                          json::field("identities", &S::identities),
                          json::field("attachments", &S::attachments),
                          json::field("provider_result", &S::provider_result)};
    }
};

struct NativeGmailSearch {
    std::vector<NativeGmailMessage> messages;
    std::optional<QString> next_page_token{};
    bool partial = false;

    static constexpr auto jsonFields()
    {
        using S = NativeGmailSearch;
        return std::tuple{json::field("messages", &S::messages), json::field("next_page_token", &S::next_page_token),
                          json::field("partial", &S::partial)};
    }
};

struct NativeGmailThread {
    // A page of a conversation, bodies included.
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;

    std::vector<NativeGmailMessage> messages;
    qint64 total_messages = 0;
    std::optional<qint64> next_offset{};

    static constexpr auto jsonFields()
    {
        using S = NativeGmailThread;
        return std::tuple{json::field("messages", &S::messages), json::field("total_messages", &S::total_messages),
                          json::field("next_offset", &S::next_offset)};
    }
};

// A byte count in decimal multiples ("12 KB", "1.5 MB", "512 bytes").
QString formatByteCount(qint64 bytes);

} // namespace tessary
