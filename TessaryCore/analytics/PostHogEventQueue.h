#pragma once

#include "TessaryCore/analytics/AnalyticsWireModels.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <deque>
#include <optional>
#include <vector>

namespace tessary {

// One undelivered event and the number of its failed uploads.
struct QueuedPostHogEvent {
    PostHogCaptureEvent event;
    int attempts = 0;

    TESSARY_JSON_FIELDS(QueuedPostHogEvent, event, attempts)
};

// The identity and super properties every captured event carries.
struct PostHogIdentity {
    QString distinctID;
    AnalyticsJSONValue::Object superProperties;
};

// The capture record of one event: super properties under the event's own, then "distinct_id" and "$lib".
PostHogCaptureEvent makePostHogCapture(const QString& name, const AnalyticsJSONValue::Object& properties,
                                       const PostHogIdentity& identity, const QDateTime& now, const QUuid& uuid);
// The "$identify" event that ties the anonymous id to a user.
PostHogCaptureEvent makePostHogIdentify(const QString& userID, const QString& anonymousID, const QDateTime& now,
                                        const QUuid& uuid);

// How the ingestion service answered one upload.
struct PostHogUploadAnswer {
    std::optional<int> status; // none when no HTTP answer arrived
    bool transportError = false;
    QByteArray retryAfter; // the "Retry-After" header as sent, empty when absent
};

// What the uploader does after an answer.
struct PostHogNextStep {
    bool flushNow = false;
    std::optional<double> retryInSeconds;
    bool queueChanged = false;

    friend bool operator==(const PostHogNextStep&, const PostHogNextStep&) = default;
};

// The uploader's undelivered events, oldest first, with the rules of uploading them. Each entry keeps its
// own JSON text, so rewriting the queue file costs one copy of the bytes and no encoding.
class PostHogEventQueue {
public:
    static constexpr int defaultCapacity = 1000;
    static constexpr int flushThreshold = 20;
    static constexpr int maxAttempts = 3;
    static constexpr int initialBatchSizeLimit = 50;
    // One "Retry-After" never silences analytics for longer than this.
    static constexpr double retryAfterCapSeconds = 3600;

    explicit PostHogEventQueue(int capacity = defaultCapacity);

    // Appends the event, the oldest one leaving first when the queue is full. An event with no JSON form
    // (a NaN or infinite number) is refused and the queue left as it was.
    bool enqueue(const PostHogCaptureEvent& event);

    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    const QueuedPostHogEvent& at(qsizetype index) const { return entries_[static_cast<size_t>(index)].item; }

    // The next upload: the first `limit` events. They are remembered by id until the answer is applied,
    // so events that leave the queue meanwhile (the capacity) or arrive meanwhile are never touched by it.
    std::vector<PostHogCaptureEvent> beginBatch(int limit);
    bool hasBatchInFlight() const { return inFlightSize_ > 0; }
    // Gives up the batch in flight without an answer (its events stay as they are).
    void abandonBatch();

    // Applies the answer to the batch in flight and ends it. `batchSizeLimit` shrinks on a 413.
    PostHogNextStep applyAnswer(const PostHogUploadAnswer& answer, int& batchSizeLimit, double retryBaseDelay,
                                double maxRetryDelay);

    // The queue file: a JSON array of {"event", "attempts"} objects, oldest first.
    QByteArray fileContents() const;
    // The queue a file holds, its newest events when it holds more than the capacity; none when unreadable.
    static std::optional<PostHogEventQueue> fromFileContents(const QByteArray& bytes, int capacity = defaultCapacity);

    // Seconds of a "Retry-After" header written as a plain decimal number, at most an hour; none for
    // any other form (an HTTP date, leading blanks, a sign).
    static std::optional<double> retryAfterSeconds(const QByteArray& header);
    // base × 2^(attempts − 1), at least base, at most the cap.
    static double backoffSeconds(int attempts, double base, double cap);

private:
    struct Entry {
        QueuedPostHogEvent item;
        QByteArray json;
    };
    static std::optional<QByteArray> encode(const QueuedPostHogEvent& item);
    bool inFlight(const Entry& entry) const { return inFlight_.contains(entry.item.event.uuid); }
    void removeInFlight();
    void failInFlight();

    int capacity_;
    std::deque<Entry> entries_;
    QSet<QString> inFlight_;
    int inFlightSize_ = 0;
};

// Reads and writes the queue file: written whole and atomically, private to the user.
struct PostHogQueueFile {
    static std::optional<QByteArray> read(const QString& path);
    static bool write(const QString& path, const QByteArray& contents);
};

} // namespace tessary
