#pragma once

#include <QString>
#include <QStringView>

namespace tessary {

// One-time codes are six digits everywhere.
inline constexpr int oneTimeCodeLength = 6;

// What a code field keeps of typed, pasted or filled-in text: its decimal digits in order, each written as
// an ASCII digit (a digit of another script becomes its ASCII twin), at most `length` of them. Every
// other character, numeric ones such as fractions and superscripts included, is dropped.
QString filteredOneTimeCode(QStringView text, int length = oneTimeCodeLength);

} // namespace tessary
