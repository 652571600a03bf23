/*
 * Uploads the device's health data to the backend in passes, one at a time, and saves its progress
 * so that an interrupted pass can go on later. A request from the screens or from a store observer
 * leads to a worker, which checks the connection and then takes each catalogue type through
 * summaries, records and a coverage report. Each upload's answer supplies the revision the next
 * batch must carry, so uploads are strictly sequential. A change of account advances a shared
 * epoch, which makes answers still under way stale. After a wait, code must check its guard before
 * touching members.
 */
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

// The user's identifier is appended, so each account on the device keeps its own generation. The
// installation key below lacks the point after "appleHealth" and so does not match the prefix
// resumeIfPreviouslyConnected looks for: having an installation identifier does not by itself
// start the observers.
const QString generationPrefix = QStringLiteral("appleHealth.production.");
const QString installationKey = QStringLiteral("appleHealthInstallation");
// Shown when one type failed and the pass went on to the others; passFailure is for a pass that
// had to end.
const QString partialFailure =
    QStringLiteral("Some Health data could not sync. Previously synced data remains available; try again.");
const QString passFailure = QStringLiteral("Health sync could not finish. Try again later.");
const QString quantity = QStringLiteral("quantity");
const QString sleepIdentifier = QStringLiteral("HKCategoryTypeIdentifierSleepAnalysis");
const QString heartRate = QStringLiteral("HKQuantityTypeIdentifierHeartRate");

// Brings a task's outcome, value or exception, into a completion that others may settle too.
// Catching everything matters because nobody awaits this coroutine, so an exception escaping here
// would be lost and the waiter would hang.
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, Completion<T> done)
{
    try {
        done.resolve(co_await std::move(task));
    } catch (...) {
        done.fail(std::current_exception());
    }
}

// The sleep also ends when the timer is cancelled, so the token is checked before the timeout is
// reported.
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
    // A pass that is already cancelled does not start a read at all.
    if (pass.isCancelled())
        throw AppleHealthCancelled();
    // Three parties race to settle the one completion: the read, the cancellation of the pass and
    // the deadline. The last two also cancel the read's own token, so the store can stop work
    // whose answer nobody wants.
    CancellationToken stop;
    CancellationToken timer;
    Completion<T> done;
    const quint64 key = pass.onCancel([stop, done] {
        stop.cancel();
        done.fail(std::make_exception_ptr(AppleHealthCancelled()));
    });
    // Neither task is awaited. A QCoro task starts running when it is called, so the read and its
    // timer are both under way before the wait below.
    settle<T>(read(stop), done);
    expire(clock, AppleHealthSync::queryDeadline, timer, [stop, done] {
        stop.cancel();
        done.fail(std::make_exception_ptr(AppleHealthError(AppleHealthError::Kind::timedOut)));
    });
    // The error is held back instead of leaving from the handler, so that the timer is stopped and
    // the callback removed on success and failure alike. Without that, each read would leave a
    // callback on the pass's token until the pass ended.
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
    // The test for a stale answer comes first, so a failure that arrives after the binding moved
    // on is reported as a cancellation and not as an error of the new binding.
    if (!answer)
        throw AppleHealthCancelled();
    return std::move(answer.value());
}

// The unit to use when the store names none. It also decides which workout statistics are sent,
// which is why it lists distances that are not in the catalogue.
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

// 3 gives "core" and 9 gives "unknown_9", so a stage added by a later system still reaches the
// backend with its number.
QString sleepLabel(qint64 value)
{
    static const char* const labels[] = {"in_bed", "asleep_unspecified", "awake", "core", "deep", "rem"};
    if (value >= 0 && value < 6)
        return QString::fromLatin1(labels[value]);
    return QStringLiteral("unknown_") + QString::number(value);
}

// Reads the first two numeric parts: "9.3" gives 9 and 3, "11" gives 11 and 0. Parts that are not
// numbers are passed over, and with none left the answer is 8 and 0.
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

// Starts from the local calendar date, not from a multiple of 24 hours, so days of 23 or 25 hours
// get the right beginning.
QDateTime startOfDay(const QDateTime& date, const QTimeZone& zone)
{
    return QDateTime(date.toTimeZone(zone).date(), QTime(0, 0), zone).toUTC();
}

// Writes only the values that exist, so an absent average is a missing key and not a zero. The sum
// can be suppressed for rates, where adding up readings means nothing.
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

// The wording shown to the user. The timeout case leaves the switch and shares the final return,
// which gives the function a result on each path.
QString AppleHealthError::text() const
{
    switch (kind_) {
    case Kind::unsupported: return QStringLiteral("This Health record could not be read.");
    case Kind::changed: return QStringLiteral("The Health connection changed. Open its settings to reconnect.");
    case Kind::oversized: return QStringLiteral("A Health record is too large to sync. Other data can still sync.");
    case Kind::timedOut: break;
    }
    return QStringLiteral("Health sync took too long. It will retry from saved progress.");
}

// Returns string literals because what() must not throw and its pointer has to outlive the call.
const char* AppleHealthError::what() const noexcept
{
    switch (kind_) {
    case Kind::unsupported: return "health record unsupported";
    case Kind::changed: return "health connection changed";
    case Kind::oversized: return "health batch oversized";
    case Kind::timedOut: break;
    }
    return "health read timed out";
}

AppleHealthSync::AppleHealthSync(AppleHealthClient& api, HealthStore& store, QSettings& defaults, QString dataFolder,
                                 Clock& clock, QObject* parent)
    : QObject(parent), api_(api), store_(store), defaults_(defaults), dataFolder_(std::move(dataFolder)), clock_(clock)
{
    // Gives the floor a valid date before any saved state is loaded; loadLocalState replaces it.
    state_.floor = clock_.now();
}

// Cancels the running work first, then answers the observer completions still held, so the health
// store is not left waiting for them.
AppleHealthSync::~AppleHealthSync()
{
    if (worker_)
        worker_->cancel.cancel();
    if (syncTask_)
        syncTask_->cancel();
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

// False once the binding has changed, the pass has been cancelled or this object is gone.
bool AppleHealthSync::current(const Pass& pass) const
{
    return pass.guard.isCurrent();
}

// Adds the time limit that background passes carry; a pass without a deadline is judged by its
// guard alone.
bool AppleHealthSync::currentWithDeadline(const Pass& pass) const
{
    return current(pass) && (!pass.deadline || clock_.now() < *pass.deadline);
}

// None without a user, and then the generation lives in memory only.
std::optional<QString> AppleHealthSync::userKey() const
{
    if (!userID_)
        return std::nullopt;
    return generationPrefix + uuidUpper(*userID_);
}

// ---- binding ----

void AppleHealthSync::configure(std::optional<QString> token, std::optional<QUuid> userID)
{
    // Setting the same account again changes nothing, so a repeated call does not cut off a
    // running pass.
    if (token == token_ && userID == userID_)
        return;
    if (worker_) {
        worker_->cancel.cancel();
        worker_.reset();
    }
    if (syncTask_) {
        syncTask_->cancel();
        syncTask_.reset();
    }
    // Answers the held observer completions here, because finishObserverSync returns early once
    // the epoch has moved.
    finishCompletions();
    // Guards taken on the old epoch become stale here, so answers still on their way for the
    // previous account cannot fill the state cleared below.
    epoch_.advance();
    status_.reset();
    records_.clear();
    // A new account's list starts at its own first page.
    nextOffset_.reset();
    error_.reset();
    busy_ = false;
    progress_.reset();
    waitingForUnlock_ = false;
    refreshPending_ = false;
    pendingTypes_.clear();
    manualRefreshPending_ = false;
    token_ = std::move(token);
    userID_ = userID;
    generation_.reset();
    // A missing or unreadable entry leaves the generation unset. Passes for this account then
    // fetch and publish the status but upload nothing.
    if (const auto key = userKey())
        generation_ = parseUuid(defaults_.value(*key).toString());
    // Has to come before starting again, since startObservers does nothing while observing_ is
    // set.
    stopObservers();
    if (generation_)
        startObservers();
    publish();
}

// Keeps memory and settings in step. None means this device is not connected and removes the
// stored entry, so the next configure finds no generation either.
void AppleHealthSync::setGeneration(std::optional<QUuid> generation)
{
    generation_ = generation;
    if (const auto key = userKey()) {
        if (generation)
            defaults_.setValue(*key, uuidUpper(*generation));
        else
            defaults_.remove(*key);
    }
    publish();
}

// Made on first use and then kept for the device, whichever account is signed in. A pass compares
// it with the installation the backend has on record, so replacing it would end the connection at
// the next pass.
QUuid AppleHealthSync::installationID()
{
    if (const auto stored = parseUuid(defaults_.value(installationKey).toString()))
        return *stored;
    const QUuid fresh = QUuid::createUuid();
    defaults_.setValue(installationKey, uuidUpper(fresh));
    return fresh;
}

// ---- requests ----

QCoro::Task<> AppleHealthSync::requestSync(std::optional<std::set<QString>> types, bool background, bool manual)
{
    // Remembered outside the worker, so a manual request made while another pass runs is not
    // forgotten; a pass that finds it set skips the throttle.
    if (manual)
        manualRefreshPending_ = true;
    // Requests made during a pass are merged: their types are collected and one flag asks for a
    // single follow-up, however many requests came in.
    if (worker_ || busy_) {
        if (types)
            pendingTypes_.insert(types->begin(), types->end());
        refreshPending_ = true;
        publish();
        co_return;
    }
    const GenerationGuard binding(this, {&epoch_});
    auto worker = std::make_shared<Worker>();
    // Set before the worker starts, because the pass publishes at once. A listener that answers
    // with another request then finds a worker and is queued, instead of starting a second pass
    // beside this one.
    worker_ = worker;
    runWorker(worker, std::move(types), background);
    CancellationToken stopWatchdog;
    // Time is limited only for work outside the active app. The watchdog cancels the worker, which
    // also stops a store read in progress, whereas the pass's own deadline is only looked at
    // between steps.
    if (background || phase() != ScenePhase::active)
        watchdog(worker, stopWatchdog);
    co_await worker->done;
    stopWatchdog.cancel();
    // The account changed or the object went away during the wait; the fields below then belong to
    // someone else.
    if (!binding)
        co_return;
    // Clears the slot only if it still holds this worker.
    if (worker_ == worker)
        worker_.reset();
    const bool unlockedAndActive = store_.protectedDataAvailable() && phase() == ScenePhase::active;
    // A pass that stopped because the device was locked would stop again at once, so the follow-up
    // waits until the data is readable and the app active. The flag stays set for that moment.
    if (refreshPending_ && !(waitingForUnlock_ && !unlockedAndActive)) {
        refreshPending_ = false;
        std::optional<std::set<QString>> taken;
        if (!pendingTypes_.empty())
            taken = std::exchange(pendingTypes_, {});
        // Started without waiting, so the caller is released after its own pass. It is not marked
        // manual and is therefore subject to the throttle.
        requestSync(std::move(taken), phase() != ScenePhase::active, false);
    }
    publish();
}

// Resolves done only after the pass has returned, so whoever waits on it also waits for a
// cancelled pass to wind down.
QCoro::Task<> AppleHealthSync::runWorker(std::shared_ptr<Worker> worker, std::optional<std::set<QString>> types,
                                         bool background)
{
    co_await runSyncPass(std::move(types), background, worker->cancel);
    worker->done.resolve(true);
}

// Stopping the watchdog wakes the sleep as well, hence the check before the worker is cancelled.
QCoro::Task<> AppleHealthSync::watchdog(std::shared_ptr<Worker> worker, CancellationToken stop)
{
    co_await clock_.sleep(watchdogLimit, stop);
    if (!stop.isCancelled())
        worker->cancel.cancel();
}

QCoro::Task<bool> AppleHealthSync::disconnect()
{
    if (!token_)
        co_return false;
    // Comes before the request, so a pass under way can no longer write its answers into the state
    // being cleared.
    epoch_.advance();
    if (worker_) {
        worker_->cancel.cancel();
        worker_.reset();
    }
    if (syncTask_) {
        syncTask_->cancel();
        syncTask_.reset();
    }
    finishCompletions();
    busy_ = false;
    progress_.reset();
    refreshPending_ = false;
    pendingTypes_.clear();
    manualRefreshPending_ = false;
    lastCompletedSync_.reset();
    publish();
    // Token and user are copied before the wait, because configure may replace both while the
    // request runs. The guard follows the token instead of the epoch: the answer counts as long as
    // the same account is signed in.
    const QString token = *token_;
    const std::optional<QUuid> user = userID_;
    auto guard = GenerationGuard(this, {}).account([this] { return token_; });
    auto request = api_.disconnect(token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer)
        co_return false;
    // After a failure the generation and the saved progress stay, so the device is still connected
    // and the user can try again.
    if (answer.failed()) {
        error_ = QStringLiteral("Could not disconnect. Try again.");
        publish();
        co_return false;
    }
    status_ = std::move(*answer);
    // From here the backend has let go of the connection, so the local traces follow: the stored
    // generation, the records on show, the progress files and the observers.
    setGeneration(std::nullopt);
    records_.clear();
    error_.reset();
    // Every generation's progress of this user goes; other accounts' stay.
    if (user)
        AppleHealthStateFiles::removeUser(dataFolder_, *user);
    // Forgets the path too, since loadLocalState would otherwise take the state in memory for the
    // one belonging to that file.
    stateURL_.reset();
    stopObservers();
    publish();
    co_return true;
}

QCoro::Task<> AppleHealthSync::loadRecords(QString family, bool more)
{
    if (!token_)
        co_return;
    // Makes an earlier list request stale, so switching family quickly cannot mix two lists or let
    // a slow answer overwrite a newer one.
    recordsRequest_.advance();
    auto guard = GenerationGuard(this, {&epoch_, &recordsRequest_});
    qint64 offset = 0;
    if (more) {
        offset = nextOffset_.value_or(0);
    } else {
        // A fresh list is emptied and published before the request, so records of the previous
        // family are not shown while the new ones load.
        records_.clear();
        nextOffset_.reset();
        publish();
    }
    auto request = api_.records(family, offset, *token_);
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    if (!page)
        co_return;
    if (page.failed()) {
        error_ = QStringLiteral("Could not load Health records.");
        publish();
        co_return;
    }
    if (!more)
        records_.clear();
    records_.insert(records_.end(), std::make_move_iterator(page->records.begin()),
                    std::make_move_iterator(page->records.end()));
    // Taken from the page, none included, so the offset matches the records now held.
    nextOffset_ = page->next_offset;
    publish();
}

QCoro::Task<std::vector<AppleHealthPoint>> AppleHealthSync::metricPoints(QString metric, QString grouping)
{
    if (!token_)
        co_return {};
    auto guard = GenerationGuard(this, {&epoch_});
    QTimeZone zone = QTimeZone::systemTimeZone();
    // Days are counted in the zone the backend holds for the account, so they match its buckets
    // even when the device is elsewhere; the device's zone is the fallback.
    if (status_ && status_->timezone)
        zone = knownTimeZoneOr(*status_->timezone, zone);
    const QDate end = clock_.now().toTimeZone(zone).date();
    // Both ends are included. Hourly asks for yesterday and today, anything else for 30 days: with
    // today 30 May, the start is 1 May.
    const QDate start = end.addDays(grouping == QStringLiteral("hourly") ? -1 : -29);
    const QString format = QStringLiteral("yyyy-MM-dd");
    auto request = api_.metrics(metric, grouping, start.toString(format), end.toString(format), *token_);
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    // A late answer, a failure too, belongs to the binding that asked.
    co_return std::move(passValue(page).points);
}

QCoro::Task<AppleHealthRecord> AppleHealthSync::record(QString id)
{
    // There is no empty record to return, so a missing account is reported as a cancellation,
    // while metricPoints can answer with an empty list.
    if (!token_)
        throw AppleHealthCancelled();
    auto guard = GenerationGuard(this, {&epoch_});
    auto request = api_.record(id, *token_);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    co_return passValue(answer);
}

// ---- the pass ----

void AppleHealthSync::finishPass(qint64 epoch0)
{
    // After a change of binding, busy_ and progress_ describe the new account and must be left
    // alone.
    if (epoch_ != epoch0)
        return;
    busy_ = false;
    progress_.reset();
    publish();
}

// Ends a pass that cannot go on. The completion time is dropped so that the next request is not
// throttled, and a cancelled pass leaves no error message, since being cancelled is no failure to
// show. If the binding has moved on, nothing is touched.
void AppleHealthSync::failPass(const Pass& pass)
{
    if (epoch_ == pass.epoch0) {
        lastCompletedSync_.reset();
        if (!pass.cancel.isCancelled())
            error_ = passFailure;
    }
    finishPass(pass.epoch0);
}

QCoro::Task<> AppleHealthSync::runSyncPass(std::optional<std::set<QString>> types, bool background,
                                           CancellationToken cancel)
{
    if (!token_)
        co_return;
    // Kept outside the pass, so the types are still queued if the pass stops at the lock below.
    if (types)
        pendingTypes_.insert(types->begin(), types->end());
    // Health data cannot be read while the device is locked. The pass notes that it is waiting and
    // ends without an error.
    if (!store_.protectedDataAvailable()) {
        waitingForUnlock_ = true;
        publish();
        co_return;
    }
    if (busy_) {
        refreshPending_ = true;
        co_return;
    }
    refreshPending_ = false;
    Pass pass;
    pass.epoch0 = epoch_;
    pass.cancel = cancel;
    // Two guards with different reach: binding holds while the account does, guard also ends with
    // cancellation. Uploads wait on the first, because a batch already sent counts even if the
    // pass is cancelled meanwhile.
    pass.binding = GenerationGuard(this, {&epoch_});
    pass.guard = GenerationGuard(this, {&epoch_}).cancelledBy(cancel);
    pass.token = *token_;
    busy_ = true;
    error_.reset();
    waitingForUnlock_ = false;
    skipped_.clear();
    publish();
    // Background time is limited, so the pass stops by itself between steps once the limit is
    // over.
    if (background || phase() == ScenePhase::background)
        pass.deadline = clock_.now().addMSecs(watchdogLimit.count());

    auto ask = api_.status(pass.token);
    auto fetched = co_await guardedAwait(pass.binding, std::move(ask));
    // Asked before anything else: with the object gone even failPass would touch freed members.
    if (!fetched.ownerAlive())
        co_return;
    // A failure ends the pass; failPass leaves a binding that moved on as it is.
    if (!fetched || fetched.failed()) {
        failPass(pass);
        co_return;
    }
    status_ = *fetched;
    pass.status = *fetched;
    publish();
    // The account has no connection from this device. The status is published and nothing is
    // uploaded.
    if (!generation_) {
        finishPass(pass.epoch0);
        co_return;
    }
    // The backend must name both this generation and this installation. If either differs, the
    // connection was replaced or belongs to another device, so the local generation is dropped and
    // uploading stops.
    if (!fetched->generation || *fetched->generation != *generation_ || !fetched->installation_id
        || *fetched->installation_id != installationID()) {
        setGeneration(std::nullopt);
        finishPass(pass.epoch0);
        co_return;
    }
    pass.generation = *generation_;
    // Comes after the connection check, because the state file is chosen by generation and a new
    // state takes its floor from the status.
    try {
        loadLocalState(pass.generation, pass.status);
    } catch (const std::exception&) {
        failPass(pass);
        co_return;
    }
    if (!manualRefreshPending_ && lastCompletedSync_) {
        const qint64 since = lastCompletedSync_->msecsTo(clock_.now());
        // A negative interval means the clock was set back since the last sync; such a pass runs,
        // as it might otherwise be held off for as long as the clock was moved.
        if (since >= 0 && since < throttle.count()) {
            pendingTypes_.clear();
            finishPass(pass.epoch0);
            co_return;
        }
    }
    manualRefreshPending_ = false;
    // Cleared and saved before the work starts, so a pass that is killed halfway is not taken for
    // a completed one after a restart.
    lastCompletedSync_.reset();
    // The pass goes through the whole catalogue whatever was requested, so the queue is served by
    // this pass. Types queued from now on came in during it.
    pendingTypes_.clear();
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
        // A type the running system cannot read is left out entirely, without a coverage entry.
        if (!store_.supportsVersion(major, minor))
            continue;
        if (!currentWithDeadline(pass)) {
            finishPass(pass.epoch0);
            co_return;
        }
        progress_ = QStringLiteral("Syncing ") + descriptor.name + QStringLiteral("…");
        publish();
        // Starts as a report of an attempt, with the floor as its earliest date; syncType
        // completes it, or the failure branch below does.
        AppleHealthCoverage coverage;
        coverage.type_identifier = descriptor.identifier;
        coverage.attempted_at = isoText(clock_.now());
        coverage.earliest = isoText(state_.floor);
        coverage.status = QStringLiteral("syncing");
        coverage.granularity = descriptor.family == quantity ? (descriptor.storage == HealthStorage::sensor_summaries
                                                                    ? QStringLiteral("hourly_daily")
                                                                    : QStringLiteral("daily"))
                                                             : QStringLiteral("record");
        std::optional<QString> failure; // the coverage status of a type that ended with an error
        try {
            co_await syncType(pass, descriptor, coverage);
        } catch (const std::exception& error) {
            // The exception may be the one that reports the object's end, so this is asked before
            // any member is read.
            if (!pass.guard.ownerAlive())
                co_return;
            if (!currentWithDeadline(pass)) {
                finishPass(pass.epoch0);
                co_return;
            }
            const auto classified = healthErrorStatus(error);
            // The device was locked during the pass. The remaining types could not be read either,
            // so the pass ends here and resumes from saved progress.
            if (classified == QStringLiteral("locked")) {
                waitingForUnlock_ = true;
                finishPass(pass.epoch0);
                co_return;
            }
            // An error without a status of its own counts as failed. The handler only notes the
            // outcome, because C++ allows no co_await inside it; the coverage upload follows
            // after.
            failure = classified.value_or(QStringLiteral("failed"));
        }
        if (!pass.guard.ownerAlive())
            co_return;
        if (failure) {
            // The report may be half filled when the error comes, so what would claim a successful
            // sync is taken back.
            coverage.status = *failure;
            coverage.updated_at.reset();
            coverage.through.reset();
            coverage.history_complete = false;
            // A type the device cannot supply is not an error to show. Its recompute mark is
            // dropped, since it would otherwise keep the pass from counting as complete.
            if (*failure == QStringLiteral("unavailable")) {
                try {
                    dropRecompute(descriptor.identifier);
                } catch (const std::exception&) {
                    failPass(pass);
                    co_return;
                }
            } else {
                error_ = partialFailure;
                publish();
            }
        }
        if (!currentWithDeadline(pass)) {
            finishPass(pass.epoch0);
            co_return;
        }
        // Coverage goes up after the type's data, in a batch of its own and after a failure too,
        // so the backend learns how the attempt ended.
        AppleHealthBatch batch;
        batch.generation = pass.generation;
        batch.revision = pass.status.revision;
        batch.coverage = {coverage};
        std::optional<AppleHealthStatus> answer;
        // The handler is empty because a missing answer already says that the upload failed; the
        // check below ends the pass.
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
        // Carries the new revision to the next batch; with the old one the backend would see a
        // batch built on outdated state.
        pass.status = *answer;
        status_ = std::move(*answer);
        publish();
    }

    if (!currentWithDeadline(pass)) {
        finishPass(pass.epoch0);
        co_return;
    }
    // The pass counts as complete only without an error, without an outstanding recompute and
    // without changes reported meanwhile. Otherwise no time is kept and the next request is not
    // throttled.
    if (!error_ && state_.fullRecomputeNeeded.empty() && pendingTypes_.empty())
        lastCompletedSync_ = clock_.now();
    try {
        saveLocalState();
    } catch (const std::exception&) {
        failPass(pass);
        co_return;
    }
    finishPass(pass.epoch0);
}

// Syncs one type and fills in its coverage. Quantities send summaries first, then each type sends
// its records, and only then is the status decided, because both phases contribute to it. Progress
// is saved inside the phases, so an exception from here loses at most the step in hand.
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
    // Any sample read, or any summary with a value, makes the type current.
    if (seen || (isQuantity && hasData)) {
        status = QStringLiteral("current");
    } else if (!isQuantity) {
        // An anchored read returns changes only, so an empty one may just mean nothing new. A
        // sleep or workout type the backend has already had updates for stays current.
        for (const AppleHealthCoverage& known : pass.status.coverage)
            if (known.type_identifier == id && known.updated_at)
                status = QStringLiteral("current");
    }
    // Without summaries there is nothing to recompute, so the mark goes once the records have been
    // read. For quantities it stays until the full summary run and the records are both complete.
    if (!isQuantity) {
        state_.fullRecomputeNeeded.erase(id);
        saveLocalState();
    } else if (completeFull && !recordsIncomplete) {
        finishFullRecompute(descriptor);
    }
    // No data now means no reason to hold the pass open for this type.
    if (status == QStringLiteral("unavailable"))
        dropRecompute(id);
    coverage.status = status;
    if (status != QStringLiteral("current"))
        co_return;
    const QString now = isoText(clock_.now());
    coverage.updated_at = now;
    coverage.through = now;
    // A type that had to leave samples out does not claim its whole history.
    const bool skipped = skipped_.count(id) && skipped_[id] > 0;
    if (!isQuantity) {
        coverage.history_complete = !skipped;
        co_return;
    }
    // The store may permit reading only from a later date than the floor, and the coverage must
    // not claim the days before it.
    const QDateTime earliest = co_await startDate(id, state_.floor);
    if (!current(pass))
        throw AppleHealthCancelled();
    if (earliest > state_.floor)
        coverage.earliest = isoText(earliest);
    // Whole history needs both phases to have finished, one full recompute on record, none
    // outstanding and no sample skipped in this pass.
    bool complete = !recordsIncomplete && !summaryIncomplete && state_.summaryRecomputed.count(id)
                    && !state_.fullRecomputeNeeded.count(id) && !skipped;
    if (complete && coverage.earliest) {
        const auto parsed = parseInternetDateTime(*coverage.earliest);
        // A gap of up to one day, 86,400,000 ms, is tolerated. With the floor at 1 May 00:00, an
        // earliest date of 1 May 18:00 still passes, while 3 May 00:00 does not.
        if (parsed && state_.floor.msecsTo(*parsed) > 86400000)
            complete = false;
    }
    coverage.history_complete = complete;
}

// Uploads the summaries of one quantity, resolution by resolution, in windows of up to 30 days. A
// full run starts at the floor, or where an earlier full run stopped; an ordinary run goes back
// over recent days.
QCoro::Task<> AppleHealthSync::summaryPhase(Pass& pass, const HealthTypeDescriptor& descriptor, bool& hasData,
                                            bool& incomplete, bool& completeFull)
{
    const bool full = state_.fullRecomputeNeeded.count(descriptor.identifier) > 0;
    for (const QString& resolution : descriptor.summaryResolutions) {
        const QString key = descriptor.identifier + u'|' + resolution;
        const QDateTime now = clock_.now();
        QDateTime start;
        // Each resolution has its own resume point, so an interrupted full run repeats neither
        // finished windows nor finished resolutions.
        if (full) {
            const auto next = state_.summaryNextBucket.find(key);
            start = next != state_.summaryNextBucket.end() ? next->second : state_.floor;
        } else {
            // Can be dereferenced because loadLocalState fills it in when the stored state has
            // none.
            const auto& through = *state_.summaryThrough;
            const auto it = through.find(key);
            // Goes back at least three days, so samples that reached the store late are counted.
            // At noon on 10 May, with summaries through 9 May, it starts from noon on 7 May; with
            // summaries through 1 May, from 1 May. Rounding down then makes the first bucket a
            // whole one.
            start = std::min(now.addDays(-3), it != through.end() ? it->second : state_.floor);
            start =
                resolution == QStringLiteral("hourly") ? startOfHour(start, pass.zone) : startOfDay(start, pass.zone);
            // Rounding can land before the floor, and nothing older than the floor is synced.
            if (start < state_.floor)
                start = state_.floor;
        }
        try {
            while (start < now) {
                if (pass.cancel.isCancelled())
                    throw AppleHealthCancelled();
                // Windows end at a local midnight, so a daily bucket is not split between two of
                // them: a start at 10:00 on 1 May gives an end at 00:00 on 31 May, or now if that
                // is sooner.
                const QDateTime midnight =
                    QDateTime(start.toTimeZone(pass.zone).date().addDays(30), QTime(0, 0), pass.zone).toUTC();
                const QDateTime end = std::min(midnight, now);
                if (!(start < end))
                    break; // a zone the calendar cannot step through
                co_await uploadSummaries(pass, descriptor, resolution, start, end, hasData);
                if (!current(pass))
                    throw AppleHealthCancelled();
                // Saved after the window's batches are accepted, so a pass that stops later goes
                // on from this window's end.
                recordSummaryProgress(end, key, full);
                start = end;
            }
        } catch (const std::exception& error) {
            // Data that is unavailable ends only this resolution and leaves the type incomplete;
            // the next resolution is still tried. Other errors end the type.
            if (!isUnavailableError(error))
                throw;
            incomplete = true;
        }
    }
    completeFull = full && !incomplete;
}

// Reads the store's changes page by page from the saved anchor and uploads each page before saving
// the anchor that follows it. If the pass stops in between, the page is read and sent again; the
// reverse order would lose it.
QCoro::Task<> AppleHealthSync::recordPhase(Pass& pass, const HealthTypeDescriptor& descriptor, bool& seen,
                                           bool& incomplete)
{
    const QString id = descriptor.identifier;
    // Types whose readings go up as summaries send only hand-entered samples here. The store gets
    // the flag, and serialise applies the same rule again.
    const bool userEnteredOnly = descriptor.family == quantity && descriptor.storage == HealthStorage::sensor_summaries;
    for (;;) {
        std::optional<QByteArray> anchor;
        if (const auto stored = state_.anchors.find(id); stored != state_.anchors.end()) {
            auto decoded =
                QByteArray::fromBase64Encoding(stored->second.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // The text must be strict Base64 and the store must recognise the bytes; either
            // failing leads to a read without an anchor.
            if (decoded && store_.isAnchor(*decoded)) {
                anchor = std::move(*decoded);
            } else {
                // No anchor of ours: read from the floor again rather than fail on every pass.
                state_.anchors.erase(stored);
                saveLocalState();
            }
        }
        HealthAnchoredPage page;
        try {
            page = co_await timedRead<HealthAnchoredPage>(clock_, pass.cancel, [&](CancellationToken stop) {
                return store_.anchoredRead(id, state_.floor, anchor, userEnteredOnly, pageLimit, stop);
            });
        } catch (const std::exception& error) {
            if (!isUnavailableError(error))
                throw;
            // Leaves the anchor as it is, so the next pass tries from the same place.
            incomplete = true;
            co_return;
        }
        if (!currentWithDeadline(pass))
            throw AppleHealthCancelled();
        // Judged on the samples as read, before any is left out: a type whose samples were all
        // skipped still has data.
        if (!page.samples.empty())
            seen = true;
        AppleHealthSerialisedPage serialised = co_await serialise(std::move(page.samples), descriptor, pass.cancel);
        if (!current(pass))
            throw AppleHealthCancelled();
        // Added up over the pages of a pass; a count above zero keeps the coverage from claiming a
        // complete history.
        if (serialised.skipped > 0)
            skipped_[id] += serialised.skipped;
        std::vector<QString> deleted;
        deleted.reserve(page.deleted.size());
        for (const QUuid& uuid : page.deleted)
            deleted.push_back(uuidUpper(uuid));
        // A page with nothing to send needs no batch, yet its anchor is still saved below, so the
        // same page is not read again.
        if (!serialised.records.empty() || !deleted.empty())
            co_await uploadRecords(pass, std::move(serialised.records), std::move(deleted));
        if (!current(pass))
            throw AppleHealthCancelled();
        // No anchor, or the one just used, means that the store has no further changes.
        if (!page.anchor || page.anchor == anchor)
            co_return;
        state_.anchors[id] = QString::fromLatin1(page.anchor->toBase64());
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
    // The first round runs even without records, because a page may hold nothing but deletions.
    while (first || next < records.size()) {
        AppleHealthBatch batch;
        batch.generation = pass.generation;
        batch.revision = pass.status.revision;
        if (first)
            batch.deleted_ids = std::exchange(deleted, {});
        // Measured with the deletions already in it, so they count towards the cap as well. Each
        // record then adds its own encoded size plus one byte for the comma before it.
        qint64 size = json::encodeBytes(batch).size();
        while (next < records.size()) {
            const qint64 recordSize = json::encodeBytes(records[next]).size() + 1;
            // The first record goes in whatever its size, so each round makes progress. Whether
            // the batch is too large is then decided by uploadBatch.
            if (!batch.records.empty() && size + recordSize > maximumBatchBytes)
                break;
            size += recordSize;
            batch.records.push_back(std::move(records[next++]));
        }
        first = false;
        AppleHealthStatus answer = co_await uploadBatch(batch, pass);
        if (!pass.guard.ownerAlive())
            throw AppleHealthCancelled();
        // The next batch of the same page has to carry the revision this answer brought.
        pass.status = answer;
        status_ = std::move(answer);
    }
}

// Sends one batch, and settles a lost answer by asking the backend what it has. Say the batch was
// built on revision 7. A status naming this batch as the last means it was applied; revision 7
// with another last batch means it was not, so it is sent once more; revision 8 with another last
// batch means something else changed the connection, and the upload fails.
QCoro::Task<AppleHealthStatus> AppleHealthSync::uploadBatch(const AppleHealthBatch& batch, const Pass& pass)
{
    if (!current(pass))
        throw AppleHealthCancelled();
    // Encoded once, so a second attempt sends the same bytes with the same batch identifier.
    const QByteArray body = json::encodeBytes(batch);
    if (body.size() > maximumBatchBytes)
        throw AppleHealthError(AppleHealthError::Kind::oversized);
    const QUuid installation = installationID();
    // An upload's answer counts while the binding holds, the pass cancelled or not: the batch is in.
    auto upload = api_.upload(installation, body, pass.token);
    auto sent = co_await guardedAwait(pass.binding, std::move(upload));
    if (!sent.failed())
        co_return passValue(sent);
    // A cancelled pass does not spend further requests on a failed upload.
    if (!current(pass))
        throw AppleHealthCancelled();
    // The backend may have applied the batch before the answer was lost.
    auto ask = api_.status(pass.token);
    auto checked = co_await guardedAwait(pass.binding, std::move(ask));
    AppleHealthStatus fetched = passValue(checked);
    // Another generation means the connection was renewed, and this batch belongs to the old one.
    if (!fetched.generation || *fetched.generation != batch.generation)
        throw AppleHealthError(AppleHealthError::Kind::changed);
    if (fetched.last_batch_id && *fetched.last_batch_id == batch.batch_id)
        co_return fetched;
    if (fetched.revision != batch.revision)
        throw AppleHealthError(AppleHealthError::Kind::changed);
    // One more attempt only. If it fails too, the error goes to the caller and saved progress
    // decides where the next pass begins.
    auto again = api_.upload(installation, body, pass.token);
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
    // Set once and then kept over later windows. Empty buckets do not count, so a type with only
    // those is not reported as having data.
    if (!hasData)
        hasData = std::any_of(all.begin(), all.end(), [](const auto& s) { return s.value || s.average; });
    // Large windows are cut into slices, the last of which may be shorter, and each slice is sent
    // on the revision returned for the one before. A window without summaries sends nothing.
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
        status_ = std::move(answer);
    }
    if (!currentWithDeadline(pass))
        throw AppleHealthCancelled();
}

// ---- reading the store ----

QCoro::Task<QString> AppleHealthSync::unit(const QString& typeIdentifier)
{
    std::optional<QString> unit;
    try {
        // The store's preference wins. When it is empty or unavailable the fixed unit stands in,
        // and a type with neither is refused, since a number without a unit could not be
        // interpreted.
        const QString preferred = co_await store_.preferredUnit(typeIdentifier);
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

// Gives the later of the two dates; an invalid date from the store means no restriction, so the
// caller's own applies.
QCoro::Task<QDateTime> AppleHealthSync::startDate(const QString& typeIdentifier, QDateTime notBefore)
{
    const QDateTime earliest = co_await store_.earliestPermittedDate(typeIdentifier);
    co_return earliest.isValid() && earliest > notBefore ? earliest : notBefore;
}

// Turns store samples into upload records. What is left out comes in two kinds: samples that are
// not hand-entered where only those are wanted pass silently, while samples that cannot be sent
// are counted. Looking up a unit may wait on the store, so the owner is checked again after such
// waits.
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
        // An unset flag counts as not hand-entered, so a sample of unknown origin is left to the
        // summaries.
        if (userEnteredOnly && sample.userEntered != true)
            continue;
        AppleHealthRecord record;
        record.source_id = uuidUpper(sample.uuid);
        // Sleep is a category in the store but a family of its own on the wire; the label below
        // depends on this.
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
            // Prefers the sample's own type, if it names one, to the descriptor's.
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
                // Statistics of a type without a fixed unit are dropped, so one unfamiliar type
                // does not make the whole workout fail in unit().
                if (!fixedUnit(type))
                    continue;
                const QString typeUnit = co_await unit(type);
                stillHere();
                statistics.emplace(type, statisticsEntry(typeUnit, values, true));
            }
            // When the workout brings no heart rate, it is read from the store separately. An
            // unavailable reading just leaves the entry out; other errors, a timeout among them,
            // go up to the caller.
            if (!statistics.count(heartRate)) {
                const QString heartUnit = co_await unit(heartRate);
                stillHere();
                std::optional<HealthStatisticsValues> heart;
                try {
                    const QUuid workout = sample.uuid;
                    heart = co_await timedRead<std::optional<HealthStatisticsValues>>(
                        clock_, cancel, [&](CancellationToken stop) { return store_.workoutHeartRate(workout, stop); });
                } catch (const std::exception& error) {
                    if (!isUnavailableError(error))
                        throw;
                }
                stillHere();
                if (heart && heart->average)
                    statistics.emplace(heartRate, statisticsEntry(heartUnit, *heart, false));
            }
            // Code 37 is sent as "Running", while 81 has no name and becomes "Workout type 81".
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
        // A record over the cap is counted and left out, so the page can be finished and its
        // anchor can move past the sample.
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
    // Categories and workouts have no summaries; this also avoids asking for a unit they do not
    // have.
    if (descriptor.family != quantity)
        co_return {};
    const GenerationGuard owner(this, {});
    const QString summaryUnit = co_await unit(descriptor.identifier);
    const QDateTime windowStart = co_await startDate(descriptor.identifier, from);
    if (!owner.ownerAlive())
        throw AppleHealthCancelled();
    // Buckets are aligned to a local midnight, also when the window itself starts in the middle of
    // a day.
    const QDateTime anchor = startOfDay(windowStart, zone);
    const QDateTime now = clock_.now();
    const QDateTime windowEnd = std::min(now, to);
    // The permitted start may lie after the window's end; there is nothing to read then.
    if (!(windowStart < windowEnd))
        co_return {};
    const HealthInterval interval = resolution == QStringLiteral("hourly") ? HealthInterval::hour : HealthInterval::day;
    const QString id = descriptor.identifier;
    const bool cumulative = descriptor.cumulative;
    std::vector<HealthStatisticsBucket> buckets =
        co_await timedRead<std::vector<HealthStatisticsBucket>>(clock_, cancel, [&](CancellationToken stop) {
            return store_.statistics(id, windowStart, windowEnd, anchor, interval, zone, cumulative, stop);
        });
    std::stable_sort(buckets.begin(), buckets.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    const QString computedAt = isoText(now);
    const QString zoneName = QString::fromUtf8(zone.id());
    std::vector<AppleHealthSummary> out;
    out.reserve(buckets.size());
    for (const HealthStatisticsBucket& bucket : buckets) {
        // A bucket belongs to the window that contains its start, with the end excluded, so one
        // that begins exactly where two windows meet is sent once, with the later window.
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
        // A summed metric carries only value, any other only average, minimum and maximum, so the
        // fields in use tell the two apart as method does.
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
        // With the window ending at 09:20, the bucket from 09:00 to 10:00 is marked partial, as
        // more samples may still fall into it.
        summary.partial = bucket.end > windowEnd;
        out.push_back(std::move(summary));
    }
    co_return out;
}

// ---- saved progress ----

QDateTime AppleHealthSync::initialFloor(const std::optional<QString>& connectedAt,
                                        const std::optional<QString>& timezone)
{
    // Without a readable connection time no floor can be set, and guessing one could upload days
    // outside the connection, so the pass fails.
    if (!connectedAt)
        throw AppleHealthError(AppleHealthError::Kind::changed);
    const auto connected = parseInternetDateTime(*connectedAt);
    if (!connected)
        throw AppleHealthError(AppleHealthError::Kind::changed);
    QTimeZone zone = QTimeZone::systemTimeZone();
    if (timezone)
        zone = knownTimeZoneOr(*timezone, zone);
    // Goes back seven calendar days in the account's zone, which keeps the local time of day even
    // when the clocks changed in that week.
    return connected->toTimeZone(zone).addDays(-7).toUTC();
}

void AppleHealthSync::loadLocalState(const QUuid& generation, const AppleHealthStatus& status)
{
    if (!userID_)
        throw AppleHealthCancelled();
    const QString path = AppleHealthStateFiles::file(dataFolder_, *userID_, generation);
    // This state is already in memory and may be ahead of the file, so it is not read again.
    if (stateURL_ == path)
        return;
    if (auto stored = AppleHealthStateFiles::read(path)) {
        stateURL_ = path;
        state_ = std::move(*stored);
        // The key is optional in the file, but the summary code relies on the map being there.
        if (!state_.summaryThrough)
            state_.summaryThrough.emplace();
        lastCompletedSync_ = state_.lastCompletedSync;
        publish();
        return;
    }
    // Computed before any member is changed: if it throws, the path and state held so far remain
    // as they were.
    const QDateTime floor = initialFloor(status.connected_at, status.timezone);
    stateURL_ = path;
    state_ = AppleHealthLocalState{};
    state_.floor = floor;
    state_.summaryThrough.emplace();
    // A new state knows nothing of earlier uploads, so each type starts with a full run from the
    // floor.
    for (const HealthTypeDescriptor& type : AppleHealthCatalog::types())
        state_.fullRecomputeNeeded.insert(type.identifier);
    lastCompletedSync_.reset();
    saveLocalState();
}

void AppleHealthSync::saveLocalState()
{
    // Until a state has been loaded there is no file to write to, so an observer's early save does
    // nothing.
    if (!stateURL_)
        return;
    // The member is the one in use while running; it is copied in just before writing, so the file
    // matches it.
    state_.lastCompletedSync = lastCompletedSync_;
    if (!state_.summaryThrough)
        state_.summaryThrough.emplace();
    AppleHealthStateFiles::write(*stateURL_, state_);
}

void AppleHealthSync::recordSummaryProgress(const QDateTime& through, const QString& key, bool advanceNext)
{
    auto& map = *state_.summaryThrough;
    const auto it = map.find(key);
    const QDateTime current = it != map.end() ? it->second : state_.floor;
    // Does not go backwards: an ordinary run starts by reading days again, and its first windows
    // may end before what was reached earlier.
    map[key] = std::max(through, current);
    // Only a full run moves its resume point, so ordinary runs do not disturb an unfinished one.
    if (advanceNext)
        state_.summaryNextBucket[key] = through;
    saveLocalState();
}

// Records when the full run was finished and removes its mark and resume points, so the next pass
// takes the ordinary route.
void AppleHealthSync::finishFullRecompute(const HealthTypeDescriptor& descriptor)
{
    state_.summaryRecomputed[descriptor.identifier] = clock_.now();
    state_.fullRecomputeNeeded.erase(descriptor.identifier);
    for (const QString& resolution : descriptor.summaryResolutions)
        state_.summaryNextBucket.erase(descriptor.identifier + u'|' + resolution);
    saveLocalState();
}

void AppleHealthSync::dropRecompute(const QString& identifier)
{
    state_.fullRecomputeNeeded.erase(identifier);
    // The keys have the form identifier, bar, resolution; comparing the part before the bar
    // removes the hourly and the daily entry together.
    std::erase_if(state_.summaryNextBucket,
                  [&](const auto& entry) { return entry.first.section(u'|', 0, 0) == identifier; });
    saveLocalState();
}

// ---- observers ----

void AppleHealthSync::resumeIfPreviouslyConnected()
{
    // Looks for a generation of any account, so observing can start before an account has been
    // configured. Updates that arrive without a generation are only noted.
    const QStringList keys = defaults_.allKeys();
    if (std::any_of(keys.begin(), keys.end(),
                    [](const QString& key) { return key.startsWith(QStringLiteral("appleHealth.")); }))
        startObservers();
}

void AppleHealthSync::startObservers()
{
    // Repeated calls are harmless, which lets configure and each pass call this without asking
    // first.
    if (observing_)
        return;
    observing_ = true;
    // The store may call back after this object is gone. The pointer is then null, and the
    // completion is finished so the store still gets its answer.
    QPointer<AppleHealthSync> self(this);
    for (const HealthTypeDescriptor& descriptor : AppleHealthCatalog::types()) {
        const auto [major, minor] = minimumVersion(descriptor.minimumOS);
        if (!store_.supportsVersion(major, minor))
            continue;
        store_.startObserving(descriptor.identifier, [self](const QString& type, HealthObserverCompletion completion,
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
    if (!observing_)
        return;
    store_.stopObserving();
    observing_ = false;
}

void AppleHealthSync::handleObserverUpdate(const QString& typeIdentifier, HealthObserverCompletion completion,
                                           std::optional<HealthStoreError> error)
{
    // A locked store still means that something changed, so it goes on like an ordinary update.
    // For any other error there is nothing to sync, and the completion is answered at once.
    if (error && healthErrorStatus(*error) != QStringLiteral("locked")) {
        completion.finish();
        return;
    }
    // Noted before the checks below, so the change stays queued when no sync can start now.
    pendingTypes_.insert(typeIdentifier);
    if (!generation_) {
        completion.finish();
        return;
    }
    if (!store_.protectedDataAvailable()) {
        waitingForUnlock_ = true;
        completion.finish();
        publish();
        return;
    }
    try {
        // Tries the progress file first: if it cannot be written, a sync would only repeat itself,
        // so the update is answered and the error shown.
        saveLocalState();
    } catch (const std::exception&) {
        completion.finish();
        error_ = QStringLiteral("Could not save Health sync progress.");
        publish();
        return;
    }
    // Held until the sync has run, since HealthKit takes a finished completion as the end of the
    // background work.
    observerCompletions_.push_back(std::move(completion));
    scheduleObserverSync();
}

void AppleHealthSync::scheduleObserverSync()
{
    // One pending task serves the updates that arrive meanwhile; they only add to the queued types
    // and completions.
    if (syncTask_)
        return;
    CancellationToken cancel;
    // The member and the coroutine hold the same cancellation, so configure and disconnect can end
    // the wait through syncTask_.
    syncTask_ = cancel;
    debounceObserverChanges(epoch_, cancel);
}

QCoro::Task<> AppleHealthSync::debounceObserverChanges(qint64 epoch, CancellationToken cancel)
{
    const GenerationGuard owner(this, {});
    // The wait gathers a burst of updates into one sync.
    auto wait = clock_.sleep(observerDebounce, cancel);
    co_await guardedAwait(owner, std::move(wait));
    if (!owner.ownerAlive())
        co_return;
    if (!cancel.isCancelled()) {
        // Takes the queue in one step, so types reported from here on remain for the next round.
        std::set<QString> taken = std::exchange(pendingTypes_, {});
        // Waits for the requested pass, so the completions held for these updates are answered
        // after it and not before.
        co_await requestSync(std::move(taken), phase() != ScenePhase::active, false);
        if (!owner.ownerAlive())
            co_return;
    }
    finishObserverSync(epoch, cancel);
}

void AppleHealthSync::finishObserverSync(qint64 epoch, const CancellationToken& cancel)
{
    // Configure and disconnect have already cleared the task and answered the completions, and a
    // newer task may be in place by now.
    if (epoch_ != epoch)
        return;
    syncTask_.reset();
    finishCompletions();
    // Changes that came in during the sync get a round of their own, but only in the active app;
    // otherwise they stay queued for a later request.
    if (!cancel.isCancelled() && !pendingTypes_.empty() && phase() == ScenePhase::active)
        scheduleObserverSync();
}

void AppleHealthSync::finishCompletions()
{
    // Empties the list before answering, so each completion is finished once even if finishing one
    // leads back here.
    for (const HealthObserverCompletion& completion : std::exchange(observerCompletions_, {}))
        completion.finish();
}

} // namespace tessary
