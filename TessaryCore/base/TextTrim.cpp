/*
 * Decides which characters count as white space and narrows a view from both ends until neither
 * end holds one. The result points into the caller's text, so it lives no longer than that text.
 */
#include "TessaryCore/base/TextTrim.h"

#include <QChar>

namespace tessary {

bool isWhitespaceOrNewline(char32_t scalar)
{
    if ((scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85)
        return true;
    switch (QChar::category(scalar)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

QStringView trimmedWhitespaceAndNewlines(QStringView text)
{
    // Every character of the set lies in the Basic Multilingual Plane.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhitespaceOrNewline(text[begin].unicode()))
        ++begin;
    while (end > begin && isWhitespaceOrNewline(text[end - 1].unicode()))
        --end;
    // For a tab, a space, "a" and a newline, begin is 2 and end is 3, leaving "a"; blank text
    // gives an empty view.
    return text.sliced(begin, end - begin);
}

} // namespace tessary
