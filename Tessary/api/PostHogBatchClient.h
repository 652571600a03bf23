#pragma once

#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/analytics/PostHogEventQueue.h"

#include <QDateTime>
#include <QObject>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace tessary {

class PostHogWorker;

// The one uploader of product analytics. Every event is queued in a file that survives restarts and
// uploaded in batches to the ingestion service, with retries, backoff, a "Retry-After" of at most an hour
// and batches that shrink when refused as too large. All of its work runs in order on its own thread:
// every call returns at once, whatever thread it comes from, and the main thread never waits on the file
// or the network.
class PostHogBatchClient : public QObject, public AnalyticsSink {
    Q_OBJECT
public:
    static constexpr const char* distinctIDKey = "analytics.posthog.distinct-id";
    static constexpr const char* superPropertiesKey = "analytics.posthog.super-properties";

    struct Options {
        QString projectToken;
        QUrl ingestionBaseURL; // "batch" is appended
        QString queueFilePath; // defaultQueueFilePath() when empty
        QString defaultsPath; // the user defaults file; the application's settings when empty
        std::function<QDateTime()> now; // the system clock when empty
        double retryBaseDelay = 1;
        double maxRetryDelay = 30;
        std::chrono::milliseconds flushInterval{30000};
        bool monitorNetwork = false;
    };

    // What the worker holds, as seen between two of its steps.
    struct Snapshot {
        std::vector<QueuedPostHogEvent> queued;
        bool flushing = false;
        bool networkAvailable = true;
        int batchSizeLimit = PostHogEventQueue::initialBatchSizeLimit;
        std::optional<double> backingOffFor; // seconds left of the current backoff
        PostHogIdentity identity;
    };

    explicit PostHogBatchClient(Options options, QObject* parent = nullptr);
    ~PostHogBatchClient() override;

    // "Analytics/posthog-events-v1.json" in the application's data folder.
    static QString defaultQueueFilePath();

    void capture(const QString& event, const AnalyticsJSONValue::Object& properties) override;
    void identify(const QString& distinctID) override;
    void reset() override;
    void registerProperties(const AnalyticsJSONValue::Object& properties) override;
    void requestFlush() override;
    // Whether the network can be reached; coming back ends any backoff and uploads at once.
    void setNetworkAvailable(bool available);

    // Waits until everything asked before this call has run on the worker; for tests, benchmarks and quitting.
    void sync();
    Snapshot snapshot();

signals:
    // An upload's answer was applied (emitted on the worker's thread).
    void uploadFinished();

private:
    void post(std::function<void(PostHogWorker&)> work);

    QThread thread_;
    PostHogWorker* worker_ = nullptr;
};

} // namespace tessary
