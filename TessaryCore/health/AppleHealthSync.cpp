#include "TessaryCore/health/AppleHealthSync.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/KnownTimeZone.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace tessary {

namespace {

const QString generationPrefix = QStringLiteral("appleHealth.production.");
const QString installationKey = QStringLiteral("appleHealthInstallation");
const QString partialFailure =
    QStringLiteral("Some Health data could not sync. Previously synced data remains available; try again.");
const QString passFailure = QStringLiteral("Health sync could not finish. Try again later.");
const QString quantity = QStringLiteral("quantity");
const QString sleepIdentifier = QStringLiteral("HKCategoryTypeIdentifierSleepAnalysis");
const QString heartRate = QStringLiteral("HKQuantityTypeIdentifierHeartRate");

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, Completion<T> done)
{
    try {
        done.resolve(co_await std::move(task));
    } catch (...) {
        done.fail(std::current_exception());
    }
}

QCoro::Task<> expire(Clock& clock, std::chrono::milliseconds limit, CancellationToken timer,
                     std::function<void()> onTimeout)
{
    co_await clock.sleep(limit, timer);
    if (!timer.isCancelled())
        onTimeout();
}

// One store read within the query deadline: the read is stopped when time runs out or the pass
// is cancelled, and its late answer is dropped.
template <typename T>
QCoro::Task<T> timedRead(Clock& clock, CancellationToken pass, std::function<QCoro::Task<T>(CancellationToken)> read)
{
    if (pass.isCancelled())
        throw AppleHealthCancelled();
    CancellationToken stop;
    CancellationToken timer;
    Completion<T> done;
    const quint64 key = pass.onCancel([stop, done] {
        stop.cancel();
        done.fail(std::make_exception_ptr(AppleHealthCancelled()));
    });
    settle<T>(read(stop), done);
    expire(clock, AppleHealthSync::queryDeadline, timer, [stop, done] {
        stop.cancel();
        done.fail(std::make_exception_ptr(AppleHealthError(AppleHealthError::Kind::timedOut)));
    });
    std::exception_ptr error;
    std::optional<T> value;
    try {
        value.emplace(co_await done);
    } catch (...) {
        error = std::current_exception();
    }
    timer.cancel();
    pass.removeCallback(key);
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*value);
}

// The value of an answer the pass still wants; a stale one ends the pass as cancelled, a failure
// is the pass's own.
template <typename T>
T passValue(GuardedAnswer<T>& answer)
{
    if (!answer)
        throw AppleHealthCancelled();
    return std::move(answer.value());
}

std::optional<QString> fixedUnit(const QString& identifier)
{
    static const std::map<QString, QString> units{
        {QStringLiteral("HKQuantityTypeIdentifierStepCount"), QStringLiteral("count")},
        {QStringLiteral("HKQuantityTypeIdentifierActiveEnergyBurned"), QStringLiteral("kcal")},
        {QStringLiteral("HKQuantityTypeIdentifierAppleExerciseTime"), QStringLiteral("min")},
        {QStringLiteral("HKQuantityTypeIdentifierHeartRate"), QStringLiteral("count/min")},
        {QStringLiteral("HKQuantityTypeIdentifierRestingHeartRate"), QStringLiteral("count/min")},
        {QStringLiteral("HKQuantityTypeIdentifierHeartRateVariabilitySDNN"), QStringLiteral("ms")},
        {QStringLiteral("HKQuantityTypeIdentifierBodyMass"), QStringLiteral("kg")},
        {QStringLiteral("HKQuantityTypeIdentifierDistanceWalkingRunning"), QStringLiteral("m")},
        {QStringLiteral("HKQuantityTypeIdentifierDistanceCycling"), QStringLiteral("m")},
        {QStringLiteral("HKQuantityTypeIdentifierDistanceSwimming"), QStringLiteral("m")},
    };
    const auto it = units.find(identifier);
    if (it == units.end())
        return std::nullopt;
    return it->second;
}

QString sleepLabel(qint64 value)
{
    static const char* const labels[] = {"in_bed", "asleep_unspecified", "awake", "core", "deep", "rem"};
    if (value >= 0 && value < 6)
        return QString::fromLatin1(labels[value]);
    return QStringLiteral("unknown_") + QString::number(value);
}

std::pair<int, int> minimumVersion(const QString& text)
{
    std::vector<int> numbers;
    for (const QString& part : text.split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        if (ok)
            numbers.push_back(number);
    }
    return {numbers.empty() ? 8 : numbers[0], numbers.size() < 2 ? 0 : numbers[1]};
}

QDateTime startOfHour(const QDateTime& date, const QTimeZone& zone)
{
    const QDateTime local = date.toTimeZone(zone);
    const QTime time = local.time();
    return date.addMSecs(-qint64(time.minute() * 60 + time.second()) * 1000 - time.msec());
}

QDateTime startOfDay(const QDateTime& date, const QTimeZone& zone)
{
    return QDateTime(date.toTimeZone(zone).date(), QTime(0, 0), zone).toUTC();
}

HealthValue statisticsEntry(const QString& unit, const HealthStatisticsValues& values, bool withSum)
{
    HealthValue::Object entry{{QStringLiteral("unit"), HealthValue::string(unit)}};
    if (withSum && values.sum)
        entry.emplace(QStringLiteral("sum"), HealthValue::number(*values.sum));
    if (values.average)
        entry.emplace(QStringLiteral("average"), HealthValue::number(*values.average));
    if (values.minimum)
        entry.emplace(QStringLiteral("minimum"), HealthValue::number(*values.minimum));
    if (values.maximum)
        entry.emplace(QStringLiteral("maximum"), HealthValue::number(*values.maximum));
    return HealthValue::object(std::move(entry));
}

} // namespace

QString AppleHealthError::text() const
{
    switch (m_kind) {
    case Kind::unsupported: return QStringLiteral("This Health record could not be read.");
    case Kind::changed: return QStringLiteral("The Health connection changed. Open its settings to reconnect.");
    case Kind::oversized: return QStringLiteral("A Health record is too large to sync. Other data can still sync.");
    case Kind::timedOut: break;
    }
    return QStringLiteral("Health sync took too long. It will retry from saved progress.");
}

const char* AppleHealthError::what() const noexcept
{
    switch (m_kind) {
    case Kind::unsupported: return "health record unsupported";
    case Kind::changed: return "health connection changed";
    case Kind::oversized: return "health batch oversized";
    case Kind::timedOut: break;
    }
    return "health read timed out";
}

AppleHealthSync::AppleHealthSync(AppleHealthClient& api, HealthStore& store, QSettings& defaults, QString dataFolder,
                                 Clock& clock, QObject* parent)
    : QObject(parent), m_api(api), m_store(store), m_defaults(defaults), m_dataFolder(std::move(dataFolder)),
      m_clock(clock)
{
    m_state.floor = m_clock.now();
}

AppleHealthSync::~AppleHealthSync()
{
    if (m_worker)
        m_worker->cancel.cancel();
    if (m_syncTask)
        m_syncTask->cancel();
    finishCompletions();
    stopObservers();
}

QString AppleHealthSync::isoText(const QDateTime& date)
{
    return formatInternetDateTime(date.toUTC());
}

void AppleHealthSync::publish()
{
    emit changed();
}

bool AppleHealthSync::current(const Pass& pass) const
{
    return pass.guard.isCurrent();
}

bool AppleHealthSync::currentWithDeadline(const Pass& pass) const
{
    return current(pass) && (!pass.deadline || m_clock.now() < *pass.deadline);
}

std::optional<QString> AppleHealthSync::userKey() const
{
    if (!m_userID)
        return std::nullopt;
    return generationPrefix + uuidUpper(*m_userID);
}

// ---- binding ----

void AppleHealthSync::configure(std::optional<QString> token, std::optional<QUuid> userID)
{
    if (token == m_token && userID == m_userID)
        return;
    if (m_worker) {
        m_worker->cancel.cancel();
        m_worker.reset();
    }
    if (m_syncTask) {
        m_syncTask->cancel();
        m_syncTask.reset();
    }
    finishCompletions();
    m_epoch.advance();
    m_status.reset();
    m_records.clear();
    // A new account's list starts at its own first page.
    m_nextOffset.reset();
    m_error.reset();
    m_busy = false;
    m_progress.reset();
    m_waitingForUnlock = false;
    m_refreshPending = false;
    m_pendingTypes.clear();
    m_manualRefreshPending = false;
    m_token = std::move(token);
    m_userID = userID;
    m_generation.reset();
    if (const auto key = userKey())
        m_generation = parseUuid(m_defaults.value(*key).toString());
    stopObservers();
    if (m_generation)
        startObservers();
    publish();
}

void AppleHealthSync::setGeneration(std::optional<QUuid> generation)
{
    m_generation = generation;
    if (const auto key = userKey()) {
        if (generation)
            m_defaults.setValue(*key, uuidUpper(*generation));
        else
            m_defaults.remove(*key);
    }
    publish();
}

QUuid AppleHealthSync::installationID()
{
    if (const auto stored = parseUuid(m_defaults.value(installationKey).toString()))
        return *stored;
    const QUuid fresh = QUuid::createUuid();
    m_defaults.setValue(installationKey, uuidUpper(fresh));
    return fresh;
}

// ---- requests ----

QCoro::Task<> AppleHealthSync::requestSync(std::optional<std::set<QString>> types, bool background, bool manual)
{
    if (manual)
        m_manualRefreshPending = true;
    if (m_worker || m_busy) {
        if (types)
            m_pendingTypes.insert(types->begin(), types->end());
        m_refreshPending = true;
        publish();
        co_return;
    }
    const GenerationGuard binding(this, {&m_epoch});
    auto worker = std::make_shared<Worker>();
    m_worker = worker;
    runWorker(worker, std::move(types), background);
    CancellationToken stopWatchdog;
    if (background || phase() != ScenePhase::active)
        watchdog(worker, stopWatchdog);
    co_await worker->done;
    stopWatchdog.cancel();
    if (!binding)
        co_return;
    if (m_worker == worker)
        m_worker.reset();
    const bool unlockedAndActive = m_store.protectedDataAvailable() && phase() == ScenePhase::active;
    if (m_refreshPending && !(m_waitingForUnlock && !unlockedAndActive)) {
        m_refreshPending = false;
        std::optional<std::set<QString>> taken;
        if (!m_pendingTypes.empty())
            taken = std::exchange(m_pendingTypes, {});
        requestSync(std::move(taken), phase() != ScenePhase::active, false);
    }
    publish();
}

QCoro::Task<> AppleHealthSync::runWorker(std::shared_ptr<Worker> worker, std::optional<std::set<QString>> types,
                                         bool background)
{
    co_await runSyncPass(std::move(types), background, worker->cancel);
    worker->done.resolve(true);
}

QCoro::Task<> AppleHealthSync::watchdog(std::shared_ptr<Worker> worker, CancellationToken stop)
{
    co_await m_clock.sleep(watchdogLimit, stop);
    if (!stop.isCancelled())
        worker->cancel.cancel();
}

QCoro::Task<bool> AppleHealthSync::disconnect()
{
    if (!m_token)
        co_return false;
    m_epoch.advance();
    if (m_worker) {
        m_worker->cancel.cancel();
        m_worker.reset();
    }
    if (m_syncTask) {
        m_syncTask->cancel();
        m_syncTask.reset();
    }
    finishCompletions();
    m_busy = false;
    m_progress.reset();
    m_refreshPending = false;
    m_pendingTypes.clear();
    m_manualRefreshPending = false;
    m_lastCompletedSync.reset();
    publish();
    const QString token = *m_token;
    const std::optional<QUuid> user = m_userID;
    auto guard = GenerationGuard(this, {}).account([this] { return m_token; });
    auto request = m_api.disconnect(token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer)
        co_return false;
    if (answer.failed()) {
        m_error = QStringLiteral("Could not disconnect. Try again.");
        publish();
        co_return false;
    }
    m_status = std::move(*answer);
    setGeneration(std::nullopt);
    m_records.clear();
    m_error.reset();
    // Every generation's progress of this user goes; other accounts' stay.
    if (user)
        AppleHealthStateFiles::removeUser(m_dataFolder, *user);
    m_stateURL.reset();
    stopObservers();
    publish();
    co_return true;
}

QCoro::Task<> AppleHealthSync::loadRecords(QString family, bool more)
{
    if (!m_token)
        co_return;
    m_recordsRequest.advance();
    auto guard = GenerationGuard(this, {&m_epoch, &m_recordsRequest});
    qint64 offset = 0;
    if (more) {
        offset = m_nextOffset.value_or(0);
    } else {
        m_records.clear();
        m_nextOffset.reset();
        publish();
    }
    auto request = m_api.records(family, offset, *m_token);
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    if (!page)
        co_return;
    if (page.failed()) {
        m_error = QStringLiteral("Could not load Health records.");
        publish();
        co_return;
    }
    if (!more)
        m_records.clear();
    m_records.insert(m_records.end(), std::make_move_iterator(page->records.begin()),
                     std::make_move_iterator(page->records.end()));
    m_nextOffset = page->next_offset;
    publish();
}

QCoro::Task<std::vector<AppleHealthPoint>> AppleHealthSync::metricPoints(QString metric, QString grouping)
{
    if (!m_token)
        co_return {};
    auto guard = GenerationGuard(this, {&m_epoch});
    QTimeZone zone = QTimeZone::systemTimeZone();
    if (m_status && m_status->timezone)
        zone = knownTimeZoneOr(*m_status->timezone, zone);
    const QDate end = m_clock.now().toTimeZone(zone).date();
    const QDate start = end.addDays(grouping == QStringLiteral("hourly") ? -1 : -29);
    const QString format = QStringLiteral("yyyy-MM-dd");
    auto request = m_api.metrics(metric, grouping, start.toString(format), end.toString(format), *m_token);
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    // A late answer, a failure too, belongs to the binding that asked.
    co_return std::move(passValue(page).points);
}

QCoro::Task<AppleHealthRecord> AppleHealthSync::record(QString id)
{
    if (!m_token)
        throw AppleHealthCancelled();
    auto guard = GenerationGuard(this, {&m_epoch});
    auto request = m_api.record(id, *m_token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    co_return passValue(answer);
}

// ---- the pass ----

void AppleHealthSync::finishPass(qint64 epoch0)
{
    if (m_epoch != epoch0)
        return;
    m_busy = false;
    m_progress.reset();
    publish();
}

void AppleHealthSync::failPass(const Pass& pass)
{
    if (m_epoch == pass.epoch0) {
        m_lastCompletedSync.reset();
        if (!pass.cancel.isCancelled())
            m_error = passFailure;
    }
    finishPass(pass.epoch0);
}

QCoro::Task<> AppleHealthSync::runSyncPass(std::optional<std::set<QString>> types, bool background,
                                           CancellationToken cancel)
{
    if (!m_token)
        co_return;
    if (types)
        m_pendingTypes.insert(types->begin(), types->end());
    if (!m_store.protectedDataAvailable()) {
        m_waitingForUnlock = true;
        publish();
        co_return;
    }
    if (m_busy) {
        m_refreshPending = true;
        co_return;
    }
    m_refreshPending = false;
    Pass pass;
    pass.epoch0 = m_epoch;
    pass.cancel = cancel;
    pass.binding = GenerationGuard(this, {&m_epoch});
    pass.guard = GenerationGuard(this, {&m_epoch}).cancelledBy(cancel);
    pass.token = *m_token;
    m_busy = true;
    m_error.reset();
    m_waitingForUnlock = false;
    m_skipped.clear();
    publish();
    if (background || phase() == ScenePhase::background)
        pass.deadline = m_clock.now().addMSecs(watchdogLimit.count());

    auto ask = m_api.status(pass.token);
    auto fetched = co_await guardedAwait(pass.binding, std::move(ask));
    if (!fetched.ownerAlive())
        co_return;
    // A failure ends the pass; failPass leaves a binding that moved on as it is.
    if (!fetched || fetched.failed()) {
        failPass(pass);
        co_return;
    }
    m_status = *fetched;
    pass.status = *fetched;
    publish();
    if (!m_generation) {
        finishPass(pass.epoch0);
        co_return;
    }
    if (!fetched->generation || *fetched->generation != *m_generation || !fetched->installation_id
        || *fetched->installation_id != installationID()) {
        setGeneration(std::nullopt);
        finishPass(pass.epoch0);
        co_return;
    }
    pass.generation = *m_generation;
    try {
        loadLocalState(pass.generation, pass.status);
    } catch (const std::exception&) {
        failPass(pass);
        co_return;
    }
    if (!m_manualRefreshPending && m_lastCompletedSync) {
        const qint64 since = m_lastCompletedSync->msecsTo(m_clock.now());
        if (since >= 0 && since < throttle.count()) {
            m_pendingTypes.clear();
            finishPass(pass.epoch0);
            co_return;
        }
    }
    m_manualRefreshPending = false;
    m_lastCompletedSync.reset();
    m_pendingTypes.clear();
    try {
        saveLocalState();
    } catch (const std::exception&) {
        failPass(pass);
        co_return;
    }
    startObservers();
    pass.zone = QTimeZone::systemTimeZone();
    if (pass.status.timezone)
        pass.zone = knownTimeZoneOr(*pass.status.timezone, pass.zone);

    for (const HealthTypeDescriptor& descriptor : AppleHealthCatalog::types()) {
        const auto [major, minor] = minimumVersion(descriptor.minimumOS);
        if (!m_store.supportsVersion(major, minor))
            continue;
        if (!currentWithDeadline(pass)) {
            finishPass(pass.epoch0);
            co_return;
        }
        m_progress = QStringLiteral("Syncing ") + descriptor.name + QStringLiteral("…");
        publish();
        AppleHealthCoverage coverage;
        coverage.type_identifier = descriptor.identifier;
        coverage.attempted_at = isoText(m_clock.now());
        coverage.earliest = isoText(m_state.floor);
        coverage.status = QStringLiteral("syncing");
        coverage.granularity = descriptor.family == quantity ? (descriptor.storage == HealthStorage::sensor_summaries
                                                                    ? QStringLiteral("hourly_daily")
                                                                    : QStringLiteral("daily"))
                                                             : QStringLiteral("record");
        std::optional<QString> failure; // the coverage status of a type that ended with an error
        try {
            co_await syncType(pass, descriptor, coverage);
        } catch (const std::exception& error) {
            if (!pass.guard.ownerAlive())
                co_return;
            if (!currentWithDeadline(pass)) {
                finishPass(pass.epoch0);
                co_return;
            }
            const auto classified = healthErrorStatus(error);
            if (classified == QStringLiteral("locked")) {
                m_waitingForUnlock = true;
                finishPass(pass.epoch0);
                co_return;
            }
            failure = classified.value_or(QStringLiteral("failed"));
        }
        if (!pass.guard.ownerAlive())
            co_return;
        if (failure) {
            coverage.status = *failure;
            coverage.updated_at.reset();
            coverage.through.reset();
            coverage.history_complete = false;
            if (*failure == QStringLiteral("unavailable")) {
                try {
                    dropRecompute(descriptor.identifier);
                } catch (const std::exception&) {
                    failPass(pass);
                    co_return;
                }
            } else {
                m_error = partialFailure;
                publish();
            }
        }
        if (!currentWithDeadline(pass)) {
            finishPass(pass.epoch0);
            co_return;
        }
        AppleHealthBatch batch;
        batch.generation = pass.generation;
        batch.revision = pass.status.revision;
        batch.coverage = {coverage};
        std::optional<AppleHealthStatus> answer;
        try {
            answer = co_await uploadBatch(batch, pass);
        } catch (const std::exception&) {
        }
        if (!pass.guard.ownerAlive())
            co_return;
        if (!answer) {
            failPass(pass);
            co_return;
        }
        pass.status = *answer;
        m_status = std::move(*answer);
        publish();
    }

    if (!currentWithDeadline(pass)) {
        finishPass(pass.epoch0);
        co_return;
    }
    if (!m_error && m_state.fullRecomputeNeeded.empty() && m_pendingTypes.empty())
        m_lastCompletedSync = m_clock.now();
    try {
        saveLocalState();
    } catch (const std::exception&) {
        failPass(pass);
        co_return;
    }
    finishPass(pass.epoch0);
}

QCoro::Task<> AppleHealthSync::syncType(Pass& pass, const HealthTypeDescriptor& descriptor,
                                        AppleHealthCoverage& coverage)
{
    const QString& id = descriptor.identifier;
    bool hasData = false, summaryIncomplete = false, completeFull = false;
    bool seen = false, recordsIncomplete = false;
    const bool isQuantity = descriptor.family == quantity;
    if (isQuantity)
        co_await summaryPhase(pass, descriptor, hasData, summaryIncomplete, completeFull);
    co_await recordPhase(pass, descriptor, seen, recordsIncomplete);
    if (!current(pass))
        throw AppleHealthCancelled();

    QString status = QStringLiteral("unavailable");
    if (seen || (isQuantity && hasData)) {
        status = QStringLiteral("current");
    } else if (!isQuantity) {
        for (const AppleHealthCoverage& known : pass.status.coverage)
            if (known.type_identifier == id && known.updated_at)
                status = QStringLiteral("current");
    }
    if (!isQuantity) {
        m_state.fullRecomputeNeeded.erase(id);
        saveLocalState();
    } else if (completeFull && !recordsIncomplete) {
        finishFullRecompute(descriptor);
    }
    if (status == QStringLiteral("unavailable"))
        dropRecompute(id);
    coverage.status = status;
    if (status != QStringLiteral("current"))
        co_return;
    const QString now = isoText(m_clock.now());
    coverage.updated_at = now;
    coverage.through = now;
    // A type that had to leave samples out does not claim its whole history.
    const bool skipped = m_skipped.count(id) && m_skipped[id] > 0;
    if (!isQuantity) {
        coverage.history_complete = !skipped;
        co_return;
    }
    const QDateTime earliest = co_await startDate(id, m_state.floor);
    if (!current(pass))
        throw AppleHealthCancelled();
    if (earliest > m_state.floor)
        coverage.earliest = isoText(earliest);
    bool complete = !recordsIncomplete && !summaryIncomplete && m_state.summaryRecomputed.count(id)
                    && !m_state.fullRecomputeNeeded.count(id) && !skipped;
    if (complete && coverage.earliest) {
        const auto parsed = parseInternetDateTime(*coverage.earliest);
        if (parsed && m_state.floor.msecsTo(*parsed) > 86400000)
            complete = false;
    }
    coverage.history_complete = complete;
}

QCoro::Task<> AppleHealthSync::summaryPhase(Pass& pass, const HealthTypeDescriptor& descriptor, bool& hasData,
                                            bool& incomplete, bool& completeFull)
{
    const bool full = m_state.fullRecomputeNeeded.count(descriptor.identifier) > 0;
    for (const QString& resolution : descriptor.summaryResolutions) {
        const QString key = descriptor.identifier + u'|' + resolution;
        const QDateTime now = m_clock.now();
        QDateTime start;
        if (full) {
            const auto next = m_state.summaryNextBucket.find(key);
            start = next != m_state.summaryNextBucket.end() ? next->second : m_state.floor;
        } else {
            const auto& through = *m_state.summaryThrough;
            const auto it = through.find(key);
            start = std::min(now.addDays(-3), it != through.end() ? it->second : m_state.floor);
            start =
                resolution == QStringLiteral("hourly") ? startOfHour(start, pass.zone) : startOfDay(start, pass.zone);
            if (start < m_state.floor)
                start = m_state.floor;
        }
        try {
            while (start < now) {
                if (pass.cancel.isCancelled())
                    throw AppleHealthCancelled();
                const QDateTime midnight =
                    QDateTime(start.toTimeZone(pass.zone).date().addDays(30), QTime(0, 0), pass.zone).toUTC();
                const QDateTime end = std::min(midnight, now);
                if (!(start < end))
                    break; // a zone the calendar cannot step through
                co_await uploadSummaries(pass, descriptor, resolution, start, end, hasData);
                if (!current(pass))
                    throw AppleHealthCancelled();
                recordSummaryProgress(end, key, full);
                start = end;
            }
        } catch (const std::exception& error) {
            if (!isUnavailableError(error))
                throw;
            incomplete = true;
        }
    }
    completeFull = full && !incomplete;
}

QCoro::Task<> AppleHealthSync::recordPhase(Pass& pass, const HealthTypeDescriptor& descriptor, bool& seen,
                                           bool& incomplete)
{
    const QString id = descriptor.identifier;
    const bool userEnteredOnly = descriptor.family == quantity && descriptor.storage == HealthStorage::sensor_summaries;
    for (;;) {
        std::optional<QByteArray> anchor;
        if (const auto stored = m_state.anchors.find(id); stored != m_state.anchors.end()) {
            auto decoded =
                QByteArray::fromBase64Encoding(stored->second.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded && m_store.isAnchor(*decoded)) {
                anchor = std::move(*decoded);
            } else {
                // No anchor of ours: read from the floor again rather than fail on every pass.
                m_state.anchors.erase(stored);
                saveLocalState();
            }
        }
        HealthAnchoredPage page;
        try {
            page = co_await timedRead<HealthAnchoredPage>(m_clock, pass.cancel, [&](CancellationToken stop) {
                return m_store.anchoredRead(id, m_state.floor, anchor, userEnteredOnly, pageLimit, stop);
            });
        } catch (const std::exception& error) {
            if (!isUnavailableError(error))
                throw;
            incomplete = true;
            co_return;
        }
        if (!currentWithDeadline(pass))
            throw AppleHealthCancelled();
        if (!page.samples.empty())
            seen = true;
        AppleHealthSerialisedPage serialised = co_await serialise(std::move(page.samples), descriptor, pass.cancel);
        if (!current(pass))
            throw AppleHealthCancelled();
        if (serialised.skipped > 0)
            m_skipped[id] += serialised.skipped;
        std::vector<QString> deleted;
        deleted.reserve(page.deleted.size());
        for (const QUuid& uuid : page.deleted)
            deleted.push_back(uuidUpper(uuid));
        if (!serialised.records.empty() || !deleted.empty())
            co_await uploadRecords(pass, std::move(serialised.records), std::move(deleted));
        if (!current(pass))
            throw AppleHealthCancelled();
        if (!page.anchor || page.anchor == anchor)
            co_return;
        m_state.anchors[id] = QString::fromLatin1(page.anchor->toBase64());
        saveLocalState();
    }
}

QCoro::Task<> AppleHealthSync::uploadRecords(Pass& pass, std::vector<AppleHealthRecord> records,
                                             std::vector<QString> deleted)
{
    // A page can be larger than one batch may be: it goes in as many batches as the cap needs,
    // the deletions with the first, before the page's anchor is saved.
    std::size_t next = 0;
    bool first = true;
    while (first || next < records.size()) {
        AppleHealthBatch batch;
        batch.generation = pass.generation;
        batch.revision = pass.status.revision;
        if (first)
            batch.deleted_ids = std::exchange(deleted, {});
        qint64 size = json::encodeBytes(batch).size();
        while (next < records.size()) {
            const qint64 recordSize = json::encodeBytes(records[next]).size() + 1;
            if (!batch.records.empty() && size + recordSize > maximumBatchBytes)
                break;
            size += recordSize;
            batch.records.push_back(std::move(records[next++]));
        }
        first = false;
        AppleHealthStatus answer = co_await uploadBatch(batch, pass);
        if (!pass.guard.ownerAlive())
            throw AppleHealthCancelled();
        pass.status = answer;
        m_status = std::move(answer);
    }
}

QCoro::Task<AppleHealthStatus> AppleHealthSync::uploadBatch(const AppleHealthBatch& batch, const Pass& pass)
{
    if (!current(pass))
        throw AppleHealthCancelled();
    const QByteArray body = json::encodeBytes(batch);
    if (body.size() > maximumBatchBytes)
        throw AppleHealthError(AppleHealthError::Kind::oversized);
    const QUuid installation = installationID();
    // An upload's answer counts while the binding holds, the pass cancelled or not: the batch is in.
    auto upload = m_api.upload(installation, body, pass.token);
    auto sent = co_await guardedAwait(pass.binding, std::move(upload));
    if (!sent.failed())
        co_return passValue(sent);
    if (!current(pass))
        throw AppleHealthCancelled();
    // The backend may have applied the batch before the answer was lost.
    auto ask = m_api.status(pass.token);
    auto checked = co_await guardedAwait(pass.binding, std::move(ask));
    AppleHealthStatus fetched = passValue(checked);
    if (!fetched.generation || *fetched.generation != batch.generation)
        throw AppleHealthError(AppleHealthError::Kind::changed);
    if (fetched.last_batch_id && *fetched.last_batch_id == batch.batch_id)
        co_return fetched;
    if (fetched.revision != batch.revision)
        throw AppleHealthError(AppleHealthError::Kind::changed);
    auto again = m_api.upload(installation, body, pass.token);
    auto resent = co_await guardedAwait(pass.binding, std::move(again));
    co_return passValue(resent);
}

QCoro::Task<> AppleHealthSync::uploadSummaries(Pass& pass, const HealthTypeDescriptor& descriptor, QString resolution,
                                               QDateTime start, QDateTime end, bool& hasData)
{
    if (!currentWithDeadline(pass))
        throw AppleHealthCancelled();
    std::vector<AppleHealthSummary> all =
        co_await summaries(descriptor, start, end, pass.zone, resolution, pass.cancel);
    if (!pass.guard.ownerAlive())
        throw AppleHealthCancelled();
    if (!hasData)
        hasData = std::any_of(all.begin(), all.end(), [](const auto& s) { return s.value || s.average; });
    for (std::size_t offset = 0; offset < all.size(); offset += summarySlice) {
        if (!currentWithDeadline(pass))
            throw AppleHealthCancelled();
        AppleHealthBatch batch;
        batch.generation = pass.generation;
        batch.revision = pass.status.revision;
        const auto last = all.begin() + qsizetype(std::min(all.size(), offset + summarySlice));
        batch.summaries.assign(all.begin() + qsizetype(offset), last);
        AppleHealthStatus answer = co_await uploadBatch(batch, pass);
        if (!pass.guard.ownerAlive())
            throw AppleHealthCancelled();
        pass.status = answer;
        m_status = std::move(answer);
    }
    if (!currentWithDeadline(pass))
        throw AppleHealthCancelled();
}

// ---- reading the store ----

QCoro::Task<QString> AppleHealthSync::unit(const QString& typeIdentifier)
{
    std::optional<QString> unit;
    try {
        const QString preferred = co_await m_store.preferredUnit(typeIdentifier);
        unit = preferred.isEmpty() ? fixedUnit(typeIdentifier) : std::optional<QString>(preferred);
    } catch (const std::exception& error) {
        if (!isUnavailableError(error))
            throw;
        unit = fixedUnit(typeIdentifier);
    }
    if (!unit)
        throw AppleHealthError(AppleHealthError::Kind::unsupported);
    co_return *unit;
}

QCoro::Task<QDateTime> AppleHealthSync::startDate(const QString& typeIdentifier, QDateTime notBefore)
{
    const QDateTime earliest = co_await m_store.earliestPermittedDate(typeIdentifier);
    co_return earliest.isValid() && earliest > notBefore ? earliest : notBefore;
}

QCoro::Task<AppleHealthSerialisedPage> AppleHealthSync::serialise(std::vector<HealthSample> samples,
                                                                  const HealthTypeDescriptor& descriptor,
                                                                  CancellationToken cancel)
{
    const GenerationGuard owner(this, {});
    const auto stillHere = [&owner] {
        if (!owner.ownerAlive())
            throw AppleHealthCancelled();
    };
    AppleHealthSerialisedPage page;
    const bool userEnteredOnly = descriptor.family == quantity && descriptor.storage == HealthStorage::sensor_summaries;
    for (HealthSample& sample : samples) {
        if (userEnteredOnly && sample.userEntered != true)
            continue;
        AppleHealthRecord record;
        record.source_id = uuidUpper(sample.uuid);
        record.family = descriptor.identifier == sleepIdentifier ? QStringLiteral("sleep") : descriptor.family;
        record.type_identifier = descriptor.identifier;
        record.start = isoText(sample.start);
        record.end = isoText(sample.end);
        record.source = sample.sourceName;
        record.schema_version = 1;
        if (sample.timeZone)
            record.metadata.emplace(QStringLiteral("timezone"), HealthValue::string(*sample.timeZone));
        if (sample.userEntered)
            record.metadata.emplace(QStringLiteral("user_entered"), HealthValue::boolean(*sample.userEntered));
        record.metadata.emplace(QStringLiteral("source_bundle_id"), HealthValue::string(sample.sourceBundleID));
        switch (sample.kind) {
        case HealthSampleKind::quantity: {
            const QString sampleUnit =
                co_await unit(sample.typeIdentifier.isEmpty() ? descriptor.identifier : sample.typeIdentifier);
            stillHere();
            record.payload.emplace(QStringLiteral("value"), HealthValue::number(sample.quantity));
            record.payload.emplace(QStringLiteral("unit"), HealthValue::string(sampleUnit));
            break;
        }
        case HealthSampleKind::category:
            record.payload.emplace(QStringLiteral("value"), HealthValue::number(double(sample.categoryValue)));
            if (record.family == QStringLiteral("sleep"))
                record.payload.emplace(QStringLiteral("label"), HealthValue::string(sleepLabel(sample.categoryValue)));
            break;
        case HealthSampleKind::workout: {
            HealthValue::Object statistics;
            for (const auto& [type, values] : sample.workoutStatistics) {
                if (!fixedUnit(type))
                    continue;
                const QString typeUnit = co_await unit(type);
                stillHere();
                statistics.emplace(type, statisticsEntry(typeUnit, values, true));
            }
            if (!statistics.count(heartRate)) {
                const QString heartUnit = co_await unit(heartRate);
                stillHere();
                std::optional<HealthStatisticsValues> heart;
                try {
                    const QUuid workout = sample.uuid;
                    heart = co_await timedRead<std::optional<HealthStatisticsValues>>(
                        m_clock, cancel,
                        [&](CancellationToken stop) { return m_store.workoutHeartRate(workout, stop); });
                } catch (const std::exception& error) {
                    if (!isUnavailableError(error))
                        throw;
                }
                stillHere();
                if (heart && heart->average)
                    statistics.emplace(heartRate, statisticsEntry(heartUnit, *heart, false));
            }
            const auto name = AppleHealthCatalog::workoutNames().find(sample.workoutActivity);
            record.payload.emplace(
                QStringLiteral("activity"),
                HealthValue::string(name != AppleHealthCatalog::workoutNames().end()
                                        ? name->second
                                        : QStringLiteral("Workout type ") + QString::number(sample.workoutActivity)));
            record.payload.emplace(QStringLiteral("duration_seconds"), HealthValue::number(sample.durationSeconds));
            record.payload.emplace(QStringLiteral("statistics"), HealthValue::object(std::move(statistics)));
            break;
        }
        case HealthSampleKind::other:
            // Of no kind the backend knows: left out and counted, so the rest of the page still syncs.
            ++page.skipped;
            continue;
        }
        if (json::encodeBytes(record).size() > maximumRecordBytes) {
            ++page.skipped;
            continue;
        }
        page.records.push_back(std::move(record));
    }
    co_return page;
}

QCoro::Task<std::vector<AppleHealthSummary>> AppleHealthSync::summaries(const HealthTypeDescriptor& descriptor,
                                                                        QDateTime from, QDateTime to, QTimeZone zone,
                                                                        QString resolution, CancellationToken cancel)
{
    if (descriptor.family != quantity)
        co_return {};
    const GenerationGuard owner(this, {});
    const QString summaryUnit = co_await unit(descriptor.identifier);
    const QDateTime windowStart = co_await startDate(descriptor.identifier, from);
    if (!owner.ownerAlive())
        throw AppleHealthCancelled();
    const QDateTime anchor = startOfDay(windowStart, zone);
    const QDateTime now = m_clock.now();
    const QDateTime windowEnd = std::min(now, to);
    if (!(windowStart < windowEnd))
        co_return {};
    const HealthInterval interval = resolution == QStringLiteral("hourly") ? HealthInterval::hour : HealthInterval::day;
    const QString id = descriptor.identifier;
    const bool cumulative = descriptor.cumulative;
    std::vector<HealthStatisticsBucket> buckets =
        co_await timedRead<std::vector<HealthStatisticsBucket>>(m_clock, cancel, [&](CancellationToken stop) {
            return m_store.statistics(id, windowStart, windowEnd, anchor, interval, zone, cumulative, stop);
        });
    std::stable_sort(buckets.begin(), buckets.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    const QString computedAt = isoText(now);
    const QString zoneName = QString::fromUtf8(zone.id());
    std::vector<AppleHealthSummary> out;
    out.reserve(buckets.size());
    for (const HealthStatisticsBucket& bucket : buckets) {
        if (bucket.start < windowStart || !(bucket.start < windowEnd))
            continue;
        AppleHealthSummary summary;
        summary.metric = id;
        summary.day = bucket.start.toTimeZone(zone).date().toString(QStringLiteral("yyyy-MM-dd"));
        summary.timezone = zoneName;
        summary.resolution = resolution;
        summary.bucket_start = isoText(bucket.start);
        summary.bucket_end = isoText(bucket.end);
        summary.method = cumulative ? QStringLiteral("sum") : QStringLiteral("statistics");
        summary.unit = summaryUnit;
        if (cumulative) {
            summary.value = bucket.values.sum;
        } else {
            summary.average = bucket.values.average;
            summary.minimum = bucket.values.minimum;
            summary.maximum = bucket.values.maximum;
        }
        for (const QString& source : bucket.sources)
            summary.sources.push_back(source);
        summary.computed_at = computedAt;
        summary.partial = bucket.end > windowEnd;
        out.push_back(std::move(summary));
    }
    co_return out;
}

// ---- saved progress ----

QDateTime AppleHealthSync::initialFloor(const std::optional<QString>& connectedAt,
                                        const std::optional<QString>& timezone)
{
    if (!connectedAt)
        throw AppleHealthError(AppleHealthError::Kind::changed);
    const auto connected = parseInternetDateTime(*connectedAt);
    if (!connected)
        throw AppleHealthError(AppleHealthError::Kind::changed);
    QTimeZone zone = QTimeZone::systemTimeZone();
    if (timezone)
        zone = knownTimeZoneOr(*timezone, zone);
    return connected->toTimeZone(zone).addDays(-7).toUTC();
}

void AppleHealthSync::loadLocalState(const QUuid& generation, const AppleHealthStatus& status)
{
    if (!m_userID)
        throw AppleHealthCancelled();
    const QString path = AppleHealthStateFiles::file(m_dataFolder, *m_userID, generation);
    if (m_stateURL == path)
        return;
    if (auto stored = AppleHealthStateFiles::read(path)) {
        m_stateURL = path;
        m_state = std::move(*stored);
        if (!m_state.summaryThrough)
            m_state.summaryThrough.emplace();
        m_lastCompletedSync = m_state.lastCompletedSync;
        publish();
        return;
    }
    const QDateTime floor = initialFloor(status.connected_at, status.timezone);
    m_stateURL = path;
    m_state = AppleHealthLocalState{};
    m_state.floor = floor;
    m_state.summaryThrough.emplace();
    for (const HealthTypeDescriptor& type : AppleHealthCatalog::types())
        m_state.fullRecomputeNeeded.insert(type.identifier);
    m_lastCompletedSync.reset();
    saveLocalState();
}

void AppleHealthSync::saveLocalState()
{
    if (!m_stateURL)
        return;
    m_state.lastCompletedSync = m_lastCompletedSync;
    if (!m_state.summaryThrough)
        m_state.summaryThrough.emplace();
    AppleHealthStateFiles::write(*m_stateURL, m_state);
}

void AppleHealthSync::recordSummaryProgress(const QDateTime& through, const QString& key, bool advanceNext)
{
    auto& map = *m_state.summaryThrough;
    const auto it = map.find(key);
    const QDateTime current = it != map.end() ? it->second : m_state.floor;
    map[key] = std::max(through, current);
    if (advanceNext)
        m_state.summaryNextBucket[key] = through;
    saveLocalState();
}

void AppleHealthSync::finishFullRecompute(const HealthTypeDescriptor& descriptor)
{
    m_state.summaryRecomputed[descriptor.identifier] = m_clock.now();
    m_state.fullRecomputeNeeded.erase(descriptor.identifier);
    for (const QString& resolution : descriptor.summaryResolutions)
        m_state.summaryNextBucket.erase(descriptor.identifier + u'|' + resolution);
    saveLocalState();
}

void AppleHealthSync::dropRecompute(const QString& identifier)
{
    m_state.fullRecomputeNeeded.erase(identifier);
    std::erase_if(m_state.summaryNextBucket,
                  [&](const auto& entry) { return entry.first.section(u'|', 0, 0) == identifier; });
    saveLocalState();
}

// ---- observers ----

void AppleHealthSync::resumeIfPreviouslyConnected()
{
    const QStringList keys = m_defaults.allKeys();
    if (std::any_of(keys.begin(), keys.end(),
                    [](const QString& key) { return key.startsWith(QStringLiteral("appleHealth.")); }))
        startObservers();
}

void AppleHealthSync::startObservers()
{
    if (m_observing)
        return;
    m_observing = true;
    QPointer<AppleHealthSync> self(this);
    for (const HealthTypeDescriptor& descriptor : AppleHealthCatalog::types()) {
        const auto [major, minor] = minimumVersion(descriptor.minimumOS);
        if (!m_store.supportsVersion(major, minor))
            continue;
        m_store.startObserving(descriptor.identifier, [self](const QString& type, HealthObserverCompletion completion,
                                                             std::optional<HealthStoreError> error) {
            if (!self) {
                completion.finish();
                return;
            }
            self->handleObserverUpdate(type, std::move(completion), error);
        });
    }
}

void AppleHealthSync::stopObservers()
{
    if (!m_observing)
        return;
    m_store.stopObserving();
    m_observing = false;
}

void AppleHealthSync::handleObserverUpdate(const QString& typeIdentifier, HealthObserverCompletion completion,
                                           std::optional<HealthStoreError> error)
{
    if (error && healthErrorStatus(*error) != QStringLiteral("locked")) {
        completion.finish();
        return;
    }
    m_pendingTypes.insert(typeIdentifier);
    if (!m_generation) {
        completion.finish();
        return;
    }
    if (!m_store.protectedDataAvailable()) {
        m_waitingForUnlock = true;
        completion.finish();
        publish();
        return;
    }
    try {
        saveLocalState();
    } catch (const std::exception&) {
        completion.finish();
        m_error = QStringLiteral("Could not save Health sync progress.");
        publish();
        return;
    }
    m_observerCompletions.push_back(std::move(completion));
    scheduleObserverSync();
}

void AppleHealthSync::scheduleObserverSync()
{
    if (m_syncTask)
        return;
    CancellationToken cancel;
    m_syncTask = cancel;
    debounceObserverChanges(m_epoch, cancel);
}

QCoro::Task<> AppleHealthSync::debounceObserverChanges(qint64 epoch, CancellationToken cancel)
{
    const GenerationGuard owner(this, {});
    auto wait = m_clock.sleep(observerDebounce, cancel);
    co_await guardedAwait(owner, std::move(wait));
    if (!owner.ownerAlive())
        co_return;
    if (!cancel.isCancelled()) {
        std::set<QString> taken = std::exchange(m_pendingTypes, {});
        co_await requestSync(std::move(taken), phase() != ScenePhase::active, false);
        if (!owner.ownerAlive())
            co_return;
    }
    finishObserverSync(epoch, cancel);
}

void AppleHealthSync::finishObserverSync(qint64 epoch, const CancellationToken& cancel)
{
    if (m_epoch != epoch)
        return;
    m_syncTask.reset();
    finishCompletions();
    if (!cancel.isCancelled() && !m_pendingTypes.empty() && phase() == ScenePhase::active)
        scheduleObserverSync();
}

void AppleHealthSync::finishCompletions()
{
    for (const HealthObserverCompletion& completion : std::exchange(m_observerCompletions, {}))
        completion.finish();
}

} // namespace tessary
