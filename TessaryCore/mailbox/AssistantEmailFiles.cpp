/*
 * Checks an attachment's link and bytes and places the bytes on disk for a preview.
 * saveTemporaryFile refuses bad text before it makes a folder, so a refusal leaves nothing behind,
 * and it names the file through stagedName, which cleans the given name, adds a missing extension
 * and shortens the result last. No state is kept between calls.
 */
#include "TessaryCore/mailbox/AssistantEmailFiles.h"

#include "TessaryCore/base/HTTPSLink.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFileName.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"
#include "TessaryCore/net/APIError.h"

#include <QDir>
#include <QStringConverter>
#include <QUuid>

#include <stdexcept>

namespace tessary::AssistantEmailFiles {

namespace {

QString pictureExtension(const std::optional<QString>& contentType)
{
    if (!contentType)
        return QStringLiteral("png");
    if (*contentType == u"image/jpeg")
        return QStringLiteral("jpg");
    // Takes the last part of the type, so "image/gif" gives "gif"; text with no part at all, such
    // as "/", falls back to "png".
    const QStringList parts = contentType->split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("png") : parts.last();
}

// Cuts the stem so that the whole name fits the system's limit; the extension stays.
QString fitted(const QString& name)
{
    if (name.toUtf8().size() <= maxNameBytes)
        return name;
    const QString extension = ConversationLibraryItem::extensionOf(name);
    const QString suffix = extension.isEmpty() ? QString() : name.right(extension.size() + 1);
    QString stem = name.left(name.size() - suffix.size());
    // The suffix, dot included, comes off the limit first: ".pdf" leaves maxNameBytes - 4 bytes.
    // The floor of 1 covers a suffix that fills the limit by itself, which the last loop then
    // cuts.
    const qsizetype room = std::max<qsizetype>(1, maxNameBytes - suffix.toUtf8().size());
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        // Sizes are UTF-8 bytes but chop removes UTF-16 units, so an emoji takes two; a high
        // surrogate left alone would not be a valid character.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    QString out = stem + suffix;
    // An extension too long to keep: the name is cut whole.
    while (out.toUtf8().size() > maxNameBytes) {
        out.chop(1);
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
    }
    return out.isEmpty() ? QStringLiteral("Attachment") : out;
}

} // namespace

QString safeFilename(QStringView name)
{
    return safeFileName(name, QStringLiteral("Attachment"));
}

std::optional<QUrl> validatedDownloadURL(const QString& text)
{
    // QUrl lowers the scheme's case: "HTTPS:" is not the scheme as written.
    if (!text.startsWith(u"https:"))
        return std::nullopt;
    return parsedHTTPS(text);
}

QString stagedName(const AssistantEmailAttachment& attachment)
{
    QString name = safeFilename(attachment.filename.value_or(QStringLiteral("Attachment")));
    if (ConversationLibraryItem::extensionOf(name).isEmpty()) {
        if (attachment.isPDF())
            name += QStringLiteral(".pdf");
        else if (attachment.isImage())
            name += u'.' + pictureExtension(attachment.content_type);
    }
    if (attachment.isText() && ConversationLibraryItem::extensionOf(name) != u"txt")
        name += QStringLiteral(".txt");
    return fitted(name);
}

QString saveTemporaryFile(const QByteArray& bytes, const AssistantEmailAttachment& attachment, const QString& folder)
{
    if (attachment.isText()) {
        if (bytes.size() > maxTextBytes || bytes.contains('\0'))
            throw APIError::invalidURL();
        // Stateless makes a sequence cut off at the end count as an error instead of being kept
        // for a next call. The decoded text serves this check alone; the raw bytes are written.
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(bytes);
        if (decoder.hasError())
            throw APIError::invalidURL();
        Q_UNUSED(decoded);
    }
    if (!PrivateFiles::makeFolder(folder))
        throw std::runtime_error("The staging folder could not be made.");
    // A fresh folder for each file lets two attachments of the same name be staged side by side,
    // both keeping that name.
    const QString own = QDir(folder).filePath(uuidUpper(QUuid::createUuid()));
    if (!PrivateFiles::makeFolder(own))
        throw std::runtime_error("The staging folder could not be made.");
    const QString path = QDir(own).filePath(stagedName(attachment));
    if (!PrivateFiles::write(path, bytes))
        throw std::runtime_error("The attachment could not be written.");
    return path;
}

} // namespace tessary::AssistantEmailFiles
