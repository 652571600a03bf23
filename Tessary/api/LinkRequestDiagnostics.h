#pragma once

#include "TessaryCore/analytics/AnalyticsModels.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaObject>
#include <QMutex>
#include <QUrl>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// What the network layer can tell about one finished task: its interval, redirects and the
// phases of each transaction. Any date may be missing.
struct TaskMetrics {
    struct Transaction {
        std::optional<QDateTime> fetchStart;
        std::optional<QDateTime> domainLookupStart;
        std::optional<QDateTime> domainLookupEnd;
        std::optional<QDateTime> connectStart;
        std::optional<QDateTime> connectEnd;
        std::optional<QDateTime> secureConnectionStart;
        std::optional<QDateTime> secureConnectionEnd;
        std::optional<QDateTime> requestStart;
        std::optional<QDateTime> requestEnd;
        std::optional<QDateTime> responseStart;
        std::optional<QDateTime> responseEnd;
        bool reusedConnection = false;
        std::optional<QString> networkProtocolName;
    };

    std::optional<QDateTime> taskIntervalStart;
    double taskIntervalSeconds = 0;
    int redirectCount = 0;
    std::vector<Transaction> transactions;
};

// Measurements of one link money request (a GET to one of five fixed paths), merged into the
// request's analytics event. Written from the client, the network layer and the application's
// state change, so every access holds the lock.
class LinkRequestDiagnostics {
public:
    ~LinkRequestDiagnostics();
    LinkRequestDiagnostics(const LinkRequestDiagnostics&) = delete;
    LinkRequestDiagnostics& operator=(const LinkRequestDiagnostics&) = delete;

    // A record for a link money request, else none.
    static std::unique_ptr<LinkRequestDiagnostics> make(const QByteArray& method, const QUrl& url);

    const QUuid& requestID() const { return requestID_; }

    // Stores the milliseconds since `startSeconds` (system uptime) under `key`.
    void recordDuration(AnalyticsPropertyKey key, double startSeconds);
    void recordStatus(int httpStatus);
    void recordMetrics(const TaskMetrics& metrics);
    void markBackgrounded();

    std::map<AnalyticsPropertyKey, AnalyticsValue> values() const;

    // Seconds of system uptime, the clock of every duration here.
    static double uptimeSeconds();

private:
    LinkRequestDiagnostics();

    QUuid requestID_;
    mutable QMutex lock_;
    std::map<AnalyticsPropertyKey, AnalyticsValue> values_;
    QMetaObject::Connection backgroundObserver_;
};

} // namespace tessary
