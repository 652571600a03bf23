/*
 * Checks the path of an analytics event from capture to disk: building its properties, queueing it
 * within a capacity, sending it in batches and storing what is left. A batch is begun first and
 * its answer applied afterwards, and the queue remembers between the two which events were sent.
 * The answer decides whether events leave, stay for a retry with a delay, or go again in a smaller
 * batch. The caller owns the batch size limit, which an answer may lower through a reference.
 */
#include "TessaryCore/analytics/PostHogEventQueue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace tessary;

namespace {

using JV = AnalyticsJSONValue;

// The 640 ms are there to show that a timestamp drops the fraction: the expected text ends in :02,
// not :03.
const QDateTime moment(QDate(2026, 1, 31), QTime(9, 15, 2, 640), QTimeZone::utc());

// The number only goes into the name. Each call makes a new UUID, so two events with the same
// number are still different events.
PostHogCaptureEvent event(int n)
{
    return makePostHogCapture(QStringLiteral("e%1").arg(n), {}, PostHogIdentity{QStringLiteral("anon"), {}}, moment,
                              QUuid::createUuid());
}

// Names run from e0 upwards. With a count above the capacity only the last ones remain.
PostHogEventQueue filled(int count, int capacity = PostHogEventQueue::defaultCapacity)
{
    PostHogEventQueue queue(capacity);
    for (int i = 0; i < count; ++i)
        queue.enqueue(event(i));
    return queue;
}

// Lists the queue from the oldest event to the newest.
QStringList names(const PostHogEventQueue& queue)
{
    QStringList out;
    for (qsizetype i = 0; i < queue.size(); ++i)
        out << queue.at(i).event.event;
    return out;
}

// An empty status means that no HTTP response came. The last two arguments are the first retry
// delay and its cap in seconds, and the limit is passed by reference because a 413 lowers it.
PostHogNextStep answer(PostHogEventQueue& queue, std::optional<int> status, int& limit, QByteArray retryAfter = {},
                       bool transportError = false)
{
    return queue.applyAnswer({status, transportError, std::move(retryAfter)}, limit, 1, 30);
}

TEST(PostHogCapture, SuperPropertiesUnderTheEventsOwnThenIdentityAndLibrary)
{
    // Each clash tests one layer: the event's own screen beats the super property, while the
    // identity's distinct_id and the library's $lib beat whatever the event or the super
    // properties say.
    const PostHogIdentity identity{QStringLiteral("user-1"),
                                   {{QStringLiteral("selected_tab"), JV::fromString(QStringLiteral("chat"))},
                                    {QStringLiteral("screen"), JV::fromString(QStringLiteral("super"))},
                                    {QStringLiteral("$lib"), JV::fromString(QStringLiteral("other"))}}};
    const QUuid id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    const PostHogCaptureEvent e =
        makePostHogCapture(QStringLiteral("send_code_tapped"),
                           {{QStringLiteral("screen"), JV::fromString(QStringLiteral("welcome_sign_up"))},
                            {QStringLiteral("distinct_id"), JV::fromString(QStringLiteral("spoof"))}},
                           identity, moment, id);
    EXPECT_EQ(e.event, QStringLiteral("send_code_tapped"));
    EXPECT_EQ(e.distinctID, QStringLiteral("user-1"));
    EXPECT_EQ(e.timestamp, QStringLiteral("2026-01-31T09:15:02Z"));
    // The UUID was given in upper case and is sent in lower case.
    EXPECT_EQ(e.uuid, QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_EQ(e.properties.at(QStringLiteral("screen")), JV::fromString(QStringLiteral("welcome_sign_up")));
    EXPECT_EQ(e.properties.at(QStringLiteral("selected_tab")), JV::fromString(QStringLiteral("chat")));
    EXPECT_EQ(e.properties.at(QStringLiteral("distinct_id")), JV::fromString(QStringLiteral("user-1")));
    EXPECT_EQ(e.properties.at(QStringLiteral("$lib")), JV::fromString(QStringLiteral("tessary-ios")));

    const PostHogCaptureEvent identify = makePostHogIdentify(QStringLiteral("u"), QStringLiteral("u"), moment, id);
    EXPECT_EQ(identify.event, QStringLiteral("$identify"));
    EXPECT_EQ(identify.properties.size(), 3u) << "no super properties, no library";
    EXPECT_EQ(identify.properties.at(QStringLiteral("$anon_distinct_id")), JV::fromString(QStringLiteral("u")));
    // at() throws for a missing key, so the empty $set object must really be there.
    EXPECT_EQ(identify.properties.at(QStringLiteral("$set")), JV::fromObject({}));
}

TEST(PostHogEventQueue, FullQueueDropsTheOldestAndRefusesValuesWithoutJSON)
{
    // This fills the default capacity with e0 to e999, so one more event pushes out e0 alone.
    PostHogEventQueue queue = filled(1000);
    queue.enqueue(event(1000));
    EXPECT_EQ(queue.size(), 1000);
    EXPECT_EQ(queue.at(0).event.event, QStringLiteral("e1"));
    EXPECT_EQ(queue.at(999).event.event, QStringLiteral("e1000"));

    PostHogCaptureEvent bad = event(7);
    // JSON has no NaN. The refusal must come before room is made, or a full queue would lose its
    // oldest event for nothing.
    bad.properties.emplace(QStringLiteral("x"), JV::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(queue.enqueue(bad));
    EXPECT_EQ(queue.size(), 1000);
}

TEST(PostHogEventQueue, AnAnswerTouchesOnlyTheEventsOfItsBatch)
{
    // Capacity 5: the batch of 3 is in flight while 4 more captures push two of its events out.
    PostHogEventQueue queue = filled(5, 5);
    int limit = 3;
    const auto batch = queue.beginBatch(limit);
    ASSERT_EQ(batch.size(), 3u);
    // The batch is e0 to e2. Adding e5 to e8 to a queue of five pushes out e0 to e3, so no sent
    // event is left when the answer comes.
    for (int i = 5; i < 9; ++i)
        queue.enqueue(event(i));
    EXPECT_EQ(names(queue), (QStringList{"e4", "e5", "e6", "e7", "e8"}));

    // A failure charges no unsent event; delivered answers remove nothing that was not sent.
    EXPECT_EQ(answer(queue, 500, limit).retryInSeconds, 1.0);
    // Counting attempts by position instead of by event would charge e4 to e6 here, though they
    // were never sent.
    for (qsizetype i = 0; i < queue.size(); ++i)
        EXPECT_EQ(queue.at(i).attempts, 0) << i;

    queue = filled(5, 5);
    // Again e0 to e2 are sent, but only e0 and e1 are pushed out, so success has just e2 to
    // remove. Removing three from the front would lose e3 and e4 unsent.
    queue.beginBatch(3);
    queue.enqueue(event(5));
    queue.enqueue(event(6));
    EXPECT_TRUE(answer(queue, 200, limit).flushNow);
    EXPECT_EQ(names(queue), (QStringList{"e3", "e4", "e5", "e6"})) << "only e2 of the batch was still queued";
}

TEST(PostHogEventQueue, TooLargeHalvesTheBatchUntilOneEventIsDropped)
{
    // More events than the initial limit, so that the first batch is cut by the limit and not by
    // the queue's length.
    PostHogEventQueue queue = filled(60);
    int limit = PostHogEventQueue::initialBatchSizeLimit;
    QList<int> sizes;
    while (true) {
        const auto batch = queue.beginBatch(limit);
        sizes << int(batch.size());
        // A 413 for several events only halves the limit, rounding down (25 to 12, 3 to 1). The
        // events stay queued and the next round sends the first of them again. A single event that
        // is too large can't be split, so it is dropped to let the rest through.
        const PostHogNextStep next = answer(queue, 413, limit);
        EXPECT_TRUE(next.flushNow);
        if (batch.size() == 1) {
            EXPECT_TRUE(next.queueChanged);
            break;
        }
        EXPECT_FALSE(next.queueChanged);
    }
    EXPECT_EQ(sizes, (QList<int>{50, 25, 12, 6, 3, 1}));
    EXPECT_EQ(queue.size(), 59);
    EXPECT_EQ(limit, 1) << "the limit never grows back";
}

TEST(PostHogEventQueue, FailuresBackOffAndTheThirdDropsTheEvents)
{
    PostHogEventQueue queue = filled(3);
    int limit = 2;
    // The limit of 2 sends e0 and e1 and leaves e2 unsent, so e2 must gather no attempts from
    // their failures.
    queue.beginBatch(limit);
    EXPECT_EQ(answer(queue, std::nullopt, limit, {}, true).retryInSeconds, 1.0);
    queue.beginBatch(limit);
    // The delay doubles with the attempts of the event now at the front: 1 s after one failure, 2
    // s after two.
    EXPECT_EQ(answer(queue, 503, limit).retryInSeconds, 2.0);
    queue.beginBatch(limit);
    // Third failure: both events leave; the next one (no attempts yet) waits a second.
    EXPECT_EQ(answer(queue, 200, limit, {}, true).retryInSeconds, 1.0) << "a 2xx with a transport error is a failure";
    EXPECT_EQ(names(queue), QStringList{"e2"});

    queue.beginBatch(limit);
    // Unlike 5xx and 429, a 400 is final: e2 leaves on its first attempt, and the caller may flush
    // at once.
    EXPECT_EQ(answer(queue, 400, limit), (PostHogNextStep{.flushNow = true, .queueChanged = true}));
    EXPECT_TRUE(queue.isEmpty()) << "a refused batch is dropped without retry";

    PostHogEventQueue last = filled(1);
    for (int i = 0; i < 3; ++i) {
        last.beginBatch(limit);
        const auto next = answer(last, 500, limit);
        EXPECT_EQ(next.retryInSeconds.has_value(), i < 2) << "an emptied queue schedules no retry";
    }
}

TEST(PostHogEventQueue, RetryAfterIsPlainSecondsAtMostAnHour)
{
    // Only plain decimal numbers count. The HTTP date form, a leading space, a sign and empty text
    // all give no value, so the computed delay applies instead.
    EXPECT_EQ(PostHogEventQueue::retryAfterSeconds("120"), 120.0);
    EXPECT_EQ(PostHogEventQueue::retryAfterSeconds("1.5"), 1.5);
    EXPECT_EQ(PostHogEventQueue::retryAfterSeconds("999999999"), 3600.0);
    EXPECT_EQ(PostHogEventQueue::retryAfterSeconds("Wed, 21 Oct 2026 07:28:00 GMT"), std::nullopt);
    EXPECT_EQ(PostHogEventQueue::retryAfterSeconds(" 120"), std::nullopt);
    EXPECT_EQ(PostHogEventQueue::retryAfterSeconds("-5"), std::nullopt);
    EXPECT_EQ(PostHogEventQueue::retryAfterSeconds(""), std::nullopt);

    PostHogEventQueue queue = filled(2);
    int limit = 50;
    queue.beginBatch(limit);
    EXPECT_EQ(answer(queue, 429, limit, "120").retryInSeconds, 120.0) << "above the computed cap of 30";
    // This is the second failure of the same two events. The server's 86400 s is cut to 3600 s.
    queue.beginBatch(limit);
    EXPECT_EQ(answer(queue, 429, limit, "86400").retryInSeconds, 3600.0);
    queue.beginBatch(limit);
    // Exhausted: the queue is empty and nothing waits.
    EXPECT_EQ(answer(queue, 429, limit, "Wed, 21 Oct 2026 07:28:00 GMT").retryInSeconds, std::nullopt);

    // The delay is the base times 2 to the power of attempts minus one, so three attempts give 4
    // s. Zero attempts count as one, and ten would give 512 s but stop at the cap of 30.
    EXPECT_EQ(PostHogEventQueue::backoffSeconds(0, 1, 30), 1.0);
    EXPECT_EQ(PostHogEventQueue::backoffSeconds(3, 1, 30), 4.0);
    EXPECT_EQ(PostHogEventQueue::backoffSeconds(10, 1, 30), 30.0);
}

TEST(PostHogQueueFile, RoundTripPrivateFileAndUnreadableContents)
{
    // One failure first gives e0 an attempt count of 1, so the round trip also proves that
    // attempts are stored.
    PostHogEventQueue queue = filled(3);
    int limit = 1;
    queue.beginBatch(limit);
    answer(queue, 500, limit);

    QTemporaryDir dir;
    // The two folders do not exist yet in the temporary directory, so writing has to create them.
    const QString path = dir.filePath(QStringLiteral("Tessary/Analytics/posthog-events-v1.json"));
    ASSERT_TRUE(PostHogQueueFile::write(path, queue.fileContents()));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto file = QFileInfo(path).permissions();
    EXPECT_FALSE(file & others);
    EXPECT_TRUE(file.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The folder that holds the file must be closed to others as well, not just the file.
    EXPECT_FALSE(QFileInfo(QFileInfo(path).absolutePath()).permissions() & others);

    const auto bytes = PostHogQueueFile::read(path);
    ASSERT_TRUE(bytes);
    const auto restored = PostHogEventQueue::fromFileContents(*bytes);
    ASSERT_TRUE(restored);
    EXPECT_EQ(names(*restored), names(queue));
    EXPECT_EQ(restored->at(0).attempts, 1);
    EXPECT_EQ(restored->at(0).event, queue.at(0).event);
    // Writing the restored queue again gives the same bytes, so nothing stored is lost or
    // reordered by a load.
    EXPECT_EQ(restored->fileContents(), queue.fileContents());

    // Neither an array cut short nor an object at the top level is taken: the result is empty
    // rather than a partly filled queue.
    EXPECT_FALSE(PostHogEventQueue::fromFileContents("[{\"event\":{}}"));
    EXPECT_FALSE(PostHogEventQueue::fromFileContents("{}"));
    EXPECT_FALSE(PostHogQueueFile::read(dir.filePath(QStringLiteral("missing.json"))));
    EXPECT_EQ(PostHogEventQueue::fromFileContents(filled(12).fileContents(), 10)->size(), 10) << "the newest are kept";
}

} // namespace
