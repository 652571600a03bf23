#include "Tessary/platform/media/TextPreview.h"

#include <QFile>
#include <QStringDecoder>

namespace tessary {

QString TextPreview::shown(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    QString out;
    out.reserve(text.size() + text.size() / maxLineLength * 3);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const qsizetype newline = text.indexOf(u'\n', i);
        const qsizetype end = newline < 0 ? size : newline;
        // This line, from i to end, in pieces.
        qsizetype at = i;
        while (end - at > maxLineLength) {
            qsizetype cut = at + maxLineLength;
            if (text.at(cut - 1).isHighSurrogate())
                --cut; // a pair stays whole
            out += QStringView(text).sliced(at, cut - at);
            out += u'\n';
            out += continuation;
            out += u' ';
            at = cut;
        }
        out += QStringView(text).sliced(at, end - at);
        if (newline < 0)
            break;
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
