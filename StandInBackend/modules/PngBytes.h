#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace tessary::standin {

// A picture drawn for a made-up record, as the bytes of a PNG file.
inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace tessary::standin
