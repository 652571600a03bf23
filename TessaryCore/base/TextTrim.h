#pragma once

#include <QStringView>

namespace tessary {

// White space and newlines in the sense of the composer and chip rules: general
// category Z, U+000A to U+000D and U+0085. A tab is not among them.
bool isWhitespaceOrNewline(char32_t scalar);

// `text` without such characters at either end.
QStringView trimmedWhitespaceAndNewlines(QStringView text);

} // namespace tessary
