/*
 * Reduces free text to the ASCII digits of a one-time code, going by code point so that digits of
 * any script are recognised.
 */
#include "TessaryCore/account/OneTimeCode.h"

#include <QChar>
#include <QList>

namespace tessary {

QString filteredOneTimeCode(QStringView text, int length)
{
    QString out;
    const QList<uint> scalars = text.toUcs4();
    for (const uint scalar : scalars) {
        // Tested before each append: "1234567" with length 6 gives "123456".
        if (out.size() >= length)
            break;
        if (QChar::category(scalar) != QChar::Number_DecimalDigit)
            continue;
        const int value = QChar::digitValue(scalar);
        if (value >= 0 && value <= 9)
            out.append(QChar(u'0' + value));
    }
    return out;
}

} // namespace tessary
