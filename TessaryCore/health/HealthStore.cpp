/*
 * Sorts exceptions from a health store into statuses for the caller, and supplies the read methods
 * of the store used where the system has none. Both classifiers go through the same cast, so an
 * exception of another type yields false or no status. The reads throw healthDataUnavailable,
 * which isUnavailableError accepts, so healthErrorStatus answers "unavailable" for them.
 */
#include "TessaryCore/health/HealthStore.h"

namespace tessary {

namespace {
// Null when the exception is of another type. The pointer refers into `error` and must not outlive
// it.
const HealthStoreError* storeError(const std::exception& error)
{
    return dynamic_cast<const HealthStoreError*>(&error);
}
} // namespace

bool isUnavailableError(const std::exception& error)
{
    const auto* health = storeError(error);
    if (!health)
        return false;
    switch (health->code()) {
    case HealthStoreError::Code::healthDataUnavailable:
    case HealthStoreError::Code::healthDataRestricted:
    case HealthStoreError::Code::authorizationDenied:
    case HealthStoreError::Code::authorizationNotDetermined:
    case HealthStoreError::Code::noData: return true;
    // A locked device, a bad argument and a cancelled request do not count as unavailable.
    default: return false;
    }
}

std::optional<QString> healthErrorStatus(const std::exception& error)
{
    const auto* health = storeError(error);
    if (!health)
        return std::nullopt;
    // isUnavailableError does not accept this code, so the locked state needs its own test.
    if (health->code() == HealthStoreError::Code::databaseInaccessible)
        return QStringLiteral("locked");
    if (isUnavailableError(error))
        return QStringLiteral("unavailable");
    return std::nullopt;
}

namespace {
[[noreturn]] void unavailable()
{
    throw HealthStoreError(HealthStoreError::Code::healthDataUnavailable);
}
} // namespace

QCoro::Task<HealthAnchoredPage> UnavailableHealthStore::anchoredRead(QString, QDateTime, std::optional<QByteArray>,
                                                                     bool, int, CancellationToken)
{
    unavailable();
    // Never reached, but the co_return makes this function a coroutine: the exception is kept in
    // the task and surfaces when the task is awaited, not at the call. The reads below rely on the
    // same.
    co_return {};
}

QCoro::Task<std::vector<HealthStatisticsBucket>> UnavailableHealthStore::statistics(QString, QDateTime, QDateTime,
                                                                                    QDateTime, HealthInterval,
                                                                                    QTimeZone, bool, CancellationToken)
{
    unavailable();
    co_return {};
}

QCoro::Task<std::optional<HealthStatisticsValues>> UnavailableHealthStore::workoutHeartRate(QUuid, CancellationToken)
{
    unavailable();
    co_return std::nullopt;
}

QCoro::Task<QString> UnavailableHealthStore::preferredUnit(QString)
{
    unavailable();
    co_return {};
}

QCoro::Task<QDateTime> UnavailableHealthStore::earliestPermittedDate(QString)
{
    unavailable();
    co_return {};
}

} // namespace tessary
