#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// The spending chart's arithmetic: where the running totals stand in the plot, which day a point of
// the plot selects, how the adjust actions move the selected day, and the read-out under the plot.
// Days count from 1; element i of the series is the total through day i + 1.
struct NativeMoneyChartSeries {
    // "Through day N: amount" for the selected day (the last day when none), clamped into the
    // series; "No daily values returned" for an empty one.
    static QString selectionSummary(const std::vector<qint64>& daily, std::optional<qint64> day,
                                    const QString& currency);
    // One step up or down from the selected day (the last day when none), kept within 1 and the
    // last day (at least 1).
    static qint64 adjusted(std::optional<qint64> day, size_t count, bool increment);
    // The day under a horizontal position of the plot; none for an empty series.
    static std::optional<qint64> dayAt(double x, const QRectF& plot, size_t count);
    // Where a day stands across the plot.
    static double xOf(qint64 day, const QRectF& plot, size_t count);
    // The line's points: days across, totals up from zero to the largest (a flat series lies on the base).
    static std::vector<QPointF> points(const std::vector<qint64>& daily, const QRectF& plot);
    // The days the day axis names: the first of each week of the month, within `count` days.
    static std::vector<qint64> axisDays(size_t count);
};

// The month picker's arithmetic over "yyyy-MM" keys, compared as plain text.
struct NativeMoneyMonthChoice {
    static constexpr int firstYear = 1990;

    static QString key(int year, int month);
    // The last year offered: the year of `latest`, else the chosen year; never before 1990.
    static int upperYear(const QString& latest, int chosenYear);
    // "Done" takes a month up to `latest` (an empty `latest` takes none).
    static bool doneEnabled(int year, int month, const QString& latest);
    // The pickers' values from the month on screen; parts that are no year or month keep theirs.
    static void read(const QString& value, int& year, int& month);
};

} // namespace tessary
