#pragma once

#include <QString>

#include <optional>

namespace tessary {

// The spaces a transcript needs so that it joins the text on either side of the
// insertion point: one before and one after where two words or a phrase end and a word
// would otherwise touch, none next to brackets, quotes, closing punctuation, white space
// or scripts written without spaces.
struct DictationSpacing {
    static QString insertion(const QString& text, const std::optional<QString>& before,
                             const std::optional<QString>& after);

private:
    // `left` and `right` are whole user-perceived characters.
    static bool needsSpace(QStringView left, QStringView right);
    static bool usesUnspacedScript(QStringView character);
};

} // namespace tessary
