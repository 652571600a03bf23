/*
 * Holds the state of a timing editor and turns it into a ScheduledTiming or a chat handoff. date_
 * is an instant whose wall clock in the device's zone is what the pickers show; timezone_ is kept
 * apart, and timing() joins the two by reading that wall clock in the chosen zone. kept_ holds an
 * existing expression the pickers can't represent; while it is set, it stands in for cadence, days
 * and time, until a picker change drops it. The constructor doesn't read the job's timing:
 * fillFromJob() does, and should run before the user edits, since it overwrites their choices.
 */
#include "TessaryCore/scheduled/ScheduledTimingStore.h"

#include "TessaryCore/base/DecimalText.h"
#include "TessaryCore/base/KnownTimeZone.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/scheduled/ScheduledZoneLabel.h"

#include <QStringList>
#include <QTimeZone>

namespace tessary {

namespace {

using Cadence = ScheduledTimingStore::Cadence;

const QString middleDot = QStringLiteral(" \u00B7 ");

// Qt numbers weekdays from Monday (1) to Sunday (7); the schedules from Sunday (0).
int qtDay(int day)
{
    return day == 0 ? 7 : day;
}

// Whether the pickers show the expression as it is: minute and hour of a day, every day of the month
// and every month, and every day or days of the week that are all named as numbers.
bool showsWhole(const QStringList& parts)
{
    // The size is checked first because the later tests index up to parts[4].
    if (parts.size() != 5 || parts[2] != u"*" || parts[3] != u"*")
        return false;
    const auto minute = parseDecimal(parts[0]);
    const auto hour = parseDecimal(parts[1]);
    if (!minute || !hour || *minute < 0 || *minute > 59 || *hour < 0 || *hour > 23)
        return false;
    if (parts[4] == u"*" || parts[4] == u"1-5")
        return true;
    // One day outside 0 to 6 makes the whole expression unshowable: "0 9 * * 1,7" is refused, even
    // though 1 alone would pass.
    for (const QString& piece : parts[4].split(u',')) {
        const auto day = parseDecimal(piece);
        if (!day || *day < 0 || *day > 6)
            return false;
    }
    return true;
}

// The set yields its days ascending and without duplicates, so choosing Friday and then Monday
// gives "1,5".
QString joined(const std::set<int>& days)
{
    QStringList parts;
    for (const int day : days)
        parts << QString::number(day);
    return parts.join(u',');
}

} // namespace

const std::array<Cadence, 5>& ScheduledTimingStore::cadences()
{
    static constexpr std::array<Cadence, 5> all{Cadence::once, Cadence::daily, Cadence::weekdays, Cadence::weekly,
                                                Cadence::selected};
    return all;
}

QString ScheduledTimingStore::value(Cadence cadence)
{
    switch (cadence) {
    case Cadence::once: return QStringLiteral("once");
    case Cadence::daily: return QStringLiteral("daily");
    case Cadence::weekdays: return QStringLiteral("weekdays");
    case Cadence::weekly: return QStringLiteral("weekly");
    case Cadence::selected: return QStringLiteral("selected");
    }
    return {};
}

QString ScheduledTimingStore::label(Cadence cadence)
{
    switch (cadence) {
    case Cadence::once: return QStringLiteral("Once");
    case Cadence::daily: return QStringLiteral("Daily");
    case Cadence::weekdays: return QStringLiteral("Weekdays");
    case Cadence::weekly: return QStringLiteral("Weekly");
    case Cadence::selected: return QStringLiteral("Selected days");
    }
    return {};
}

// Keeps the calendar day that current falls on in the given zone, and replaces the time. For 23:30
// UTC on 1 May and a zone nine hours ahead, that day is 2 May.
std::optional<QDateTime> ScheduledTimingStore::atWallTime(const QDateTime& current, QTime time, const QTimeZone& zone)
{
    if (!time.isValid() || !current.isValid())
        return std::nullopt;
    return GoogleCommunicationPresentation::wallClock(current.toTimeZone(zone).date(), time, zone);
}

// timezone_ reads the member device_, since the parameter has been moved from by then; device_
// therefore has to be initialised first.
ScheduledTimingStore::ScheduledTimingStore(std::optional<NativeSchedule> job, QString question, const Clock& clock,
                                           DeviceCalendar device, QObject* parent)
    : ChangeNotifier(parent), job_(std::move(job)), question_(std::move(question)), clock_(clock),
      device_(std::move(device)), timezone_(QString::fromUtf8(device_.zone.id()))
{
    // Only the day of this instant matters, as the time is then set to 9:00 on the device's clock.
    // The bare instant is used if that wall time can't be resolved.
    const QDateTime tomorrow = clock_.now().addSecs(86400);
    date_ = atWallTime(tomorrow, QTime(9, 0), device_.zone).value_or(tomorrow);
}

QDate ScheduledTimingStore::pickerDate() const
{
    return date_.toTimeZone(device_.zone).date();
}

QTime ScheduledTimingStore::pickerTime() const
{
    return date_.toTimeZone(device_.zone).time();
}

// Empty while an expression is kept, so that no picker claims a cadence the schedule doesn't have.
std::optional<Cadence> ScheduledTimingStore::shownCadence() const
{
    return kept_ ? std::nullopt : std::optional<Cadence>(cadence_);
}

std::optional<QTime> ScheduledTimingStore::shownTime() const
{
    return kept_ ? std::nullopt : std::optional<QTime>(pickerTime());
}

QString ScheduledTimingStore::title() const
{
    return job_ ? QStringLiteral("Change timing") : QStringLiteral("Choose timing");
}

QString ScheduledTimingStore::summary() const
{
    // A kept expression is summarised from its own text, because the pickers' values don't
    // describe it.
    if (kept_)
        return scheduledTimingSummary(ScheduledTiming{QStringLiteral("periodic"), timezone_, std::nullopt, kept_});
    const QString time = formatShortTime(date_, device_.zone, device_.locale);
    QString label;
    switch (cadence_) {
    case Cadence::once: label = formatMediumDate(date_, device_.zone, device_.locale); break;
    case Cadence::daily: label = QStringLiteral("Daily"); break;
    case Cadence::weekdays: label = QStringLiteral("Weekdays"); break;
    case Cadence::weekly:
    case Cadence::selected: {
        QStringList names;
        // days_ is ordered from Sunday (0), so the names come out in that order, whatever order
        // they were chosen in.
        for (const int day : days_)
            names << device_.locale.dayName(qtDay(day), QLocale::ShortFormat);
        label = names.isEmpty() ? QStringLiteral("Choose your days") : names.join(QStringLiteral(", "));
        break;
    }
    }
    return label + QStringLiteral(" at ") + time;
}

QString ScheduledTimingStore::zoneSubtitle() const
{
    return scheduledZoneLabel(timezone_, false, device_);
}

QString ScheduledTimingStore::zoneRowLabel() const
{
    return scheduledZoneLabel(timezone_, true, device_);
}

QString ScheduledTimingStore::footnote() const
{
    return question_.isEmpty()
               ? QStringLiteral("Next, describe the task in chat. You’ll review and send it there.")
               : QStringLiteral("Next, review the suggested task in chat. Nothing is scheduled until you send it.");
}

QString ScheduledTimingStore::dayShortSymbol(int day) const
{
    return device_.locale.dayName(qtDay(day), QLocale::NarrowFormat);
}

QString ScheduledTimingStore::dayName(int day) const
{
    return device_.locale.dayName(qtDay(day), QLocale::LongFormat);
}

// Drops the kept expression, after which timing() builds one from the pickers. It sends no signal;
// the setters that call it emit changed() once their own value is in place.
void ScheduledTimingStore::chose()
{
    kept_.reset();
}

void ScheduledTimingStore::setCadence(Cadence cadence)
{
    // While the kept timing shows, no cadence is shown: picking the one read from it is a choice too.
    if (cadence == cadence_ && !kept_)
        return;
    chose();
    cadence_ = cadence;
    // Weekly needs exactly one day, so the lowest is kept: {3, 5} becomes {3}. An empty set
    // becomes Monday.
    if (cadence == Cadence::weekly)
        days_ = {days_.empty() ? 1 : *days_.begin()};
    emit changed();
}

void ScheduledTimingStore::setDay(int day, bool on)
{
    if (day < 0 || day > 6)
        return;
    chose();
    // In the weekly cadence a tap replaces the day and the on flag is ignored, so the last day
    // can't be switched off. With selected days the set may become empty, which timing() reports
    // as an error.
    if (cadence_ == Cadence::weekly)
        days_ = {day};
    else if (on)
        days_.insert(day);
    else
        days_.erase(day);
    emit changed();
}

void ScheduledTimingStore::setPickerDate(QDate date)
{
    if (date == pickerDate())
        return;
    // The time of day is carried over to the new date. If the two can't be resolved in the
    // device's zone, nothing changes, and a kept expression stays as well.
    if (const auto moved = GoogleCommunicationPresentation::wallClock(date, pickerTime(), device_.zone)) {
        chose();
        date_ = *moved;
        emit changed();
    }
}

void ScheduledTimingStore::setPickerTime(QTime time)
{
    // Seconds are cut before comparing and storing, so 9:00:30 counts as 9:00.
    if (QTime(time.hour(), time.minute()) == pickerTime())
        return;
    if (const auto moved = atWallTime(date_, QTime(time.hour(), time.minute()), device_.zone)) {
        chose();
        date_ = *moved;
        emit changed();
    }
}

void ScheduledTimingStore::setTimezone(const QString& identifier)
{
    if (identifier == timezone_)
        return;
    // The picked wall clock stays and is read in the new zone from now on. A kept expression stays
    // too, since it names no zone itself.
    timezone_ = identifier;
    emit changed();
}

void ScheduledTimingStore::fillFromJob()
{
    if (!job_)
        return;
    // A job without a zone takes the device's. An unknown identifier stays in timezone_, where
    // timing() will refuse it; the device's zone only stands in for the conversion below.
    timezone_ = job_->timezone ? *job_->timezone : QString::fromUtf8(device_.zone.id());
    const QTimeZone own = knownTimeZoneOr(timezone_, device_.zone);
    if (job_->type == u"once" && job_->run_at) {
        cadence_ = Cadence::once;
        // The pickers show the schedule's own wall clock.
        const QDateTime there = QDateTime::fromSecsSinceEpoch(*job_->run_at, QTimeZone::utc()).toTimeZone(own);
        // The wall clock is copied, not the instant: a run at 9:00 in Tokyo shows as 9:00 on a
        // device in Berlin. timing() reads those same digits back in the schedule's zone, which
        // restores the original moment.
        if (there.isValid())
            if (const auto here = GoogleCommunicationPresentation::wallClock(
                    there.date(), QTime(there.time().hour(), there.time().minute()), device_.zone))
                date_ = *here;
        emit changed();
        return;
    }
    const QStringList parts = job_->expression.value_or(QString()).split(u' ', Qt::SkipEmptyParts);
    // Proposing a timing nobody chose would change the schedule: one the pickers cannot show is kept.
    if (job_->expression && !job_->expression->trimmed().isEmpty() && !showsWhole(parts))
        kept_ = job_->expression;
    // The size test comes before the indexing, as a missing or short expression has no such
    // fields. Numbers are read even when the expression is kept, so the pickers start close to it
    // once the user takes over.
    const auto minute = parts.size() == 5 ? parseDecimal(parts[0]) : std::nullopt;
    const auto hour = parts.size() == 5 ? parseDecimal(parts[1]) : std::nullopt;
    if (!minute || !hour) {
        emit changed();
        return;
    }
    // An hour or minute out of range leaves the time that was already set.
    if (*hour >= 0 && *hour < 24 && *minute >= 0 && *minute < 60)
        if (const auto moved = atWallTime(date_, QTime(int(*hour), int(*minute)), device_.zone))
            date_ = *moved;
    const QString& field = parts[4];
    std::vector<int> list;
    if (field == u"1-5") {
        list = {1, 2, 3, 4, 5};
    } else {
        for (const QString& piece : field.split(u',')) {
            const auto day = parseDecimal(piece);
            if (day && *day >= 0 && *day <= 6)
                list.push_back(int(*day));
        }
    }
    // Monday stands in when no day could be read, as with "*", so a later switch to weekly or
    // selected days starts with one day.
    days_ = list.empty() ? std::set<int>{1} : std::set<int>(list.begin(), list.end());
    // "*" has to be tested first, since it yields no numbers and would otherwise end as selected
    // days. "1-5" was expanded above so that it matches the same list as "1,2,3,4,5".
    if (field == u"*")
        cadence_ = Cadence::daily;
    else if (list == std::vector<int>{1, 2, 3, 4, 5})
        cadence_ = Cadence::weekdays;
    else if (list.size() == 1)
        cadence_ = Cadence::weekly;
    else
        cadence_ = Cadence::selected;
    emit changed();
}

void ScheduledTimingStore::fail(const char* message)
{
    error_ = QString::fromUtf8(message);
    emit changed();
}

// Checks the choices and builds the timing, or sets error_ through fail() and returns nullopt. The
// zone is tested before anything else, so even a kept expression isn't passed on with an unknown
// one.
std::optional<ScheduledTiming> ScheduledTimingStore::timing()
{
    const std::optional<QTimeZone> known = knownTimeZone(timezone_);
    if (!known) {
        fail(zoneError);
        return std::nullopt;
    }
    const QTimeZone& zone = *known;
    if (kept_)
        return ScheduledTiming{QStringLiteral("periodic"), timezone_, std::nullopt, kept_};
    const QDateTime parts = date_.toTimeZone(device_.zone);
    const QTime clock(parts.time().hour(), parts.time().minute());
    if (cadence_ == Cadence::once) {
        // Computed in the chosen zone; a wall time the zone skips does not come back as itself.
        const auto moment = GoogleCommunicationPresentation::wallClock(parts.date(), clock, zone);
        // Converting back exposes a skipped time: where clocks jump from 2:00 to 3:00, no instant
        // reads 2:30, so the hour or minute differs and the choice is refused. A moment equal to
        // now is refused too.
        const QDateTime there = moment ? moment->toTimeZone(zone) : QDateTime();
        if (!moment || *moment <= clock_.now() || there.date() != parts.date() || there.time().hour() != clock.hour()
            || there.time().minute() != clock.minute()) {
            fail(dateError);
            return std::nullopt;
        }
        return ScheduledTiming{QStringLiteral("once"), timezone_, moment->toSecsSinceEpoch(), std::nullopt};
    }
    QString dayField;
    switch (cadence_) {
    case Cadence::daily: dayField = QStringLiteral("*"); break;
    case Cadence::weekdays: dayField = QStringLiteral("1,2,3,4,5"); break;
    case Cadence::weekly:
    case Cadence::selected:
        if (days_.empty()) {
            fail(daysError);
            return std::nullopt;
        }
        dayField = cadence_ == Cadence::weekly ? QString::number(*days_.begin()) : joined(days_);
        break;
    // Handled by the return above; the case is here so that the switch names each cadence.
    case Cadence::once: break;
    }
    // Minute comes before hour: 9:05 on Monday and Wednesday gives "5 9 * * 1,3". fillFromJob()
    // can read this form back into the pickers.
    const QString expression = QStringLiteral("%1 %2 * * %3").arg(clock.minute()).arg(clock.hour()).arg(dayField);
    return ScheduledTiming{QStringLiteral("periodic"), timezone_, std::nullopt, expression};
}

std::optional<QuibbHandoff> ScheduledTimingStore::continueStep()
{
    const std::optional<ScheduledTiming> chosen = timing();
    if (!chosen)
        return std::nullopt;
    // For an existing job its own handoff carries the id and name, and question_ isn't used. A new
    // schedule has neither, so its title is the timing and the zone.
    if (job_)
        return job_->handoff(*chosen);
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::scheduled;
    source.timing = *chosen;
    QuibbHandoff handoff;
    handoff.question = question_;
    handoff.title = scheduledTimingSummary(*chosen) + middleDot + chosen->timezone;
    handoff.source = std::move(source);
    handoff.behavior =
        question_.isEmpty() ? QuibbHandoff::Behavior::attachToDraft : QuibbHandoff::Behavior::holdQuestion;
    return handoff;
}

} // namespace tessary
