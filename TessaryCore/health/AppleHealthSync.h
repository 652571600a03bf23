#pragma once

#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/Completion.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/health/AppleHealthCatalog.h"
#include "TessaryCore/health/AppleHealthLocalState.h"
#include "TessaryCore/health/AppleHealthRecords.h"
#include "TessaryCore/health/HealthStore.h"
#include "TessaryCore/net/AppleHealthClient.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QTimeZone>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tessary {

// The sync's own failures, each with the sentence a user reads.
class AppleHealthError : public std::exception {
public:
    enum class Kind { unsupported, changed, oversized, timedOut };
    explicit AppleHealthError(Kind kind) : kind_(kind) { }
    Kind kind() const { return kind_; }
    QString text() const;
    const char* what() const noexcept override;

private:
    Kind kind_;
};

// The pass, or one of its waits, was given up (binding changed, cancelled, time limit).
// A cancelled one: callers treat it as nothing having happened, never as a failure to show.
class AppleHealthCancelled : public CancellationError {
public:
    const char* what() const noexcept override { return "health sync cancelled"; }
};

// Samples of one page turned into records; samples that cannot be sent are skipped and counted.
struct AppleHealthSerialisedPage {
    std::vector<AppleHealthRecord> records;
    int skipped = 0;
};

// Brings the backend up to date with the device's health store for the signed-in account, and
// loads what the backend holds. Main thread only. On this system the store is
// UnavailableHealthStore, so a pass reports every type unavailable; the engine is whole all the same.
class AppleHealthSync : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds throttle{300000};
    static constexpr std::chrono::milliseconds observerDebounce{2000};
    static constexpr std::chrono::milliseconds queryDeadline{20000};
    static constexpr std::chrono::milliseconds watchdogLimit{20000};
    static constexpr qint64 maximumBatchBytes = 2097152;
    static constexpr qint64 maximumRecordBytes = 262144;
    static constexpr int pageLimit = 100;
    static constexpr int summarySlice = 500;

    using PhaseSource = std::function<ScenePhase()>;

    AppleHealthSync(AppleHealthClient& api, HealthStore& store, QSettings& defaults, QString dataFolder,
                    Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~AppleHealthSync() override;

    // The application's state as the pass and the observers see it; active when never set.
    void setPhaseSource(PhaseSource source) { phase_ = std::move(source); }

    void configure(std::optional<QString> token, std::optional<QUuid> userID);
    QCoro::Task<> requestSync(std::optional<std::set<QString>> types = std::nullopt, bool background = false,
                              bool manual = false);
    QCoro::Task<bool> disconnect();
    QCoro::Task<> loadRecords(QString family, bool more);
    QCoro::Task<std::vector<AppleHealthPoint>> metricPoints(QString metric, QString grouping);
    QCoro::Task<AppleHealthRecord> record(QString id);
    void setGeneration(std::optional<QUuid> generation);
    QUuid installationID();
    void resumeIfPreviouslyConnected();
    void startObservers();

    // Published state.
    const std::optional<QString>& token() const { return token_; }
    const std::optional<QUuid>& userID() const { return userID_; }
    const std::optional<QUuid>& generation() const { return generation_; }
    const std::optional<AppleHealthStatus>& status() const { return status_; }
    bool busy() const { return busy_; }
    bool waitingForUnlock() const { return waitingForUnlock_; }
    bool refreshPending() const { return refreshPending_; }
    bool manualRefreshPending() const { return manualRefreshPending_; }
    bool observing() const { return observing_; }
    bool debouncing() const { return bool(syncTask_); }
    bool working() const { return bool(worker_); }
    const std::optional<QString>& progress() const { return progress_; }
    const std::optional<QString>& error() const { return error_; }
    const std::vector<AppleHealthRecord>& records() const { return records_; }
    const std::optional<qint64>& nextOffset() const { return nextOffset_; }
    const std::optional<QDateTime>& lastCompletedSync() const { return lastCompletedSync_; }
    const std::set<QString>& pendingTypes() const { return pendingTypes_; }
    const AppleHealthLocalState& progressState() const { return state_; }
    const std::optional<QString>& stateURL() const { return stateURL_; }
    qint64 epoch() const { return epoch_; }
    // How many samples the last pass could not send, per type.
    const std::map<QString, int>& skippedSamples() const { return skipped_; }

    // Turns one page of samples into records; exposed for tests and benchmarks.
    QCoro::Task<AppleHealthSerialisedPage> serialise(std::vector<HealthSample> samples,
                                                     const HealthTypeDescriptor& descriptor, CancellationToken cancel);
    // The summaries of one stream between two dates, in bucket order.
    QCoro::Task<std::vector<AppleHealthSummary>> summaries(const HealthTypeDescriptor& descriptor, QDateTime from,
                                                           QDateTime to, QTimeZone zone, QString resolution,
                                                           CancellationToken cancel);
    // The floor of a new state: seven calendar days before the connection, in its zone.
    static QDateTime initialFloor(const std::optional<QString>& connectedAt, const std::optional<QString>& timezone);
    static QString isoText(const QDateTime& date);

signals:
    void changed();

private:
    struct Worker {
        CancellationToken cancel;
        Completion<bool> done;
    };
    struct Pass {
        qint64 epoch0 = 0;
        CancellationToken cancel;
        // The binding the pass began under; `guard` is the same, until the pass is cancelled too.
        GenerationGuard binding{nullptr, {}};
        GenerationGuard guard{nullptr, {}};
        std::optional<QDateTime> deadline;
        AppleHealthStatus status;
        QUuid generation;
        QString token;
        QTimeZone zone;
    };

    ScenePhase phase() const { return phase_ ? phase_() : ScenePhase::active; }
    bool current(const Pass& pass) const;
    bool currentWithDeadline(const Pass& pass) const;
    void publish();

    QCoro::Task<> runWorker(std::shared_ptr<Worker> worker, std::optional<std::set<QString>> types, bool background);
    QCoro::Task<> watchdog(std::shared_ptr<Worker> worker, CancellationToken stop);
    QCoro::Task<> runSyncPass(std::optional<std::set<QString>> types, bool background, CancellationToken cancel);
    void finishPass(qint64 epoch0);
    void failPass(const Pass& pass);

    QCoro::Task<> syncType(Pass& pass, const HealthTypeDescriptor& descriptor, AppleHealthCoverage& coverage);
    QCoro::Task<> summaryPhase(Pass& pass, const HealthTypeDescriptor& descriptor, bool& hasData, bool& incomplete,
                               bool& completeFull);
    QCoro::Task<> recordPhase(Pass& pass, const HealthTypeDescriptor& descriptor, bool& seen, bool& incomplete);
    QCoro::Task<> uploadRecords(Pass& pass, std::vector<AppleHealthRecord> records, std::vector<QString> deleted);
    QCoro::Task<AppleHealthStatus> uploadBatch(const AppleHealthBatch& batch, const Pass& pass);
    QCoro::Task<> uploadSummaries(Pass& pass, const HealthTypeDescriptor& descriptor, QString resolution,
                                  QDateTime start, QDateTime end, bool& hasData);
    QCoro::Task<QDateTime> startDate(const QString& typeIdentifier, QDateTime notBefore);
    QCoro::Task<QString> unit(const QString& typeIdentifier);

    void loadLocalState(const QUuid& generation, const AppleHealthStatus& status);
    void saveLocalState();
    void recordSummaryProgress(const QDateTime& through, const QString& key, bool advanceNext);
    void finishFullRecompute(const HealthTypeDescriptor& descriptor);
    void dropRecompute(const QString& identifier);

    void handleObserverUpdate(const QString& typeIdentifier, HealthObserverCompletion completion,
                              std::optional<HealthStoreError> error);
    void scheduleObserverSync();
    QCoro::Task<> debounceObserverChanges(qint64 epoch, CancellationToken cancel);
    void finishObserverSync(qint64 epoch, const CancellationToken& cancel);
    void finishCompletions();
    void stopObservers();
    std::optional<QString> userKey() const;

    AppleHealthClient& api_;
    HealthStore& store_;
    QSettings& defaults_;
    QString dataFolder_;
    Clock& clock_;
    PhaseSource phase_;

    std::optional<QString> token_;
    std::optional<QUuid> userID_;
    Generation epoch_{1};
    Generation recordsRequest_;
    std::optional<QUuid> generation_;
    bool observing_ = false;
    std::optional<CancellationToken> syncTask_;
    std::shared_ptr<Worker> worker_;
    bool refreshPending_ = false;
    bool manualRefreshPending_ = false;
    std::optional<QDateTime> lastCompletedSync_;
    std::optional<AppleHealthStatus> status_;
    bool busy_ = false;
    bool waitingForUnlock_ = false;
    std::optional<QString> progress_;
    std::optional<QString> error_;
    std::vector<AppleHealthRecord> records_;
    std::optional<qint64> nextOffset_;
    std::set<QString> pendingTypes_;
    std::vector<HealthObserverCompletion> observerCompletions_;
    AppleHealthLocalState state_; // summaryThrough always present while a state is loaded
    std::optional<QString> stateURL_;
    std::map<QString, int> skipped_;
};

} // namespace tessary
