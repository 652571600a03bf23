/*
 * Derives a file's list identity, kind, reference and state from the fields the backend sent. What
 * the thumbnail says takes precedence over guesses from the file name, and nothing derived is
 * stored, so the answers follow the fields.
 */
#include "TessaryCore/files/NativeRetainedFile.h"

#include "TessaryCore/base/SafeFileName.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"

namespace tessary {

// A file without a session gives ":f2", which keeps it apart from "s1:f2" with the same id.
QString NativeRetainedFile::key() const
{
    return session_id.value_or(QString()) + u':' + id;
}

QString NativeRetainedFile::kind() const
{
    if (thumbnail && thumbnail->type == u"image")
        return QStringLiteral("image");
    if (thumbnail && thumbnail->type == u"text")
        return QStringLiteral("text");
    // For other thumbnail types the backend's own word is passed on unchanged, so callers must
    // cope with kinds not listed here. The file name is consulted only when this is absent too.
    if (thumbnail && thumbnail->kind)
        return *thumbnail->kind;
    if (ConversationLibraryItem::isImageFilename(filename))
        return QStringLiteral("image");
    if (ConversationLibraryItem::isPDFFilename(filename))
        return QStringLiteral("pdf");
    if (ConversationLibraryItem::isTextFilename(filename))
        return QStringLiteral("text");
    return QStringLiteral("file");
}

QString NativeRetainedFile::thumbnailKind() const
{
    if (thumbnail && thumbnail->type == u"text")
        return QStringLiteral("text");
    if (thumbnail && thumbnail->type == u"image")
        return QStringLiteral("image");
    return kind();
}

QuibbFileReference NativeRetainedFile::reference() const
{
    // A file with a UUID of its own is found without its chat session.
    return QuibbFileReference{id, parseUuid(id) ? QString() : session_id.value_or(QString())};
}

QString NativeRetainedFile::safeFilename(QStringView name)
{
    return safeFileName(name);
}

NativeRetainedFile::State NativeRetainedFile::state() const
{
    if (!status || *status == u"ready")
        return State::ready;
    // Every status other than "ready" and "saving" counts as deleting, unknown words and different
    // casing included, so an unfamiliar status never makes a file ready.
    return *status == u"saving" ? State::saving : State::deleting;
}

} // namespace tessary
