/*
 * Declares the health queries that the reader calls through NativeHealthClient; construction and
 * the client reference come from APIArea.
 */
#pragma once

#include "Tessary/api/APIArea.h"
#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/NativeHealthClient.h"

namespace tessary {

// The Health reader's requests on the application's client.
class NativeHealthAPI : public APIArea<NativeHealthAPI, NativeHealthClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativeHealthStatus> status(QString token) override;
    // Yields just the points of the decoded page; anything else in the answer is dropped here.
    QCoro::Task<std::vector<NativeHealthPoint>> metrics(std::vector<QString> metrics, QString start, QString end,
                                                        QString grouping, QString token) override;
    // Without an offset the parameter is left out of the query.
    QCoro::Task<AppleHealthPage> records(QString family, std::optional<qint64> offset, QString token) override;
    QCoro::Task<AppleHealthRecord> record(QString id, QString token) override;
};

} // namespace tessary
