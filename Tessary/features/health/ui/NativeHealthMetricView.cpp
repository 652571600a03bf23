/*
 * Lets the user choose a metric, an interval and a date range, and shows the resulting summaries
 * as details, a bar chart and a list of values. The page holds little state of its own: pickers,
 * chart and list pass each choice to the HealthMetricScreen, whose changed signal leads through
 * render() to rebuild(), which empties the results and lays them out afresh. The controls stand
 * outside that cycle and are built once, so code that refills them blocks their signals to avoid
 * starting another run. Chart and list work on copies of the points taken at each rebuild, and a
 * point's id ties selection, bar and row together.
 */
#include "Tessary/features/health/ui/NativeHealthMetricView.h"

#include "Tessary/features/health/HealthMetricScreen.h"

#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/health/HealthReader.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The rows of "Original values": the period, the reading as received, a check on the selected one.
// Painted, so an answer of any size costs the rows in view.
class PointRows : public QAbstractListModel {
public:
    // Formats each reading once, here, so data() only hands out finished strings while painting.
    // Rows keep the order of the points, and the reset tells an attached view to drop what it knew
    // of the old rows.
    void set(const std::vector<NativeHealthPoint>& points, const std::optional<QString>& selected)
    {
        beginResetModel();
        rows_.clear();
        rows_.reserve(points.size());
        for (const NativeHealthPoint& point : points) {
            const auto reading = point.reading();
            // A point without a reading still gets a row and says so in words, since a 0 here
            // would pass for a measured value.
            rows_.push_back(
                {point.id(), point.label(),
                 reading ? HealthMetric::plainValue(*reading) + u' ' + point.unit : QStringLiteral("Not recorded")});
        }
        selected_ = selected;
        endResetModel();
    }
    // The row isn't checked, so callers must pass the row of a valid index of this model.
    const QString& id(int row) const { return rows_[std::size_t(row)].id; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows_.size()))
            return {};
        const Row& row = rows_[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return row.label + QStringLiteral(", ") + row.value;
        // The painter needs the two texts apart, as it draws them in different fonts. The display
        // and accessible roles above get them joined into one phrase.
        if (role == Qt::UserRole)
            return QStringList{row.label, row.value};
        if (role == Qt::CheckStateRole)
            return selected_ && row.id == *selected_ ? Qt::Checked : Qt::Unchecked;
        return {};
    }

private:
    struct Row {
        QString id, label, value;
    };
    std::vector<Row> rows_;
    std::optional<QString> selected_;
};

// The height of 52 is repeated where rebuild() sizes the list, so the two have to change together.
QSize pointRowSize(const QStyleOptionViewItem&, const QModelIndex&)
{
    return {240, 52};
}

// Lays two lines in the 52 pixels of a row: the period from 4 to 22, the value from 24 to 46. Both
// stop 30 pixels short of the right edge, which leaves room for the 18-pixel check that starts 22
// from it, so selecting a row never moves its text.
void paintPointRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QStringList texts = index.data(Qt::UserRole).toStringList();
    const QRect r = option.rect;
    p->setPen(Palette::primaryText().current());
    p->setFont(MiniDesignText::font(TextStyle::footnote));
    p->drawText(QRect(r.left(), r.top() + 4, r.width() - 30, 18), Qt::AlignLeft | Qt::AlignVCenter, texts.value(0));
    p->setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
    p->drawText(QRect(r.left(), r.top() + 24, r.width() - 30, 22), Qt::AlignLeft | Qt::AlignVCenter, texts.value(1));
    if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
        SystemSymbol::paint(*p, QRectF(r.right() - 22, r.top() + 6, 18, 18), QStringLiteral("checkmark"),
                            Palette::accent().current(), 13, true);
}

} // namespace

HealthBarChart::HealthBarChart(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(200);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void HealthBarChart::setData(std::vector<NativeHealthPoint> points, QString grouping, std::optional<QString> timezone,
                             QDateTime from, QDateTime to, std::optional<QString> selected)
{
    points_ = std::move(points);
    grouping_ = std::move(grouping);
    timezone_ = std::move(timezone);
    from_ = std::move(from);
    to_ = std::move(to);
    selected_ = std::move(selected);
    // The scale starts at 0 and rises to the largest reading; points without one are skipped.
    // Readings of 20, none and 50 give a top of 50. If no reading is above 0 the top stays 0,
    // which barRect() tests before it divides.
    top_ = 0;
    for (const NativeHealthPoint& point : points_)
        if (const auto r = point.reading())
            top_ = std::max(top_, *r);
    setAccessibleName(NativeHealthDisplay::capitalisedWords(grouping_)
                      + QStringLiteral(" recorded values. Missing periods are gaps."));
    update();
}

// Points and scale stay as they are, because the selection alters a bar's opacity and not its
// size.
void HealthBarChart::setSelected(std::optional<QString> selected)
{
    selected_ = std::move(selected);
    update();
}

// The area for the bars, used alike for drawing and for pointing so that both agree on where a
// date lies. The 20 pixels left at the bottom hold the date labels, which start 2 below the area
// and are 16 high.
QRectF HealthBarChart::plot() const
{
    return QRectF(rect()).adjusted(4, 8, -4, -20);
}

// Maps x linearly onto the range and clamps it, so a drag past either edge stays at the first or
// last instant. In a widget 208 wide the area is 200 wide from x = 4, so x = 54 is a quarter of
// the way in: one day after the start of a four-day range.
QDateTime HealthBarChart::dateAt(double x) const
{
    const QRectF area = plot();
    const qint64 span = from_.msecsTo(to_);
    // Guards the division for a widget too narrow to plot in, and covers a chart without data,
    // where the span of two null dates is 0.
    if (area.width() <= 0 || span <= 0)
        return from_;
    return from_.addMSecs(qint64(double(span) * std::clamp((x - area.left()) / area.width(), 0.0, 1.0)));
}

// Gives nothing for an index past the end, a point without a date or a reading, or an empty range.
// Callers take that as a gap, not as a bar of height 0.
std::optional<QRectF> HealthBarChart::barRect(std::size_t index) const
{
    if (index >= points_.size())
        return std::nullopt;
    const NativeHealthPoint& point = points_[index];
    const auto date = point.chartDate(grouping_, timezone_);
    const auto reading = point.reading();
    const qint64 span = from_.msecsTo(to_);
    if (!date || !reading || span <= 0)
        return std::nullopt;
    const QRectF area = plot();
    // Milliseconds in one hour or one day, the share of the range that one period takes up. Seven
    // days across 700 pixels give slots of 100; the bar fills the middle 80, and the third day's
    // slot starts 200 from the left.
    const double unit = grouping_ == u"hourly" ? 3600000.0 : 86400000.0;
    // Over a long range a day can come to less than a pixel, as with 367 days in 300 pixels, so
    // the slot is held at 1 to keep its bar visible.
    const double width = std::max(1.0, area.width() * unit / double(span));
    const double x = area.left() + area.width() * double(from_.msecsTo(*date)) / double(span);
    // Heights are relative to the largest reading: 25 with a top of 50 fills half the area. A
    // negative reading is drawn flat, as it would otherwise reach below the baseline.
    const double h = top_ > 0 ? area.height() * std::max(0.0, *reading) / top_ : 0;
    return QRectF(x + width * 0.1, area.bottom() - h, width * 0.8, h);
}

void HealthBarChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plot();
    p.setPen(Palette::separator().current());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    QColor pink = HealthParts::pink();
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const auto bar = barRect(i);
        if (!bar)
            continue;
        QColor fill = pink;
        fill.setAlphaF(selected_ && points_[i].id() == *selected_ ? 1.0f : 0.5f);
        p.fillRect(*bar, fill);
    }
    p.setPen(Palette::secondaryText().current());
    p.setFont(MiniDesignText::font(TextStyle::caption));
    const QTimeZone zone = NativeHealthPeriod::zone(timezone_);
    p.drawText(QRectF(area.left(), area.bottom() + 2, area.width() / 2, 16), Qt::AlignLeft,
               from_.toTimeZone(zone).toString(QStringLiteral("MMM d")));
    // The end of the range is exclusive, so one second is taken off to name the last day it
    // covers: an end of June 8 at midnight is labelled Jun 7.
    p.drawText(QRectF(area.center().x(), area.bottom() + 2, area.width() / 2, 16), Qt::AlignRight,
               to_.addSecs(-1).toTimeZone(zone).toString(QStringLiteral("MMM d")));
}

void HealthBarChart::mousePressEvent(QMouseEvent* event)
{
    emit pointed(dateAt(event->position().x()));
}

void HealthBarChart::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on, so moves also arrive with no button down. This test makes a drag
    // select while mere hovering does not.
    if (event->buttons() & Qt::LeftButton)
        emit pointed(dateAt(event->position().x()));
}

// Builds the controls, fills them from the screen and only then connects them, so setting their
// first values triggers no handler. The first rebuild() comes last because it needs the results
// layout made here.
NativeHealthMetricView::NativeHealthMetricView(HealthMetricScreen& screen, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::list, &screen, parent), screen_(screen)
{
    QVBoxLayout* column = this->column();
    const NativeHealthStatus& status = screen_.status();

    auto* controls = new QWidget;
    auto* controlColumn = flatColumn(controls, 12);
    metricPicker_ = new QComboBox(controls);
    metricPicker_->setAccessibleName(QStringLiteral("Metric"));
    controlColumn->addWidget(metricPicker_);
    interval_ = new KitSegmentedControl({QStringLiteral("Daily"), QStringLiteral("Hourly")}, 0, controls);
    interval_->setAccessibleName(QStringLiteral("Interval"));
    controlColumn->addWidget(interval_);
    auto* range = new QHBoxLayout;
    const QTimeZone zone = NativeHealthPeriod::zone(status.timezone);
    // Captures the constructor's locals by reference, so it may only be called in here. Dates are
    // taken in the status's timezone, since the same instant can fall on another day in the local
    // one.
    auto picker = [&](const QString& title, const QDateTime& value) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(HealthParts::text(title, int(TextStyle::caption), Palette::secondaryText(), controls));
        auto* edit = new QDateEdit(value.toTimeZone(zone).date(), controls);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setAccessibleName(title);
        edit->setMinimumHeight(36);
        box->addWidget(edit);
        range->addLayout(box);
        return edit;
    };
    from_ = picker(QStringLiteral("From"), screen_.start());
    range->addStretch();
    through_ = picker(QStringLiteral("Through"), screen_.end());
    controlColumn->addLayout(range);
    column->addWidget(controls);

    // The results get a container of their own, so rebuild() can empty it without touching the
    // pickers above or the footnote below.
    results_ = new QWidget;
    resultsLayout_ = flatColumn(results_, 12);
    column->addWidget(results_);
    column->addWidget(
        HealthParts::text(QStringLiteral("Missing is not zero. Averages describe recorded summaries, not "
                                         "continuous monitoring. Underlying measurement counts are unavailable."),
                          int(TextStyle::footnote), Palette::secondaryText(), nullptr));
    column->addStretch();

    // Clearing and refilling would emit currentIndexChanged and send a metric the user never chose
    // to the screen, hence the blocker. If the screen's metric isn't among those available, the
    // index stays -1 and the picker shows no choice. It captures nothing but the page, so the
    // interval handler can keep a copy after the constructor ends.
    auto fillMetrics = [this] {
        const QSignalBlocker block(metricPicker_);
        metricPicker_->clear();
        int current = -1;
        for (const auto& entry : screen_.available()) {
            if (entry.identifier == screen_.metric())
                current = metricPicker_->count();
            metricPicker_->addItem(entry.name, entry.identifier);
        }
        metricPicker_->setCurrentIndex(current);
    };
    fillMetrics();
    onRefreshKey(this, [this] { refresh(); });
    connect(metricPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            screen_.setMetric(metricPicker_->itemData(index).toString());
            runKeyed();
        }
    });
    // The screen is told first and the controls are then read back from it, since a change of
    // grouping can move the start and the segment should show what the screen holds. Blocking
    // from_ keeps its new date from running the date handler, which would set the range and run a
    // second time.
    connect(interval_, &KitSegmentedControl::chosen, this, [this, fillMetrics](int index) {
        screen_.setGrouping(index == 1 ? QStringLiteral("hourly") : QStringLiteral("daily"));
        // Hour by hour the range is its last day.
        const QSignalBlocker block(from_);
        from_->setDate(screen_.start().toTimeZone(NativeHealthPeriod::zone(screen_.status().timezone)).date());
        interval_->setSelected(screen_.grouping() == u"hourly" ? 1 : 0);
        fillMetrics();
        runKeyed();
    });
    // Either field sends both dates, so the screen gets the range as a pair. Noon lies well inside
    // the day, whereas midnight can be skipped in zones that change their clocks then.
    auto dates = [this] {
        const QTimeZone zone = NativeHealthPeriod::zone(screen_.status().timezone);
        screen_.setRange(QDateTime(from_->date(), QTime(12, 0), zone), QDateTime(through_->date(), QTime(12, 0), zone));
        runKeyed();
    };
    connect(from_, &QDateEdit::dateChanged, this, dates);
    connect(through_, &QDateEdit::dateChanged, this, dates);
    connect(&screen_, &ChangeNotifier::changed, this, &NativeHealthMetricView::render);
    // Remembers the title the page starts with, so render() announces a bar change only once the
    // name differs from it.
    shownTitle_ = title();
    rebuild();
}

QString NativeHealthMetricView::title() const
{
    return screen_.title();
}

void NativeHealthMetricView::render()
{
    // The bar shows the metric's name.
    if (const QString now = title(); now != shownTitle_) {
        shownTitle_ = now;
        emit barChanged();
    }
    rebuild();
}

// The messages are independent and can stand together, such as an error under an invalid range.
// Loading or an error doesn't end the method either: while the screen says its points are shown,
// they stay below the message.
void NativeHealthMetricView::rebuild()
{
    emptyLayout(resultsLayout_);
    // The old chart stood in the layout just emptied. The pointer stays null unless this pass
    // makes a new chart, so callers of chart() must check it and not keep it across a change.
    chart_ = nullptr;
    const DynamicColour secondary = Palette::secondaryText();
    if (screen_.available().empty())
        resultsLayout_->addWidget(
            new MiniDesignEmpty(QStringLiteral("chart.xyaxis.line"), QStringLiteral("No shared summaries"),
                                QStringLiteral("Try the Daily interval or view your shared Records."), std::nullopt,
                                MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold)));
    const bool valid = screen_.rangeValid();
    // The limits of 7 and 367 days are only worded here, while rangeValid() decides, so the text
    // has to follow that check.
    if (!valid)
        resultsLayout_->addWidget(
            HealthParts::text(QStringLiteral("Choose a valid range of up to ")
                                  + (screen_.grouping() == u"hourly" ? QStringLiteral("7") : QStringLiteral("367"))
                                  + QStringLiteral(" days."),
                              int(TextStyle::body), Palette::destructive(), nullptr));
    if (screen_.loading())
        resultsLayout_->addWidget(
            HealthParts::text(QStringLiteral("Loading summaries"), int(TextStyle::footnote), secondary, nullptr));
    if (const auto& error = screen_.error()) {
        resultsLayout_->addWidget(
            new MiniDesignNotice(QStringLiteral("Health couldn’t refresh"), *error, QStringLiteral("heart")));
        resultsLayout_->addWidget(new MiniDesignAction(QStringLiteral("Try again"), std::nullopt,
                                                       MiniDesignActionKind::secondary, false, std::nullopt,
                                                       std::nullopt, [this] { refresh(); }),
                                  0, Qt::AlignHCenter);
    }
    if (!screen_.pointsShown() || !valid)
        return;
    const std::optional<QString> selected = screen_.selectedID();
    const std::vector<NativeHealthPoint>& points = screen_.points();
    const std::optional<QString>& timezone = screen_.status().timezone;
    // Points into the screen's own vector, so it serves this pass only and must not be captured by
    // a handler. When no id matches, the notice further down takes the place of both details and
    // chart.
    const NativeHealthPoint* point = nullptr;
    for (const NativeHealthPoint& p : points)
        if (selected && p.id() == *selected)
            point = &p;
    if (point) {
        auto* details = new QWidget;
        QVBoxLayout* lines = flatColumn(details, 10);
        const auto reading = point->reading();
        QLabel* value =
            HealthParts::text(reading ? HealthMetric::valueText(*reading, *point) : QStringLiteral("Not recorded"),
                              int(TextStyle::title2), Palette::primaryText(), details, true);
        value->setAccessibleName(QStringLiteral("Selected value"));
        lines->addWidget(value);
        QLabel* period = HealthParts::text(point->label(), int(TextStyle::body), Palette::primaryText(), details);
        period->setAccessibleName(QStringLiteral("Selected period: ") + point->label());
        lines->addWidget(period);
        lines->addWidget(
            HealthParts::text(HealthMetric::kindText(*point), int(TextStyle::caption), secondary, details));
        if (!point->sources.empty()) {
            QStringList sources;
            for (const QString& s : point->sources)
                sources << s;
            lines->addWidget(HealthParts::text(QStringLiteral("Sources: ") + sources.join(QStringLiteral(", ")),
                                               int(TextStyle::caption), Palette::primaryText(), details));
        }
        if (point->minimum)
            lines->addWidget(
                new MiniAppFact(QStringLiteral("Minimum"), HealthMetric::valueText(*point->minimum, *point), details));
        if (point->maximum)
            lines->addWidget(
                new MiniAppFact(QStringLiteral("Maximum"), HealthMetric::valueText(*point->maximum, *point), details));
        if (point->partial)
            lines->addWidget(
                HealthParts::text(QStringLiteral("Partial period"), int(TextStyle::caption), secondary, details));
        resultsLayout_->addWidget(details);
        // Bars share one scale, so values in different units or by different methods would compare
        // falsely. They are then left to the list, which prints each with its own unit.
        if (NativeHealthPeriod::compatible(points)) {
            chart_ = new HealthBarChart;
            const QTimeZone zone = NativeHealthPeriod::zone(timezone);
            const QDateTime from = *NativeHealthPeriod::dayDate(screen_.day(screen_.start()), timezone);
            // Moves the end one day past the last one so that its bar fits: June 1 through June 7
            // ends at June 8 and spans seven days. The conversion comes before addDays() so that a
            // calendar day is added in that zone, which isn't 24 hours when the clocks change.
            const QDateTime to =
                NativeHealthPeriod::dayDate(screen_.day(screen_.end()), timezone)->toTimeZone(zone).addDays(1);
            chart_->setData(points, screen_.grouping(), timezone, from, to, selected);
            // The chart doesn't mark the selection itself when pointed at. It passes the instant
            // to the screen, and a new selection comes back through rebuild().
            connect(chart_, &HealthBarChart::pointed, &screen_, &HealthMetricScreen::pointAt);
            resultsLayout_->addWidget(chart_);
        } else {
            resultsLayout_->addWidget(HealthParts::text(
                QStringLiteral("These periods use different units or methods. See the individual values below."),
                int(TextStyle::body), secondary, nullptr));
        }
    } else {
        resultsLayout_->addWidget(new MiniDesignNotice(QStringLiteral("No summaries in this period"),
                                                       QStringLiteral("Try another date range to view shared data."),
                                                       QStringLiteral("chart.xyaxis.line")));
    }
    // The list stands outside the branches above, so the values can be read even where no chart is
    // drawn.
    auto* rows = new PaintedListView;
    auto* model = new PointRows;
    // A Qt view doesn't take ownership of its model. As a child of the list it goes when the list
    // does, and so do the connections below that capture it.
    model->setParent(rows);
    model->set(points, selected);
    rows->setModel(model);
    rows->setItemDelegate(new KitRowPainter(pointRowSize, paintPointRow, rows, {}));
    rows->setFrameShape(QFrame::NoFrame);
    rows->setAccessibleName(QStringLiteral("Original values"));
    // Needs the model and delegate in place to measure the rows. The list is at least one row
    // high, even when empty, and at most eight, or 416 pixels; beyond that it scrolls.
    rows->setFixedHeight(std::clamp(rows->contentHeight(), 52, 52 * 8));
    // The id comes from the model's own copy, so it fits the row that was clicked whatever the
    // screen's points are by then.
    connect(rows, &PaintedListView::clicked, this,
            [this, model](const QModelIndex& index, QPoint) { screen_.select(model->id(index.row())); });
    connect(rows, &PaintedListView::activated, this,
            [this, model](const QModelIndex& index) { screen_.select(model->id(index.row())); });
    resultsLayout_->addWidget(new MiniAppSection(QStringLiteral("Original values"), rows));
    if (!screen_.effectiveMetric().isEmpty()) {
        const HealthServices& services = screen_.services();
        // The name is supplied by a callback that may be unset, and calling it unchecked would
        // fail, so a fixed name stands in.
        const QString name = services.assistantName ? services.assistantName() : QStringLiteral("Quibb");
        resultsLayout_->addWidget(new AskQuibbButton(name, std::nullopt, [this] { screen_.ask(); }));
    }
}

} // namespace tessary
