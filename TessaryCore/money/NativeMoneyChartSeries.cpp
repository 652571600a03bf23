/*
 * Turns a series of running totals and a plot rectangle into coordinates, day numbers and read-out
 * text, and does the year and month arithmetic of a month choice. No state is kept between calls.
 * points() places its values through xOf(), and dayAt() inverts the same mapping, so those two
 * have to change together.
 */
#include "TessaryCore/money/NativeMoneyChartSeries.h"

#include "TessaryCore/base/DecimalText.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <algorithm>
#include <cmath>

namespace tessary {

QString NativeMoneyChartSeries::selectionSummary(const std::vector<qint64>& daily, std::optional<qint64> day,
                                                 const QString& currency)
{
    const auto n = qint64(daily.size());
    if (n == 0)
        return QStringLiteral("No daily values returned");
    // A missing day stands for the last one. In a series of 5, day 10 gives k = 4 and reads
    // "Through day 5", and day 0 gives k = 0.
    const qint64 chosen = day.value_or(n);
    const qint64 k = std::min(n - 1, std::max(chosen - 1, qint64(0)));
    return QStringLiteral("Through day ") + QString::number(k + 1) + QStringLiteral(": ")
           + NativeFinanceFormat::money(daily[size_t(k)], currency, false);
}

qint64 NativeMoneyChartSeries::adjusted(std::optional<qint64> day, size_t count, bool increment)
{
    const auto n = qint64(count);
    const qint64 current = day.value_or(n);
    const qint64 next = increment ? current + 1 : current - 1;
    // The upper bound is at least 1, so an empty series yields 1. With 30 days and none selected,
    // stepping up computes 31 and returns 30, while stepping down returns 29.
    return std::min(std::max(n, qint64(1)), std::max(next, qint64(1)));
}

double NativeMoneyChartSeries::xOf(qint64 day, const QRectF& plot, size_t count)
{
    if (count < 2)
        return plot.center().x();
    // The first day sits on the left edge and the last on the right. With 31 days over a width of
    // 300, day 16 stands 150 from the left.
    return plot.left() + plot.width() * double(day - 1) / double(count - 1);
}

std::vector<qint64> NativeMoneyChartSeries::axisDays(size_t count)
{
    std::vector<qint64> days;
    for (qint64 day = 1; day <= qint64(count); day += 7)
        days.push_back(day);
    return days;
}

std::optional<qint64> NativeMoneyChartSeries::dayAt(double x, const QRectF& plot, size_t count)
{
    if (count == 0)
        return std::nullopt;
    // A plot without width would make the division below divide by zero.
    if (count == 1 || plot.width() <= 0)
        return 1;
    const double at = (x - plot.left()) / plot.width() * double(count - 1);
    // Positions outside the plot select the first or last day. Inside, the nearest day wins: 31
    // days over a width of 300 turn an offset of 154 into 15.4, which rounds to 15 and gives day
    // 16.
    const double clamped = std::clamp(at, 0.0, double(count - 1));
    return qint64(std::lround(clamped)) + 1;
}

std::vector<QPointF> NativeMoneyChartSeries::points(const std::vector<qint64>& daily, const QRectF& plot)
{
    std::vector<QPointF> out;
    out.reserve(daily.size());
    if (daily.empty())
        return out;
    const auto [low, high] = std::minmax_element(daily.begin(), daily.end());
    // Scaled in doubles: the totals may span the whole 64-bit range.
    const double floor = std::min(0.0, double(*low));
    // The base is zero unless a total is negative. Totals from -50 to 150 give a span of 200, so a
    // total of 50 is drawn at half height. A span of zero is kept out of the division.
    const double span = double(*high) - floor;
    for (size_t i = 0; i < daily.size(); ++i) {
        const double share = span > 0 ? (double(daily[i]) - floor) / span : 0.0;
        out.emplace_back(xOf(qint64(i) + 1, plot, daily.size()), plot.bottom() - share * plot.height());
    }
    return out;
}

QString NativeMoneyMonthChoice::key(int year, int month)
{
    return QString::asprintf("%04d-%02d", year, month);
}

int NativeMoneyMonthChoice::upperYear(const QString& latest, int chosenYear)
{
    const auto year = latest.size() >= 4 ? parseDecimal(QStringView(latest).left(4)) : std::nullopt;
    const qint64 upper = year ? *year : chosenYear;
    return int(std::max<qint64>(upper, firstYear));
}

bool NativeMoneyMonthChoice::doneEnabled(int year, int month, const QString& latest)
{
    // Comparing as text works because both parts are zero-padded: "2025-09" sorts before
    // "2025-10".
    return !(latest < key(year, month));
}

// Year and month are judged separately, so "2025-13" updates the year and leaves the month as the
// caller passed it.
void NativeMoneyMonthChoice::read(const QString& value, int& year, int& month)
{
    // Only what the pickers can show: a year of the list, a month 1 to 12.
    if (value.size() >= 4)
        if (const auto y = parseDecimal(QStringView(value).left(4)); y && *y >= firstYear && *y <= 9999)
            year = int(*y);
    if (value.size() >= 2)
        if (const auto m = parseDecimal(QStringView(value).right(2)); m && *m >= 1 && *m <= 12)
            month = int(*m);
}

} // namespace tessary
