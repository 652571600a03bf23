/*
 * Reads a QR picture back into its bytes with ZXing, so a test can compare what a code holds with
 * what was put in.
 */
#pragma once

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QPainter>

#include <optional>
#include <string>

namespace tessary::test {

// The text a QR code picture reads as, scaled up without smoothing inside a quiet zone.
inline std::optional<std::string> decodeQR(const QImage& code)
{
    // A picture 29 pixels wide becomes 29 * 8 + 2 * 32 = 296 pixels wide.
    const int scale = 8, quiet = 4 * scale;
    QImage canvas(code.width() * scale + 2 * quiet, code.height() * scale + 2 * quiet, QImage::Format_Grayscale8);
    canvas.fill(255);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(quiet, quiet, code.width() * scale, code.height() * scale), code);
    }
    // The view borrows the canvas's pixels, so the painter's scope has to end first; rows may be
    // padded, hence bytesPerLine().
    const ZXing::ImageView view(canvas.constBits(), canvas.width(), canvas.height(), ZXing::ImageFormat::Lum,
                                int(canvas.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(result.bytes().data()), result.bytes().size());
}

} // namespace tessary::test
