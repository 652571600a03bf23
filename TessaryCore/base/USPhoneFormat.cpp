/*
 * Cuts a checked twelve-character number into groups by position: "+15551234567" gives 555 from
 * index 2, 123 from 5 and 4567 from 8.
 */
#include "TessaryCore/base/USPhoneFormat.h"

namespace tessary {

QString formatUSPhone(const QString& phone)
{
    if (phone.size() != 12 || !phone.startsWith(QStringLiteral("+1")))
        return phone;
    for (qsizetype i = 2; i < phone.size(); ++i)
        if (phone[i] < u'0' || phone[i] > u'9')
            return phone;
    return u'(' + phone.mid(2, 3) + QStringLiteral(") ") + phone.mid(5, 3) + u'-' + phone.mid(8, 4);
}

} // namespace tessary
