#pragma once

#include "TessaryCore/travel/NativeTripText.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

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

    static std::vector<NativeTripSharePage> pages(const NativeTripShareContent& content);
    static void drawPage(QPainter& painter, const NativeTripSharePage& page, int index, int count, double height);
    static QByteArray pdfData(const NativeTripShareContent& content);
    static std::vector<QImage> images(const NativeTripShareContent& content);
    // The image height of a page: at least 400, else its last line's bottom plus 76, rounded up.
    static double imageHeight(const NativeTripSharePage& page);
};

// What the share sheet hands on: the text with page images, or the text with the written PDF.
struct NativeTripSharePresentation {
    QString text;
    std::vector<QImage> images;
    std::optional<QString> pdfPath;

    // The PDF goes to "Itinerary.pdf" in a new private folder (0700, the file 0600, written
    // atomically) under `root`; nullopt when it cannot be written, and nothing is left behind.
    static std::optional<NativeTripSharePresentation> make(const NativeTripDetail& detail, bool asPDF,
                                                           const QString& root);
    // Removes the PDF's folder; never fails.
    void removeTemporaryFile();
};

} // namespace tessary
