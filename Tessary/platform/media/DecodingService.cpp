/*
 * Untrusted pictures and PDF pages are turned into images within fixed budgets. The functions
 * ending in Now do the work on the calling thread, and their asynchronous partners queue the same
 * work on the pool through run(). Pictures are decoded in this process, but only after their
 * header has passed the size checks. PDF pages are rendered by a separate helper process, whose
 * output is parsed and checked here before it becomes an image.
 */
#include "Tessary/platform/media/DecodingService.h"

#include "Tessary/platform/media/HelperProcess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace tessary {

namespace {

constexpr qint64 megapixels = 1'000'000;

// The progressive frames are the third marker in each group of four: C2, C6, CA and CE.
bool isProgressiveFrame(quint8 marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

bool isFrame(quint8 marker)
{
    // SOF0–SOF15, except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The size that fits `fit` the way `mode` asks, never larger than the picture itself.
QSize fitted(QSize size, QSize fit, Qt::AspectRatioMode mode)
{
    // An empty or invalid box means no scaling.
    if (!fit.isValid() || fit.isEmpty())
        return size;
    // Integer scaling can round a side down to zero: 4000 by 1 in a box of 100 by 100 gives 100 by
    // 0, which is raised to 100 by 1.
    const QSize scaled = size.scaled(fit, mode).expandedTo(QSize(1, 1));
    return scaled.width() < size.width() || scaled.height() < size.height() ? scaled : size;
}

QStringList pageArguments(int page, QSize pixels)
{
    // An invalid QSize has sides of -1, which are sent as 0.
    return {QStringLiteral("--page"),   QString::number(page),
            QStringLiteral("--width"),  QString::number(std::max(0, pixels.width())),
            QStringLiteral("--height"), QString::number(std::max(0, pixels.height()))};
}

// Runs the renderer within `budget` and reads what it wrote.
PdfPage renderInHelper(const QStringList& arguments, const QByteArray& input, const PdfBudget& budget,
                       const DecodingService::Stopped& stopped)
{
    PdfPage result;
    HelperBudget limits;
    limits.cpuMs = budget.cpuMs;
    limits.memoryBytes = budget.memoryBytes;
    limits.wallMs = budget.wallMs;
    limits.niceness = budget.niceness;
    // Room for the two text lines plus the largest page allowed, at four bytes a pixel.
    limits.maxOutputBytes = 256 + qint64(PdfBudget::maxSide) * PdfBudget::maxSide * 4;
    HelperProcess process = HelperProcess::run(DecodingService::pdfRenderer(), arguments, input, limits, stopped);
    result.helperPeakBytes = process.peakBytes;
    result.cutOff = process.cutOff;
    QByteArray& output = process.output;
    // Takes one line off the front of the output and splits it into words, so that after both
    // header lines only pixels remain. Without a newline it returns an empty list and leaves the
    // output as it was.
    const auto line = [&output]() -> QList<QByteArray> {
        const qsizetype end = output.indexOf('\n');
        if (end < 0)
            return {};
        const QList<QByteArray> words = output.left(end).split(' ');
        output.remove(0, end + 1);
        return words;
    };
    // The first line is "pages", a count, a width and a height. It is read before the check for a
    // finished run, so a helper that was cut off can still report the page count and size.
    const QList<QByteArray> head = line();
    if (head.size() != 4 || head.at(0) != "pages")
        return result;
    result.pageCount = std::max(0, head.at(1).toInt());
    result.pointSize = QSizeF(head.at(2).toDouble(), head.at(3).toDouble());
    if (!process.finished)
        return result;
    const QList<QByteArray> image = line();
    if (image.size() != 3 || image.at(0) != "image")
        return result;
    const int width = image.at(1).toInt();
    const int height = image.at(2).toInt();
    // The length must match exactly before any copying: a 200 by 100 page needs 80,000 bytes.
    // Otherwise the copy below could read past the end of the output.
    if (width < 1 || height < 1 || width > PdfBudget::maxSide || height > PdfBudget::maxSide
        || output.size() != qint64(width) * height * 4)
        return result;
    QImage page(width, height, QImage::Format_ARGB32_Premultiplied);
    // The bytes are copied without conversion, so the helper must write premultiplied 32-bit
    // pixels in this machine's byte order.
    for (int y = 0; y < height; ++y)
        std::memcpy(page.scanLine(y), output.constData() + qint64(y) * width * 4, size_t(width) * 4);
    result.image = std::move(page);
    return result;
}

} // namespace

PictureBudget PictureBudget::of(PicturePurpose purpose)
{
    // These values are positional and must follow the field order of PictureBudget. Bubble and
    // preview take them unchanged.
    PictureBudget budget{24 * megapixels, 64 * megapixels, 16 * megapixels, 100, 2048, 128LL * 1024 * 1024};
    switch (purpose) {
    case PicturePurpose::thumbnail:
        budget.maxPixels = 16 * megapixels;
        budget.maxShownSide = 512;
        break;
    case PicturePurpose::bubble:
    case PicturePurpose::preview: break;
    // Equal to ConversationImagePreparer::startingSide. A lower value would shrink the decode
    // below the first side that the preparer tries.
    case PicturePurpose::composer: budget.maxShownSide = 1536; break;
    }
    return budget;
}

// Walks the marker segments to find the frame type and count the scans, without decoding pixels.
// Only data that does not start as a JPEG gives nullopt; a broken or truncated file gives what was
// found up to that point.
std::optional<JPEGStructure> JPEGStructure::read(const QByteArray& bytes, int scanLimit)
{
    const auto* data = reinterpret_cast<const quint8*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    JPEGStructure structure;
    qsizetype i = 2;
    while (i + 1 < size) {
        if (data[i] != 0xFF)
            break; // not a marker where one belongs: what follows is left to the decoder
        // Any number of 0xFF bytes may precede a marker, so this stops at the last of them.
        while (i + 1 < size && data[i + 1] == 0xFF)
            ++i; // fill bytes
        if (i + 1 >= size)
            break;
        const quint8 marker = data[i + 1];
        i += 2;
        if (marker == 0xD9)
            break;
        // These markers stand alone. Reading a length after them would take unrelated bytes for a
        // segment size.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 1 >= size)
            break;
        // Big-endian, and it counts its own two bytes: 00 10 means 16, which leads from the length
        // field straight to the next marker. A value below 2 is malformed.
        const qsizetype length = (qsizetype(data[i]) << 8) | data[i + 1];
        if (length < 2)
            break;
        if (isFrame(marker) && isProgressiveFrame(marker))
            structure.progressive = true;
        // This may land past the end of the data, which the loop condition then catches.
        i += length;
        if (marker != 0xDA)
            continue;
        // Stops one scan over the limit: with a limit of 100 it returns 101, which is all the
        // caller needs to refuse the file without walking the rest.
        if (++structure.scans > scanLimit)
            return structure;
        // The scan's coded data: a 0xFF in it is followed by a stuffed zero or a restart marker.
        while (i + 1 < size) {
            const void* found = std::memchr(data + i, 0xFF, size_t(size - i));
            if (!found) {
                i = size;
                break;
            }
            i = reinterpret_cast<const quint8*>(found) - data;
            if (i + 1 >= size)
                break;
            const quint8 next = data[i + 1];
            // Both pairs belong to the coded data and are stepped over. Any other byte leaves i on
            // the 0xFF, where the outer loop expects its next marker.
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                i += 2;
                continue;
            }
            break;
        }
    }
    return structure;
}

DecodingService& DecodingService::shared()
{
    static DecodingService service;
    // Work still running as the application goes would load image plugins from a torn-down
    // application: it is dropped or finished first.
    static const bool drainedAtExit = [] {
        // The routine runs as QCoreApplication is destroyed, which comes before the static
        // service's own destructor. The static flag makes sure it is registered once.
        qAddPostRoutine([] {
            service.pool_.clear();
            service.pool_.waitForDone();
        });
        return true;
    }();
    Q_UNUSED(drainedAtExit);
    return service;
}

DecodingService::DecodingService(int threads)
{
    // A count of zero or less still gives one thread, without which queued work would never run.
    pool_.setMaxThreadCount(std::max(1, threads));
    pool_.setObjectName(QStringLiteral("decoding"));
}

DecodingService::~DecodingService()
{
    // Clearing first drops work that has not started, so the wait covers only what is already
    // running.
    pool_.clear();
    pool_.waitForDone();
}

// The checks run from cheap to costly: byte count, header, then pixel count, and only after those
// the decode itself. Each early return leaves the image null, and refusal says tooLarge only where
// a byte or pixel limit was passed.
Picture DecodingService::decodeNow(const QByteArray& bytes, PicturePurpose purpose, QSize fit, Qt::AspectRatioMode mode)
{
    const PictureBudget budget = PictureBudget::of(purpose);
    Picture picture;
    if (bytes.size() > budget.maxFileBytes) {
        picture.refusal = Picture::Refusal::tooLarge;
        return picture;
    }
    // QBuffer needs a non-const array. This copy shares its data with the original, since the
    // buffer is opened for reading only.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return picture;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return picture;
    // Taken from the header. A format that cannot tell its size in advance is refused, because the
    // pixel limit could not be checked before decoding.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return picture;
    picture.sourceSize = size;
    // Widened before multiplying: 65,535 by 65,535 is over four thousand million and would
    // overflow an int.
    const qint64 pixels = qint64(size.width()) * size.height();
    qint64 limit = budget.maxPixels;
    if (reader.format() == "jpeg") {
        const std::optional<JPEGStructure> jpeg = JPEGStructure::read(bytes, budget.maxJPEGScans);
        // Every scan is another pass over the picture, so a small file with very many of them
        // could keep a thread busy for long.
        if (!jpeg || jpeg->scans > budget.maxJPEGScans)
            return picture;
        limit = jpeg->progressive ? budget.maxProgressiveJPEGPixels : budget.maxJPEGPixels;
    }
    if (pixels > limit) {
        picture.refusal = Picture::Refusal::tooLarge;
        return picture;
    }
    // The shown size, turned back to the stored orientation when the picture is shown turned.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize box = fit.isValid() && !fit.isEmpty() ? fit : QSize(budget.maxShownSide, budget.maxShownSide);
    // Scaling happens before the turn. For a stored 4000 by 3000 picture shown turned in a 300 by
    // 600 box, the box becomes 600 by 300, the scaled size 400 by 300, and the shown picture 300
    // by 400.
    if (turned)
        box.transpose();
    QSize target = fitted(size, box, mode);
    // An expanding mode can exceed the box, so the longer side is capped again. A 4000 by 1000
    // thumbnail expanded over 400 by 400 is first 1600 by 400, then 512 by 128.
    target = fitted(target, QSize(budget.maxShownSide, budget.maxShownSide), Qt::KeepAspectRatio);
    if (target != size)
        reader.setScaledSize(target);
    // What the reader allocates itself is bounded too: a header that understates the work fails.
    reader.setAllocationLimit(int(std::max<qint64>(limit * 4 / (1024 * 1024) + 1, 1)));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return picture;
    picture.image = std::move(image);
    picture.refusal = Picture::Refusal::none;
    return picture;
}

Picture DecodingService::decodeFileNow(const QString& path, PicturePurpose purpose, QSize fit, Qt::AspectRatioMode mode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 limit = PictureBudget::of(purpose).maxFileBytes;
    // Refused by size before its contents are loaded into memory.
    if (file.size() > limit) {
        Picture picture;
        picture.refusal = Picture::Refusal::tooLarge;
        return picture;
    }
    // Reading one byte past the limit means that a file which grew after the size check is still
    // refused by decodeNow().
    return decodeNow(file.read(limit + 1), purpose, fit, mode);
}

QFuture<Picture> DecodingService::decode(QByteArray bytes, PicturePurpose purpose, QSize fit, Qt::AspectRatioMode mode,
                                         const QObject* receiver)
{
    // The closure owns the bytes, so the caller may drop its own array before a thread gets to the
    // work.
    return run([bytes = std::move(bytes), purpose, fit, mode] { return decodeNow(bytes, purpose, fit, mode); },
               receiver);
}

QFuture<Picture> DecodingService::decodeFile(QString path, PicturePurpose purpose, QSize fit, Qt::AspectRatioMode mode,
                                             const QObject* receiver)
{
    return run([path = std::move(path), purpose, fit, mode] { return decodeFileNow(path, purpose, fit, mode); },
               receiver);
}

QString DecodingService::pdfRenderer()
{
#ifdef TESSARY_PDF_RENDERER
    return HelperProcess::locate(QStringLiteral("tessary-pdf-renderer"), TESSARY_PDF_RENDERER);
#else
    return HelperProcess::locate(QStringLiteral("tessary-pdf-renderer"), nullptr);
#endif
}

PdfPage DecodingService::renderPdfNow(const QByteArray& bytes, int page, QSize pixels, PdfBudget budget,
                                      const Stopped& stopped)
{
    // The signature must be at the very first byte. Anything else returns an empty page without
    // starting a helper.
    if (!bytes.startsWith("%PDF-") || bytes.size() > PdfBudget::maxFileBytes)
        return {};
    return renderInHelper(pageArguments(page, pixels), bytes, budget, stopped);
}

PdfPage DecodingService::renderPdfFileNow(const QString& path, int page, QSize pixels, PdfBudget budget,
                                          const Stopped& stopped)
{
    QFile file(path);
    // Only five bytes are read here: the helper gets the path and opens the file itself, so its
    // standard input stays empty.
    if (!file.open(QIODevice::ReadOnly) || file.size() > PdfBudget::maxFileBytes || file.read(5) != "%PDF-")
        return {};
    return renderInHelper(pageArguments(page, pixels) + QStringList{QStringLiteral("--file"), path}, {}, budget,
                          stopped);
}

QFuture<PdfPage> DecodingService::renderPdf(QByteArray bytes, int page, QSize pixels, const QObject* receiver)
{
    // The stop check travels with the work down to HelperProcess::run, so it can be consulted
    // while the helper is running and not only before it starts.
    return run([bytes = std::move(bytes), page,
                pixels](const Stopped& stopped) { return renderPdfNow(bytes, page, pixels, {}, stopped); },
               receiver);
}

QFuture<PdfPage> DecodingService::renderPdfFile(QString path, int page, QSize pixels, const QObject* receiver)
{
    return run([path = std::move(path), page,
                pixels](const Stopped& stopped) { return renderPdfFileNow(path, page, pixels, {}, stopped); },
               receiver);
}

} // namespace tessary
