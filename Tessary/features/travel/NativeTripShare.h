#pragma once

#include "TessaryCore/travel/NativeTripText.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

class QThreadPool;

#include <optional>
#include <vector>

class QPainter;

namespace tessary {

// One laid-out line of the itinerary.
struct NativeTripShareLine {
    QString text;
    QRectF frame;
    bool heading = false;
};
using NativeTripSharePage = std::vector<NativeTripShareLine>;

// The itinerary laid out on its pages. Past the page limit the rest is left out: of the blocks
// after `blocks` only the first `partial` characters of the next are on the pages, and the last
// page ends with the note that says so.
struct NativeTripShareLayout {
    std::vector<NativeTripSharePage> pages;
    size_t blocks = 0; // the blocks laid out whole, from the first
    qsizetype partial = 0;
    bool cut = false;
};

// The itinerary's pages: 600 wide, lines in a 528-point column from y 94 down to 764, in DejaVu Sans
// (named by family, so that line breaks do not depend on the desktop's fonts), drawn into a PDF of
// 840-point pages or into opaque images at scale 2.
struct NativeTripShareRenderer {
    static constexpr double pageWidth = 600;
    static constexpr double pdfPageHeight = 840;
    static constexpr double columnX = 36;
    static constexpr double columnWidth = 528;
    static constexpr double firstLineY = 94;
    static constexpr double lastLineBottom = 764;

    // However long the booking: at most this many pages, and page images of at most this many pixels
    // in all (about 24 pages); what does not fit is left out.
    static constexpr int maxPages = 50;
    static constexpr qint64 maxImagePixels = 48'000'000;
    static QString cutNote() { return QStringLiteral("The rest of this itinerary is left out."); }

    static NativeTripShareLayout layout(const NativeTripShareContent& content, int pageLimit = maxPages);
    // The layout within the page images' pixel budget as well.
    static NativeTripShareLayout imageLayout(const NativeTripShareContent& content);
    static std::vector<NativeTripSharePage> pages(const NativeTripShareContent& content)
    {
        return layout(content).pages;
    }
    static void drawPage(QPainter& painter, const NativeTripSharePage& page, int index, int count, double height);
    static QByteArray pdfData(const NativeTripShareContent& content) { return pdfData(layout(content)); }
    static QByteArray pdfData(const NativeTripShareLayout& laid);
    static std::vector<QImage> images(const NativeTripShareContent& content) { return images(imageLayout(content)); }
    static std::vector<QImage> images(const NativeTripShareLayout& laid);
    // The image height of a page: at least 400, else its last line's bottom plus 76, rounded up.
    static double imageHeight(const NativeTripSharePage& page);
};

// What the share sheet hands on: the text with page images, or the text with the written PDF.
struct NativeTripSharePresentation {
    QString text;
    std::vector<QImage> images;
    std::optional<QString> pdfPath;

    // The PDF goes to "Itinerary.pdf" in a new private folder (0700, the file 0600, written
    // atomically) under `root`; nullopt when it cannot be written, and nothing is left behind. The
    // text holds what the pages hold, and says so when the rest is left out. Safe off the window's
    // thread.
    static std::optional<NativeTripSharePresentation> make(const NativeTripDetail& detail, bool asPDF,
                                                           const QString& root);
    // Removes the PDF's folder; never fails.
    void removeTemporaryFile();
    // Where itineraries are made: a thread of their own (see newWorkerPool), so a long booking never
    // holds a thread of the global pool.
    static QThreadPool& workers();
};

} // namespace tessary
