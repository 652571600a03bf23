#pragma once

#include "TessaryCore/health/AppleHealthRecords.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tessary {

// The backend's Health data as the reader's screens read it, through the application's shared
// client (its session handlers on). Every call throws APIError.
class NativeHealthClient {
public:
    virtual ~NativeHealthClient() = default;

    virtual QCoro::Task<NativeHealthStatus> status(QString token) = 0;
    // "metrics" once per metric in order, then "start", "end" and "grouping"; days "yyyy-MM-dd".
    virtual QCoro::Task<std::vector<NativeHealthPoint>> metrics(std::vector<QString> metrics, QString start,
                                                                QString end, QString grouping, QString token) = 0;
    // "family" always sent (empty for every family), "offset" only when given.
    virtual QCoro::Task<AppleHealthPage> records(QString family, std::optional<qint64> offset, QString token) = 0;
    // Throws APIError::invalidURL for an id that cannot be one path segment; nothing is sent.
    virtual QCoro::Task<AppleHealthRecord> record(QString id, QString token) = 0;
};

} // namespace tessary
