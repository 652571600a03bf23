#pragma once

#include "TessaryCore/health/AppleHealthRecords.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

namespace tessary {

// The backend's Health service as the sync engine speaks it. Every call throws APIError.
class AppleHealthClient {
public:
    virtual ~AppleHealthClient() = default;

    virtual QCoro::Task<AppleHealthStatus> status(QString token) = 0;
    virtual QCoro::Task<AppleHealthStatus> disconnect(QString token) = 0;
    // `family` "" asks for every family; it is still sent.
    virtual QCoro::Task<AppleHealthPage> records(QString family, qint64 offset, QString token) = 0;
    // Throws APIError::invalidURL for an id that cannot be one path segment; nothing is sent.
    virtual QCoro::Task<AppleHealthRecord> record(QString id, QString token) = 0;
    // `start` and `end` are "yyyy-MM-dd" days.
    virtual QCoro::Task<AppleHealthMetricPage> metrics(QString metric, QString grouping, QString start, QString end,
                                                       QString token) = 0;
    // Posts an encoded AppleHealthBatch to the installation's sync endpoint.
    virtual QCoro::Task<AppleHealthStatus> upload(QUuid installation, QByteArray batch, QString token) = 0;
};

} // namespace tessary
