// Renders one page of a PDF for the application, in a process of its own so that the application
// can stop a page that passes its time or memory budget. The document comes from --file or, without
// it, from standard input. Standard output: "pages <count> <width> <height>\n" (the page's size in
// points), then, when a pixel size was asked for, "image <width> <height>\n" and the premultiplied
// ARGB32 pixels row after row.
#include "Tessary/helperio/HelperStreams.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>

#include <cstdio>

namespace {

constexpr qint64 maxBytes = 256LL * 1024 * 1024;
constexpr int maxSide = 4096;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto value = [&](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const int page = value(QStringLiteral("--page")).toInt();
    const QSize pixels(value(QStringLiteral("--width")).toInt(), value(QStringLiteral("--height")).toInt());
    const QString path = value(QStringLiteral("--file"));

    std::optional<QByteArray> input = path.isEmpty() ? tessary::helperio::readStandardInput(maxBytes)
                                                     : tessary::helperio::readFile(QFile::encodeName(path), maxBytes);
    if (!input || !input->startsWith("%PDF-"))
        return 2;
    QByteArray bytes = std::move(*input);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1 || page < 0
        || page >= document.pageCount())
        return 3;
    const QSizeF points = document.pagePointSize(page);
    const QByteArray head = "pages " + QByteArray::number(document.pageCount()) + ' '
                            + QByteArray::number(points.width()) + ' ' + QByteArray::number(points.height()) + '\n';
    if (!tessary::helperio::writeStandardOutput(head.constData(), head.size()))
        return 4;
    if (pixels.isValid() && !pixels.isEmpty() && !points.isEmpty()) {
        const QSize size = points.scaled(QSizeF(pixels), Qt::KeepAspectRatio)
                               .toSize()
                               .boundedTo(QSize(maxSide, maxSide))
                               .expandedTo(QSize(1, 1));
        const QImage drawn = document.render(page, size);
        if (drawn.isNull())
            return 5;
        // A page leaves its paper unpainted; it is shown as paper, white, in every appearance.
        QImage image(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter paper(&image);
            paper.drawImage(0, 0, drawn);
        }
        const QByteArray imageHead =
            "image " + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + '\n';
        if (!tessary::helperio::writeStandardOutput(imageHead.constData(), imageHead.size()))
            return 4;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const char*>(image.constScanLine(y));
            if (!tessary::helperio::writeStandardOutput(row, qsizetype(image.width()) * 4))
                return 4;
        }
    }
    std::fflush(stdout);
    return 0;
}
