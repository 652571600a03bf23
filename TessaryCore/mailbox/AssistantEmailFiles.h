#pragma once

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/mailbox/AssistantEmailRecords.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessary {

// The rules for an attachment's file: which download links are fetched, and how fetched bytes are
// staged for a preview under a name that cannot leave its folder.
namespace AssistantEmailFiles {

inline constexpr qint64 maxFileBytes = 32 * 1024 * 1024;
inline constexpr qint64 maxThumbnailBytes = 16384;
inline constexpr qint64 maxTextBytes = 1024 * 1024;
// The longest file name the system can write, in UTF-8 bytes.
inline constexpr qsizetype maxNameBytes = PrivateFiles::maxNameBytes;

// The last path component of a name; "Attachment" for one that would leave its folder or name no file.
QString safeFilename(QStringView name);
// A link fetched only when its scheme is exactly "https" as written, it has a host and no user name
// or password; else none.
std::optional<QUrl> validatedDownloadURL(const QString& text);
// The name a staged file gets: the safe name, an extension for a picture or PDF that has none,
// ".txt" after a text file's own, and cut to what the system can write, its extension kept.
QString stagedName(const AssistantEmailAttachment& attachment);
// Writes the bytes into a new private subfolder of `folder` (0700, the file 0600) and returns the
// file's path. Text that is over 1 MiB, not UTF-8 or holds NUL is refused (APIError invalidURL); a
// folder or file that cannot be written throws std::runtime_error.
QString saveTemporaryFile(const QByteArray& bytes, const AssistantEmailAttachment& attachment, const QString& folder);

} // namespace AssistantEmailFiles

} // namespace tessary
