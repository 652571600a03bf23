#pragma once

#include "TessaryCore/conversation/ConversationLibraryItem.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tessary {

// The small preview tile of a conversation file: what kind of preview a file gets, how its bytes
// become a picture or a miniature page, and the tile's geometry.
struct ConversationLibraryThumbnail {
    enum class Kind { image, pdf, text, other };

    // The picture, the first page of a PDF, or a text snippet.
    struct Preview {
        QImage image;
        QSize pictureSize; // the picture's own size, upright; invalid without a picture
        std::optional<QString> snippet;
    };

    static constexpr QSizeF fixedSize{56, 48};
    static constexpr QSizeF pdfPageSize{112, 144};
    static constexpr double naturalImageRatio = 1.8; // before the picture arrives
    static constexpr int naturalWidth = 200;

    // By the file name's extension only; the content type is not consulted.
    static Kind kindOf(const QString& filename);
    // The first page of a PDF fitted in 112 × 144 points, or a null image for anything else
    // (bytes without the "%PDF-" signature, a document that doesn't open or has no page).
    static QImage pdfThumbnail(const QByteArray& bytes);
    // What the fetched bytes show, for any thread. Pictures are decoded within the thumbnail budget,
    // scaled to fit `fit`.
    static Preview preview(Kind kind, const QByteArray& bytes, QSize fit = {});
    // The pixels a tile's picture is decoded at.
    static QSize decodedSize(bool naturalRatio, Kind kind);

    // Geometry: natural mode gives an image tile its picture's ratio; everything else is fixed.
    static bool natural(bool naturalRatio, Kind kind) { return naturalRatio && kind == Kind::image; }
    // The picture's own width over its height, never the scaled decode's (400 × 266 for 1200 × 800).
    static double aspectRatio(QSize pictureSize);
    static double cornerRadius(bool naturalRatio, Kind kind) { return natural(naturalRatio, kind) ? 18 : 10; }
    static double inset(bool naturalRatio, Kind kind) { return natural(naturalRatio, kind) ? 0 : 4; }
    static QString placeholderSymbol(Kind kind)
    {
        return kind == Kind::image ? QStringLiteral("photo") : QStringLiteral("doc.text");
    }
    // The miniature page's text: the snippet, or a note for an empty file.
    static QString pageText(const QString& snippet);
};

} // namespace tessary
