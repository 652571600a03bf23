#pragma once

#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/conversation/ConversationPage.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tessary {

// One file of a conversation's library: an upload of the user or a file of the assistant.
struct ConversationLibraryItem {
    ConversationFile file;
    bool isUpload = false;

    // "upload:" or "generated:" followed by the file's artifact id, else its URL.
    QString id() const;
    bool isImage() const { return isImageFilename(file.filename); }
    bool isPDF() const { return isPDFFilename(file.filename); }
    bool isText() const { return isTextFilename(file.filename); }
    // "Image", "PDF", "Text" or "File".
    QString typeLabel() const;

    // The lower-cased text after the last dot of a name's last path component; empty without a dot.
    static QString extensionOf(QStringView filename);
    // By extensionOf().
    static bool isImageFilename(QStringView filename);
    static bool isPDFFilename(QStringView filename);
    static bool isTextFilename(QStringView filename);
    // "Image", "PDF" or "Text" for a file of that kind, the first that holds; none for any other file.
    static std::optional<QString> kindLabel(bool image, bool pdf, bool text);

    static constexpr qsizetype snippetMaxBytes = 1024 * 1024;
    static constexpr qsizetype snippetCharacters = 600;

    // The first 600 user-perceived characters of a text file of at most 1 MiB of
    // valid UTF-8 without NUL, each bounded as outside text is (`boundedClusters`); nothing for
    // anything else. Empty bytes give "".
    static std::optional<QString> textSnippet(QByteArrayView bytes);

    // The page's files that are safe to open: message attachments (page order),
    // then earlier downloads, then uploads; the first of each identity.
    static std::vector<ConversationLibraryItem> collect(const ConversationPage& page);
};

} // namespace tessary
