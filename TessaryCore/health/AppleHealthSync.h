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
    explicit AppleHealthError(Kind kind) : m_kind(kind) { }
    Kind kind() const { return m_kind; }
    QString text() const;
    const char* what() const noexcept override;

private:
    Kind m_kind;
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
    void setPhaseSource(PhaseSource source) { m_phase = std::move(source); }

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
    const std::optional<QString>& token() const { return m_token; }
    const std::optional<QUuid>& userID() const { return m_userID; }
    const std::optional<QUuid>& generation() const { return m_generation; }
    const std::optional<AppleHealthStatus>& status() const { return m_status; }
    bool busy() const { return m_busy; }
    bool waitingForUnlock() const { return m_waitingForUnlock; }
    bool refreshPending() const { return m_refreshPending; }
    bool manualRefreshPending() const { return m_manualRefreshPending; }
    bool observing() const { return m_observing; }
    bool debouncing() const { return bool(m_syncTask); }
    bool working() const { return bool(m_worker); }
    const std::optional<QString>& progress() const { return m_progress; }
    const std::optional<QString>& error() const { return m_error; }
    const std::vector<AppleHealthRecord>& records() const { return m_records; }
    const std::optional<qint64>& nextOffset() const { return m_nextOffset; }
    const std::optional<QDateTime>& lastCompletedSync() const { return m_lastCompletedSync; }
    const std::set<QString>& pendingTypes() const { return m_pendingTypes; }
    const AppleHealthLocalState& progressState() const { return m_state; }
    const std::optional<QString>& stateURL() const { return m_stateURL; }
    qint64 epoch() const { return m_epoch; }
    // How many samples the last pass could not send, per type.
    const std::map<QString, int>& skippedSamples() const { return m_skipped; }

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

    ScenePhase phase() const { return m_phase ? m_phase() : ScenePhase::active; }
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

    AppleHealthClient& m_api;
    HealthStore& m_store;
    QSettings& m_defaults;
    QString m_dataFolder;
    Clock& m_clock;
    PhaseSource m_phase;

    std::optional<QString> m_token;
    std::optional<QUuid> m_userID;
    Generation m_epoch{1};
    Generation m_recordsRequest;
    std::optional<QUuid> m_generation;
    bool m_observing = false;
    std::optional<CancellationToken> m_syncTask;
    std::shared_ptr<Worker> m_worker;
    bool m_refreshPending = false;
    bool m_manualRefreshPending = false;
    std::optional<QDateTime> m_lastCompletedSync;
    std::optional<AppleHealthStatus> m_status;
    bool m_busy = false;
    bool m_waitingForUnlock = false;
    std::optional<QString> m_progress;
    std::optional<QString> m_error;
    std::vector<AppleHealthRecord> m_records;
    std::optional<qint64> m_nextOffset;
    std::set<QString> m_pendingTypes;
    std::vector<HealthObserverCompletion> m_observerCompletions;
    AppleHealthLocalState m_state; // summaryThrough always present while a state is loaded
    std::optional<QString> m_stateURL;
    std::map<QString, int> m_skipped;
};

} // namespace tessary
