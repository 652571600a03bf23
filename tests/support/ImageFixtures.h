#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

namespace tessary::test {

// Encoded pictures made on the spot for the image tests.
struct ImageFixtures {
    static QByteArray encode(const QImage& image, const char* format, int quality = -1)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        writer.write(image);
        return bytes;
    }

    static QImage solid(int width, int height, QColor colour = QColor(40, 120, 200))
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    // Incompressible noise: every pixel random, so large renderings overflow the size cap.
    static QImage noise(int width, int height, quint32 seed = 7)
    {
        QRandomGenerator random(seed);
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = 0xFF000000u | (random.generate() & 0x00FFFFFFu);
        }
        return image;
    }

    // A PDF of `pages` A4 pages, each with its number written on it.
    static QByteArray pdf(int pages)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(QPointF(200, 200), QStringLiteral("Page %1").arg(page + 1));
        }
        painter.end();
        return bytes;
    }

    // A PNG whose header claims an enormous picture: a few bytes that would decode to gigabytes.
    static QByteArray pngBomb()
    {
        const auto crc32 = [](const QByteArray& data) {
            quint32 crc = 0xFFFFFFFFu;
            for (const char c : data) {
                crc ^= quint8(c);
                for (int k = 0; k < 8; ++k)
                    crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
            return ~crc;
        };
        const auto be32 = [](quint32 v) {
            QByteArray b(4, '\0');
            for (int i = 0; i < 4; ++i)
                b[i] = char((v >> (24 - 8 * i)) & 0xFF);
            return b;
        };
        const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
            return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
        };
        const QByteArray header = be32(60000) + be32(60000) + QByteArray("\x08\x02\x00\x00\x00", 5);
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
               + chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", {});
    }

    // A JPEG whose EXIF data says the camera was turned: orientation 6 (rotate 90 degrees clockwise).
    static QByteArray rotatedJPEG(int width, int height)
    {
        const QByteArray jpeg = encode(solid(width, height), "jpeg", 90);
        QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
        tiff += QByteArray("\x00\x01", 2); // one entry
        tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00", 12); // Orientation = 6
        tiff += QByteArray("\x00\x00\x00\x00", 4); // no next IFD
        const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
        const int length = int(payload.size()) + 2;
        QByteArray app1("\xFF\xE1", 2);
        app1 += char((length >> 8) & 0xFF);
        app1 += char(length & 0xFF);
        app1 += payload;
        return jpeg.left(2) + app1 + jpeg.mid(2);
    }
};

} // namespace tessary::test
