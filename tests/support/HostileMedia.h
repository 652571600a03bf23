#pragma once

#include "tests/support/ImageFixtures.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QVector>

#include <optional>

namespace tessary::test {

// Files that cost far more to show than they weigh, made on the spot (nothing large is kept in the
// repository): pictures whose header promises an enormous decode, JPEGs with endless scans, PDFs
// with a huge page tree or a page of millions of drawing operations, one-line text, letters under
// endless marks.
struct HostileMedia {
    // A zlib stream, as PNG's IDAT and PDF's FlateDecode hold it.
    static QByteArray deflate(const QByteArray& raw, int level = 9) { return qCompress(raw, level).mid(4); }

    static QByteArray be32(quint32 v)
    {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (24 - 8 * i)) & 0xFF);
        return b;
    }

    static QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
    {
        quint32 crc = 0xFFFFFFFFu;
        for (const char c : type + data) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return be32(quint32(data.size())) + type + data + be32(~crc);
    }

    // A PNG of `width` × `height`; with `pixels`, real (all black) rows compressed behind the header,
    // otherwise one empty data chunk. Colour type 2 is RGB, 0 with depth 1 is black and white.
    static QByteArray png(quint32 width, quint32 height, bool pixels = false, quint8 colourType = 2, quint8 depth = 8)
    {
        QByteArray header = be32(width) + be32(height);
        header += char(depth);
        header += char(colourType);
        header += QByteArray(3, '\0');
        QByteArray data;
        if (pixels) {
            const qsizetype channels = colourType == 2 ? 3 : 1;
            const qsizetype row = 1 + (qsizetype(width) * channels * depth + 7) / 8;
            data = deflate(QByteArray(row * qsizetype(height), '\0'), 1);
        } else {
            data = QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
        }
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data)
               + pngChunk("IEND", {});
    }

    // A GIF whose screen and only frame are `width` × `height`, with next to no picture data.
    static QByteArray gif(quint16 width, quint16 height)
    {
        const auto le16 = [](quint16 v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
        QByteArray b("GIF89a");
        b += le16(width) + le16(height);
        b += QByteArray("\x80\x00\x00", 3); // a two-colour table follows
        b += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
        b += ',' + le16(0) + le16(0) + le16(width) + le16(height) + '\0';
        b += QByteArray("\x02\x02\x44\x01\x00", 5); // code size 2, one block: clear, 0, end
        b += ';';
        return b;
    }

    // A real progressive JPEG of `width` × `height`: noise, or one colour (whose scans are tiny).
    static QByteArray progressiveJPEG(int width, int height, bool solid = false)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        writer.setQuality(80);
        writer.write(solid ? ImageFixtures::solid(width, height) : ImageFixtures::noise(width, height));
        return bytes;
    }

    // Where each marker segment of a JPEG starts, up to the end of image.
    static QVector<qsizetype> jpegMarkers(const QByteArray& jpeg)
    {
        QVector<qsizetype> at;
        for (qsizetype i = 2; i + 1 < jpeg.size(); ++i) {
            if (quint8(jpeg[i]) != 0xFF)
                continue;
            const quint8 m = quint8(jpeg[i + 1]);
            if (m == 0x00 || m == 0xFF || (m >= 0xD0 && m <= 0xD7))
                continue;
            at.push_back(i);
            if (m != 0xDA && m != 0xD9) {
                const qsizetype length = (qsizetype(quint8(jpeg[i + 2])) << 8) | quint8(jpeg[i + 3]);
                i += 1 + length;
            }
        }
        return at;
    }

    // The JPEG with the frame header claiming `width` × `height`: the decoder prepares for all of it.
    static QByteArray withFrameSize(QByteArray jpeg, quint16 width, quint16 height)
    {
        for (const qsizetype at : jpegMarkers(jpeg)) {
            const quint8 m = quint8(jpeg[at + 1]);
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
                jpeg[at + 5] = char(height >> 8);
                jpeg[at + 6] = char(height & 0xFF);
                jpeg[at + 7] = char(width >> 8);
                jpeg[at + 8] = char(width & 0xFF);
                break;
            }
        }
        return jpeg;
    }

    // A progressive JPEG whose last scan is repeated until there are `scans` of them.
    static QByteArray manyScans(int scans, int width = 256, int height = 256, bool solid = false)
    {
        const QByteArray jpeg = progressiveJPEG(width, height, solid);
        const QVector<qsizetype> markers = jpegMarkers(jpeg);
        qsizetype lastScan = -1;
        int existing = 0;
        for (const qsizetype at : markers) {
            if (quint8(jpeg[at + 1]) == 0xDA) {
                lastScan = at;
                ++existing;
            }
        }
        const qsizetype end = markers.last(); // the end-of-image marker
        const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
        QByteArray out = jpeg.left(end);
        for (int i = existing; i < scans; ++i)
            out += scan;
        return out + jpeg.mid(end);
    }

    // A PDF of `pages` letter pages that all draw the one content stream.
    static QByteArray pdf(int pages, const QByteArray& content = "BT /F1 24 Tf 72 720 Td (Page) Tj ET\n")
    {
        QByteArray out("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        QVector<qsizetype> offsets;
        const auto object = [&](const QByteArray& body) {
            offsets.push_back(out.size());
            out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
        };
        object("<< /Type /Catalog /Pages 2 0 R >>");
        QByteArray kids;
        kids.reserve(qsizetype(pages) * 10);
        for (int i = 0; i < pages; ++i)
            kids += QByteArray::number(5 + i) + " 0 R ";
        object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
        const QByteArray packed = deflate(content);
        object("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed
               + "\nendstream");
        object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        for (int i = 0; i < pages; ++i)
            object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R "
                   "/Resources << /Font << /F1 4 0 R >> >> >>");
        const qsizetype xref = out.size();
        out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
               + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

    // One page of `operations` drawing operations (lines, three operations a segment).
    static QByteArray pdfOperations(int operations)
    {
        const QByteArray segment("0 0 m 612 792 l S\n");
        QByteArray content;
        content.reserve(segment.size() * (operations / 3 + 1));
        for (int i = 0; i < operations / 3; ++i)
            content += segment;
        return pdf(1, content);
    }

    // Text of `bytes` bytes on one line, without a space to break it at.
    static QByteArray oneLine(qsizetype bytes) { return QByteArray(bytes, 'x'); }

    // `letters` letters, each under `marks` combining acute accents: 500 under 999 make 1 MB of
    // UTF-8 that holds only 500 characters as the user sees them.
    static QByteArray combiningMarks(int letters = 500, int marks = 999)
    {
        QByteArray text;
        text.reserve(qsizetype(letters) * (1 + 2 * qsizetype(marks)));
        for (int i = 0; i < letters; ++i) {
            text += char('a' + i % 26);
            for (int m = 0; m < marks; ++m)
                text += "\xCC\x81";
        }
        return text;
    }

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

// The process's resident memory at its peak since the last reset (Linux only; none elsewhere).
struct PeakMemory {
    static void reset()
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
    }
    static std::optional<qint64> peakBytes() { return field("VmHWM:"); }
    static std::optional<qint64> residentBytes() { return field("VmRSS:"); }

private:
    static std::optional<qint64> field(const char* name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return std::nullopt;
    }
};

} // namespace tessary::test
