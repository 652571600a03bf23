/*
 * Paints two months of daily amounts as lines on a shared scale and lets the user pick a day by
 * pointer, keys or assistive technology. These ways of picking all end in setSelectedDay(), which
 * clamps the day, repaints, emits the signal and reports the new value. Days count from 1 while
 * the series count from 0. With no day selected, the marker and the accessible value stand on the
 * last day of the current month's series.
 */
#include "Tessary/features/money/ui/NativeMoneyChart.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/money/NativeMoneyChartSeries.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tessary {

namespace {

// The chart reads as an adjustable value: its name, the read-out as its value, and the two actions.
class ChartAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ChartAccessible(NativeMoneyChart* chart) : QAccessibleWidget(chart, QAccessible::Slider) { }

    // The cast holds because chartAccessible() creates this object for nothing but a
    // NativeMoneyChart.
    NativeMoneyChart* chart() const { return static_cast<NativeMoneyChart*>(widget()); }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The caller gets a bare void pointer, so it has to point at the value interface's own
        // part of this object; with two base classes that is a different address from the object's
        // start.
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return chart()->summary();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            chart()->step(true);
        else if (name == decreaseAction())
            chart()->step(false);
    }
    QVariant currentValue() const override
    {
        // With 12 amounts and no selection this gives 12, the day paintEvent() marks.
        return QVariant::fromValue(chart()->selectedDay().value_or(qint64(chart()->daily().size())));
    }
    // setSelectedDay() does the clamping, so a value beyond the range lands on the first or last
    // day.
    void setCurrentValue(const QVariant& value) override { chart()->setSelectedDay(value.toLongLong()); }
    QVariant maximumValue() const override { return QVariant::fromValue(qint64(chart()->daily().size())); }
    QVariant minimumValue() const override { return QVariant::fromValue(qint64(1)); }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* chartAccessible(const QString& key, QObject* object)
{
    // Qt asks the factory by class name, namespace included. Null for any other class lets Qt go
    // on to its other factories.
    if (key == QLatin1String("tessary::NativeMoneyChart"))
        if (auto* chart = qobject_cast<NativeMoneyChart*>(object))
            return new ChartAccessible(chart);
    return nullptr;
}

} // namespace

NativeMoneyChart::NativeMoneyChart(QWidget* parent) : QWidget(parent)
{
    // The static makes the first chart install the factory and later ones skip it.
    static const bool installed = (QAccessible::installFactory(chartAccessible), true);
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(sizeHint().height());
    setAccessibleName(QStringLiteral("Spending chart"));
}

QFont NativeMoneyChart::labelFont()
{
    return MiniDesignText::font(TextStyle::caption);
}

QSize NativeMoneyChart::sizeHint() const
{
    // The legend, a plot 170 points high and the day axis under it.
    const int line = QFontMetrics(labelFont()).height();
    // Mirrors plot(), which takes the same line + 8 off the top and the bottom. With a label line
    // of 15 the height is 15 + 8 + 170 + 8 + 15 = 216, and plot() gets back 170.
    return {320, line + 8 + plotHeight + 8 + line};
}

// With 12 days so far and 31 in the previous month the axis has 31 places, so the current line
// ends part of the way across.
size_t NativeMoneyChart::days() const
{
    return std::max(daily_.size(), previous_.size());
}

std::vector<NativeMoneyChart::Legend> NativeMoneyChart::legend() const
{
    std::vector<Legend> out;
    if (daily_.empty())
        return out;
    out.push_back({QStringLiteral("Selected month"), Palette::accent().current()});
    if (!previous_.empty())
        out.push_back(
            {QStringLiteral("Previous month"), KitPainting::faded(Palette::primaryText().current(), previousInk)});
    return out;
}

void NativeMoneyChart::setSeries(std::vector<qint64> daily, std::vector<qint64> previous, QString currency)
{
    // Setting equal data again keeps the user's selection and avoids a repaint.
    if (daily == daily_ && previous == previous_ && currency == currency_)
        return;
    daily_ = std::move(daily);
    previous_ = std::move(previous);
    currency_ = std::move(currency);
    // The old day may not exist in the new series. The signal goes out even if nothing was
    // selected, since the summary depends on the amounts too.
    day_.reset();
    update();
    emit selectionChanged();
}

void NativeMoneyChart::setSelectedDay(std::optional<qint64> day)
{
    // Without amounts there is no range to clamp to, and paintEvent() returns before it would use
    // the day.
    if (day && !daily_.empty())
        day = std::clamp<qint64>(*day, 1, qint64(daily_.size()));
    // Compared after clamping, so dragging on past the last day neither repaints nor signals
    // again.
    if (day == day_)
        return;
    day_ = day;
    update();
    emit selectionChanged();
    QAccessibleValueChangeEvent event(this, QVariant::fromValue(day_.value_or(0)));
    QAccessible::updateAccessibility(&event);
}

void NativeMoneyChart::step(bool increment)
{
    if (daily_.empty())
        return;
    setSelectedDay(NativeMoneyChartSeries::adjusted(day_, daily_.size(), increment));
}

QString NativeMoneyChart::summary() const
{
    return NativeMoneyChartSeries::selectionSummary(daily_, day_, currency_);
}

QRectF NativeMoneyChart::plot() const
{
    const int line = QFontMetrics(labelFont()).height();
    return QRectF(rect()).adjusted(12, line + 8, -12, -(line + 8));
}

// The position can fall on a day that only the longer previous month has; setSelectedDay() then
// pulls it back. With 12 days against 31, a press at day 20 selects day 12.
void NativeMoneyChart::selectAt(double x)
{
    // The days stand across the plot as the longer of the two months lays them out.
    setSelectedDay(NativeMoneyChartSeries::dayAt(x, plot(), days()));
}

void NativeMoneyChart::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    selectAt(event->position().x());
}

void NativeMoneyChart::mouseMoveEvent(QMouseEvent* event)
{
    // A press selects with whichever button, but dragging needs the left one.
    if (event->buttons() & Qt::LeftButton)
        selectAt(event->position().x());
}

void NativeMoneyChart::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Up)
        step(true);
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Down)
        step(false);
    else
        QWidget::keyPressEvent(event);
}

void NativeMoneyChart::paintEvent(QPaintEvent*)
{
    // Counts the repaints for paints().
    ++paints_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plot();
    const QColor ink = Palette::primaryText().current();
    const QColor secondary = Palette::secondaryText().current();
    p.setPen(QPen(KitPainting::faded(ink, 0.15), 1));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    // The day axis: a tick and the day's number at the first of each week, "Day" before the first.
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    p.setFont(font);
    for (const qint64 day : NativeMoneyChartSeries::axisDays(days())) {
        const double x = NativeMoneyChartSeries::xOf(day, area, days());
        p.setPen(QPen(KitPainting::faded(ink, 0.3), 1));
        p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
        const QString text = day == 1 ? QStringLiteral("Day 1") : QString::number(day);
        const double w = metrics.horizontalAdvance(text);
        // Keeps the outer labels inside the widget: a label 30 wide centred on x = 12 would start
        // at -3 and is moved to 0.
        const double left = std::clamp(x - w / 2, 0.0, double(width()) - w);
        p.setPen(secondary);
        // The extra unit of width keeps rounding from cutting off the last character.
        p.drawText(QRectF(left, area.bottom() + 6, w + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }
    // The legend over the plot: a short stroke of each line and what it is.
    double at = area.left();
    for (const Legend& item : legend()) {
        const double mid = metrics.height() / 2;
        p.setPen(QPen(item.colour, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(at, mid), QPointF(at + 14, mid));
        p.setPen(secondary);
        const double w = metrics.horizontalAdvance(item.title);
        p.drawText(QRectF(at + 20, 0, w + 1, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, item.title);
        // A 14-wide stroke, the title from 20 on, then a gap of 16: a title 80 wide puts the next
        // entry 116 further along.
        at += 20 + w + 16;
    }
    // An empty chart still gets its base line and axis. Past this point the code counts on at
    // least one daily amount.
    if (daily_.empty())
        return;
    // Both months on one scale, so last month's line reads against this one's.
    std::vector<qint64> both = daily_;
    // The current month fills the first daily_.size() places and the previous month follows, which
    // is where the offsets passed to line() come from.
    both.insert(both.end(), previous_.begin(), previous_.end());
    const auto scaled = NativeMoneyChartSeries::points(both, area);
    const auto line = [&](size_t from, size_t count, const QColor& colour, double width) {
        if (count == 0)
            return;
        QPainterPath path;
        for (size_t i = 0; i < count; ++i) {
            // Only the height is taken from the scaled points. Their x would run across both
            // months joined end to end, so xOf() places the day and the two lines both start at
            // day 1.
            const QPointF at(NativeMoneyChartSeries::xOf(qint64(i) + 1, area, days()), scaled[from + i].y());
            i == 0 ? path.moveTo(at) : path.lineTo(at);
        }
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    };
    // Drawn first, so that the current month's line lies over it where they cross.
    line(daily_.size(), previous_.size(), KitPainting::faded(ink, previousInk), 1.5);
    line(0, daily_.size(), Palette::accent().current(), 2.5);
    const qint64 day = day_.value_or(qint64(daily_.size()));
    const double x = NativeMoneyChartSeries::xOf(day, area, days());
    p.setPen(QPen(KitPainting::faded(ink, 0.35), 1, Qt::DashLine));
    p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::accent().current());
    // The clamp in setSelectedDay() and the reset in setSeries() keep the day between 1 and
    // daily_.size(), so the index stays in the current month's part: day 12 of 12 reads
    // scaled[11].
    p.drawEllipse(QPointF(x, scaled[size_t(day - 1)].y()), 4.5, 4.5);
}

} // namespace tessary
