/*
 * Splits a clipboard or drag payload into items and turns those into a batch of URLs a message can
 * attach. While a drag is in progress canHandle answers from the payload's formats and URLs alone;
 * from then builds the items, and load hands them to loadNow on a worker thread. Data without a
 * URL is written into one folder per batch. That folder is deleted here only on failure; after a
 * success whoever holds the batch has to call remove when the copies are no longer needed.
 */
#include "Tessary/features/chat/composer/ConversationFileDrop.h"

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFileName.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/ConversationComposerRules.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace tessary {

namespace {

// An unknown name gives an invalid QMimeType, turned into nullopt here so that callers can test it
// like any other optional.
std::optional<QMimeType> knownType(const QString& name)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    if (!type.isValid())
        return std::nullopt;
    return type;
}

// The suffix comes from the MIME database, with a fixed fallback: image/gif gives "image.gif", an
// image type the database does not know gives "image.png".
QString defaultName(const QString& type)
{
    const std::optional<QMimeType> mime = knownType(type);
    const QString suffix = mime ? mime->preferredSuffix() : QString();
    if (type.startsWith(u"image/"))
        return QStringLiteral("image.") + (suffix.isEmpty() ? QStringLiteral("png") : suffix);
    if (type == u"application/pdf")
        return QStringLiteral("document.pdf");
    return QStringLiteral("text.") + (suffix.isEmpty() ? QStringLiteral("txt") : suffix);
}

} // namespace

bool ConversationDropItem::isImage() const
{
    // A URL decides alone, and the item's types are not consulted. A remote URL is never an image
    // here, because there is no local file to inspect.
    if (fileURL) {
        if (!fileURL->isLocalFile())
            return false;
        return ConversationAttachable::isImage(QMimeDatabase().mimeTypeForFile(fileURL->toLocalFile()));
    }
    for (const QString& type : types)
        if (const auto mime = knownType(type); mime && ConversationAttachable::isImage(*mime))
            return true;
    return false;
}

bool ConversationDropItem::passesDropTest() const
{
    // Any scheme passes, so a web link gets through this test and is refused later, when loadNow
    // throws unsupportedScheme. Plain text or CSV data fails here.
    if (fileURL)
        return true;
    for (const QString& type : types) {
        const auto mime = knownType(type);
        if (mime && (ConversationAttachable::isImage(*mime) || mime->inherits(QStringLiteral("application/pdf"))))
            return true;
    }
    return false;
}

QList<ConversationDropItem> ConversationDropItem::from(const QMimeData& mime)
{
    QList<ConversationDropItem> items;
    // URLs win over everything else: a payload with both a link and picture data yields just the
    // link's item.
    if (mime.hasUrls()) {
        // The text of a URL drop is only the URLs written out.
        for (const QUrl& url : mime.urls())
            items.append(ConversationDropItem{url, {}, {}, {}});
        return items;
    }
    QString imageType;
    // Takes the first image format offered, since several are usually encodings of one picture.
    // Its bytes are kept as they are, without encoding them again.
    for (const QString& format : mime.formats())
        if (format.startsWith(u"image/")) {
            imageType = format;
            break;
        }
    if (!imageType.isEmpty()) {
        items.append(ConversationDropItem{std::nullopt, {imageType}, mime.data(imageType), defaultName(imageType)});
    } else if (mime.hasImage()) {
        // The payload has a decoded picture but no image/ format to copy, so it is encoded as PNG
        // in memory. A null image fails to save and adds no item.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (qvariant_cast<QImage>(mime.imageData()).save(&buffer, "PNG"))
            items.append(
                ConversationDropItem{std::nullopt, {QStringLiteral("image/png")}, png, QStringLiteral("image.png")});
    }
    // Checked independently of the picture, so one payload can give a picture, a PDF and a text
    // together.
    if (mime.hasFormat(QStringLiteral("application/pdf")))
        items.append(ConversationDropItem{std::nullopt,
                                          {QStringLiteral("application/pdf")},
                                          mime.data(QStringLiteral("application/pdf")),
                                          QStringLiteral("document.pdf")});
    // The text is one item, in whichever of its two types the payload offers first.
    for (const QString& format : mime.formats()) {
        // CSV keeps its raw bytes, while plain text is decoded and written again as UTF-8. The
        // loop stops at the first match: text/plain offered before text/csv gives one "text.txt"
        // and no table.
        if (format == u"text/csv") {
            items.append(ConversationDropItem{std::nullopt, {format}, mime.data(format), QStringLiteral("table.csv")});
            break;
        }
        if (format == u"text/plain" || format == u"text/plain;charset=utf-8") {
            items.append(ConversationDropItem{
                std::nullopt, {QStringLiteral("text/plain")}, mime.text().toUtf8(), QStringLiteral("text.txt")});
            break;
        }
    }
    return items;
}

const QStringList& ConversationFileDrop::acceptedTypes()
{
    static const QStringList types{QStringLiteral("text/uri-list"), QStringLiteral("image/*"),
                                   QStringLiteral("application/pdf"), QStringLiteral("text/plain"),
                                   QStringLiteral("text/csv")};
    return types;
}

bool ConversationFileDrop::canHandle(const QMimeData& mime)
{
    // One local file among several links is enough. Links alone are refused even when the payload
    // also carries their text, because this branch returns before the text test.
    if (mime.hasUrls()) {
        const QList<QUrl> urls = mime.urls();
        return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
    }
    if (mime.hasImage() || mime.hasText())
        return true;
    const QStringList formats = mime.formats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QString& format) {
        return format.startsWith(u"image/") || acceptedTypes().contains(format);
    });
}

bool ConversationFileDrop::Batch::remove() const
{
    // An empty path means the current directory to QDir, so without the first test a default Batch
    // would delete the working directory. Removing a folder that is already gone counts as
    // success.
    return !directory.isEmpty() && QDir(directory).removeRecursively();
}

ConversationFileDrop::Batch ConversationFileDrop::loadNow(const QList<ConversationDropItem>& items)
{
    const QString directory = PrivateFiles::newTemporaryFolder(QStringLiteral("quibb-drop-"));
    if (directory.isEmpty())
        throw ConversationFileDropError(ConversationFileDropError::Kind::fileSystem,
                                        QStringLiteral("The staging folder could not be made."));
    // The directory is put into the batch before the try, so the catch below can delete everything
    // whichever item fails.
    Batch batch{{}, directory};
    try {
        for (const ConversationDropItem& item : items) {
            if (item.fileURL) {
                if (!item.fileURL->isLocalFile())
                    throw ConversationFileDropError(ConversationFileDropError::Kind::unsupportedScheme,
                                                    item.fileURL->scheme());
                // Files of the computer are neither copied nor opened; the batch refers to the
                // original.
                batch.urls.append(*item.fileURL);
                continue;
            }
            // The first type the item offers that a message can carry.
            QString picked;
            for (const QString& type : item.types)
                if (ConversationAttachable::isAttachable(knownType(type))) {
                    picked = type;
                    break;
                }
            if (picked.isEmpty())
                throw ConversationFileDropError(ConversationFileDropError::Kind::unknown, item.types.join(u", "));
            // Each written item gets its own UUID folder, so two items both called "text.txt" keep
            // their name without overwriting each other.
            const QString folder = QDir(batch.directory).filePath(uuidUpper(QUuid::createUuid()));
            const QString name = safeFileName(item.suggestedName.isEmpty() ? defaultName(picked) : item.suggestedName);
            const QString path = QDir(folder).filePath(name);
            // The order matters: the file goes inside the folder, and a failed makeFolder skips
            // the write.
            if (!PrivateFiles::makeFolder(folder) || !PrivateFiles::write(path, item.data))
                throw ConversationFileDropError(ConversationFileDropError::Kind::fileSystem, path);
            batch.urls.append(QUrl::fromLocalFile(path));
        }
    } catch (...) {
        // If the third of three items fails, the copies of the first two go as well, so no partial
        // batch reaches the caller. The bare throw keeps the exception's type.
        batch.remove();
        throw;
    }
    return batch;
}

namespace {

// Exceptions do not cross QtConcurrent on their own; they come back as a value.
struct LoadResult {
    // Exactly one of the two members is set: the batch on success, the error on failure.
    std::optional<ConversationFileDrop::Batch> batch;
    std::optional<ConversationFileDropError> error;
};

// Takes the list by value, so the worker has its own and does not depend on the caller's staying
// alive.
LoadResult loadCarried(QList<ConversationDropItem> items)
{
    try {
        return LoadResult{ConversationFileDrop::loadNow(items), std::nullopt};
    } catch (const ConversationFileDropError& error) {
        return LoadResult{std::nullopt, error};
    }
}

} // namespace

QCoro::Task<ConversationFileDrop::Batch> ConversationFileDrop::load(QList<ConversationDropItem> items)
{
    // A plain function, not a capturing lambda: GCC 12 destroys a lambda temporary of a co_await twice.
    auto loading = QtConcurrent::run(&loadCarried, std::move(items));
    // The coroutine suspends here, which leaves the calling thread free while the worker writes
    // files.
    const LoadResult result = co_await loading;
    // Has to come before the batch is read, because batch is empty whenever error is set.
    if (result.error)
        throw *result.error;
    co_return *result.batch;
}

} // namespace tessary
