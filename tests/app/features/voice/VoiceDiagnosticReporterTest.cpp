/*
 * Follows a call's diagnostic events from record() through the in-memory queue to batched uploads,
 * and into a file on disk when posting fails. Time moves only when a test advances the manual
 * clock, and settle() lets pending work run, so retries need no real waiting. The reporters of one
 * test share the client and the saved file, which is how a later reporter can find an earlier
 * one's report. The last two tests exercise that file's storage on its own.
 */
#include "Tessary/features/voice/PendingVoiceDiagnostics.h"
#include "Tessary/features/voice/VoiceDiagnosticReporter.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/app/features/voice/LiveVoiceFakes.h"
#include "tests/support/InterruptedWrite.h"
#include "tests/support/RecordingAnalytics.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using namespace std::chrono_literals;
using Name = VoiceDiagnosticEvent::Name;
using Stage = VoiceDiagnosticEvent::Stage;

// The zeros and the stage are placeholders: record() stamps the sequence, the elapsed time and the
// current stage on the queued event.
VoiceDiagnosticEvent named(Name name)
{
    return VoiceDiagnosticEvent{name, 0, 0, Stage::permission, {}, {}, {}, {}, {}, {}};
}

class VoiceDiagnosticReporterTest : public ::testing::Test {
protected:
    // Settles before returning, so an upload of a saved report that begins with construction has
    // already reached the client when the caller looks.
    std::unique_ptr<VoiceDiagnosticReporter> make(const QString& session = QStringLiteral("A"))
    {
        VoiceDiagnosticsEnvironment env;
        env.saved = &saved;
        env.clock = &clock;
        auto reporter = std::make_unique<VoiceDiagnosticReporter>(client, QStringLiteral("tok"), session, env);
        settle();
        return reporter;
    }

    QTemporaryDir dir;
    PendingVoiceDiagnostics saved{dir.path() + QStringLiteral("/data/pendingLiveVoiceDiagnostics.json")};
    ManualClock clock;
    FakeLiveVoiceClient client;
    // Lifecycle events reach the application's analytics unless a call is given another sink.
    RecordedAnalytics analytics;
};

TEST_F(VoiceDiagnosticReporterTest, StampsQueuesAndKeepsTheLastTwelve)
{
    auto reporter = make();
    reporter->record(named(Name::start_requested));
    clock.advance(1500ms);
    reporter->setStage(Stage::offer);
    reporter->record(named(Name::media_sample));
    ASSERT_EQ(reporter->pending().size(), 2u);
    EXPECT_EQ(reporter->pending()[0].sequence, 0);
    EXPECT_EQ(reporter->pending()[1].sequence, 1);
    EXPECT_EQ(reporter->pending()[1].elapsed_ms, 1500);
    EXPECT_EQ(reporter->pending()[1].stage, Stage::offer);
    // Two events are queued already, so eleven more make thirteen, one over the limit. The oldest,
    // sequence 0, falls out and the others keep their numbers: 1 to 12.
    for (int i = 0; i < 11; ++i)
        reporter->record(named(Name::transport_changed));
    ASSERT_EQ(reporter->pending().size(), 12u);
    EXPECT_EQ(reporter->pending().front().sequence, 1);
    EXPECT_EQ(reporter->pending().back().sequence, 12);
    settle();
    EXPECT_TRUE(client.uploads.empty()); // uploads are off
}

TEST_F(VoiceDiagnosticReporterTest, SendsLifecycleStepsToAnalytics)
{
    auto reporter = make();
    // Media samples are queued for upload but are not lifecycle steps, so analytics hears nothing
    // until live_ready.
    reporter->record(named(Name::media_sample));
    EXPECT_TRUE(analytics.sink().calls.isEmpty());
    reporter->setStage(Stage::live);
    reporter->record(named(Name::live_ready));
    ASSERT_EQ(analytics.sink().calls, QStringList{QStringLiteral("capture ios_voice_lifecycle")});
    using JV = AnalyticsJSONValue;
    const auto p = analytics.sink().lastCapture(QStringLiteral("ios_voice_lifecycle"));
    // Analytics carries the call id in lower case, while the saved report writes the same id in
    // upper case.
    EXPECT_EQ(p.at(QStringLiteral("call_id")), JV::fromString(uuidLower(reporter->id())));
    EXPECT_EQ(p.at(QStringLiteral("status")), JV::fromString(QStringLiteral("live_ready")));
    EXPECT_EQ(p.at(QStringLiteral("stage")), JV::fromString(QStringLiteral("live")));
    EXPECT_EQ(p.at(QStringLiteral("surface")), JV::fromString(QStringLiteral("ios")));
    // Zero because the clock was not advanced after the reporter was made.
    EXPECT_EQ(p.at(QStringLiteral("elapsed_ms")), JV::fromInt(0));
}

TEST_F(VoiceDiagnosticReporterTest, PostsQueuedEventsInOneBatchAndLaterOnesInTheNext)
{
    auto reporter = make();
    for (int i = 0; i < 3; ++i)
        reporter->record(named(Name::transport_changed));
    reporter->enableUpload();
    // No events run between enabling uploads and this call, so the first batch is already fixed at
    // sequences 0 to 2. This event gets sequence 3 and has to wait for the second post.
    reporter->record(named(Name::server_ready)); // while the first post is in flight
    settle();
    ASSERT_EQ(client.uploads.size(), 2u);
    EXPECT_EQ(client.uploads[0].id, reporter->id());
    EXPECT_EQ(client.uploads[0].events.size(), 3u);
    ASSERT_EQ(client.uploads[1].events.size(), 1u);
    EXPECT_EQ(client.uploads[1].events[0].sequence, 3);
    EXPECT_FALSE(reporter->isUploading());
}

TEST_F(VoiceDiagnosticReporterTest, ClientErrorsAreNotRetriedOthersThreeTimesThenSaved)
{
    struct Row {
        const char* name;
        std::exception_ptr failure;
        // Counts posts in total, the first one included.
        size_t attempts;
    };
    const std::vector<Row> rows{
        {"404", std::make_exception_ptr(APIError::httpError(404, "gone")), 1},
        {"500", std::make_exception_ptr(APIError::httpError(500, "down")), 3},
        {"network", std::make_exception_ptr(APIError::networkError(ErrorValue{})), 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client.uploads.clear();
        // A file left by the previous row belongs to the same session "A", so the new reporter
        // would resend it and upset the count of uploads.
        QFile::remove(saved.path());
        auto reporter = make();
        // Three failures cover the longest case. The 404 row uses up only one, and the rest are
        // cleared below so that they don't fail the next row's posts.
        for (int i = 0; i < 3; ++i)
            client.uploadFailures.push_back(row.failure);
        reporter->record(named(Name::start_requested));
        reporter->enableUpload();
        // The first post happens here, and the two one-second steps leave room for two retries, 1
        // + 2 = 3. For the 404 the same steps must add nothing.
        settle();
        clock.advance(1s);
        settle();
        clock.advance(1s);
        settle();
        EXPECT_EQ(client.uploads.size(), row.attempts);
        client.uploadFailures.clear();
        const auto data = saved.read();
        // The report is saved whether the reporter gave up at once or after its retries.
        ASSERT_TRUE(data);
        const QJsonObject report = QJsonDocument::fromJson(*data).object();
        EXPECT_EQ(report.value("id").toString(), uuidUpper(reporter->id()));
        EXPECT_EQ(report.value("sessionID").toString(), "A");
        EXPECT_EQ(report.value("events").toArray().size(), 1);
        // The report is closed to group and others, and so is its folder, which the fixture does
        // not create itself.
        EXPECT_EQ(QFile(saved.path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        EXPECT_EQ(
            QFile(QFileInfo(saved.path()).path()).permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
            0);
    }
}

TEST_F(VoiceDiagnosticReporterTest, ASavedReportIsResentOnlyByACallOfItsSession)
{
    {
        auto failing = make(QStringLiteral("A"));
        // One failure is enough, since a client error is not retried and the report goes straight
        // to disk.
        client.uploadFailures.push_back(std::make_exception_ptr(APIError::httpError(400, "bad")));
        failing->record(named(Name::start_requested));
        failing->enableUpload();
        settle();
        ASSERT_TRUE(saved.read());
    }
    client.uploads.clear();
    // A reporter of session "B" must neither post the report nor delete it, or session "A" would
    // lose it.
    auto other = make(QStringLiteral("B"));
    EXPECT_TRUE(client.uploads.empty());
    EXPECT_TRUE(saved.read());

    // Construction alone resends the saved report; enableUpload() is not called on this reporter.
    auto same = make(QStringLiteral("A"));
    ASSERT_EQ(client.uploads.size(), 1u);
    EXPECT_EQ(client.uploads[0].events.size(), 1u);
    EXPECT_FALSE(saved.read()); // removed once posted
}

TEST_F(VoiceDiagnosticReporterTest, ASavedReportWithLaterEventsSurvivesAnEarlierBatch)
{
    auto reporter = make();
    // Only the first batch fails and is saved. The later one, with server_ready, is accepted.
    client.uploadFailures.push_back(std::make_exception_ptr(APIError::httpError(400, "bad")));
    for (int i = 0; i < 5; ++i)
        reporter->record(named(Name::transport_changed));
    reporter->enableUpload();
    settle();
    const auto savedData = saved.read();
    ASSERT_TRUE(savedData);
    // A report of this call whose last event is newer than the next batch stays.
    QJsonObject report = QJsonDocument::fromJson(*savedData).object();
    QJsonArray events = report.value("events").toArray();
    QJsonObject last = events.last().toObject();
    // The five events have sequences 0 to 4, and the next one recorded gets 5. With the last saved
    // event raised to 99, a successful post ending at 5 does not cover the file, so it must not be
    // removed.
    last.insert("sequence", 99);
    events.replace(events.size() - 1, last);
    report.insert("events", events);
    ASSERT_TRUE(saved.save(QJsonDocument(report).toJson(QJsonDocument::Compact)));
    reporter->record(named(Name::server_ready));
    settle();
    EXPECT_TRUE(saved.read());
}

TEST_F(VoiceDiagnosticReporterTest, AReportOverTheLimitIsNotSaved)
{
    auto reporter = make();
    client.uploadFailures.push_back(std::make_exception_ptr(APIError::httpError(400, "bad")));
    VoiceDiagnosticEvent big = named(Name::transport_changed);
    // Twelve events of 2000 characters come to 24,000 for this field alone, which puts the report
    // over the limit. The failed post would otherwise have saved it, and no shortened version is
    // written either.
    big.network_path = QString(2000, u'x');
    for (int i = 0; i < 12; ++i)
        reporter->record(big);
    reporter->enableUpload();
    settle();
    EXPECT_FALSE(saved.read());
}

TEST(PendingVoiceDiagnostics, RemovesOnlyTheReportItRead)
{
    QTemporaryDir dir;
    const PendingVoiceDiagnostics saved(dir.path() + QStringLiteral("/pending.json"));
    ASSERT_TRUE(saved.save("first"));
    // The caller passes the content it read, and the file goes only if it still holds exactly
    // that. A report saved in the meantime thus survives the removal of an older one.
    saved.remove("other");
    EXPECT_EQ(saved.read(), QByteArray("first"));
    saved.remove("first");
    EXPECT_EQ(saved.read(), std::nullopt);
}

// A save killed before its rename leaves a temporary file with the report in it: the next read of
// the report removes it, and nothing else beside it.
TEST(PendingVoiceDiagnostics, AReadRemovesWhatAKilledSaveLeft)
{
    QTemporaryDir dir;
    const PendingVoiceDiagnostics saved(dir.path() + QStringLiteral("/pending.json"));
    ASSERT_TRUE(saved.save("kept"));
    const QString left = leaveInterruptedWrite(saved.path());
    // A leftover of another file in the same folder shows that the clean-up goes by the report's
    // own file name and does not sweep the folder.
    const QString neighbour = leaveInterruptedWrite(dir.path() + QStringLiteral("/other.json"));
    EXPECT_EQ(saved.read(), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(neighbour));
}

} // namespace
} // namespace tessary::test
