/*
 * Measures and paints a link card: a picture band at the top, a title below, and an outline over a
 * rounded surface. Height and painting share pictureHeight, so the band painted matches the one
 * measured. A host settles the width first, asks for the height at that width, then paints in a
 * rectangle of that size.
 */
#include "Tessary/ui/kit/NativeChatLinkPreview.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tessary {

namespace {

constexpr double radius = 14;
constexpr double padding = 12;
// A picture taller than this share of the card's width (a link picture's usual 1.91 : 1) is cropped to it.
constexpr double tallestPicture = 0.525;

QFont titleFont()
{
    return MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold);
}

// A square picture on a 300 wide card would be 300 tall; the cap of 157.5 is rounded up to 158. A
// null image takes no height.
double pictureHeight(const QImage& image, double width)
{
    if (image.isNull() || image.width() <= 0)
        return 0;
    const double natural = width * image.height() / image.width();
    return std::ceil(std::min(natural, width * tallestPicture));
}

// Counts at most three lines plus padding above and below. The very tall measuring box lets the
// text wrap freely before that limit applies.
double titleHeight(const QString& title, double width)
{
    if (title.isEmpty())
        return 0;
    const QFontMetricsF metrics(titleFont());
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width - 2 * padding, 1e6), Qt::TextWordWrap, title);
    return std::ceil(std::min(bounds.height(), metrics.lineSpacing() * 3)) + 2 * padding;
}

} // namespace

// A proposal of zero or less is treated as none.
double NativeChatLinkPreview::width(std::optional<double> proposed)
{
    return proposed && *proposed > 0 ? *proposed : defaultWidth;
}

double NativeChatLinkPreview::height(double width) const
{
    const double h = pictureHeight(image, width) + titleHeight(title, width);
    // With neither picture nor title the card is still 24 tall.
    return std::max(h, 2 * padding);
}

void NativeChatLinkPreview::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = KitPainting::continuousRect(rect, radius);
    painter.fillPath(shape, Palette::surface().current());
    painter.setClipPath(shape);
    const double picture = pictureHeight(image, rect.width());
    if (picture > 0) {
        // Fills the picture's band, cropping what is taller than it.
        const QRectF band(rect.left(), rect.top(), rect.width(), picture);
        // The larger ratio covers the band both ways. For the square picture at width 300 the
        // result is 300 by 300 in a band of 158, losing 71 at top and bottom.
        const double scale = std::max(band.width() / image.width(), band.height() / image.height());
        const QSizeF shown(image.width() * scale, image.height() * scale);
        painter.drawImage(
            QRectF(QPointF(band.center().x() - shown.width() / 2, band.center().y() - shown.height() / 2), shown),
            image);
    }
    if (!title.isEmpty()) {
        painter.setFont(titleFont());
        painter.setPen(Palette::primaryText().current());
        const QRectF text(rect.left() + padding, rect.top() + picture + padding, rect.width() - 2 * padding,
                          rect.height() - picture - 2 * padding);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    }
    // The outline comes last, with the card's clip off, so that the picture cannot cover it.
    painter.setClipping(false);
    KitPainting::strokeInside(painter, rect, radius, Palette::separator().current());
    painter.restore();
}

} // namespace tessary
