#include "Tessary/features/health/ui/NativeHealthMetricView.h"

#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/health/NativeHealthReader.h"
#include "TessaryCore/net/NativeHealthClient.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The rows of "Original values": the period, the reading as received, a check on the selected one.
// Painted, so an answer of any size costs the rows in view.
class PointRows : public QAbstractListModel {
public:
    void set(const std::vector<NativeHealthPoint>& points, const std::optional<QString>& selected)
    {
        beginResetModel();
        rows_.clear();
        rows_.reserve(points.size());
        for (const NativeHealthPoint& point : points) {
            const auto reading = point.reading();
            rows_.push_back({point.id(), point.label(),
                             reading ? NativeHealthMetric::plainValue(*reading) + u' ' + point.unit
                                     : QStringLiteral("Not recorded")});
        }
        selected_ = selected;
        endResetModel();
    }
    const QString& id(int row) const { return rows_[std::size_t(row)].id; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows_.size()))
            return {};
        const Row& row = rows_[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return row.label + QStringLiteral(", ") + row.value;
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

class PointRowPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList texts = index.data(Qt::UserRole).toStringList();
        const QRect r = option.rect;
        p->save();
        p->setPen(Palette::primaryText().current());
        p->setFont(MiniDesignText::font(TextStyle::footnote));
        p->drawText(QRect(r.left(), r.top() + 4, r.width() - 30, 18), Qt::AlignLeft | Qt::AlignVCenter, texts.value(0));
        p->setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
        p->drawText(QRect(r.left(), r.top() + 24, r.width() - 30, 22), Qt::AlignLeft | Qt::AlignVCenter,
                    texts.value(1));
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            SystemSymbol::paint(*p, QRectF(r.right() - 22, r.top() + 6, 18, 18), QStringLiteral("checkmark"),
                                Palette::accent().current(), 13, true);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {240, 52}; }
};

QString refreshFailure()
{
    return QStringLiteral("Couldn’t refresh summaries. Previously loaded values for this period remain visible.");
}

QString format(const QDateTime& date, const std::optional<QString>& zone)
{
    return NativeHealthPeriod::day(date, zone);
}

} // namespace

NativeHealthBarChart::NativeHealthBarChart(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(200);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void NativeHealthBarChart::setData(std::vector<NativeHealthPoint> points, QString grouping,
                                   std::optional<QString> timezone, QDateTime from, QDateTime to,
                                   std::optional<QString> selected)
{
    points_ = std::move(points);
    grouping_ = std::move(grouping);
    timezone_ = std::move(timezone);
    from_ = std::move(from);
    to_ = std::move(to);
    selected_ = std::move(selected);
    top_ = 0;
    for (const NativeHealthPoint& point : points_)
        if (const auto r = point.reading())
            top_ = std::max(top_, *r);
    setAccessibleName(NativeHealthDisplay::capitalisedWords(grouping_)
                      + QStringLiteral(" recorded values. Missing periods are gaps."));
    update();
}

void NativeHealthBarChart::setSelected(std::optional<QString> selected)
{
    selected_ = std::move(selected);
    update();
}

QRectF NativeHealthBarChart::plot() const
{
    return QRectF(rect()).adjusted(4, 8, -4, -20);
}

QDateTime NativeHealthBarChart::dateAt(double x) const
{
    const QRectF area = plot();
    const qint64 span = from_.msecsTo(to_);
    if (area.width() <= 0 || span <= 0)
        return from_;
    return from_.addMSecs(qint64(double(span) * std::clamp((x - area.left()) / area.width(), 0.0, 1.0)));
}

std::optional<QRectF> NativeHealthBarChart::barRect(std::size_t index) const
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
    const double unit = grouping_ == u"hourly" ? 3600000.0 : 86400000.0;
    const double width = std::max(1.0, area.width() * unit / double(span));
    const double x = area.left() + area.width() * double(from_.msecsTo(*date)) / double(span);
    const double h = top_ > 0 ? area.height() * std::max(0.0, *reading) / top_ : 0;
    return QRectF(x + width * 0.1, area.bottom() - h, width * 0.8, h);
}

void NativeHealthBarChart::paintEvent(QPaintEvent*)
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
    p.drawText(QRectF(area.center().x(), area.bottom() + 2, area.width() / 2, 16), Qt::AlignRight,
               to_.addSecs(-1).toTimeZone(zone).toString(QStringLiteral("MMM d")));
}

void NativeHealthBarChart::mousePressEvent(QMouseEvent* event)
{
    emit pointed(dateAt(event->position().x()));
}

void NativeHealthBarChart::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        emit pointed(dateAt(event->position().x()));
}

NativeHealthMetricView::NativeHealthMetricView(NativeHealthStatus status, std::optional<QString> initialMetric,
                                               NativeHealthServices services, QDateTime now, QWidget* parent)
    : QWidget(parent), status_(std::move(status)), services_(std::move(services)),
      metric_(initialMetric.value_or(QString())), start_(now.addDays(-6)), end_(now)
{
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::list, this);
    HealthParts::column(this, 0)->addWidget(page);
    QVBoxLayout* column = page->column();

    auto* controls = new QWidget;
    auto* controlColumn = HealthParts::column(controls, 12);
    metricPicker_ = new QComboBox(controls);
    metricPicker_->setAccessibleName(QStringLiteral("Metric"));
    controlColumn->addWidget(metricPicker_);
    interval_ = new KitSegmentedControl({QStringLiteral("Daily"), QStringLiteral("Hourly")}, 0, controls);
    interval_->setAccessibleName(QStringLiteral("Interval"));
    controlColumn->addWidget(interval_);
    auto* range = new QHBoxLayout;
    const QTimeZone zone = NativeHealthPeriod::zone(status_.timezone);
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
    from_ = picker(QStringLiteral("From"), start_);
    range->addStretch();
    through_ = picker(QStringLiteral("Through"), end_);
    controlColumn->addLayout(range);
    column->addWidget(controls);

    results_ = new QWidget;
    resultsLayout_ = HealthParts::column(results_, 12);
    column->addWidget(results_);
    column->addWidget(
        HealthParts::text(QStringLiteral("Missing is not zero. Averages describe recorded summaries, not "
                                         "continuous monitoring. Underlying measurement counts are unavailable."),
                          int(TextStyle::footnote), Palette::secondaryText(), nullptr));
    column->addStretch();

    auto fillMetrics = [this] {
        const QSignalBlocker block(metricPicker_);
        metricPicker_->clear();
        int current = -1;
        for (const auto& entry : available()) {
            if (entry.identifier == metric_)
                current = metricPicker_->count();
            metricPicker_->addItem(entry.name, entry.identifier);
        }
        metricPicker_->setCurrentIndex(current);
    };
    fillMetrics();
    onRefreshKey(this, [this] { loadPoints(); });
    connect(metricPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setMetric(metricPicker_->itemData(index).toString());
    });
    connect(interval_, &KitSegmentedControl::chosen, this, [this, fillMetrics](int index) {
        setGrouping(index == 1 ? QStringLiteral("hourly") : QStringLiteral("daily"));
        fillMetrics();
    });
    auto dates = [this] {
        const QTimeZone zone = NativeHealthPeriod::zone(status_.timezone);
        setRange(QDateTime(from_->date(), QTime(12, 0), zone), QDateTime(through_->date(), QTime(12, 0), zone));
    };
    connect(from_, &QDateEdit::dateChanged, this, dates);
    connect(through_, &QDateEdit::dateChanged, this, dates);
    rebuild();
}

std::vector<NativeHealthCatalogEntry> NativeHealthMetricView::available() const
{
    return status_.metrics(grouping_);
}

QString NativeHealthMetricView::effectiveMetric() const
{
    const auto metrics = available();
    for (const auto& entry : metrics)
        if (entry.identifier == metric_)
            return metric_;
    return metrics.empty() ? QString() : metrics.front().identifier;
}

QString NativeHealthMetricView::title() const
{
    const QString metric = effectiveMetric();
    for (const auto& entry : available())
        if (entry.identifier == metric)
            return entry.name;
    return QStringLiteral("Health summaries");
}

QString NativeHealthMetricView::day(const QDateTime& date) const
{
    return format(date, status_.timezone);
}

QString NativeHealthMetricView::loadKey() const
{
    return services_.token().value_or(QString()) + u':' + effectiveMetric() + u':' + day(start_) + u':' + day(end_)
           + u':' + grouping_;
}

bool NativeHealthMetricView::rangeValid() const
{
    return NativeHealthPeriod::valid(start_, end_, grouping_, status_.timezone);
}

std::optional<QString> NativeHealthMetricView::selectedID() const
{
    return NativeHealthMetric::keptSelection(points_, selectedID_);
}

void NativeHealthMetricView::setGrouping(const QString& grouping)
{
    if (grouping == grouping_)
        return;
    grouping_ = grouping;
    if (grouping == u"hourly") {
        start_ = end_;
        const QSignalBlocker block(from_);
        from_->setDate(through_->date());
    }
    const auto metrics = available();
    if (std::none_of(metrics.begin(), metrics.end(), [&](const auto& e) { return e.identifier == metric_; }))
        metric_ = metrics.empty() ? QString() : metrics.front().identifier;
    interval_->setSelected(grouping == u"hourly" ? 1 : 0);
    emit titleChanged(title());
    runKeyed();
}

void NativeHealthMetricView::setMetric(const QString& metric)
{
    if (metric == metric_)
        return;
    metric_ = metric;
    emit titleChanged(title());
    runKeyed();
}

void NativeHealthMetricView::setRange(const QDateTime& start, const QDateTime& end)
{
    start_ = start;
    end_ = end;
    runKeyed();
}

void NativeHealthMetricView::select(const QString& id)
{
    selectedID_ = id;
    rebuild();
}

void NativeHealthMetricView::pointAt(const QDateTime& at)
{
    if (!at.isValid())
        return;
    const auto index = NativeHealthMetric::nearest(points_, at, grouping_, status_.timezone);
    selectedID_ = index ? std::optional<QString>(points_[*index].id()) : std::nullopt;
    rebuild();
}

void NativeHealthMetricView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    runKeyed();
}

void NativeHealthMetricView::runKeyed()
{
    if (!isVisible()) {
        rebuild();
        return;
    }
    const QString key = loadKey();
    if (key == runningKey_) {
        rebuild();
        return;
    }
    runningKey_ = key;
    loadPoints();
}

QCoro::Task<> NativeHealthMetricView::loadPoints()
{
    metricRequest_.advance();
    const QString metric = effectiveMetric();
    if (!rangeValid() || metric.isEmpty()) {
        loading_ = false;
        error_.reset();
        rebuild();
        co_return;
    }
    const QString key = loadKey();
    loading_ = true;
    error_.reset();
    rebuild();
    // The points belong to the metric, range and account shown when they were asked for.
    auto guard = GenerationGuard(this, {&metricRequest_}).account([this] { return loadKey(); });
    std::vector<QString> ids(1, metric);
    auto request = services_.client->metrics(std::move(ids), day(start_), day(end_), grouping_,
                                             services_.token().value_or(QString()));
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer)
        co_return;
    loading_ = false;
    if (answer.failed()) {
        error_ = refreshFailure();
    } else {
        NativeHealthMetric::sortPoints(*answer);
        points_ = std::move(*answer);
        loadedKey_ = key;
        selectedID_ = NativeHealthMetric::keptSelection(points_, selectedID_);
    }
    rebuild();
}

void NativeHealthMetricView::ask()
{
    const QString metric = effectiveMetric();
    if (metric.isEmpty() || !services_.onAsk)
        return;
    std::optional<QString> name;
    for (const auto& entry : available())
        if (entry.identifier == metric)
            name = entry.name;
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("Help me understand my ") + name.value_or(QStringLiteral("Health"))
                       + QStringLiteral(" summaries from ") + day(start_) + QStringLiteral(" through ") + day(end_)
                       + u'.';
    handoff.title = QStringLiteral("Health summaries");
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::healthSummaries;
    source.start = day(start_);
    source.end = day(end_);
    source.metrics = std::vector<QString>{metric};
    source.grouping = grouping_;
    handoff.source = source;
    handoff.behavior = QuibbHandoff::Behavior::holdQuestion;
    handoff.scopeDetail = name;
    services_.onAsk(handoff);
}

void NativeHealthMetricView::rebuild()
{
    while (QLayoutItem* item = resultsLayout_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    chart_ = nullptr;
    const DynamicColour secondary = Palette::secondaryText();
    if (available().empty())
        resultsLayout_->addWidget(
            new MiniDesignEmpty(QStringLiteral("chart.xyaxis.line"), QStringLiteral("No shared summaries"),
                                QStringLiteral("Try the Daily interval or view your shared Records."), std::nullopt,
                                MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold)));
    const bool valid = rangeValid();
    if (!valid)
        resultsLayout_->addWidget(HealthParts::text(
            QStringLiteral("Choose a valid range of up to ")
                + (grouping_ == u"hourly" ? QStringLiteral("7") : QStringLiteral("367")) + QStringLiteral(" days."),
            int(TextStyle::body), Palette::destructive(), nullptr));
    if (loading_)
        resultsLayout_->addWidget(
            HealthParts::text(QStringLiteral("Loading summaries"), int(TextStyle::footnote), secondary, nullptr));
    if (error_) {
        resultsLayout_->addWidget(
            new MiniDesignNotice(QStringLiteral("Health couldn’t refresh"), *error_, QStringLiteral("heart")));
        resultsLayout_->addWidget(new MiniDesignAction(QStringLiteral("Try again"), std::nullopt,
                                                       MiniDesignActionKind::secondary, false, std::nullopt,
                                                       std::nullopt, [this] { loadPoints(); }),
                                  0, Qt::AlignHCenter);
    }
    if (loadedKey_ != loadKey() || !valid)
        return;
    const std::optional<QString> selected = selectedID();
    const NativeHealthPoint* point = nullptr;
    for (const NativeHealthPoint& p : points_)
        if (selected && p.id() == *selected)
            point = &p;
    if (point) {
        auto* details = new QWidget;
        QVBoxLayout* lines = HealthParts::column(details, 10);
        const auto reading = point->reading();
        QLabel* value = HealthParts::text(reading ? NativeHealthMetric::valueText(*reading, *point)
                                                  : QStringLiteral("Not recorded"),
                                          int(TextStyle::title2), Palette::primaryText(), details, true);
        value->setAccessibleName(QStringLiteral("Selected value"));
        lines->addWidget(value);
        QLabel* period = HealthParts::text(point->label(), int(TextStyle::body), Palette::primaryText(), details);
        period->setAccessibleName(QStringLiteral("Selected period: ") + point->label());
        lines->addWidget(period);
        lines->addWidget(
            HealthParts::text(NativeHealthMetric::kindText(*point), int(TextStyle::caption), secondary, details));
        if (!point->sources.empty()) {
            QStringList sources;
            for (const QString& s : point->sources)
                sources << s;
            lines->addWidget(HealthParts::text(QStringLiteral("Sources: ") + sources.join(QStringLiteral(", ")),
                                               int(TextStyle::caption), Palette::primaryText(), details));
        }
        if (point->minimum)
            lines->addWidget(new MiniAppFact(QStringLiteral("Minimum"),
                                             NativeHealthMetric::valueText(*point->minimum, *point), details));
        if (point->maximum)
            lines->addWidget(new MiniAppFact(QStringLiteral("Maximum"),
                                             NativeHealthMetric::valueText(*point->maximum, *point), details));
        if (point->partial)
            lines->addWidget(
                HealthParts::text(QStringLiteral("Partial period"), int(TextStyle::caption), secondary, details));
        resultsLayout_->addWidget(details);
        if (NativeHealthPeriod::compatible(points_)) {
            chart_ = new NativeHealthBarChart;
            const QTimeZone zone = NativeHealthPeriod::zone(status_.timezone);
            const QDateTime from = *NativeHealthPeriod::dayDate(day(start_), status_.timezone);
            const QDateTime to = NativeHealthPeriod::dayDate(day(end_), status_.timezone)->toTimeZone(zone).addDays(1);
            chart_->setData(points_, grouping_, status_.timezone, from, to, selected);
            connect(chart_, &NativeHealthBarChart::pointed, this, &NativeHealthMetricView::pointAt);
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
    auto* rows = new PaintedListView;
    auto* model = new PointRows;
    model->setParent(rows);
    model->set(points_, selected);
    rows->setModel(model);
    rows->setItemDelegate(new PointRowPainter(rows));
    rows->setFrameShape(QFrame::NoFrame);
    rows->setAccessibleName(QStringLiteral("Original values"));
    rows->setFixedHeight(std::clamp(rows->contentHeight(), 52, 52 * 8));
    connect(rows, &PaintedListView::clicked, this,
            [this, model](const QModelIndex& index, QPoint) { select(model->id(index.row())); });
    connect(rows, &PaintedListView::activated, this,
            [this, model](const QModelIndex& index) { select(model->id(index.row())); });
    resultsLayout_->addWidget(new MiniAppSection(QStringLiteral("Original values"), rows));
    if (!effectiveMetric().isEmpty()) {
        const QString name = services_.assistantName ? services_.assistantName() : QStringLiteral("Quibb");
        resultsLayout_->addWidget(new AskQuibbButton(name, std::nullopt, [this] { ask(); }));
    }
}

} // namespace tessary
