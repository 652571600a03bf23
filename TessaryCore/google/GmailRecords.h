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

        TESSARY_JSON_FIELDS(Identity, name, email)
    };
    struct Attachment {
        struct Size {
            std::optional<qint64> size{};
            TESSARY_JSON_FIELDS(Size, size)
        };

        QString filename;
        QString type;
        std::optional<Size> body{};

        // "PDF · 12 KB · Opens in Gmail".
        QString metadata() const;

        TESSARY_JSON_FIELDS(Attachment, filename, type, body)
    };
    struct Provider {
        std::optional<std::vector<QString>> labelIds{};
        std::optional<QString> snippet{};
        TESSARY_JSON_FIELDS(Provider, labelIds, snippet)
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

    TESSARY_JSON_FIELDS(NativeGmailMessage, id, thread_id, subject, from, date, to, cc, body, next_offset, body_format,
                        identities, attachments, provider_result)
};

struct NativeGmailSearch {
    std::vector<NativeGmailMessage> messages;
    std::optional<QString> next_page_token{};
    bool partial = false;

    TESSARY_JSON_FIELDS(NativeGmailSearch, messages, next_page_token, partial)
};

struct NativeGmailThread {
    // A page of a conversation, bodies included.
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;

    std::vector<NativeGmailMessage> messages;
    qint64 total_messages = 0;
    std::optional<qint64> next_offset{};

    TESSARY_JSON_FIELDS(NativeGmailThread, messages, total_messages, next_offset)
};

// A byte count in decimal multiples ("12 KB", "1.5 MB", "512 bytes").
QString formatByteCount(qint64 bytes);

} // namespace tessary
