/*
 * Plays a call recording through the Qt media backend from a local TLS server whose certificate is
 * made for the test. The fixture publishes a generated tone for a completed call and decodes that
 * call's details, which the tests pass to ConversationCallPlayback. One test gives the player the
 * matching client TLS settings and follows playback to its end; the other leaves them out and
 * expects a failure.
 */
#include "StandInBackend/modules/PhoneCallModule.h"
#include "Tessary/features/calls/QtCallRecordingMedia.h"
#include "TessaryCore/calls/ConversationCallPlayback.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/support/TestCertificate.h"

namespace tessary::test {
namespace {

template <typename Condition>
bool waitFor(Condition condition)
{
    return processEventsUntil(condition);
}

class CallRecordingPlayer : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        certificate = TestCertificate::make();
        ASSERT_TRUE(certificate) << "openssl could not make a certificate";
        recordings = module().serveRecordings(certificate->server());
        ASSERT_FALSE(recordings.isEmpty());
        // The call states a length of 1 second while the tone below lasts 1200 ms, so duration()
        // reveals which source it uses.
        module().addCall(QUuid::createUuid(), QJsonObject{{"call_id", "call_1"},
                                                          {"status", "completed"},
                                                          {"completed_at", "2026-01-01T10:00:00Z"},
                                                          {"duration_seconds", 1}});
        module().setRecordingAudio(QStringLiteral("call_1"), standin::PhoneCallModule::toneWAV(1200));
        call = json::decode<PhoneCallDetail>(QJsonValue(*module().call(QStringLiteral("call_1"))));
    }
    standin::PhoneCallModule& module() { return server->module<standin::PhoneCallModule>(); }

    std::optional<TestCertificate> certificate;
    QUrl recordings;
    PhoneCallDetail call;
};

TEST_F(CallRecordingPlayer, PlaysAGeneratedRecordingOverTLSToItsEnd)
{
    ASSERT_TRUE(call.audioURL());
    EXPECT_EQ(call.audioURL()->scheme(), "https");
    QtCallRecordingMedia::Options options;
    // Without these settings the player cannot verify the server's certificate.
    options.tls = certificate->client();
    ConversationCallPlayback playback(QtCallRecordingMedia::factory(options));

    playback.prepare(call, QStringLiteral("tok"));
    EXPECT_TRUE(playback.loading());
    ASSERT_TRUE(waitFor([&] { return !playback.loading(); }));
    ASSERT_FALSE(playback.failed());
    EXPECT_EQ(playback.duration(), 1); // the call's own length until the recording reports its own

    playback.play();
    ASSERT_TRUE(waitFor([&] { return playback.playing(); }));
    ASSERT_TRUE(waitFor([&] { return playback.position() > 0; }));
    // The recording's own length has replaced the call's: 1200 ms is 1.2 s, and the tolerance of
    // 0.05 rules out the earlier 1.
    EXPECT_NEAR(playback.duration(), 1.2, 0.05);
    // The end pauses it at the end.
    ASSERT_TRUE(waitFor([&] { return !playback.playing(); }));
    EXPECT_NEAR(playback.position(), playback.duration(), 0.2);

    // Played again from the start.
    playback.play();
    ASSERT_TRUE(waitFor([&] { return playback.playing(); }));
    // Less than half of 1.2 s: a player that resumed at the end would be close to the full length.
    EXPECT_LT(playback.position(), 0.6);
    playback.stop(true);

    // Both rounds of playback come from a single download.
    ASSERT_EQ(module().recordingRequests().size(), 1);
    const standin::RecordedRequest& fetched = module().recordingRequests().first();
    EXPECT_EQ(fetched.target, "/recordings/call_1.wav");
    // The token given to prepare() must not travel to the recording's address, neither as a cookie
    // nor as an authorization header.
    EXPECT_TRUE(fetched.header("Cookie").isEmpty());
    EXPECT_TRUE(fetched.header("Authorization").isEmpty());
}

TEST_F(CallRecordingPlayer, AServerThatIsNotTrustedGivesAFailedRecording)
{
    // The system's trust does not know the test's certificate: verification fails, as it should.
    ConversationCallPlayback playback(QtCallRecordingMedia::factory());
    playback.prepare(call, QStringLiteral("tok"));
    // A failed connection has to end loading as well, or the player would wait forever.
    ASSERT_TRUE(waitFor([&] { return !playback.loading(); }));
    EXPECT_TRUE(playback.failed());
    // The TLS handshake fails before any HTTP request is sent, so the server has recorded none.
    EXPECT_TRUE(module().recordingRequests().isEmpty());
}

} // namespace
} // namespace tessary::test
