#pragma once

#include <QStringView>

namespace tessary {

// White space and newlines in the sense of every trim and blank check: general
// category Z, the tab and U+000A to U+000D, and U+0085.
bool isWhitespaceOrNewline(char32_t scalar);

// `text` without such characters at either end.
QStringView trimmedWhitespaceAndNewlines(QStringView text);

} // namespace tessary
