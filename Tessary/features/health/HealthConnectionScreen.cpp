/*
 * Keeps the choices and results behind a health page and fills them from a sync engine it does not
 * own. Reading runs a sync and then, unless limited to settings, loads records if the engine
 * reports a connection. Later choices ask for another family, more records, metric points or one
 * record's detail. Changes in the engine are passed on as the screen's own, while points, errors
 * and row states are kept here.
 */
#include "Tessary/features/health/HealthConnectionScreen.h"

#include "Tessary/features/health/ui/AppleHealthView.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/health/AppleHealthSync.h"

namespace tessary {

namespace {

QString summariesFailure()
{
    return QStringLiteral("Could not load summaries.");
}

QString recordFailure()
{
    return QStringLiteral("Could not load record details.");
}

} // namespace

HealthConnectionScreen::HealthConnectionScreen(AppleHealthSync& engine, bool settingsOnly, QObject* parent)
    : MiniAppScreen(parent), engine_(&engine), settingsOnly_(settingsOnly)
{
    connect(&engine, &AppleHealthSync::changed, this, &ChangeNotifier::changed);
}

AppleHealthView* HealthConnectionScreen::page(AppleHealthSync& engine, bool settingsOnly, std::function<void()> dismiss,
                                              QWidget* parent)
{
    return pageOf<AppleHealthView>(new HealthConnectionScreen(engine, settingsOnly), std::move(dismiss), parent);
}

void HealthConnectionScreen::read(bool, CancellationToken)
{
    if (engine_)
        syncAndRead();
}

QCoro::Task<> HealthConnectionScreen::syncAndRead()
{
    // The screen and the engine may each go while the pass runs.
    const GenerationGuard screen(this, {});
    const GenerationGuard engine(engine_, {});
    co_await engine_->requestSync();
    // settingsOnly_ is a member, so it is tested last, once the screen is known to have outlived
    // the wait.
    if (!screen.ownerAlive() || !engine.ownerAlive() || settingsOnly_)
        co_return;
    const auto& status = engine_->status();
    if (status && status->connected)
        co_await engine_->loadRecords(family_, false);
}

void HealthConnectionScreen::chooseFamily(const QString& family)
{
    family_ = family;
    if (engine_)
        engine_->loadRecords(family_, false);
}

void HealthConnectionScreen::moreRecords()
{
    if (engine_)
        engine_->loadRecords(family_, true);
}

void HealthConnectionScreen::setSummaries(const QString& metric, const QString& grouping)
{
    metric_ = metric;
    grouping_ = grouping;
    // Old points go before the new read starts, so they are not shown under the newly chosen
    // metric.
    points_.clear();
    metricError_.reset();
    summaries();
    changedLater();
}

QCoro::Task<> HealthConnectionScreen::summaries()
{
    if (metric_.isEmpty() || !engine_) {
        // Nothing to read: the answer to an earlier choice is not wanted either.
        summaries_.reset();
        co_return;
    }
    auto request = engine_->metricPoints(metric_, grouping_);
    co_await summaries_.run(
        std::move(request), {}, [this](std::vector<AppleHealthPoint>& points) { points_ = std::move(points); },
        [this](const std::exception_ptr&) -> std::optional<QString> {
            metricError_ = summariesFailure();
            return std::nullopt;
        });
}

void HealthConnectionScreen::expand(const AppleHealthRecord& record, bool open)
{
    RowState& state = rows_[record.source_id];
    state.expanded = open;
    changedLater();
    // A kept detail is not read again. After a failure detail is still empty, so closing and
    // reopening the row retries.
    if (!open || state.detail || !record.id || !engine_)
        return;
    detail(record.source_id, *record.id);
}

// Both strings are taken by value because the coroutine can outlive the record passed to expand().
QCoro::Task<> HealthConnectionScreen::detail(QString sourceID, QString id)
{
    auto request = engine_->record(id);
    auto detail = co_await guardedAwait(this, std::move(request));
    // contains() comes first because operator[] would insert a row. A row closed during the wait
    // drops the answer.
    if (!detail || !rows_.contains(sourceID) || !rows_[sourceID].expanded)
        co_return;
    // Looked up after the wait, since rows added meanwhile could have moved the hash's entries.
    RowState& row = rows_[sourceID];
    if (detail.failed()) {
        row.error = recordFailure();
    } else {
        row.detail = std::move(*detail);
        row.error.reset();
    }
    emit changed();
}

void HealthConnectionScreen::disconnectAndDelete()
{
    if (engine_)
        engine_->disconnect();
}

void HealthConnectionScreen::changedLater()
{
    QMetaObject::invokeMethod(this, &ChangeNotifier::changed, Qt::QueuedConnection);
}

} // namespace tessary
