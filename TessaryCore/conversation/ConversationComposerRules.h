#pragma once

#include "TessaryCore/dictation/ConversationDictation.h"
#include "TessaryCore/voice/MicrophoneNotice.h"

#include <QMimeType>
#include <QString>

#include <exception>
#include <optional>

namespace tessary {

// The limits of one chat message and of what it carries.
struct ConversationComposerLimits {
    // Message length, in UTF-16 code units.
    static constexpr qsizetype messageUnits = 4000;
    static constexpr int attachments = 4;
    // Largest encoded image or attached file; a file of exactly this size is accepted.
    static constexpr qint64 attachmentBytes = 3145728;
};

// What the composer shows and allows for a given draft and state.
struct ConversationComposerRules {
    static constexpr const char* lengthNotice =
        "Your message is longer than 4,000 characters. Shorten it before sending.";
    static constexpr const char* savedNotice = "A saved recording is ready to recover.";
    static constexpr const char* blockedNotice = MicrophoneNotice::dictation;

    // The draft to store when the text field writes `proposed` over `current`: cut to the limit
    // only when the draft was within it, never leaving half a surrogate pair behind.
    static QString limitedDraft(const QString& current, const QString& proposed);
    // Text after trimming, or attachments.
    static bool hasContent(const QString& draft, qsizetype attachmentCount);
    // The draft as sent: trimmed, or absent when nothing is left.
    static std::optional<QString> sentText(const QString& draft);
    // The one-line notice above the composer, first match wins.
    static std::optional<QString> notice(const QString& draft, ConversationDictation::State state);
};

// Why an image could not be prepared for a message.
class ConversationImagePreparationError : public std::exception {
public:
    enum class Kind { tooManyImages, unreadableImage, couldNotMeetSizeLimit };

    explicit ConversationImagePreparationError(Kind kind) : kind_(kind) { }
    Kind kind() const { return kind_; }
    // The sentence shown to the user.
    QString message() const;
    const char* what() const noexcept override;

    bool operator==(const ConversationImagePreparationError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

// Which files may join a message, and with which type.
struct ConversationAttachable {
    static constexpr const char* busyMessage = "Wait for the current attachments to finish preparing.";
    static constexpr const char* unsupportedMessage = "Choose an image, PDF, plain text, or CSV file.";

    // PDF, plain text (any text type), comma-separated text or an image.
    static bool isAttachable(const std::optional<QMimeType>& type);
    static bool isImage(const QMimeType& type);
    // "application/pdf", "text/csv" or "text/plain": the type a non-image file is sent with.
    static QString fileMimeType(const QMimeType& type);
};

} // namespace tessary
