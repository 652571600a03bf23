#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessary {

// The text a preview shows of a file: its start, as UTF-8, each character bounded as outside text
// is (`boundedClusters`: a letter under a thousand marks would take seconds to lay out), every line
// over `maxLineLength` characters broken into pieces of that length, each further piece starting
// with a visible mark.
// Laying out a line costs far more than its length once it is long, so no line the preview lays
// out is longer than this; and every line costs a text block however short it is, so after
// `maxLines` lines the rest is left out behind one more line that is only `cut`. Any file up to
// `maxBytes` opens quickly.
struct TextPreview {
    static constexpr qint64 maxBytes = 1024 * 1024;
    static constexpr qsizetype maxLineLength = 1000;
    static constexpr qsizetype maxLines = 20000;
    static constexpr QChar continuation = QChar(0x21AA); // ↪
    static constexpr QChar cut = QChar(0x2026); // …

    static QString shown(const QByteArray& bytes);
    // The start of the file at `path`, shown; none when it can't be read.
    static std::optional<QString> shownFile(const QString& path, qint64 limit = maxBytes);
};

} // namespace tessary
