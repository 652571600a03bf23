#include "Tessary/api/AnalyticsIngestionAPI.h"
#include "Tessary/api/PostHogBatchClient.h"
#include "StandInBackend/modules/AnalyticsModule.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/support/InterruptedWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace tessary::test {
namespace {

using JV = AnalyticsJSONValue;

// The uploader on a private queue file and defaults, sending to the stand-in's ingestion service.
class PostHogUploader : public StandInFixture {
protected:
    PostHogBatchClient::Options options() const
    {
        PostHogBatchClient::Options o;
        o.projectToken = QStringLiteral("phc_test_key");
        o.ingestionBaseURL = url(QStringLiteral("/ingest"));
        o.queueFilePath = queuePath();
        o.defaultsPath = dir.filePath(QStringLiteral("defaults.ini"));
        // Seconds: backoffs this short let a test sit through a real retry.
        o.retryBaseDelay = 0.05;
        // Far longer than a test runs, so the uploads seen here come from the event count, a retry
        // or the network returning, not from the timer.
        o.flushInterval = std::chrono::hours(1);
        return o;
    }
    QString queuePath() const { return dir.filePath(QStringLiteral("Tessary/Analytics/posthog-events-v1.json")); }
    std::unique_ptr<PostHogBatchClient> start() { return std::make_unique<PostHogBatchClient>(options()); }
    standin::AnalyticsModule& ingestion() { return server->module<standin::AnalyticsModule>(); }
    // Names and the property n both carry the index, so order can be checked at the other end. The
    // range is half open: count 1 from 19 captures event_19 alone.
    static void captureMany(PostHogBatchClient& client, int count, int from = 0)
    {
        for (int i = from; i < from + count; ++i)
            client.capture(QStringLiteral("event_%1").arg(i), {{QStringLiteral("n"), JV::fromInt(i)}});
    }
    // One entry for each request the service took in, in arrival order, including those it
    // answered with an error. A request whose connection was dropped has no entry.
    QList<int> receivedSizes()
    {
        QList<int> sizes;
        for (const auto& r : ingestion().received())
            sizes << int(r.payload.batch.size());
        return sizes;
    }
    // Gives empty bytes when the file can't be opened, so a comparison with "[]" also proves that
    // the file exists.
    QByteArray queueFile() const
    {
        QFile file(queuePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

// The environment is shared by the whole process, so this test sets both variables itself and
// unsets them at the end to keep them from later tests.
TEST(AnalyticsIngestion, SettingsComeFromTheRunAndTheEndpointEndsInBatch)
{
    qputenv(AnalyticsIngestionSettings::urlVariable, "http://127.0.0.1:8000/ingest");
    qputenv(AnalyticsIngestionSettings::projectKeyVariable, "key");
    const auto settings = AnalyticsIngestionSettings::fromEnvironment();
    ASSERT_TRUE(settings);
    EXPECT_EQ(AnalyticsIngestionAPI::batchEndpoint(settings->baseURL), QUrl("http://127.0.0.1:8000/ingest/batch"));
    // A base that already ends in a slash gains no second one.
    EXPECT_EQ(AnalyticsIngestionAPI::batchEndpoint(QUrl("https://example.test/")), QUrl("https://example.test/batch"));
    const QNetworkRequest request = AnalyticsIngestionAPI::batchRequest(QUrl("https://example.test/batch"));
    EXPECT_EQ(request.rawHeader("User-Agent"), "Tessary-iOS/1");
    EXPECT_EQ(request.rawHeader("Content-Type"), "application/json");
    // The project key travels in the body, as the payload's apiKey, and not in a header.
    EXPECT_FALSE(request.hasRawHeader("Authorization"));

    qputenv(AnalyticsIngestionSettings::projectKeyVariable, "");
    EXPECT_FALSE(AnalyticsIngestionSettings::fromEnvironment()) << "no key, no analytics";
    // With the key valid again, the ftp scheme is the only reason left for the settings to be
    // refused.
    qputenv(AnalyticsIngestionSettings::projectKeyVariable, "key");
    qputenv(AnalyticsIngestionSettings::urlVariable, "ftp://example.test/");
    EXPECT_FALSE(AnalyticsIngestionSettings::fromEnvironment());
    qunsetenv(AnalyticsIngestionSettings::urlVariable);
    qunsetenv(AnalyticsIngestionSettings::projectKeyVariable);
}

TEST_F(PostHogUploader, EveryCaptureIsOnDiskAndTheTwentiethUploads)
{
    auto client = start();
    captureMany(*client, 19);
    // The uploader works alongside the test, so sync() comes before the checks on the queue and
    // its file.
    client->sync();
    EXPECT_EQ(client->snapshot().queued.size(), 19u);
    EXPECT_TRUE(ingestion().received().empty()) << "19 events wait for the timer";
    const auto stored = PostHogEventQueue::fromFileContents(queueFile());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 19);
    // Read and write bits for everyone but the owner. A single one of them set on the file, or on
    // its directory below, makes the masked value non-zero and fails the check.
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(queuePath()).permissions() & others);
    EXPECT_FALSE(QFileInfo(QFileInfo(queuePath()).absolutePath()).permissions() & others);

    // Event number 20, named event_19, reaches the upload threshold.
    captureMany(*client, 1, 19);
    ASSERT_TRUE(processEventsUntil([&] { return !ingestion().received().empty(); }));
    const PostHogBatchPayload& sent = ingestion().received()[0].payload;
    EXPECT_EQ(sent.apiKey, QStringLiteral("phc_test_key"));
    ASSERT_EQ(sent.batch.size(), 20u);
    EXPECT_EQ(sent.batch.front().event, QStringLiteral("event_0"));
    EXPECT_EQ(sent.batch.back().event, QStringLiteral("event_19"));
    const QString distinct = sent.batch.front().distinctID;
    // The length of a UUID in text without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(distinct.size(), 36);
    EXPECT_EQ(sent.batch.front().properties.at(QStringLiteral("$lib")), JV::fromString(QStringLiteral("tessary-ios")));
    // The service records a request before the uploader has dealt with the answer, so the emptied
    // queue needs a wait of its own.
    ASSERT_TRUE(processEventsUntil([&] { return client->snapshot().queued.empty(); }));
    // A drained queue is written out as an empty array; the file is not removed.
    EXPECT_EQ(queueFile(), "[]");

    // The identity lives in the defaults: the next uploader of this installation keeps it.
    client.reset();
    auto again = start();
    EXPECT_EQ(again->snapshot().identity.distinctID, distinct);
}

TEST_F(PostHogUploader, TooLargeBatchesShrinkAndRetryAfterWaitsAtMostAnHour)
{
    auto client = start();
    // Only the next request is refused; later ones get the service's normal answer.
    ingestion().answerNext({{413}});
    captureMany(*client, 20);
    ASSERT_TRUE(processEventsUntil([&] { return receivedSizes().size() == 3; }));
    // The refused 20 stay queued and the limit is halved, so the same events leave as 10 and 10.
    EXPECT_EQ(receivedSizes(), (QList<int>{20, 10, 10}));
    EXPECT_EQ(client->snapshot().batchSizeLimit, 10) << "the limit stays reduced";

    // The answer asks for a wait of 86400 seconds, a full day, which the uploader cuts to 3600.
    ingestion().answerNext({{429, "86400"}});
    captureMany(*client, 20, 20);
    ASSERT_TRUE(processEventsUntil([&] { return client->snapshot().backingOffFor.has_value(); }));
    EXPECT_EQ(receivedSizes().size(), 4);
    const auto waiting = client->snapshot();
    ASSERT_TRUE(waiting.backingOffFor);
    // The value is the time still left, so the lower bound allows up to 100 seconds to have passed
    // since the refusal.
    EXPECT_GT(*waiting.backingOffFor, 3500);
    EXPECT_LE(*waiting.backingOffFor, 3600);
    EXPECT_EQ(waiting.queued.size(), 20u);
    // Only the front event is checked, because it is the one sure to have been in the refused
    // batch.
    EXPECT_EQ(waiting.queued.front().attempts, 1);
    client->requestFlush();
    client->sync();
    EXPECT_EQ(receivedSizes().size(), 4) << "nothing goes out while backing off";

    // The network coming back ends the wait at once.
    client->setNetworkAvailable(false);
    // It takes the change from unavailable to available to end the backoff; the explicit flush
    // above did not.
    client->setNetworkAvailable(true);
    ASSERT_TRUE(processEventsUntil([&] { return client->snapshot().queued.empty(); }));
    // The refused batch may have left with the first of the 20 alone (the uploader runs while they are
    // captured); whatever it held goes again, and everything goes within the reduced limit.
    const QList<int> sizes = receivedSizes();
    // Four requests came before: 20, 10, 10 and the refused one. Twenty events at no more than 10
    // each need at least two more.
    ASSERT_GE(sizes.size(), 6);
    int after = 0;
    // Index 4 is the first request after the refused one, so the sum counts only what was sent
    // once the wait ended. A total of 20 means that no event was lost or sent twice.
    for (qsizetype i = 4; i < sizes.size(); ++i) {
        EXPECT_LE(sizes[i], 10);
        after += sizes[i];
    }
    EXPECT_EQ(after, 20);
}

TEST_F(PostHogUploader, ADroppedConnectionIsRetriedAndRefusedBatchesAreDropped)
{
    auto client = start();
    // Qt sends the request once more on a fresh connection after a drop; the second drop reaches the uploader.
    server->script("POST", QString::fromLatin1(standin::AnalyticsModule::batchPath), {.drop = true, .times = 2});
    bool retried = false;
    // The direct connection sets the flag inside the emitting call, without waiting for an event
    // loop to deliver it.
    QObject::connect(
        client.get(), &PostHogBatchClient::uploadFinished, client.get(), [&] { retried = true; }, Qt::DirectConnection);
    captureMany(*client, 20);
    // Dropped requests show up in server->requests() but not in the service's received(), so the
    // first entry here is already the retry.
    ASSERT_TRUE(processEventsUntil([&] { return ingestion().received().size() == 1; }));
    EXPECT_TRUE(retried);
    EXPECT_EQ(server->requests().size(), 3) << "two drops, then the retry after the backoff";
    EXPECT_EQ(ingestion().received()[0].payload.batch.size(), 20u) << "the same events, sent again after the backoff";
    ASSERT_TRUE(processEventsUntil([&] { return client->snapshot().queued.empty(); }));

    ingestion().answerNext({{400}});
    captureMany(*client, 20, 20);
    ASSERT_TRUE(processEventsUntil([&] { return ingestion().received().size() == 2; }));
    // The queue empties although the service took nothing: a 400 removes the batch, where a 413, a
    // 429 or a lost connection keeps it for another try.
    ASSERT_TRUE(processEventsUntil([&] { return client->snapshot().queued.empty(); }));
    EXPECT_EQ(ingestion().received().size(), 2u) << "a refused batch is not sent again";
}

// Offline, even more events than the upload threshold send nothing.
TEST_F(PostHogUploader, OfflineCapturesWaitForTheNetwork)
{
    auto client = start();
    client->setNetworkAvailable(false);
    captureMany(*client, 25);
    client->sync();
    EXPECT_EQ(client->snapshot().queued.size(), 25u);
    EXPECT_TRUE(ingestion().received().empty());
    client->setNetworkAvailable(true);
    ASSERT_TRUE(processEventsUntil([&] { return client->snapshot().queued.empty(); }));
    // Twenty is the count that starts an upload, not the most a batch may hold: all 25 leave in
    // one request.
    EXPECT_EQ(receivedSizes(), (QList<int>{25}));
}

TEST_F(PostHogUploader, ACorruptQueueFileStartsEmptyAndIsReplacedByTheNextCapture)
{
    // Written before the uploader starts, because the damage has to be there when it loads the
    // queue.
    ASSERT_TRUE(PostHogQueueFile::write(queuePath(), "[{\"event\": 12"));
    auto client = start();
    // Offline, so the event captured below stays in the queue and its file instead of being
    // uploaded.
    client->setNetworkAvailable(false);
    client->sync();
    EXPECT_TRUE(client->snapshot().queued.empty());
    EXPECT_EQ(queueFile(), "[{\"event\": 12") << "left as it is until the next write";
    client->capture(QStringLiteral("after"), {});
    client->sync();
    const auto stored = PostHogEventQueue::fromFileContents(queueFile());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1);
    EXPECT_EQ(stored->at(0).event.event, QStringLiteral("after"));

    // What a restart finds is what was queued; what a write killed before its rename left goes.
    client.reset();
    // Gives the path of the leftover file, so its removal by the next uploader can be checked.
    const QString left = leaveInterruptedWrite(queuePath());
    auto restarted = start();
    restarted->setNetworkAvailable(false);
    EXPECT_EQ(restarted->snapshot().queued.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(left));
}

// Staying offline keeps every event in the queue in capture order: two from the identify calls,
// then after_identify, then after_reset. The reset itself queues nothing.
TEST_F(PostHogUploader, IdentifyResetAndSuperProperties)
{
    auto client = start();
    client->setNetworkAvailable(false);
    client->registerProperties({{QStringLiteral("authenticated"), JV::fromBool(true)},
                                {QStringLiteral("selected_tab"), JV::fromString(QStringLiteral("chat"))}});
    const QString anonymous = client->snapshot().identity.distinctID;
    client->identify(QStringLiteral("user-7"));
    client->identify(QStringLiteral("user-7"));
    client->capture(QStringLiteral("after_identify"),
                    {{QStringLiteral("selected_tab"), JV::fromString(QStringLiteral("settings"))}});
    // This is the uploader's own reset(), which changes the identity; client.reset() in the other
    // tests destroys the uploader.
    client->reset();
    client->capture(QStringLiteral("after_reset"), {});
    const auto s = client->snapshot();
    ASSERT_EQ(s.queued.size(), 4u);
    // The property holds the id in force just before the call: the anonymous one for the first
    // identify, user-7 for the second.
    EXPECT_EQ(s.queued[0].event.properties.at(QStringLiteral("$anon_distinct_id")), JV::fromString(anonymous));
    EXPECT_EQ(s.queued[1].event.properties.at(QStringLiteral("$anon_distinct_id")),
              JV::fromString(QStringLiteral("user-7")))
        << "the same id again still identifies";
    const auto& identified = s.queued[2].event;
    EXPECT_EQ(identified.distinctID, QStringLiteral("user-7"));
    // An event's own property wins over the registered one of the same name, so "settings"
    // replaces "chat", while authenticated is filled in from the registered set.
    EXPECT_EQ(identified.properties.at(QStringLiteral("selected_tab")), JV::fromString(QStringLiteral("settings")));
    EXPECT_EQ(identified.properties.at(QStringLiteral("authenticated")), JV::fromBool(true));
    const auto& anonymousAgain = s.queued[3].event;
    EXPECT_NE(anonymousAgain.distinctID, QStringLiteral("user-7"));
    EXPECT_EQ(anonymousAgain.properties.count(QStringLiteral("authenticated")), 0u)
        << "reset removes the super properties";
    // Reading the file through a separate QSettings shows what a later start would find: the new
    // anonymous id, and no entry at all for the super properties.
    QSettings defaults(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    EXPECT_EQ(defaults.value(QString::fromLatin1(PostHogBatchClient::distinctIDKey)).toString(),
              anonymousAgain.distinctID);
    EXPECT_FALSE(defaults.contains(QString::fromLatin1(PostHogBatchClient::superPropertiesKey)));
}

} // namespace
} // namespace tessary::test
