#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/QuilletModule.h"
#include "Tessary/api/DictationAPI.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/app/api/APIClientFixture.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using standin::QuilletModule;
using standin::Scripted;

class DictationAPITest : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550188"));
        api = std::make_unique<DictationAPI>(*client);
    }
    QuilletModule& jobs() { return server->module<QuilletModule>(); }

    QString token;
    std::unique_ptr<DictationAPI> api;
    // GoogleTest builds a new fixture object for each test, so every test has its own take id and
    // keeps it across its uploads and reads.
    const QUuid take = QUuid::createUuid();
};

TEST_F(DictationAPITest, UploadsTheTakeAsATwoPartFormAndReadsItBackByItsId)
{
    // The length is given because the data starts with a zero byte, which would otherwise end it
    // at once. The 24 bytes are the 23 written ones plus the literal's closing zero. The line
    // break and dashes imitate the start of a boundary, to show that audio passes through
    // unchanged.
    const QByteArray audio("\x00\x01m4a\r\n--not a boundary", 24);
    const DictationResult started = runTask(api->upload(token, take, audio));
    EXPECT_EQ(started.status, u"processing");

    const auto upload = lastRequest();
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.target, "/api/v1/conversations/dictations");
    EXPECT_EQ(upload.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_TRUE(upload.header("Accept").isEmpty());
    const QByteArray type = upload.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=Dictation-"));
    // The boundary is new for each upload, so it is taken from the header. "Dictation-" is ten
    // characters long, and what follows must parse as a UUID.
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    EXPECT_TRUE(parseUuid(QString::fromLatin1(boundary.mid(10))));
    const QByteArray id = uuidUpper(take).toLatin1();
    // Comparing the whole body fixes the order of the parts, every line break and the closing
    // dashes. The id is in upper case here and in the path of the later read.
    EXPECT_EQ(upload.body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"dictation_id\"\r\n\r\n" + id
                               + "\r\n--" + boundary
                               + "\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"recording.m4a\"\r\n"
                                 "Content-Type: audio/mp4\r\n\r\n"
                               + audio + "\r\n--" + boundary + "--\r\n");
    const auto job = jobs().composerJob(take);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->audioBytes, audio.size());

    // A second upload of the same take: a new boundary, the same id.
    runTask(api->upload(token, take, audio));
    const QByteArray second = lastRequest().header("Content-Type");
    EXPECT_NE(second, type);
    // The second upload is counted on the same job, so repeating an upload does not create another
    // one.
    EXPECT_EQ(jobs().composerJob(take)->uploads, 2);

    const DictationResult done = runTask(api->transcription(token, take));
    EXPECT_EQ(done.status, u"completed");
    EXPECT_EQ(done.text, QStringLiteral("Heard 24 bytes of audio."));
    const auto read = lastRequest();
    EXPECT_EQ(read.target, "/api/v1/conversations/dictations/" + id);
    EXPECT_EQ(read.header("Accept"), "application/json");
    EXPECT_EQ(read.header("Authorization"), "Bearer " + token.toUtf8());
}

TEST_F(DictationAPITest, AudioPastTwentyMebibytesIsRefusedBeforeSending)
{
    // The limit is inclusive: exactly maxAudioBytes is accepted, and the one extra byte added
    // below is refused.
    const QByteArray full(DictationClient::maxAudioBytes, 'a');
    EXPECT_EQ(runTask(api->upload(token, take, full)).status, u"processing");
    EXPECT_EQ(jobs().composerJob(take)->audioBytes, DictationClient::maxAudioBytes);

    const int before = jobs().composerUploads();
    server->clearRequests();
    try {
        runTask(api->upload(token, take, full + 'a'));
        // Reached only if nothing was thrown. The refusal has its own type, DictationFailure, so
        // an APIError here would not be caught and would fail the test.
        ADD_FAILURE() << "uploaded";
    } catch (const DictationFailure& failure) {
        EXPECT_EQ(failure.failure(), DictationFailure::Case::tooLarge);
    }
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_EQ(jobs().composerUploads(), before);
}

TEST_F(DictationAPITest, FailuresReachTheCallerAsTheClientsErrors)
{
    // An unknown job is a plain 404, which the transcription task reads as "upload it".
    const APIError unknown = failure(api->transcription(token, take));
    EXPECT_EQ(unknown.kind(), APIError::Kind::httpError);
    EXPECT_EQ(unknown.statusCode(), 404);

    const QString path = QStringLiteral("/api/v1/conversations/dictations/") + uuidUpper(take);
    // The first body lacks the id and the second lacks the status. Each alone is a decoding error,
    // even with HTTP status 200.
    server->script("GET", path, Scripted{.status = 200, .body = R"({"status":"completed"})"});
    EXPECT_EQ(failure(api->transcription(token, take)).kind(), APIError::Kind::decodingError);
    server->script("GET", path, Scripted{.status = 200, .body = R"({"id":"x"})"});
    EXPECT_EQ(failure(api->transcription(token, take)).kind(), APIError::Kind::decodingError);
    // An id and a status are enough; the text, the error and the retry delay stay empty when the
    // server leaves them out.
    server->script("GET", path, Scripted{.status = 200, .body = R"({"id":"x","status":"processing"})"});
    const DictationResult bare = runTask(api->transcription(token, take));
    EXPECT_FALSE(bare.text || bare.error || bare.retry_after_seconds);

    // A token the server does not know has its own error kind, distinct from the httpError that
    // stands for a missing job.
    EXPECT_EQ(failure(api->transcription(QStringLiteral("not-a-session"), take)).kind(), APIError::Kind::unauthorized);
    EXPECT_EQ(failure(api->upload(QStringLiteral("not-a-session"), take, "a")).kind(), APIError::Kind::unauthorized);
}

} // namespace
} // namespace tessary::test
