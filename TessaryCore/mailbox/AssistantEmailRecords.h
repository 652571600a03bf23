#pragma once

#include "TessaryCore/contacts/ContactIdentity.h"
#include "TessaryCore/files/NativeEmailThumbnail.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One attachment of a message of the assistant's mailbox.
struct AssistantEmailAttachment {
    QString attachment_id;
    std::optional<QString> filename{};
    std::optional<QString> content_type{};
    std::optional<NativeEmailThumbnail> thumbnail{};
    std::optional<qint64> size{};

    bool operator==(const AssistantEmailAttachment&) const = default;

    // The file name, "Attachment" without one.
    QString name() const;
    // Decided by a known extension of the name first, by the content type only for others.
    bool isImage() const;
    bool isPDF() const;
    bool isText() const;
    // "Image", "PDF", "Text", else the extension in capitals or "File".
    QString typeLabel() const;
    // The type, then " · " and the size when it is known.
    QString metadata() const;

    TESSARY_JSON_FIELDS(AssistantEmailAttachment, attachment_id, filename, content_type, thumbnail, size)
};

struct AssistantEmailMessage {
    using Attachment = AssistantEmailAttachment;

    QString message_id;
    QString from;
    std::optional<std::vector<QString>> to{};
    std::optional<std::vector<QString>> cc{};
    std::optional<std::vector<QString>> bcc{};
    std::optional<QString> text{};
    std::optional<QString> stripped_text{};
    std::optional<QString> timestamp{};
    std::optional<std::vector<Attachment>> attachments{};

    bool operator==(const AssistantEmailMessage&) const = default;

    // What the body shows: `text` (even empty), else `stripped_text`, else "No text content.".
    QString bodyText() const;

    TESSARY_JSON_FIELDS(AssistantEmailMessage, message_id, from, to, cc, bcc, text, stripped_text, timestamp,
                        attachments)
};

struct AssistantEmailThread {
    QString thread_id;
    std::optional<QString> subject{};
    std::optional<std::vector<QString>> senders{};
    std::optional<QString> preview{};
    std::optional<QString> timestamp{};
    std::optional<qint64> message_count{};
    std::optional<std::vector<AssistantEmailMessage>> messages{};

    bool operator==(const AssistantEmailThread&) const = default;

    TESSARY_JSON_FIELDS(AssistantEmailThread, thread_id, subject, senders, preview, timestamp, message_count, messages)
};

// One page of the inbox.
struct AssistantEmailPage {
    std::vector<AssistantEmailThread> threads;
    std::optional<QString> next_page_token{};

    TESSARY_JSON_FIELDS(AssistantEmailPage, threads, next_page_token)
};

// Where an attachment's file can be fetched, without the session.
struct AssistantEmailDownload {
    QString download_url;
    TESSARY_JSON_FIELDS(AssistantEmailDownload, download_url)
};

// The assistant's username; `locked` once the mailbox made it and the address permanent.
struct AssistantUsername {
    std::optional<QString> username{};
    bool locked = false;
    std::optional<QString> email{};

    bool operator==(const AssistantUsername&) const = default;

    TESSARY_JSON_FIELDS(AssistantUsername, username, locked, email)
};

// How senders and dates of the mailbox read.
namespace AssistantEmailPresentation {
// The text between the last "<" and the last ">" when they come in that order; else the whole text trimmed.
QString address(const QString& sender);
// The sender without a trailing address in angle brackets and surrounding quotes and spaces; the
// text unchanged when that leaves nothing.
QString sender(const QString& sender);
// A matched contact's name for the sender's exact address, else sender().
QString identityLabel(const QString& sender, const std::vector<NativeContactIdentityResult>& identities);
std::optional<QDateTime> date(const std::optional<QString>& timestamp);
} // namespace AssistantEmailPresentation

} // namespace tessary
