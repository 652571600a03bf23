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

    // By the lower-cased extension of the name's last path component.
    static bool isImageFilename(QStringView filename);
    static bool isPDFFilename(QStringView filename);
    static bool isTextFilename(QStringView filename);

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
