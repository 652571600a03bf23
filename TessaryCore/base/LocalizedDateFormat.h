#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <chrono>

namespace tessary {

// Formats `dateTime`, as seen in `zone`, with the locale's own pattern for a
// template of date fields ("MMMMd", "jm", "MMMd"), as the Gregorian calendar has it.
QString formatDateTemplate(const QDateTime& dateTime, QStringView skeleton, const QTimeZone& zone,
                           const QLocale& locale = QLocale());

// The locale's medium date style ("Mar 1, 2025" in English), the day as seen in `zone`, no time.
QString formatMediumDate(const QDateTime& dateTime, const QTimeZone& zone, const QLocale& locale = QLocale());

// The locale's short time style ("9:05 AM" in English), as seen in `zone`, no date.
QString formatShortTime(const QDateTime& dateTime, const QTimeZone& zone, const QLocale& locale = QLocale());

// The locale's medium date style and short time style together ("Mar 1, 2025, 9:05 AM"), as seen in `zone`.
QString formatMediumDateTime(const QDateTime& dateTime, const QTimeZone& zone, const QLocale& locale = QLocale());

// The locale's medium date and short time joined as its longer styles join them ("Mar 1, 2025 at 9:05 AM"
// in English), as seen in `zone`.
QString formatAbbreviatedDateAtTime(const QDateTime& dateTime, const QTimeZone& zone,
                                    const QLocale& locale = QLocale());

// Formats `dateTime` with a fixed pattern ("MMM d, h:mm a zzz") in `zone`, with the locale's month
// and zone names: unlike the others, the zone's own name is written ("EDT", "GMT+1").
QString formatDatePattern(const QDateTime& dateTime, QStringView pattern, const QTimeZone& zone,
                          const QLocale& locale = QLocale());

// The time elapsed in words of the locale, in its largest whole unit ("5 minutes", "2 days");
// under a minute in seconds, never negative.
QString formatElapsed(qint64 seconds, const QLocale& locale = QLocale());
// How long after `elapsedMs` formatElapsed's words for the elapsed time next change.
std::chrono::milliseconds elapsedWordsChangeIn(qint64 elapsedMs);

} // namespace tessary
