#include "Tessary/platform/media/TextPreview.h"

#include "TessaryCore/base/TextCount.h"

#include <QFile>
#include <QStringDecoder>

namespace tessary {

QString TextPreview::shown(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = boundedClusters(QString(utf8(bytes)));
    QString out;
    out.reserve(text.size() + text.size() / maxLineLength * 3);
    const qsizetype size = text.size();
    qsizetype lines = 1;
    // Starts another line of what is shown, or ends what is shown with the cut mark once it holds
    // `maxLines` lines.
    const auto nextLine = [&out, &lines] {
        out += u'\n';
        if (lines == maxLines) {
            out += cut;
            return false;
        }
        ++lines;
        return true;
    };
    for (qsizetype i = 0; i < size;) {
        const qsizetype newline = text.indexOf(u'\n', i);
        const qsizetype end = newline < 0 ? size : newline;
        // This line, from i to end, in pieces.
        qsizetype at = i;
        while (end - at > maxLineLength) {
            qsizetype piece = at + maxLineLength;
            if (text.at(piece - 1).isHighSurrogate())
                --piece; // a pair stays whole
            out += QStringView(text).sliced(at, piece - at);
            if (!nextLine())
                return out;
            out += continuation;
            out += u' ';
            at = piece;
        }
        out += QStringView(text).sliced(at, end - at);
        if (newline < 0)
            break;
        if (newline + 1 < size && !nextLine())
            return out;
        if (newline + 1 == size)
            out += u'\n';
        i = newline + 1;
    }
    return out;
}

std::optional<QString> TextPreview::shownFile(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return shown(file.read(limit));
}

} // namespace tessary
