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
    points_.clear();
    metricError_.reset();
    summaries();
    changedLater();
}

QCoro::Task<> HealthConnectionScreen::summaries()
{
    summariesRun_.advance();
    if (metric_.isEmpty() || !engine_)
        co_return;
    auto guard = GenerationGuard(this, {&summariesRun_});
    auto request = engine_->metricPoints(metric_, grouping_);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer)
        co_return;
    if (answer.failed())
        metricError_ = summariesFailure();
    else
        points_ = std::move(*answer);
    emit changed();
}

void HealthConnectionScreen::expand(const AppleHealthRecord& record, bool open)
{
    RowState& state = rows_[record.source_id];
    state.expanded = open;
    changedLater();
    if (!open || state.detail || !record.id || !engine_)
        return;
    detail(record.source_id, *record.id);
}

QCoro::Task<> HealthConnectionScreen::detail(QString sourceID, QString id)
{
    auto request = engine_->record(id);
    auto detail = co_await guardedAwait(this, std::move(request));
    if (!detail || !rows_.contains(sourceID) || !rows_[sourceID].expanded)
        co_return;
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
