#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/conversation/ConversationPreparedImage.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <vector>

namespace tessary {

// Why a share can't go: each case has the sentence the sheet shows.
class ShareError : public std::exception {
public:
    enum class Kind { unsupported, tooLarge, signIn, accountChanged, failed, newChatUnconfirmed };

    explicit ShareError(Kind kind) : kind_(kind) { }
    Kind kind() const { return kind_; }
    QString text() const { return text(kind_); }
    static QString text(Kind kind);
    const char* what() const noexcept override { return "share error"; }
    bool operator==(const ShareError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

// The loading was cancelled before the next item.
class ShareCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// One thing handed to the share, as the desktop or the command line gives it: the types it is
// offered as, in order, and what it holds.
struct ShareAttachment {
    QStringList types; // MIME type names, first registered first
    QString file; // a file to read, for the image and PDF types and for a plain-text type without `text`
    std::optional<QString> url; // a link, for the URL type ("text/uri-list")
    std::optional<QString> text; // plain text, for "text/plain"

    // A file offers its type; a plain-text file offers its text, any other file its address too.
    static ShareAttachment ofFile(const QString& path);
    static ShareAttachment ofURL(const QString& url);
    static ShareAttachment ofText(const QString& text);
};

// What a share sends: one message text and up to four files, photos prepared for the chat and PDFs as they are.
struct ShareContent {
    static constexpr int mostAttachments = 16;
    static constexpr int mostFiles = 4;
    static constexpr qint64 largestPdf = 3'145'728;
    static constexpr qsizetype longestText = 4000; // UTF-16 units
    // A text file read at most: any longer could make a message of `longestText` only by white space.
    static constexpr qint64 largestTextFile = 64 * 1024;

    QString text;
    std::vector<ConversationPreparedImage> files;

    bool operator==(const ShareContent&) const = default;

    // Reads the attachments one after another; the first failure ends it and nothing partial is
    // returned. Throws ShareError, ShareCancelled (checked before each attachment), the image
    // preparer's error, or std::runtime_error for a file that couldn't be staged.
    static QCoro::Task<ShareContent> load(std::vector<ShareAttachment> attachments, CancellationToken cancel = {});

    // The user's message, trimmed, then the shared text; empty ones left out, the rest a blank line apart.
    static QString message(const QString& instruction, const QString& text);
    // The sentence for any failure of a load or a send.
    static QString describe(const std::exception& error);
};

} // namespace tessary
