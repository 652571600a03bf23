#pragma once

#include <QStringView>

namespace tessary {

// User-perceived characters (extended grapheme clusters) at the ends of a text, and
// their classes by the Unicode properties of their first scalar.

// The first or last character; empty for an empty text.
QStringView firstCharacter(QStringView text);
QStringView lastCharacter(QStringView text);

// White_Space: spaces, tabs and line breaks among them ("\r\n" included).
bool isWhitespaceCharacter(QStringView character);
// Alphabetic, or a Numeric_Type other than None.
bool isLetterOrNumberCharacter(QStringView character);

} // namespace tessary
