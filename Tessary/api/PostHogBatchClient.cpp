/*
 * Collects analytics events, keeps them in a file and uploads them in batches from a dedicated
 * thread. The public client only posts closures to a worker object, whose event loop runs them one
 * after another, so the worker's state needs no locks. An event is added to the queue, written to
 * disk, and sent once enough have gathered, the periodic timer fires or a flush is requested. The
 * answer to an upload then decides whether the queue changes, a backoff begins or the next batch
 * goes out at once.
 */
#include "Tessary/api/PostHogBatchClient.h"

#include "Tessary/api/AnalyticsIngestionAPI.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <limits>

namespace tessary {

// Everything the uploader holds, confined to its thread.
class PostHogWorker : public QObject {
public:
    // Runs on the thread that creates the client, so it only stores its arguments; the timers and
    // the network session are made in start(), on the thread that uses them.
    PostHogWorker(PostHogBatchClient::Options options, PostHogBatchClient* owner)
        : options_(std::move(options)), owner_(owner)
    {
    }

    void start()
    {
        defaults_ = options_.defaultsPath.isEmpty()
                        ? std::make_unique<QSettings>()
                        : std::make_unique<QSettings>(options_.defaultsPath, QSettings::IniFormat);
        // The identity is loaded before any capture can run, because start() is the first work
        // posted to the thread.
        identity_.distinctID = storedDistinctID();
        identity_.superProperties = storedSuperProperties();
        session_ = new QNetworkAccessManager(this);
        // A redirect is handed back as the answer instead of being followed.
        session_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        flushTimer_ = new QTimer(this);
        flushTimer_->setInterval(options_.flushInterval);
        connect(flushTimer_, &QTimer::timeout, this, [this] { flush(); });
        retryTimer_ = new QTimer(this);
        retryTimer_->setSingleShot(true);
        connect(retryTimer_, &QTimer::timeout, this, [this] {
            // Cleared before flushing, because flush() returns early while the deadline is still
            // ahead and a coarse timer may fire slightly before it.
            retryUntil_.reset();
            flush();
        });
        clock_.start();
        // An unreadable or undecodable file leaves the queue empty; the next write replaces it.
        if (const auto bytes = PostHogQueueFile::read(options_.queueFilePath))
            if (auto stored = PostHogEventQueue::fromFileContents(*bytes))
                queue_ = std::move(*stored);
        // The queue has just come from the file, so it is not written back; this call only starts
        // the periodic timer when stored events are waiting.
        queueChanged(false);
        flush();
    }

    void capture(const QString& name, const AnalyticsJSONValue::Object& properties)
    {
        enqueue(makePostHogCapture(name, properties, identity_, now(), QUuid::createUuid()));
    }

    void identify(const QString& userID)
    {
        // Read before it is overwritten, since the identify event carries both the new id and the
        // one used until now.
        const QString anonymous = identity_.distinctID;
        identity_.distinctID = userID;
        defaults_->setValue(QString::fromLatin1(PostHogBatchClient::distinctIDKey), userID);
        enqueue(makePostHogIdentify(userID, anonymous, now(), QUuid::createUuid()));
    }

    void reset()
    {
        // A fresh random id separates what follows from the previous user. Events already queued
        // are left in place and still get uploaded.
        identity_.distinctID = analyticsUuid(QUuid::createUuid());
        defaults_->setValue(QString::fromLatin1(PostHogBatchClient::distinctIDKey), identity_.distinctID);
        identity_.superProperties.clear();
        defaults_->remove(QString::fromLatin1(PostHogBatchClient::superPropertiesKey));
    }

    void registerProperties(const AnalyticsJSONValue::Object& properties)
    {
        // The merge works on a copy, so a failed encoding leaves both memory and settings as they
        // were. New values win: {a: 1, b: 2} merged with {b: 3} gives {a: 1, b: 3}.
        AnalyticsJSONValue::Object merged = identity_.superProperties;
        for (const auto& [key, value] : properties)
            merged.insert_or_assign(key, value);
        try {
            defaults_->setValue(QString::fromLatin1(PostHogBatchClient::superPropertiesKey), json::encodeBytes(merged));
        } catch (const std::domain_error&) {
            return; // no JSON form: nothing is stored
        }
        identity_.superProperties = std::move(merged);
    }

    void setNetworkAvailable(bool available)
    {
        const bool was = networkAvailable_;
        networkAvailable_ = available;
        // Only the change from unreachable to reachable ends a backoff; a repeated report of a
        // reachable network leaves the waiting time alone.
        if (!was && available) {
            retryTimer_->stop();
            retryUntil_.reset();
            flush();
        }
    }

    void flush()
    {
        // One batch is in flight at a time. Returning here loses nothing, as the events stay
        // queued for a later flush.
        if (queue_.hasBatchInFlight() || !networkAvailable_ || queue_.isEmpty())
            return;
        // During a backoff the periodic timer, the size threshold and explicit requests all stop
        // here; the retry timer flushes when the wait is over.
        if (retryUntil_ && clock_.elapsed() < *retryUntil_)
            return;
        const std::vector<PostHogCaptureEvent> batch = queue_.beginBatch(batchSizeLimit_);
        // The payload's timestamp is the time of sending, which can be much later than the capture
        // of the events in it.
        const QByteArray body =
            json::encodeBytes(PostHogBatchPayload{options_.projectToken, batch, analyticsTimestamp(now())});
        AnalyticsIngestionAPI::upload(*session_, AnalyticsIngestionAPI::batchEndpoint(options_.ingestionBaseURL), body,
                                      this, [this](const PostHogUploadAnswer& answer) { answered(answer); });
    }

    PostHogBatchClient::Snapshot snapshot() const
    {
        PostHogBatchClient::Snapshot s;
        for (qsizetype i = 0; i < queue_.size(); ++i)
            s.queued.push_back(queue_.at(i));
        s.flushing = queue_.hasBatchInFlight();
        s.networkAvailable = networkAvailable_;
        s.batchSizeLimit = batchSizeLimit_;
        // A deadline of 5000 with the clock at 3500 reads as 1.5 seconds. One that has passed but
        // is not yet cleared reads as 0, not as a negative time.
        if (retryUntil_)
            s.backingOffFor = std::max<qint64>(0, *retryUntil_ - clock_.elapsed()) / 1000.0;
        s.identity = identity_;
        return s;
    }

private:
    QDateTime now() const { return options_.now ? options_.now() : QDateTime::currentDateTimeUtc(); }

    QString storedDistinctID()
    {
        const QString key = QString::fromLatin1(PostHogBatchClient::distinctIDKey);
        const QVariant stored = defaults_->value(key);
        // Anything but a non-empty string counts as no id. The replacement is stored at once, so
        // the next start finds the same one.
        if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
            return stored.toString();
        const QString fresh = analyticsUuid(QUuid::createUuid());
        defaults_->setValue(key, fresh);
        return fresh;
    }

    AnalyticsJSONValue::Object storedSuperProperties() const
    {
        const QByteArray data =
            defaults_->value(QString::fromLatin1(PostHogBatchClient::superPropertiesKey)).toByteArray();
        // Bytes that do not decode count as no super properties, so a damaged setting cannot keep
        // the worker from starting.
        try {
            return json::decode<AnalyticsJSONValue::Object>(data);
        } catch (const json::DecodeError&) {
            return {};
        }
    }

    void enqueue(const PostHogCaptureEvent& event)
    {
        if (!queue_.enqueue(event))
            return; // a value with no JSON form could never be sent
        // Written before any flush, so the event is handed to the file before its upload can
        // begin.
        queueChanged(true);
        if (queue_.size() >= PostHogEventQueue::flushThreshold)
            flush();
    }

    // Every change is written to the file at once; the periodic flush runs only while something waits.
    void queueChanged(bool persist)
    {
        if (persist)
            PostHogQueueFile::write(options_.queueFilePath, queue_.fileContents());
        // A running timer is not restarted, because a steady flow of events would then keep
        // pushing the next flush back.
        if (queue_.isEmpty())
            flushTimer_->stop();
        else if (!flushTimer_->isActive())
            flushTimer_->start();
    }

    void answered(const PostHogUploadAnswer& answer)
    {
        // The queue change is saved first, the backoff is set next and the flush comes last, so
        // that the flush sees the new queue and respects the new deadline.
        const PostHogNextStep next =
            queue_.applyAnswer(answer, batchSizeLimit_, options_.retryBaseDelay, options_.maxRetryDelay);
        if (next.queueChanged)
            queueChanged(true);
        if (next.retryInSeconds)
            scheduleRetry(*next.retryInSeconds);
        // Emitted before a follow-up flush, so a directly connected slot sees the state between
        // two uploads. It runs on the worker's thread.
        emit owner_->uploadFinished();
        if (next.flushNow)
            flush();
    }

    void scheduleRetry(double seconds)
    {
        // Rounded up so that the wait is never shorter than asked: 0.0015 seconds becomes 2
        // milliseconds. The timer's interval is capped at the largest int, while the deadline
        // keeps the full value.
        const auto delay = static_cast<qint64>(std::ceil(seconds * 1000.0));
        retryUntil_ = clock_.elapsed() + delay;
        retryTimer_->start(static_cast<int>(std::min<qint64>(delay, std::numeric_limits<int>::max())));
    }

    PostHogBatchClient::Options options_;
    // Stays valid for the worker's whole life, because the owner's destructor waits for the thread
    // to end.
    PostHogBatchClient* owner_;
    std::unique_ptr<QSettings> defaults_;
    PostHogIdentity identity_;
    PostHogEventQueue queue_;
    bool networkAvailable_ = true;
    int batchSizeLimit_ = PostHogEventQueue::initialBatchSizeLimit;
    // The session and both timers are null until start() and are children of the worker, so they
    // are destroyed with it.
    QNetworkAccessManager* session_ = nullptr;
    QTimer* flushTimer_ = nullptr;
    QTimer* retryTimer_ = nullptr;
    // Measures elapsed time and not the time of day, so the backoff does not depend on the date
    // source in the options.
    QElapsedTimer clock_;
    std::optional<qint64> retryUntil_; // milliseconds on clock_
};

PostHogBatchClient::PostHogBatchClient(Options options, QObject* parent) : QObject(parent)
{
    if (options.queueFilePath.isEmpty())
        options.queueFilePath = defaultQueueFilePath();
    const bool monitor = options.monitorNetwork;
    thread_.setObjectName(QStringLiteral("com.tessaryhq.analytics.posthog"));
    // Created without a parent, since Qt does not move an object that has one to another thread.
    worker_ = new PostHogWorker(std::move(options), this);
    worker_->moveToThread(&thread_);
    thread_.start(QThread::LowPriority);
    // Posted before the constructor returns, so each later call finds the worker's settings,
    // timers and queue ready.
    post([](PostHogWorker& w) { w.start(); });

    if (monitor && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        const auto reachable = [](QNetworkInformation::Reachability r) {
            // Only a definite disconnection counts as unreachable; an unknown or merely local
            // state still lets uploads be tried.
            return r != QNetworkInformation::Reachability::Disconnected;
        };
        QNetworkInformation* info = QNetworkInformation::instance();
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this, reachable](QNetworkInformation::Reachability r) { setNetworkAvailable(reachable(r)); });
    }
}

PostHogBatchClient::~PostHogBatchClient()
{
    // What was handed over is done first; then the worker goes on its own thread, with its timers and any
    // upload still waiting (its events stay in the queue file).
    sync();
    // The deferred deletion is carried out on the worker's thread, at the latest as that thread
    // finishes, so the worker is gone once wait() returns.
    worker_->deleteLater();
    thread_.quit();
    thread_.wait();
}

QString PostHogBatchClient::defaultQueueFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/Analytics/posthog-events-v1.json");
}

void PostHogBatchClient::post(std::function<void(PostHogWorker&)> work)
{
    // Queued even when called from the worker's own thread, so work runs in the order it was
    // posted and never inside another step.
    QMetaObject::invokeMethod(
        worker_, [w = worker_, work = std::move(work)] { work(*w); }, Qt::QueuedConnection);
}

void PostHogBatchClient::capture(const QString& event, const AnalyticsJSONValue::Object& properties)
{
    // The arguments are captured by value, because the caller's references may be gone when the
    // worker gets to them.
    post([event, properties](PostHogWorker& w) { w.capture(event, properties); });
}

void PostHogBatchClient::identify(const QString& distinctID)
{
    post([distinctID](PostHogWorker& w) { w.identify(distinctID); });
}

void PostHogBatchClient::reset()
{
    post([](PostHogWorker& w) { w.reset(); });
}

void PostHogBatchClient::registerProperties(const AnalyticsJSONValue::Object& properties)
{
    post([properties](PostHogWorker& w) { w.registerProperties(properties); });
}

void PostHogBatchClient::requestFlush()
{
    post([](PostHogWorker& w) { w.flush(); });
}

void PostHogBatchClient::setNetworkAvailable(bool available)
{
    post([available](PostHogWorker& w) { w.setNetworkAvailable(available); });
}

void PostHogBatchClient::sync()
{
    // The empty call lines up behind everything posted earlier, and the caller blocks until it has
    // run. Calling this from the worker's own thread would deadlock, and the same holds for
    // snapshot().
    QMetaObject::invokeMethod(
        worker_, [] {}, Qt::BlockingQueuedConnection);
}

PostHogBatchClient::Snapshot PostHogBatchClient::snapshot()
{
    Snapshot s;
    // Capturing the local by reference works because the caller stays blocked until the worker has
    // filled it.
    QMetaObject::invokeMethod(
        worker_, [w = worker_, &s] { s = w->snapshot(); }, Qt::BlockingQueuedConnection);
    return s;
}

} // namespace tessary
