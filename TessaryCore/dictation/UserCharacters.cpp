/*
 * Finds the user-perceived character at either end of a text and classifies such a character with
 * ICU. Classification looks at the first scalar alone, so a combining mark after a letter doesn't
 * change its class.
 */
#include "TessaryCore/dictation/UserCharacters.h"

#include "TessaryCore/base/TextCount.h"

#include <unicode/uchar.h>

namespace tessary {

namespace {

UChar32 firstScalar(QStringView character)
{
    if (character.isEmpty())
        return 0;
    // A surrogate pair is joined before the lookup: D835 DC00 becomes U+1D400, a letter, where
    // either half alone has no such class.
    if (character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return static_cast<UChar32>(QChar::surrogateToUcs4(character[0], character[1]));
    return character[0].unicode();
}

} // namespace

QStringView firstCharacter(QStringView text)
{
    return firstGrapheme(text);
}

QStringView lastCharacter(QStringView text)
{
    return lastGrapheme(text);
}

bool isWhitespaceCharacter(QStringView character)
{
    return !character.isEmpty() && u_hasBinaryProperty(firstScalar(character), UCHAR_WHITE_SPACE);
}

bool isLetterOrNumberCharacter(QStringView character)
{
    if (character.isEmpty())
        return false;
    const UChar32 scalar = firstScalar(character);
    // The numeric type also admits characters such as "½", which aren't alphabetic.
    return u_hasBinaryProperty(scalar, UCHAR_ALPHABETIC)
           || u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace tessary
