/*
 * Sorts what a drag carries into items and copies them into one staging folder. items() picks the
 * dropped files or a single piece of data, copy() writes them one after another, and load() wraps
 * copy() for callers that must not block. A batch is complete or does not exist: the first item
 * that fails removes the folder with everything copied so far. After a success the folder belongs
 * to the caller, who ends it with Batch::remove().
 */
#include "Tessary/features/chat/ConversationFileDrop.h"

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFileName.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tessary {

namespace {

constexpr const char* pdfType = "application/pdf";
constexpr const char* csvType = "text/csv";

// All or nothing: one address that is not a local file empties the whole list, so two files
// dropped together with a web link count as no files and items() goes on to look at the other
// data.
QList<QString> localFiles(const QMimeData& data)
{
    QList<QString> files;
    if (!data.hasUrls())
        return files;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

// A free name in the folder: the name itself, else "<base> 2.<ext>", "<base> 3.<ext>", …
QString freeName(const QDir& folder, const QString& name)
{
    if (!folder.exists(name))
        return name;
    // Only the last extension is split off: a second "report.tar.gz" becomes "report.tar 2.gz". A
    // name without an extension gets the number alone, without a trailing dot.
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" %1").arg(n) + suffix;
        if (!folder.exists(candidate))
            return candidate;
    }
}

// Re-encodes as PNG whatever Qt can read, so the stored bytes match the .png name they get in
// copy(). Empty when the data can't be decoded or encoded.
QByteArray pngOf(const QByteArray& data)
{
    QImage image;
    if (!image.loadFromData(data))
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

} // namespace

void ConversationFileDrop::Batch::remove() const
{
    PrivateFiles::removeFolder(directory);
}

bool ConversationFileDrop::canHandle(const QMimeData& data)
{
    // Runs the same selection as the drop itself, so a drag is accepted only if items() then finds
    // something in it.
    return !items(data).isEmpty();
}

QList<ConversationFileDrop::Item> ConversationFileDrop::items(const QMimeData& data)
{
    QList<Item> result;
    for (const QString& file : localFiles(data))
        result.append(Item{Item::Kind::file, file, {}});
    if (!result.isEmpty())
        return result;
    if (data.hasImage()) {
        // The first image format offered wins, and its raw bytes are kept; decoding waits until
        // copy(). If no format is named image/, the checks below still get their turn.
        for (const QString& format : data.formats()) {
            if (format.startsWith(QLatin1String("image/")))
                return {Item{Item::Kind::image, {}, data.data(format)}};
        }
    }
    if (data.hasFormat(QLatin1String(pdfType)))
        return {Item{Item::Kind::pdf, {}, data.data(QLatin1String(pdfType))}};
    // Text is asked for before CSV, so a drag offering both is stored as Text.txt and not as
    // Table.csv.
    if (data.hasText())
        return {Item{Item::Kind::plainText, {}, data.text().toUtf8()}};
    if (data.hasFormat(QLatin1String(csvType)))
        return {Item{Item::Kind::csv, {}, data.data(QLatin1String(csvType))}};
    return result;
}

ConversationFileDrop::Batch ConversationFileDrop::copy(const QList<Item>& items)
{
    Batch batch;
    batch.directory = PrivateFiles::newTemporaryFolder(QLatin1String(folderPrefix));
    if (batch.directory.isEmpty())
        throw LoadError("no staging folder");
    const QDir folder(batch.directory);
    try {
        // Each item is written before the next name is chosen, which lets freeName() see it: two
        // dropped files called "a.txt" end up as "a.txt" and "a 2.txt".
        for (const Item& item : items) {
            QString name;
            bool ok = false;
            switch (item.kind) {
            case Item::Kind::file:
                name = freeName(folder, safeFileName(QFileInfo(item.path).fileName()));
                ok = PrivateFiles::copy(item.path, folder.filePath(name));
                break;
            case Item::Kind::image: {
                const QByteArray png = pngOf(item.data);
                name = freeName(folder, QStringLiteral("Image.png"));
                ok = !png.isEmpty() && PrivateFiles::write(folder.filePath(name), png);
                break;
            }
            case Item::Kind::pdf:
                name = freeName(folder, QStringLiteral("Document.pdf"));
                // Empty PDF data fails the batch, while empty text or CSV is passed on to be
                // written.
                ok = !item.data.isEmpty() && PrivateFiles::write(folder.filePath(name), item.data);
                break;
            case Item::Kind::plainText:
                name = freeName(folder, QStringLiteral("Text.txt"));
                ok = PrivateFiles::write(folder.filePath(name), item.data);
                break;
            case Item::Kind::csv:
                name = freeName(folder, QStringLiteral("Table.csv"));
                ok = PrivateFiles::write(folder.filePath(name), item.data);
                break;
            }
            if (!ok)
                throw LoadError("an item could not be copied");
            batch.urls << QUrl::fromLocalFile(folder.filePath(name));
        }
    } catch (...) {
        // Rethrown as it came, once the partly filled folder has been removed.
        batch.remove();
        throw;
    }
    return batch;
}

QCoro::Task<ConversationFileDrop::Batch> ConversationFileDrop::load(QList<Item> items)
{
    // Copying may take a while for large files; it runs on a worker thread, and its failure comes
    // back as a value (exceptions don't cross QtConcurrent unless they are QExceptions).
    QFuture<std::optional<Batch>> copying = QtConcurrent::run([items]() -> std::optional<Batch> {
        try {
            return copy(items);
        } catch (const LoadError&) {
            return std::nullopt;
        }
    });
    // The calling thread keeps handling events while the worker copies.
    std::optional<Batch> batch = co_await copying;
    if (!batch)
        throw LoadError("the drop could not be copied");
    co_return std::move(*batch);
}

} // namespace tessary
