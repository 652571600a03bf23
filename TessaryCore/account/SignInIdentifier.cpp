#include "TessaryCore/account/SignInIdentifier.h"

#include "TessaryCore/base/TextTrim.h"

#include <QRegularExpression>

namespace tessary {

QString trimmedIdentifierText(QStringView text)
{
    return trimmedWhitespaceAndNewlines(text).toString();
}

std::optional<QString> normalizedPhoneNumber(QStringView typed)
{
    static const QRegularExpression allowed(QRegularExpression::anchoredPattern(QStringLiteral("[+0-9 ()\\-.]*")));
    static const QRegularExpression separators(QStringLiteral("[ ()\\-.]"));
    static const QRegularExpression tenDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{10}")));
    static const QRegularExpression elevenWithOne(QRegularExpression::anchoredPattern(QStringLiteral("1[0-9]{10}")));
    static const QRegularExpression international(
        QRegularExpression::anchoredPattern(QStringLiteral("\\+[1-9][0-9]{6,14}")));

    QString text = trimmedIdentifierText(typed);
    if (!allowed.match(text).hasMatch())
        return std::nullopt;
    text.remove(separators);
    if (tenDigits.match(text).hasMatch())
        text.prepend(QStringLiteral("+1"));
    else if (elevenWithOne.match(text).hasMatch())
        text.prepend(u'+');
    if (!international.match(text).hasMatch())
        return std::nullopt;
    return text;
}

bool looksLikeEmailAddress(QStringView typed)
{
    const QString text = trimmedIdentifierText(typed);
    return text.contains(u'@') && text.contains(u'.');
}

} // namespace tessary
