#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace tessary {

// Day labels of the chat timeline.
struct ConversationDatePresentation {
    // "Today", "Yesterday", else the localized month and day (with the year
    // when it is not the year of `now`), all as the calendar of `zone` sees it.
    static QString dayLabel(const QDateTime& date, const QDateTime& now, const QTimeZone& zone,
                            const QLocale& locale = QLocale());
};

} // namespace tessary
