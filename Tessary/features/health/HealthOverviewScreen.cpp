/*
 * Loads the Summary tab in two parts, metric summaries and workouts, which run side by side and
 * fail separately. setStatus supplies the status and refresh count that form the read key; until
 * then the key is empty and hasRead answers true. A generation counter lets a newer full load drop
 * the parts of an older one. The two retries run a single part outside that counter.
 */
#include "Tessary/features/health/HealthOverviewScreen.h"

#include "Tessary/features/health/ui/NativeHealthReaderView.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/health/HealthReader.h"
#include "TessaryCore/net/NativeHealthClient.h"

#include <QDateTime>

namespace tessary {

HealthOverviewScreen::HealthOverviewScreen(HealthServices services, QObject* parent)
    : MiniAppScreen(parent), services_(std::move(services))
{
}

NativeHealthOverview* HealthOverviewScreen::page(HealthServices services, QWidget* parent)
{
    return pageOf<NativeHealthOverview>(new HealthOverviewScreen(std::move(services)), parent);
}

// Token t, refresh 2 and metrics a and b give "t:2:ab". The refresh count is included so that a
// reload of the reader makes this tab's data due again, even with the same account and metrics.
QString HealthOverviewScreen::readKey() const
{
    if (!status_)
        return {};
    QString key = services_.token().value_or(QString()) + u':' + QString::number(refresh_) + u':';
    for (const auto& entry : summaryMetrics())
        key += entry.identifier;
    return key;
}

void HealthOverviewScreen::read(bool, CancellationToken cancel)
{
    // Noted at the start, so the same key already counts as read while the load runs, and still
    // does after a failed part. Only a cancelled load clears it again.
    readKey_ = readKey();
    overview(std::move(cancel));
}

std::vector<NativeHealthCatalogEntry> HealthOverviewScreen::summaryMetrics() const
{
    if (!status_)
        return {};
    auto metrics = status_->metrics(u"daily");
    // Keeps the first six in the status' order: nine metrics become six, four stay four.
    if (metrics.size() > 6)
        metrics.resize(6);
    return metrics;
}

void HealthOverviewScreen::setStatus(const NativeHealthStatus& status, qint64 refresh)
{
    status_ = status;
    refresh_ = refresh;
    emit changed();
}

QCoro::Task<> HealthOverviewScreen::overview(CancellationToken cancel)
{
    // Has to come before the guards are made, as they take the current generation: this ends the
    // older load's guards and leaves the new ones holding.
    run_.advance();
    const GenerationGuard guard(this, {&run_});
    loading_ = true;
    emit changed();
    // A newer full load or the page stopping this one drops its parts.
    const GenerationGuard part = GenerationGuard(this, {&run_}).cancelledBy(cancel);
    // QCoro tasks start when called, so both requests are under way before the first is awaited.
    auto summaryRead = summaries(part);
    auto workoutRead = workouts(part);
    co_await std::move(summaryRead);
    co_await std::move(workoutRead);
    // This guard leaves out cancellation on purpose of the steps below: a superseded load stops
    // here and leaves loading_ to the newer one, while a cancelled one goes on to clear it.
    if (!guard)
        co_return;
    // A load the page stopped leaves what it had, and no loading, behind it.
    loading_ = false;
    // Forgetting the key makes hasRead false for it, so the stopped load is made again when the
    // page next asks.
    if (cancel.isCancelled())
        readKey_.clear();
    emit changed();
}

// The guard names no generation, so a full load starting meanwhile does not drop the retry.
// loading_ is left as it is.
void HealthOverviewScreen::retrySummaries()
{
    summaries(GenerationGuard(this, {}));
}

void HealthOverviewScreen::retryWorkouts()
{
    workouts(GenerationGuard(this, {}));
}

QCoro::Task<> HealthOverviewScreen::summaries(GenerationGuard wanted)
{
    std::vector<QString> ids;
    for (const auto& entry : summaryMetrics())
        ids.push_back(entry.identifier);
    // No metrics means no request, and points from an earlier status must not linger, nor its
    // error.
    if (ids.empty()) {
        points_.clear();
        summariesError_ = false;
        emit changed();
        co_return;
    }
    const QDateTime end = QDateTime::currentDateTime();
    const QDateTime start = end.addDays(-6);
    const auto zone = status_ ? status_->timezone : std::nullopt;
    auto request =
        services_.client->metrics(ids, NativeHealthPeriod::day(start, zone), NativeHealthPeriod::day(end, zone),
                                  QStringLiteral("daily"), services_.token().value_or(QString()));
    auto answer = co_await guardedAwait(std::move(wanted), std::move(request));
    // An empty answer means it is no longer wanted, so nothing is touched. A failure is a separate
    // case: it sets the flag and keeps the earlier points.
    if (!answer)
        co_return;
    summariesError_ = answer.failed();
    if (!answer.failed())
        points_ = std::move(*answer);
    emit changed();
}

QCoro::Task<> HealthOverviewScreen::workouts(GenerationGuard wanted)
{
    auto request =
        services_.client->records(QStringLiteral("workout"), std::nullopt, services_.token().value_or(QString()));
    auto page = co_await guardedAwait(std::move(wanted), std::move(request));
    if (!page)
        co_return;
    workoutsError_ = page.failed();
    if (!page.failed())
        workouts_ = std::move(page->records);
    emit changed();
}

} // namespace tessary
