/*
 * Draws a round avatar in a fixed square widget. The widget keeps its initials and optional image
 * and hands them to the static painter, which other code can also call on a painter of its own.
 * That painter lets contentFor pick one of three contents, clips to a circle and draws only that
 * one.
 */
#include "Tessary/ui/kit/MiniDesignPerson.h"

#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace tessary {

MiniDesignPerson::MiniDesignPerson(QString initials, double size, std::optional<QImage> image, QWidget* parent)
    : QWidget(parent), initials_(std::move(initials)), size_(size), image_(std::move(image))
{
    // The side is rounded to whole pixels, so 33.5 gives 34. Painting then works from the widget's
    // rectangle, not from size_.
    const int side = int(std::lround(size_));
    setFixedSize(side, side);
    // Decorative: the surrounding row or card says who it is.
    setAccessibleName(QString());
}

MiniDesignPerson::Content MiniDesignPerson::contentFor(const QString& initials, bool hasImage)
{
    // An image wins even when initials are given; the glyph is left for when there is neither.
    if (hasImage)
        return Content::photo;
    return initials.isEmpty() ? Content::glyph : Content::initials;
}

QFont MiniDesignPerson::initialsFont(double size)
{
    return MiniDesignText::systemFont(size * 0.34, QFont::DemiBold);
}

void MiniDesignPerson::paint(QPainter& painter, const QRectF& box, const QString& initials,
                             const std::optional<QImage>& image)
{
    const double size = std::min(box.width(), box.height());
    // The largest centred square keeps the disc round in any box: 60 by 40 gives a 40 square
    // starting 10 in from the left.
    const QRectF square(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(square);
    painter.setClipPath(circle);
    switch (contentFor(initials, image.has_value())) {
    case Content::photo: {
        // Fill the circle, aspect kept; the overflow is cropped, never stretched.
        const QSizeF filled = QSizeF(image->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 by 100 photo on a 40 disc is scaled to 80 by 40 and starts 20 left of the disc, so
        // the clip cuts 20 from each side.
        painter.drawImage(QRectF(square.center().x() - filled.width() / 2, square.center().y() - filled.height() / 2,
                                 filled.width(), filled.height()),
                          *image);
        break;
    }
    case Content::initials:
        painter.fillRect(square, Palette::personFill().current());
        painter.setPen(Palette::personInk().current());
        // A 40 disc asks for 13.6, which systemFont rounds to 14 pixels.
        painter.setFont(initialsFont(size));
        painter.drawText(square, Qt::AlignCenter, initials);
        break;
    case Content::glyph:
        painter.fillRect(square, Palette::personFill().current());
        SystemSymbol::paint(painter, square, QStringLiteral("person.fill"), Palette::personInk().current(),
                            glyphPoints(size));
        break;
    }
    painter.restore();
}

void MiniDesignPerson::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, rect(), initials_, image_);
}

} // namespace tessary
