/*
 * Checks length and prefix, then cuts the ten digits 3-3-4: "+12025550123" becomes "(202)
 * 555-0123".
 */
#include "TessaryCore/base/PhoneFormat.h"

#include <algorithm>

namespace tessary {

QString formatUSPhone(const QString& text)
{
    if (text.size() != 12 || !text.startsWith(u"+1"))
        return text;
    const QStringView digits = QStringView(text).mid(2);
    // Compared by range, since QChar::isDigit() also accepts other scripts' digits.
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return text;
    return QStringLiteral("(%1) %2-%3").arg(digits.mid(0, 3), digits.mid(3, 3), digits.mid(6, 4));
}

} // namespace tessary
