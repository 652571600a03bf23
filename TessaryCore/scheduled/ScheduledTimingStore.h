#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/scheduled/ScheduledRecords.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <set>

namespace tessary {

// The timing editor: when a scheduled task runs (once, daily, on weekdays, weekly or on chosen
// days, at one time of day in one zone). It checks the choice and turns it into a hand-off for the
// chat; it sends nothing itself. The date and time pickers work in the device's zone; the timing is
// computed in the chosen one. Main thread only.
class ScheduledTimingStore : public ChangeNotifier {
    Q_OBJECT
public:
    enum class Cadence { once, daily, weekdays, weekly, selected };
    static const std::array<Cadence, 5>& cadences();
    static QString value(Cadence cadence);
    static QString label(Cadence cadence);

    static constexpr const char* zoneError = "Choose a valid timezone, such as America/Los_Angeles.";
    static constexpr const char* dateError = "Choose a valid future date and time in this timezone.";
    static constexpr const char* daysError = "Choose at least one day.";
    static constexpr const char* keptTitle = "Custom timing";
    static constexpr const char* keptMessage =
        "This schedule’s timing can’t be shown here. It stays as it is unless you choose a new one.";

    ScheduledTimingStore(std::optional<NativeSchedule> job, QString question, const Clock& clock,
                         DeviceCalendar device = {}, QObject* parent = nullptr);

    const std::optional<NativeSchedule>& job() const { return job_; }
    const QString& question() const { return question_; }
    Cadence cadence() const { return cadence_; }
    const QDateTime& date() const { return date_; }
    // The date's wall clock on the device.
    QDate pickerDate() const;
    QTime pickerTime() const;
    const QString& timezone() const { return timezone_; }
    const std::set<int>& days() const { return days_; }
    const std::optional<QString>& error() const { return error_; }
    // The schedule's own expression, kept while it is one the pickers cannot show and the user has not
    // chosen another timing; the zone may still change.
    const std::optional<QString>& keptExpression() const { return kept_; }
    const DeviceCalendar& device() const { return device_; }

    QString title() const;
    QString summary() const;
    QString zoneSubtitle() const;
    QString zoneRowLabel() const;
    QString footnote() const;
    // What the Repeat and Time controls show: no choice while the schedule's own timing is kept, so
    // that no timing it does not have reads as its own; the rows of a cadence show once one is chosen.
    std::optional<Cadence> shownCadence() const;
    std::optional<QTime> shownTime() const;
    bool showsDays() const { return !kept_ && (cadence_ == Cadence::weekly || cadence_ == Cadence::selected); }
    bool showsDate() const { return !kept_ && cadence_ == Cadence::once; }
    // Day toggles, 0 = Sunday: the very short symbol shown and the full name read out.
    QString dayShortSymbol(int day) const;
    QString dayName(int day) const;

    void setCadence(Cadence cadence);
    void setDay(int day, bool on);
    void setPickerDate(QDate date);
    void setPickerTime(QTime time);
    void setTimezone(const QString& identifier);
    // The page appeared: an existing schedule's zone, cadence, time and days are read in.
    void fillFromJob();

    // The footer's action: the hand-off for the chat, or none with `error` set.
    std::optional<QuibbHandoff> continueStep();

    // The device's wall clock moved to `time` on the day of `current`: a missing wall time moves to the
    // next that exists, a repeated one takes its first occurrence; none when there is no such day.
    static std::optional<QDateTime> atWallTime(const QDateTime& current, QTime time, const QTimeZone& zone);

private:
    std::optional<ScheduledTiming> timing();
    void fail(const char* message);
    // The user chose a timing of their own: the kept expression goes.
    void chose();

    std::optional<NativeSchedule> job_;
    QString question_;
    const Clock& clock_;
    DeviceCalendar device_;
    Cadence cadence_ = Cadence::daily;
    QDateTime date_;
    QString timezone_;
    std::set<int> days_;
    std::optional<QString> error_;
    std::optional<QString> kept_;
};

} // namespace tessary
