/*
 * Renders each listed symbol name into a small transparent image and inspects the pixels. A glyph
 * passes when it differs from the fallback drawn for an unknown name, has more than 12 inked
 * pixels and leaves the outer edge of the image empty. The checks work on pixels alone, so they
 * need no reference images.
 */
#include "Tessary/ui/kit/SystemSymbol.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace tessary;

namespace {

// The symbol names the application paints through the kit.
const char* const kUsedNames[] = {
    "wifi",
    "barcode",
    "person.text.rectangle",
    "key.horizontal",
    "lock.fill",
    "xmark",
    "checkmark",
    "plus",
    "ellipsis",
    "stop.fill",
    "square.grid.3x3",
    "chevron.right",
    "chevron.left",
    "chevron.down",
    "arrow.up",
    "arrow.down",
    "arrow.clockwise",
    "arrow.up.forward.app",
    "arrow.up.left.and.arrow.down.right",
    "square.and.arrow.up",
    "square.and.arrow.down",
    "exclamationmark.circle",
    "exclamationmark.circle.fill",
    "plus.app",
    "person.crop.rectangle",
    "person.fill",
    "bubble.left",
    "message",
    "text.bubble",
    "plus.bubble",
    "bubble.left.and.exclamationmark.bubble.right",
    "doc",
    "doc.text",
    "doc.richtext",
    "doc.viewfinder",
    "doc.badge.ellipsis",
    "doc.on.doc",
    "photo",
    "photo.on.rectangle",
    "camera",
    "envelope",
    "calendar",
    "folder",
    "paperclip",
    "pencil",
    "link",
    "mic",
    "mic.fill",
    "mic.slash.fill",
    "speaker.wave.3.fill",
    "headphones",
    "phone",
    "phone.down.fill",
    "person.crop.circle",
    "bell",
    "sparkle",
    "questionmark.circle",
    "play.circle",
    "stop.circle",
    "checkmark.circle.fill",
    "qrcode",
    "safari",
    "wifi.exclamationmark",
    "desktopcomputer",
    "iphone",
    "lock",
    "house",
    "globe",
    "gearshape",
    "gift",
    "airplane",
    "clock",
    "circle",
    "circle.circle",
    "circle.lefthalf.filled",
    "ellipsis.circle",
    "app",
    "app.connected.to.app.below.fill",
    "arrow.up.right",
    "arrow.triangle.pull",
    "book.closed",
    "envelope.badge",
    "icloud.slash",
    "rectangle.slash",
    "rectangle.3.group",
    "rectangle.on.rectangle",
    "square.stack.3d.up",
    "tablecells",
    "line.3.horizontal.decrease",
    "slider.horizontal.3",
    "personalhotspot.slash",
    "wallet.bifold",
    "heart",
    "powerplug",
    "mappin",
    "play.fill",
    "pause.fill",
    "gobackward.10",
    "goforward.10",
    "delete.left",
    "circle.grid.3x3.fill",
    "phone.badge.waveform",
    "repeat",
    "creditcard",
    "key",
    "bag",
    "building.columns",
    "lock.doc",
    "doc.text.magnifyingglass",
    "heart.text.square",
    "chart.xyaxis.line",
    "bed.double",
    "figure.run",
    "person.crop.circle.badge.plus",
    "keyboard",
    "video",
    "flashlight.on.fill",
    "flashlight.off.fill",
};

// Room on each side of the glyph's square. Without it a glyph that spills over would be clipped by
// the image and the overflow would go unnoticed.
constexpr int kMargin = 2;

QImage render(const QString& name, double points)
{
    // Rounded up so that a fractional side still fits: a side of 17.2 gives 18 + 2 * 2 = 22
    // pixels.
    const int side = int(std::ceil(SystemSymbol::side(points))) + 2 * kMargin;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, and leftover alpha would be counted as ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SystemSymbol::paint(painter, QRectF(image.rect()), name, Qt::black, points);
    return image;
}

// Counts pixels with any alpha, so faint antialiased edges count too. The inset skips a ring on
// all four sides: a 22 pixel image with inset 1 is scanned from 1 to 20. If the counts with and
// without the inset agree, the ring is empty.
int inkedPixels(const QImage& image, int inset = 0)
{
    int count = 0;
    for (int y = inset; y < image.height() - inset; ++y)
        for (int x = inset; x < image.width() - inset; ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

TEST(SystemSymbol, EveryUsedNameDrawsItsOwnGlyphWithinItsSquare)
{
    for (const double points : {14.0, 20.0}) {
        for (const char* raw : kUsedNames) {
            const QString name = QString::fromLatin1(raw);
            SCOPED_TRACE(QStringLiteral("%1 at %2 pt").arg(name).arg(points).toStdString());
            // The fallback is asked for in the same style, so "lock.fill" is compared with the
            // filled square and "lock" with the outlined one. "circle.lefthalf.filled" does not
            // end in ".fill" and is compared with the outlined one.
            const bool filled = name.endsWith(QStringLiteral(".fill"));
            // What a name the kit cannot draw gets: a rounded square (no icon theme in tests).
            const QImage fallback =
                render(QStringLiteral("no.such.symbol") + (filled ? QStringLiteral(".fill") : QString()), points);
            const QImage glyph = render(name, points);
            // Images of different sizes are unequal in any case. Both are rendered at the same
            // point size, so a difference here comes from the drawing.
            EXPECT_NE(glyph, fallback);
            EXPECT_GT(inkedPixels(glyph), 12);
            // Nothing spills more than a pixel past the glyph's square into its neighbours.
            EXPECT_EQ(inkedPixels(glyph), inkedPixels(glyph, 1));
        }
    }
}
