#pragma once

#include "TessaryCore/files/NativeRetainedFile.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace tessary {

// What the file library shows and asks for.
struct NativeFilesRules {
    static constexpr int searchDelayMs = 250;
    static constexpr qint64 textThumbnailCap = 16384;
    static constexpr qint64 thumbnailCap = 4194304;

    // The type filters, in order: "All", "Documents", "Images", "Other".
    static const QStringList& filters();
    // The list request's "kind" for a filter label; empty for "All" and anything unknown.
    static QString selectedKind(const QString& filter);
    // The key the list task runs under: token, revision, search and filter joined by ":".
    static QString taskKey(const std::optional<QString>& token, qint64 revision, const QString& query,
                           const QString& filter);
    // The second line of a tile: the state of an unfinished file, else the extension and the origin.
    static QString subtitle(const NativeRetainedFile& file, const QString& assistantName);
    // Where a file came from, as the file's detail says it.
    static QString origin(const NativeRetainedFile& file, const QString& assistantName);
    // Appends the page's files whose id is not already listed, in the page's order.
    static void appendNew(std::vector<NativeRetainedFile>& files, QSet<QString>& ids,
                          const std::vector<NativeRetainedFile>& page);

    // Bytes a thumbnail may have.
    static qint64 thumbnailCapFor(const NativeRetainedFile& file);
    // A text thumbnail is fetched only from the API's own thumbnail paths.
    static bool isTextThumbnailURL(const QUrl& url, const QUrl& baseURL);
    // Same scheme, host and port (two missing ports are equal), and no user or password.
    static bool isOnOrigin(const QUrl& url, const QUrl& baseURL);
};

} // namespace tessary
