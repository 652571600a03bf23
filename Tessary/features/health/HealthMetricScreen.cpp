/*
 * Holds the choice of metric, interval and range for one summaries page, and reads the points that
 * match it. The setters only change fields and emit changed(); the request itself starts in
 * loadPoints, reached through read. Each answer is stored with the key it was asked under, and
 * comparing that key with the current one tells whether the points still fit the choice. The same
 * choice also feeds the question and source handed over by ask.
 */
#include "Tessary/features/health/HealthMetricScreen.h"

#include "Tessary/features/health/HealthFailure.h"
#include "Tessary/features/health/ui/NativeHealthMetricView.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/health/HealthReader.h"
#include "TessaryCore/net/NativeHealthClient.h"

#include <algorithm>

namespace tessary {

// The range counts both ends, so six days back gives seven days: a `now` of 10 March starts at 4
// March. Without an initial metric the field stays empty and effectiveMetric falls to the first
// one available.
HealthMetricScreen::HealthMetricScreen(NativeHealthStatus status, std::optional<QString> initialMetric,
                                       HealthServices services, QDateTime now, QObject* parent)
    : MiniAppScreen(parent), status_(std::move(status)), services_(std::move(services)),
      metric_(initialMetric.value_or(QString())), start_(now.addDays(-6)), end_(now)
{
    // The whole load key serves as the read's account, so another metric, range or interval counts
    // as much as another token.
    read_.account([this] { return std::optional<QString>(loadKey()); })
        .onFailure(QString::fromUtf16(healthSummariesRefreshFailure));
}

MiniAppPage* HealthMetricScreen::page(NativeHealthStatus status, std::optional<QString> metric, HealthServices services)
{
    return pageOf<NativeHealthMetricView>(
        new HealthMetricScreen(std::move(status), std::move(metric), std::move(services)));
}

void HealthMetricScreen::read(bool, CancellationToken cancel)
{
    loadPoints(std::move(cancel));
}

std::vector<NativeHealthCatalogEntry> HealthMetricScreen::available() const
{
    return status_.metrics(grouping_);
}

// The chosen metric holds only while the current interval lists it; otherwise the first listed one
// stands in, without changing metric_. Empty means that the interval has no metrics, which
// loadPoints and ask both take as nothing to do.
QString HealthMetricScreen::effectiveMetric() const
{
    const auto metrics = available();
    for (const auto& entry : metrics)
        if (entry.identifier == metric_)
            return metric_;
    return metrics.empty() ? QString() : metrics.front().identifier;
}

QString HealthMetricScreen::title() const
{
    const QString metric = effectiveMetric();
    for (const auto& entry : available())
        if (entry.identifier == metric)
            return entry.name;
    return QStringLiteral("Health summaries");
}

QString HealthMetricScreen::day(const QDateTime& date) const
{
    return NativeHealthPeriod::day(date, status_.timezone);
}

QString HealthMetricScreen::loadKey() const
{
    return services_.token().value_or(QString()) + u':' + effectiveMetric() + u':' + day(start_) + u':' + day(end_)
           + u':' + grouping_;
}

bool HealthMetricScreen::rangeValid() const
{
    return NativeHealthPeriod::valid(start_, end_, grouping_, status_.timezone);
}

std::optional<QString> HealthMetricScreen::selectedID() const
{
    return HealthMetric::keptSelection(points_, selectedID_);
}

void HealthMetricScreen::setGrouping(const QString& grouping)
{
    if (grouping == grouping_)
        return;
    grouping_ = grouping;
    // A range of 4 to 10 March becomes 10 March alone. The earlier start is not kept, so going
    // back to daily stays on that one day.
    if (grouping == u"hourly")
        start_ = end_;
    // Has to follow the change of grouping_, since available() lists the metrics of the current
    // interval. The replacement is stored, so returning to the former interval does not bring the
    // former metric back.
    const auto metrics = available();
    if (std::none_of(metrics.begin(), metrics.end(), [&](const auto& e) { return e.identifier == metric_; }))
        metric_ = metrics.empty() ? QString() : metrics.front().identifier;
    emit changed();
}

void HealthMetricScreen::setMetric(const QString& metric)
{
    if (metric == metric_)
        return;
    metric_ = metric;
    emit changed();
}

// Takes the range unchecked; rangeValid is asked in loadPoints before any request goes out.
void HealthMetricScreen::setRange(const QDateTime& start, const QDateTime& end)
{
    start_ = start;
    end_ = end;
    emit changed();
}

void HealthMetricScreen::select(const QString& id)
{
    selectedID_ = id;
    emit changed();
}

// An invalid date leaves the selection alone, while a valid one with no nearest point clears it.
void HealthMetricScreen::pointAt(const QDateTime& at)
{
    if (!at.isValid())
        return;
    const auto index = HealthMetric::nearest(points_, at, grouping_, status_.timezone);
    selectedID_ = index ? std::optional<QString>(points_[*index].id()) : std::nullopt;
    emit changed();
}

QCoro::Task<> HealthMetricScreen::loadPoints(CancellationToken cancel)
{
    const QString metric = effectiveMetric();
    // With nothing valid to ask for, the read is reset but the old points stay in place. They keep
    // their old key, so pointsShown() can tell them from the present choice.
    if (!rangeValid() || metric.isEmpty()) {
        read_.reset();
        emit changed();
        co_return;
    }
    // Taken before the request and stored with its answer. Computed on arrival instead, it would
    // label the points with whatever metric or range had been picked in the meantime.
    const QString key = loadKey();
    std::vector<QString> ids(1, metric);
    auto request = services_.client->metrics(std::move(ids), day(start_), day(end_), grouping_,
                                             services_.token().value_or(QString()));
    auto apply = [this, key](std::vector<NativeHealthPoint>& answer) {
        HealthMetric::sortPoints(answer);
        points_ = std::move(answer);
        loadedKey_ = key;
        // Matched against the new points, so this has to come after they are stored.
        selectedID_ = HealthMetric::keptSelection(points_, selectedID_);
    };
    // A read the page stopped (it hid, its key moved) leaves no loading behind it.
    auto reading = read_.run(std::move(request), std::move(cancel), std::move(apply));
    co_await std::move(reading);
}

void HealthMetricScreen::ask()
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
    // The days go through day(), as in loadPoints, so the source names the same period in the same
    // zone as the page's own request.
    source.start = day(start_);
    source.end = day(end_);
    source.metrics = std::vector<QString>{metric};
    source.grouping = grouping_;
    handoff.source = source;
    handoff.behavior = QuibbHandoff::Behavior::holdQuestion;
    handoff.scopeDetail = name;
    services_.onAsk(handoff);
}

} // namespace tessary
