#pragma once

#include "TessaryCore/base/CancellationToken.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tessary {

// An error of the device's health store, with the store's own codes.
class HealthStoreError : public std::exception {
public:
    enum class Code {
        healthDataUnavailable = 1,
        healthDataRestricted = 2,
        invalidArgument = 3,
        authorizationDenied = 4,
        authorizationNotDetermined = 5,
        databaseInaccessible = 6, // the device is locked
        userCanceled = 7,
        noData = 11,
    };
    explicit HealthStoreError(Code code) : code_(code) { }
    Code code() const { return code_; }
    const char* what() const noexcept override { return "health store error"; }

private:
    Code code_;
};

// The data cannot be read now (no store, no access, no data).
bool isUnavailableError(const std::exception& error);
// "locked" for a locked device, "unavailable" for isUnavailableError, none otherwise.
std::optional<QString> healthErrorStatus(const std::exception& error);

enum class HealthSampleKind { quantity, category, workout, other };

struct HealthStatisticsValues {
    std::optional<double> sum{};
    std::optional<double> average{};
    std::optional<double> minimum{};
    std::optional<double> maximum{};
    bool operator==(const HealthStatisticsValues&) const = default;
};

// One sample as the store hands it over. Quantities are in the store's preferred unit of the type.
struct HealthSample {
    QUuid uuid;
    HealthSampleKind kind = HealthSampleKind::quantity;
    QString typeIdentifier;
    QDateTime start;
    QDateTime end;
    QString sourceName;
    QString sourceBundleID;
    std::optional<QString> timeZone{}; // the zone the sample was recorded in
    std::optional<bool> userEntered{};
    double quantity = 0; // quantity samples
    qint64 categoryValue = 0; // category samples
    quint32 workoutActivity = 0; // workouts
    double durationSeconds = 0;
    std::map<QString, HealthStatisticsValues> workoutStatistics; // by quantity type identifier
    QString note; // free text the source attached
};

// One page of an anchored read: new samples, deleted ones and where the next page starts.
struct HealthAnchoredPage {
    std::vector<HealthSample> samples;
    std::vector<QUuid> deleted;
    std::optional<QByteArray> anchor{}; // opaque to everyone but the store
};

struct HealthStatisticsBucket {
    QDateTime start;
    QDateTime end;
    HealthStatisticsValues values;
    QStringList sources;
};

enum class HealthInterval { hour, day };

// Held by the store's observer until the update it reported has been synced (or given up). Safe to
// finish from any thread, and more than once: the store hears of it exactly once.
class HealthObserverCompletion {
public:
    explicit HealthObserverCompletion(std::function<void()> handler) : state_(std::make_shared<State>())
    {
        state_->handler = std::move(handler);
    }
    void finish() const
    {
        std::function<void()> handler;
        {
            std::lock_guard lock(state_->mutex);
            handler = std::exchange(state_->handler, {});
        }
        if (handler)
            handler();
    }

private:
    struct State {
        std::mutex mutex;
        std::function<void()> handler;
    };
    std::shared_ptr<State> state_;
};

// The device's health database: anchored reads, statistics, observers, units and earliest dates.
// Every read takes a token that stops it. Errors are HealthStoreError.
class HealthStore {
public:
    using ObserverHandler =
        std::function<void(const QString& typeIdentifier, HealthObserverCompletion, std::optional<HealthStoreError>)>;

    virtual ~HealthStore() = default;

    // Whether the running system can read types that first appeared in that version.
    virtual bool supportsVersion(int major, int minor) const = 0;
    // Whether the device's protected data can be read now (false while it is locked).
    virtual bool protectedDataAvailable() const = 0;
    // Whether `bytes` are an anchor this store made.
    virtual bool isAnchor(const QByteArray& bytes) const = 0;

    virtual QCoro::Task<HealthAnchoredPage> anchoredRead(QString typeIdentifier, QDateTime start,
                                                         std::optional<QByteArray> anchor, bool userEnteredOnly,
                                                         int limit, CancellationToken cancel) = 0;
    // Buckets of `interval` aligned on `anchor`, from `start` to `end`.
    virtual QCoro::Task<std::vector<HealthStatisticsBucket>> statistics(QString typeIdentifier, QDateTime start,
                                                                        QDateTime end, QDateTime anchor,
                                                                        HealthInterval interval, QTimeZone zone,
                                                                        bool cumulative, CancellationToken cancel) = 0;
    // Heart rate over one workout; none when there was none.
    virtual QCoro::Task<std::optional<HealthStatisticsValues>> workoutHeartRate(QUuid workout,
                                                                                CancellationToken cancel) = 0;
    // The unit text quantities of the type are read in ("count", "count/min", "kg").
    virtual QCoro::Task<QString> preferredUnit(QString typeIdentifier) = 0;
    // The earliest date the store lets the type be read from.
    virtual QCoro::Task<QDateTime> earliestPermittedDate(QString typeIdentifier) = 0;

    // Calls `handler` on the main thread whenever samples of the type change.
    virtual void startObserving(const QString& typeIdentifier, ObserverHandler handler) = 0;
    virtual void stopObserving() = 0;
};

// This system has no health store: every read answers that health data are unavailable, nothing
// is ever observed.
class UnavailableHealthStore : public HealthStore {
public:
    bool supportsVersion(int, int) const override { return true; }
    bool protectedDataAvailable() const override { return true; }
    bool isAnchor(const QByteArray&) const override { return false; }
    QCoro::Task<HealthAnchoredPage> anchoredRead(QString, QDateTime, std::optional<QByteArray>, bool, int,
                                                 CancellationToken) override;
    QCoro::Task<std::vector<HealthStatisticsBucket>>
    statistics(QString, QDateTime, QDateTime, QDateTime, HealthInterval, QTimeZone, bool, CancellationToken) override;
    QCoro::Task<std::optional<HealthStatisticsValues>> workoutHeartRate(QUuid, CancellationToken) override;
    QCoro::Task<QString> preferredUnit(QString) override;
    QCoro::Task<QDateTime> earliestPermittedDate(QString) override;
    void startObserving(const QString&, ObserverHandler) override { }
    void stopObserving() override { }
};

} // namespace tessary
