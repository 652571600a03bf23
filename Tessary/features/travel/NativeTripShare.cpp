#include "Tessary/features/travel/NativeTripShare.h"

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/WorkerPool.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// Pixel sizes: on the 72-dpi devices below a pixel is a point.
QFont shareFont(int size, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont headingFont()
{
    return shareFont(22, QFont::DemiBold);
}
QFont bodyFont()
{
    return shareFont(18, QFont::Normal);
}
QFont titleFont()
{
    return shareFont(28, QFont::Bold);
}
QFont footerFont()
{
    return shareFont(14, QFont::Normal);
}

QString shareTrimmedBreaks(QString text)
{
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBreak(text[start]))
        ++start;
    while (end > start && isBreak(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Each line laid out is the start of at most this much of its value: a line costs what the window
// holds, never what follows it (a value without spaces is otherwise looked through to its end for
// every line), and a line of marks or invisible characters breaks there.
constexpr qsizetype lineWindow = 256;
// A laid line is at least a point high plus its 3 points: no page holds more lines than this.
constexpr int mostLinesOnAPage = int(NativeTripShareRenderer::lastLineBottom - NativeTripShareRenderer::firstLineY) / 4;
static_assert(qsizetype(NativeTripShareRenderer::maxPages) * mostLinesOnAPage * lineWindow
                  <= NativeTripShareContent::maxValueCharacters,
              "a value is cut only past what the pages can show");

// Calls `visit(text, end, height)` with each line of `text` in order, where `end` is where the line
// ends in `text`, until it answers false; false then.
template <typename Visit>
bool forEachLine(const QString& text, const QFont& font, Visit visit)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The whole value's direction, which a window's own start could tell otherwise.
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = std::min(text.size(), at + lineWindow);
        if (end < text.size() && text[end - 1].isHighSurrogate())
            --end; // a pair stays whole
        const bool last = end == text.size();
        // A line break inside a value starts a new line; it is never drawn.
        QString window = text.mid(at, end - at);
        window.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(window, font);
        layout.setTextOption(option);
        layout.beginLayout();
        qsizetype next = end;
        bool going = true;
        for (QTextLine line = layout.createLine(); line.isValid() && going; line = layout.createLine()) {
            line.setLineWidth(NativeTripShareRenderer::columnWidth);
            const qsizetype lineEnd = line.textStart() + line.textLength();
            // The window may have cut its last line short: that line is laid out again with what
            // follows it, unless it is all the window holds.
            if (!last && lineEnd >= window.size() && line.textStart() > 0) {
                next = at + line.textStart();
                break;
            }
            going = visit(QStringView(window).sliced(line.textStart(), line.textLength()), at + lineEnd,
                          std::ceil(line.height()) + 3);
        }
        layout.endLayout();
        if (!going)
            return false;
        at = next;
    }
    return true;
}

} // namespace

NativeTripShareLayout NativeTripShareRenderer::layout(const NativeTripShareContent& content, int pageLimit)
{
    NativeTripShareLayout out;
    out.pages.resize(1);
    // Whose each laid line is, page by page, to take blocks back at a cut: the block, where the
    // line ends in it and the page the block began on.
    struct Owner {
        size_t block;
        qsizetype end;
        size_t firstPage;
    };
    std::vector<std::vector<Owner>> owners(1);
    double y = firstLineY;
    for (size_t index = 0; index < content.blocks.size(); ++index) {
        const auto& block = content.blocks[index];
        std::optional<size_t> firstPage;
        const auto place = [&](QStringView line, qsizetype end, double height) {
            if (y + height > lastLineBottom) {
                if (int(out.pages.size()) >= std::max(1, pageLimit))
                    return false;
                out.pages.emplace_back();
                owners.emplace_back();
                y = firstLineY;
            }
            firstPage = firstPage.value_or(out.pages.size() - 1);
            const QString piece = shareTrimmedBreaks(line.toString().replace(QChar::LineSeparator, u'\n'));
            out.pages.back().push_back({piece, QRectF(columnX, y, columnWidth, height), block.heading});
            owners.back().push_back({index, end, *firstPage});
            y += height;
            return true;
        };
        if (!forEachLine(block.text, block.heading ? headingFont() : bodyFont(), place)) {
            out.cut = true;
            break;
        }
        out.blocks = index + 1;
        y += block.heading ? 12 : 8;
    }
    if (!out.cut)
        return out;
    // Room on the last page for the note. A block that began on it is taken back whole; one that
    // runs over from an earlier page keeps what the pages hold of it.
    const size_t lastPage = out.pages.size() - 1;
    NativeTripSharePage& last = out.pages.back();
    std::vector<Owner>& lastOwners = owners.back();
    const double noteHeight = std::ceil(QFontMetricsF(bodyFont()).height()) + 3;
    const auto noteTop = [&] { return last.empty() ? firstLineY : last.back().frame.bottom() + 8; };
    while (!last.empty()
           && ((lastOwners.back().block >= out.blocks && lastOwners.back().firstPage == lastPage)
               || noteTop() + noteHeight > lastLineBottom)) {
        out.blocks = std::min(out.blocks, lastOwners.back().block);
        last.pop_back();
        lastOwners.pop_back();
    }
    for (auto page = owners.rbegin(); page != owners.rend(); ++page)
        if (!page->empty()) {
            if (page->back().block == out.blocks)
                out.partial = page->back().end;
            break;
        }
    last.push_back({cutNote(), QRectF(columnX, noteTop(), columnWidth, noteHeight), false});
    return out;
}

NativeTripShareLayout NativeTripShareRenderer::imageLayout(const NativeTripShareContent& content)
{
    NativeTripShareLayout laid = layout(content);
    qint64 pixels = 0;
    int fitting = 0;
    for (const auto& page : laid.pages) {
        pixels += qint64(pageWidth * 2) * qint64(imageHeight(page) * 2);
        if (pixels > maxImagePixels)
            break;
        ++fitting;
    }
    if (fitting < int(laid.pages.size()))
        laid = layout(content, std::max(1, fitting));
    return laid;
}

void NativeTripShareRenderer::drawPage(QPainter& p, const NativeTripSharePage& page, int index, int count,
                                       double height)
{
    p.fillRect(QRectF(0, 0, pageWidth, height), Qt::white);
    p.setPen(Qt::black);
    p.setFont(titleFont());
    p.drawText(QRectF(36, 28, columnWidth, 40), Qt::AlignLeft | Qt::AlignTop, NativeTripShareContent::title());
    p.fillRect(QRectF(36, 72, 48, 3), QColor::fromRgbF(0.1f, 0.36f, 0.28f, 1.0f));
    for (const auto& line : page) {
        p.setFont(line.heading ? headingFont() : bodyFont());
        p.drawText(line.frame, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line.text);
    }
    p.setPen(Qt::darkGray);
    p.setFont(footerFont());
    p.drawText(QRectF(36, height - 40, 300, 24), Qt::AlignLeft | Qt::AlignTop, NativeTripShareContent::footer());
    if (count >= 2)
        p.drawText(QRectF(510, height - 40, 80, 24), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("%1 / %2").arg(index + 1).arg(count));
}

QByteArray NativeTripShareRenderer::pdfData(const NativeTripShareLayout& layout)
{
    const auto& laid = layout.pages;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(
            QPageSize(QSizeF(pageWidth, pdfPageHeight), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(NativeTripShareContent::title());
        QPainter painter(&writer);
        for (size_t i = 0; i < laid.size(); ++i) {
            if (i)
                writer.newPage();
            drawPage(painter, laid[i], int(i), int(laid.size()), pdfPageHeight);
        }
    }
    return bytes;
}

double NativeTripShareRenderer::imageHeight(const NativeTripSharePage& page)
{
    if (page.empty())
        return 400;
    return std::max(400.0, std::ceil(page.back().frame.bottom() + 76));
}

std::vector<QImage> NativeTripShareRenderer::images(const NativeTripShareLayout& layout)
{
    const auto& laid = layout.pages;
    std::vector<QImage> out;
    for (size_t i = 0; i < laid.size(); ++i) {
        const double height = imageHeight(laid[i]);
        QImage image(int(pageWidth * 2), int(height * 2), QImage::Format_RGB32);
        image.setDotsPerMeterX(2835); // 72 dpi: the fonts' pixels stay points
        image.setDotsPerMeterY(2835);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(2, 2);
        drawPage(painter, laid[i], int(i), int(laid.size()), height);
        painter.end();
        out.push_back(std::move(image));
    }
    return out;
}

std::optional<NativeTripSharePresentation> NativeTripSharePresentation::make(const NativeTripDetail& detail, bool asPDF,
                                                                             const QString& root)
{
    const NativeTripShareContent content(detail);
    const NativeTripShareLayout laid =
        asPDF ? NativeTripShareRenderer::layout(content) : NativeTripShareRenderer::imageLayout(content);
    NativeTripSharePresentation presentation;
    presentation.text = content.text(
        laid.blocks, laid.cut ? std::optional(NativeTripShareRenderer::cutNote()) : std::nullopt, laid.partial);
    if (!asPDF) {
        presentation.images = NativeTripShareRenderer::images(laid);
        return presentation;
    }
    if (root.isEmpty() || !PrivateFiles::makeFolder(root))
        return std::nullopt;
    const QString folder = QDir(root).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!PrivateFiles::makeFolder(folder))
        return std::nullopt;
    const QString file = QDir(folder).filePath(QStringLiteral("Itinerary.pdf"));
    if (!PrivateFiles::write(file, NativeTripShareRenderer::pdfData(laid))) {
        PrivateFiles::removeFolder(folder);
        return std::nullopt;
    }
    presentation.pdfPath = file;
    return presentation;
}

void NativeTripSharePresentation::removeTemporaryFile()
{
    if (pdfPath)
        PrivateFiles::removeFolder(QFileInfo(*pdfPath).absolutePath());
    pdfPath.reset();
}

QThreadPool& NativeTripSharePresentation::workers()
{
    static QThreadPool* pool = newWorkerPool(QStringLiteral("itineraries"), 1);
    return *pool;
}

} // namespace tessary
