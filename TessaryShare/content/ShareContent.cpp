/*
 * Turns a list of attachments into what one chat turn can hold: a single message text and a few
 * prepared files. The load takes the attachments in order and sorts each into picture, PDF, link,
 * given text or text file, and the first one that fits none of these ends it with an exception.
 * Pictures and PDFs are copied into a private folder first and read from there, while text files
 * are read in place under stricter rules about where they lie and what they contain. The sentences
 * for failures are kept here too, for the load as well as for sending.
 */
#include "TessaryShare/content/ShareContent.h"

#include "Tessary/platform/media/ConversationImagePreparer.h"
#include "Tessary/platform/media/DecodingService.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/conversation/ConversationComposerRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

#include <stdexcept>
#include <variant>

namespace tessary {

namespace {

using Kind = ShareError::Kind;

enum class FileKind { image, pdf };

// The first type that is a picture or a PDF decides, and other types are passed over: for
// "application/zip" followed by "application/pdf" the result is pdf. Nothing found means the
// attachment is a link, a text or unsupported.
std::optional<FileKind> fileKind(const QStringList& types)
{
    const QMimeDatabase db;
    for (const QString& name : types) {
        const QMimeType type = db.mimeTypeForName(name);
        if (!type.isValid())
            continue; // a name the database doesn't know is no type at all
        if (ConversationAttachable::isImage(type))
            return FileKind::image;
        if (type.inherits(QStringLiteral("application/pdf")))
            return FileKind::pdf;
    }
    return std::nullopt;
}

// Inheritance counts, so "text/csv" or "text/html" is plain text here as well.
bool offersPlainText(const QStringList& types)
{
    const QMimeDatabase db;
    for (const QString& name : types)
        if (db.mimeTypeForName(name).inherits(QStringLiteral("text/plain")))
            return true;
    return false;
}

// Whether `path` (links resolved) lies in the kernel's own file systems, whose files are the system's
// state (a program's environment, devices), never a text of the user's.
bool isSystemPath(const QString& path)
{
    // The slash in the prefix keeps a folder like "/devices" from matching "/dev"; the root itself
    // is matched by equality.
    for (const QLatin1StringView root :
         {QLatin1StringView("/proc"), QLatin1StringView("/sys"), QLatin1StringView("/dev")})
        if (path == root || path.startsWith(root + u'/'))
            return true;
    return false;
}

// A text file's text, as UTF-8: a file that can't be read, lies in /proc, /sys or /dev, holds a NUL or
// isn't UTF-8 is no text.
QString readText(const QString& path)
{
    // The file the path names, links followed; a pipe or device is never waited on.
    const QString file = QFileInfo(path).canonicalFilePath();
    // Tested on the resolved path, so a link in the home folder that points into /proc is refused
    // too.
    if (isSystemPath(file))
        throw ShareError(Kind::unsupported);
    const auto read = PrivateFiles::readRegular(file, ShareContent::largestTextFile);
    if (const auto* refusal = std::get_if<PrivateFiles::ReadRefusal>(&read))
        throw ShareError(*refusal == PrivateFiles::ReadRefusal::tooLarge ? Kind::tooLarge : Kind::unsupported);
    const QByteArray& bytes = std::get<QByteArray>(read);
    // A NUL is valid UTF-8, so the decoder below wouldn't object to it.
    if (bytes.contains('\0'))
        throw ShareError(Kind::unsupported);
    // Stateless, so a character cut off at the end of the file is an error, not held back for a
    // next chunk that won't come.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ShareError(Kind::unsupported);
    return text;
}

// A fresh folder of its own for one file, removed whatever happens to the file.
class Staging {
public:
    Staging() : path_(PrivateFiles::newTemporaryFolder(QString()))
    {
        // Throwing here skips the destructor, and there is no folder to remove yet.
        if (path_.isEmpty())
            throw std::runtime_error("The shared file couldn\u2019t be copied.");
    }
    ~Staging() { PrivateFiles::removeFolder(path_); }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    // The file copied in under its own name.
    QString take(const QString& source) const
    {
        // The name matters beyond the folder: readPdf puts the copy's file name into the prepared
        // file.
        const QString copy = QDir(path_).filePath(QFileInfo(source).fileName());
        if (!PrivateFiles::copy(source, copy))
            throw std::runtime_error("The shared file couldn\u2019t be copied.");
        return copy;
    }

private:
    QString path_;
};

ConversationPreparedImage readPdf(const QString& copy)
{
    const QFileInfo info(copy);
    if (info.size() > ShareContent::largestPdf)
        throw ShareError(Kind::tooLarge);
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The shared file couldn\u2019t be read.");
    // One byte more than allowed is asked for, so a file that grew after the size test shows
    // itself: 3,145,728 bytes pass, 3,145,729 are refused.
    const QByteArray bytes = file.read(ShareContent::largestPdf + 1);
    if (bytes.size() > ShareContent::largestPdf)
        throw ShareError(Kind::tooLarge);
    // The type offered for a file may rest on its name alone, so the content has to begin like a
    // PDF.
    if (!bytes.startsWith("%PDF-"))
        throw ShareError(Kind::unsupported);
    return ConversationPreparedImage{QUuid::createUuid(), bytes, QStringLiteral("application/pdf"),
                                     info.fileName(),     0,     0};
}

QCoro::Task<ConversationPreparedImage> loadFile(const ShareAttachment& attachment, FileKind kind)
{
    const QFileInfo source(attachment.file);
    // Folders and missing files end here.
    if (!source.isFile())
        throw ShareError(Kind::unsupported);
    // What could never pass is refused before it is copied.
    if (kind == FileKind::pdf && source.size() > ShareContent::largestPdf)
        throw ShareError(Kind::tooLarge);
    if (kind == FileKind::image && source.size() > PictureBudget::of(PicturePurpose::composer).maxFileBytes)
        throw ConversationImagePreparationError(ConversationImagePreparationError::Kind::unreadableImage);
    // Lives in the coroutine's frame, so the folder lasts until the preparer awaited below is done
    // with the copy, and goes on failure as well.
    const Staging staging;
    const QString copy = staging.take(attachment.file);
    if (kind == FileKind::pdf)
        co_return readPdf(copy);
    // Decoded and encoded on the decoding service's workers, never on the window's thread.
    auto preparing = ConversationImagePreparer::prepareFile(copy);
    co_return co_await std::move(preparing);
}

} // namespace

QString ShareError::text(Kind kind)
{
    switch (kind) {
    case Kind::unsupported: return QStringLiteral("Share a link, text, photo, or PDF.");
    case Kind::tooLarge:
        return QStringLiteral("Choose up to four files, with PDFs under 3 MB and messages under 4,000 characters.");
    case Kind::signIn: return QStringLiteral("Open Quibb to sign in, then share again.");
    case Kind::accountChanged: return QStringLiteral("Your account changed. Close this sheet and share again.");
    case Kind::failed: return QStringLiteral("Couldn\u2019t send. Try again.");
    case Kind::newChatUnconfirmed:
        return QStringLiteral("Couldn\u2019t confirm the new chat. Choose a chat to try again.");
    }
    // Reached only by a value outside the enumeration; each named kind returns above.
    return {};
}

ShareAttachment ShareAttachment::ofFile(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    ShareAttachment attachment;
    attachment.types = {type.name()};
    attachment.file = path;
    // A plain-text file is offered as its text; any other file as its address, which is no link the chat takes.
    if (!type.inherits(QStringLiteral("text/plain")))
        attachment.url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
    return attachment;
}

// The address is taken unchecked; load decides whether its scheme is acceptable.
ShareAttachment ShareAttachment::ofURL(const QString& url)
{
    return ShareAttachment{{QStringLiteral("text/uri-list")}, {}, url, std::nullopt};
}

ShareAttachment ShareAttachment::ofText(const QString& text)
{
    return ShareAttachment{{QStringLiteral("text/plain")}, {}, std::nullopt, text};
}

QCoro::Task<ShareContent> ShareContent::load(std::vector<ShareAttachment> attachments, CancellationToken cancel)
{
    // Sixteen attachments pass; a seventeenth refuses the whole share before any file is touched.
    if (attachments.size() > size_t(mostAttachments))
        throw ShareError(Kind::tooLarge);
    QStringList texts;
    ShareContent content;
    for (const ShareAttachment& attachment : attachments) {
        if (cancel.isCancelled())
            throw ShareCancelled();
        // This must come before the link test: ofFile gives pictures and PDFs a file: address too,
        // which would be refused there.
        if (const auto kind = fileKind(attachment.types)) {
            // The fifth file is refused before it is copied or decoded.
            if (content.files.size() >= size_t(mostFiles))
                throw ShareError(Kind::tooLarge);
            // loadFile keeps a reference across its waits; it stays valid because load owns the
            // vector by value.
            auto loading = loadFile(attachment, *kind);
            content.files.push_back(co_await std::move(loading));
            continue;
        }
        if (attachment.url) {
            const QUrl url(*attachment.url, QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            if (!url.isValid() || (scheme != u"https" && scheme != u"http"))
                throw ShareError(Kind::unsupported);
            const QString link = url.toString();
            // A link given twice appears once, at its first place. Plain texts are not compared
            // and may repeat.
            if (!texts.contains(link))
                texts.append(link);
        } else if (attachment.text) {
            texts.append(*attachment.text);
        } else if (!attachment.file.isEmpty() && offersPlainText(attachment.types)) {
            texts.append(readText(attachment.file));
        } else {
            throw ShareError(Kind::unsupported);
        }
    }
    // The separators count towards the limit: texts of 10 and 20 units make 32. Trimming comes
    // first, so outer white space doesn't count.
    content.text = texts.join(QStringLiteral("\n\n")).trimmed();
    if (content.text.size() > longestText)
        throw ShareError(Kind::tooLarge);
    // Catches an empty list as well as texts of nothing but white space.
    if (content.text.isEmpty() && content.files.empty())
        throw ShareError(Kind::unsupported);
    co_return content;
}

// Only the instruction is trimmed here; the text is expected as load leaves it, already trimmed.
QString ShareContent::message(const QString& instruction, const QString& text)
{
    QStringList parts;
    const QString trimmed = instruction.trimmed();
    if (!trimmed.isEmpty())
        parts.append(trimmed);
    if (!text.isEmpty())
        parts.append(text);
    return parts.join(QStringLiteral("\n\n"));
}

QString ShareContent::describe(const std::exception& error)
{
    // ShareError::what() is a fixed technical phrase, so this case must be caught before the
    // fallback to what().
    if (const auto* share = dynamic_cast<const ShareError*>(&error))
        return share->text();
    if (const auto* image = dynamic_cast<const ConversationImagePreparationError*>(&error))
        return image->message();
    if (dynamic_cast<const ShareCancelled*>(&error))
        return QStringLiteral("The share was cancelled.");
    return QString::fromUtf8(error.what());
}

} // namespace tessary
