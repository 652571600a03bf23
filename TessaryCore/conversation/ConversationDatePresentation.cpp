/*
 * Picks a day label by comparing calendar dates, not elapsed hours.
 */
#include "TessaryCore/conversation/ConversationDatePresentation.h"

#include "TessaryCore/base/LocalizedDateFormat.h"

namespace tessary {

QString ConversationDatePresentation::dayLabel(const QDateTime& date, const QDateTime& now, const QTimeZone& zone,
                                               const QLocale& locale)
{
    // Both times move to the same zone first: 23:50 seen at 00:10 is "Yesterday" after only twenty
    // minutes.
    const QDate day = date.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return QStringLiteral("Today");
    if (const QDate yesterday = today.addDays(-1); yesterday.isValid() && day == yesterday)
        return QStringLiteral("Yesterday");
    // December 30 seen on January 2 therefore shows its year.
    const bool sameYear = day.year() == today.year();
    return formatDateTemplate(date, sameYear ? u"MMMMd" : u"MMMMdyyyy", zone, locale);
}

} // namespace tessary
