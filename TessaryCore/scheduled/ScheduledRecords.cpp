/*
 * Turns schedule records into the text and chat handoffs the screens use. A timing is tried as a
 * one-time moment first, then as a clock time with days, and falls back to its raw expression, so
 * text the parser can't read is still shown as it was written. when() and handoff() both go
 * through scheduledTimingSummary(), which keeps the wording of a schedule and of a proposed change
 * alike.
 */
#include "TessaryCore/scheduled/ScheduledRecords.h"

#include "TessaryCore/base/DecimalText.h"
#include "TessaryCore/base/KnownTimeZone.h"
#include "TessaryCore/base/LocalizedDateFormat.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <array>

namespace tessary {

namespace {

const QString middleDot = QStringLiteral(" \u00B7 ");

// Maps the day-of-week field to words, with 0 as Sunday: "1,3,5" becomes "Mon, Wed, Fri". A piece
// that is no number from 0 to 6 is passed through, so "0,9" reads "Sun, 9".
QString daysText(const QString& field)
{
    if (field == u"*")
        return QStringLiteral("Daily");
    if (field == u"1,2,3,4,5" || field == u"1-5")
        return QStringLiteral("Weekdays");
    static constexpr std::array<const char*, 7> names{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QStringList out;
    for (const QString& piece : field.split(u',', Qt::SkipEmptyParts)) {
        const auto number = parseDecimal(piece);
        out.append(number && *number >= 0 && *number <= 6 ? QString::fromLatin1(names[size_t(*number)]) : piece);
    }
    return out.join(QStringLiteral(", "));
}

// Reads a five-field expression of minute, hour, day of month, month and day of week. It gives
// nullopt unless day of month and month are both "*" and minute and hour are plain numbers, so "0
// 9 1 * *" is left to the caller's fallback.
std::optional<QString> clockSummary(const QString& expression)
{
    const QStringList pieces = expression.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 5 || pieces[2] != u"*" || pieces[3] != u"*")
        return std::nullopt;
    const auto minute = parseDecimal(pieces[0]);
    const auto hour = parseDecimal(pieces[1]);
    if (!minute || !hour)
        return std::nullopt;
    qint64 hourSeconds = 0;
    qint64 minuteSeconds = 0;
    qint64 seconds = 0;
    // The fields may hold any number, so the arithmetic is checked and an overflow counts as
    // unreadable. For "30 9 * * 1-5" it gives 32400 + 1800 = 34200 seconds after the epoch, which
    // in UTC reads 9:30.
    if (__builtin_mul_overflow(*hour, 3600, &hourSeconds) || __builtin_mul_overflow(*minute, 60, &minuteSeconds)
        || __builtin_add_overflow(hourSeconds, minuteSeconds, &seconds))
        return std::nullopt;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    if (!at.isValid())
        return std::nullopt;
    // The expression's own hour and minute, unshifted by any zone.
    return daysText(pieces[4]) + QStringLiteral(" at ") + formatDateTemplate(at, u"jmm", QTimeZone::utc());
}

} // namespace

QString scheduledTimingSummary(const ScheduledTiming& timing)
{
    if (timing.type == u"once" && timing.run_at) {
        const QTimeZone zone = knownTimeZoneOr(timing.timezone, QTimeZone::systemTimeZone());
        const QDateTime at = QDateTime::fromSecsSinceEpoch(*timing.run_at, QTimeZone::utc());
        // A moment outside the range of a valid date falls through to the expression or the
        // generic text.
        if (at.isValid())
            return formatMediumDateTime(at, zone);
    }
    if (const auto clock = clockSummary(timing.expression.value_or(QString())))
        return *clock;
    if (timing.expression)
        return *timing.expression;
    return QStringLiteral("Custom schedule");
}

QString NativeSchedule::when() const
{
    const QString zone = timezone ? *timezone : QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return scheduledTimingSummary(ScheduledTiming{type, zone, run_at, expression});
}

QString NativeSchedule::statusLabel() const
{
    QString label = QStringLiteral("Unavailable");
    if (status == u"active")
        label = QStringLiteral("Active");
    else if (status == u"paused")
        label = QStringLiteral("Paused");
    else if (status == u"completed")
        label = QStringLiteral("Completed");
    // The suffix is added to whichever status was found, as in "Paused · Earlier".
    if (!current_chat)
        label += middleDot + QStringLiteral("Earlier");
    return label;
}

QuibbHandoff NativeSchedule::handoff(const std::optional<ScheduledTiming>& timing) const
{
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::scheduled;
    source.id = id;
    source.timing = timing;
    QuibbHandoff handoff;
    // With a timing the title has three parts, such as "Report · Daily at 9:00 AM · UTC"; without
    // one it is the name alone, and source.timing stays empty.
    handoff.title = timing ? name + middleDot + scheduledTimingSummary(*timing) + middleDot + timing->timezone : name;
    handoff.source = std::move(source);
    handoff.behavior = QuibbHandoff::Behavior::attachToDraft;
    return handoff;
}

QString NativeScheduledRun::label() const
{
    // Two statuses share "Waiting", and a status not in the table falls to the text after the
    // loop.
    static const struct {
        QStringView status;
        const char* label;
    } labels[] = {{u"completed", "Delivered"}, {u"queued", "Waiting"},         {u"pending", "Waiting"},
                  {u"skipped", "Skipped"},     {u"failed", "Delivery failed"}, {u"cancelled", "Canceled"}};
    for (const auto& entry : labels)
        if (status == entry.status)
            return QString::fromLatin1(entry.label);
    return QStringLiteral("Delivery pending");
}

} // namespace tessary
