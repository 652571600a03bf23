/*
 * Builds capture records and holds them in a bounded queue until the server has answered for them.
 * beginBatch copies events from the front and marks them in flight, the caller uploads them, and
 * applyAnswer removes, keeps or ages them and says what to do next. Each entry keeps its encoded
 * JSON beside the event, so the queue file can be put together without encoding everything again.
 * PostHogQueueFile moves those bytes to and from disk.
 */
#include "TessaryCore/analytics/PostHogEventQueue.h"

#include "TessaryCore/base/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessary {

PostHogCaptureEvent makePostHogCapture(const QString& name, const AnalyticsJSONValue::Object& properties,
                                       const PostHogIdentity& identity, const QDateTime& now, const QUuid& uuid)
{
    // Later writes win: event properties override the identity's super properties, and the two
    // keys set last override both.
    AnalyticsJSONValue::Object merged = identity.superProperties;
    for (const auto& [key, value] : properties)
        merged.insert_or_assign(key, value);
    merged.insert_or_assign(QStringLiteral("distinct_id"), AnalyticsJSONValue::fromString(identity.distinctID));
    merged.insert_or_assign(QStringLiteral("$lib"), AnalyticsJSONValue::fromString(QStringLiteral("tessary-ios")));
    return PostHogCaptureEvent{name, identity.distinctID, std::move(merged), analyticsTimestamp(now),
                               analyticsUuid(uuid)};
}

PostHogCaptureEvent makePostHogIdentify(const QString& userID, const QString& anonymousID, const QDateTime& now,
                                        const QUuid& uuid)
{
    // The record is filed under the user's id and carries the anonymous id as a property, which is
    // how PostHog links the two.
    AnalyticsJSONValue::Object properties{
        {QStringLiteral("distinct_id"), AnalyticsJSONValue::fromString(userID)},
        {QStringLiteral("$anon_distinct_id"), AnalyticsJSONValue::fromString(anonymousID)},
        {QStringLiteral("$set"), AnalyticsJSONValue::fromObject({})},
    };
    return PostHogCaptureEvent{QStringLiteral("$identify"), userID, std::move(properties), analyticsTimestamp(now),
                               analyticsUuid(uuid)};
}

// A capacity of zero or less becomes 1; with 0, the eviction loop in enqueue would pop from an
// empty queue.
PostHogEventQueue::PostHogEventQueue(int capacity) : capacity_(std::max(1, capacity)) { }

std::optional<QByteArray> PostHogEventQueue::encode(const QueuedPostHogEvent& item)
{
    try {
        return json::encodeBytes(item);
    } catch (const std::domain_error&) {
        return std::nullopt;
    }
}

bool PostHogEventQueue::enqueue(const PostHogCaptureEvent& event)
{
    QueuedPostHogEvent item{event, 0};
    // Encoded before anything is evicted, so an event with a NaN property is refused without
    // costing an older one its place.
    auto json = encode(item);
    if (!json)
        return false;
    // The oldest entries go first, even if they are in flight. That is why a batch is tracked by
    // uuid and not by position.
    while (static_cast<int>(entries_.size()) >= capacity_)
        entries_.pop_front();
    entries_.push_back(Entry{std::move(item), std::move(*json)});
    return true;
}

std::vector<PostHogCaptureEvent> PostHogEventQueue::beginBatch(int limit)
{
    inFlight_.clear();
    std::vector<PostHogCaptureEvent> batch;
    // A negative limit counts as zero and gives an empty batch. The events stay queued until their
    // answer arrives.
    const size_t count = std::min(entries_.size(), static_cast<size_t>(std::max(0, limit)));
    batch.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        batch.push_back(entries_[i].item.event);
        inFlight_.insert(entries_[i].item.event.uuid);
    }
    // Kept as a number because the entries may be evicted during the upload, while the 413 case
    // needs the size that was sent.
    inFlightSize_ = static_cast<int>(count);
    return batch;
}

void PostHogEventQueue::abandonBatch()
{
    inFlight_.clear();
    inFlightSize_ = 0;
}

void PostHogEventQueue::removeInFlight()
{
    std::erase_if(entries_, [this](const Entry& entry) { return inFlight(entry); });
}

void PostHogEventQueue::failInFlight()
{
    for (Entry& entry : entries_) {
        if (!inFlight(entry))
            continue;
        ++entry.item.attempts;
        // The stored JSON must follow the raised attempt count, or the file would bring back the
        // old one after a restart.
        if (auto json = encode(entry.item))
            entry.json = std::move(*json);
    }
    // Only events of this batch can have run out of attempts.
    std::erase_if(entries_, [](const Entry& entry) { return entry.item.attempts >= maxAttempts; });
}

PostHogNextStep PostHogEventQueue::applyAnswer(const PostHogUploadAnswer& answer, int& batchSizeLimit,
                                               double retryBaseDelay, double maxRetryDelay)
{
    const int sent = inFlightSize_;
    PostHogNextStep next;
    const std::optional<int> status = answer.status;
    // A transport error outweighs a 2xx status, so such an answer is retried.
    const bool delivered = status && *status >= 200 && *status <= 299 && !answer.transportError;
    if (delivered) {
        removeInFlight();
        next = {.flushNow = true, .queueChanged = true};
    } else if (status == 413) {
        // Too large: a batch of 10 lowers the limit to 5 and is sent again with no attempt
        // counted. A single event cannot be split, so it is dropped.
        if (sent <= 1) {
            removeInFlight();
            next.queueChanged = true;
        } else {
            batchSizeLimit = sent / 2;
        }
        next.flushNow = true;
    } else if (status && *status >= 400 && *status <= 499 && *status != 429) {
        // Refused for good: dropped, not retried.
        removeInFlight();
        next = {.flushNow = true, .queueChanged = true};
    } else {
        // Covers no status at all, 429, 5xx and other statuses outside the 2xx and 4xx ranges.
        failInFlight();
        next.queueChanged = true;
        if (!entries_.empty()) {
            // The server's wait is used if it can be read; otherwise the attempts of the oldest
            // remaining event set the delay.
            const auto header = status ? retryAfterSeconds(answer.retryAfter) : std::nullopt;
            next.retryInSeconds =
                header ? *header : backoffSeconds(entries_.front().item.attempts, retryBaseDelay, maxRetryDelay);
        }
    }
    // Comes last because removal and ageing above still need the in-flight marks.
    abandonBatch();
    return next;
}

QByteArray PostHogEventQueue::fileContents() const
{
    // Two brackets plus one separator per entry, a byte more than needed when there are entries.
    // An empty queue gives "[]".
    qsizetype total = 2;
    for (const Entry& entry : entries_)
        total += entry.json.size() + 1;
    QByteArray out;
    out.reserve(total);
    out += '[';
    bool first = true;
    for (const Entry& entry : entries_) {
        if (!first)
            out += ',';
        out += entry.json;
        first = false;
    }
    out += ']';
    return out;
}

std::optional<PostHogEventQueue> PostHogEventQueue::fromFileContents(const QByteArray& bytes, int capacity)
{
    std::vector<QueuedPostHogEvent> items;
    try {
        items = json::decode<std::vector<QueuedPostHogEvent>>(bytes);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
    PostHogEventQueue queue(capacity);
    const size_t keep = std::min(items.size(), static_cast<size_t>(queue.capacity_));
    // Keeps the newest items: with 5 in the file and a capacity of 3, it starts at index 2.
    for (size_t i = items.size() - keep; i < items.size(); ++i) {
        auto json = encode(items[i]);
        if (!json)
            return std::nullopt;
        queue.entries_.push_back(Entry{std::move(items[i]), std::move(*json)});
    }
    return queue;
}

std::optional<double> PostHogEventQueue::retryAfterSeconds(const QByteArray& header)
{
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)?")));
    const QString text = QString::fromLatin1(header);
    // The date form of Retry-After and an empty header do not match, which leaves the delay to the
    // backoff.
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    return std::min(text.toDouble(), retryAfterCapSeconds);
}

double PostHogEventQueue::backoffSeconds(int attempts, double base, double cap)
{
    // With base 5 and cap 60, attempts 1, 2 and 3 wait 5, 10 and 20 seconds, and attempt 5 is cut
    // from 80 to 60.
    return std::min(cap, base * std::pow(2.0, std::max(attempts - 1, 0)));
}

std::optional<QByteArray> PostHogQueueFile::read(const QString& path)
{
    // Read as the uploader starts, before it writes: a temporary file is one a killed write left.
    const QFileInfo info(path);
    PrivateFiles::removeInterruptedWrites(info.absolutePath(), info.fileName());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool PostHogQueueFile::write(const QString& path, const QByteArray& contents)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, so false here means there is nowhere to
    // write.
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return PrivateFiles::write(path, contents);
}

} // namespace tessary
