#include "TessaryCore/account/SignInIdentifier.h"

#include "TessaryCore/base/TextTrim.h"

#include <algorithm>

namespace tessary {

QString trimmedIdentifierText(QStringView text)
{
    return trimmedWhitespaceAndNewlines(text).toString();
}

namespace {

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool asciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), asciiDigit);
}

} // namespace

// Plain character tests rather than patterns: the sign-up screen runs this while the first window is
// built, and a pattern there costs the compiler's code and memory at every start.
std::optional<QString> normalizedPhoneNumber(QStringView typed)
{
    const QString trimmed = trimmedIdentifierText(typed);
    QString text;
    text.reserve(trimmed.size() + 2);
    for (const QChar c : trimmed) {
        if (asciiDigit(c) || c == u'+')
            text.append(c);
        else if (c != u' ' && c != u'(' && c != u')' && c != u'-' && c != u'.')
            return std::nullopt;
    }
    if (text.size() == 10 && asciiDigits(text))
        text.prepend(QStringLiteral("+1"));
    else if (text.size() == 11 && text.front() == u'1' && asciiDigits(text))
        text.prepend(u'+');
    // "+", a digit 1-9, then 6 to 14 digits.
    if (text.size() < 8 || text.size() > 16 || text[0] != u'+' || text[1] == u'0'
        || !asciiDigits(QStringView(text).mid(1)))
        return std::nullopt;
    return text;
}

bool looksLikeEmailAddress(QStringView typed)
{
    const QString text = trimmedIdentifierText(typed);
    return text.contains(u'@') && text.contains(u'.');
}

} // namespace tessary
