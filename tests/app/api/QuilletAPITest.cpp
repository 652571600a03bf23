#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/QuilletModule.h"
#include "Tessary/api/QuilletAPI.h"
#include "tests/app/api/APIClientFixture.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using standin::QuilletModule;
using standin::Scripted;

// Signs in a fresh account and records the tokens passed to the client's two session handlers, so
// a test can count how often each one ran.
class QuilletAPITest : public APIClientFixture {
protected:
    void SetUp() override
    {
        // Has to come first: the lines below use the server and the client.
        APIClientFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550177"));
        // The co_return makes the lambda a coroutine, as its Task return type requires, though it
        // awaits nothing.
        client->setAccessDeniedHandler([this](QString t) -> QCoro::Task<> {
            denied.push_back(t);
            co_return;
        });
        client->setUserSessionInvalidationHandler([this](QString t) -> QCoro::Task<> {
            invalidated.push_back(t);
            co_return;
        });
        // The API borrows the client by raw pointer. As a member of the derived class it is
        // destroyed before the base fixture's members.
        api = std::make_unique<QuilletAPI>(baseUrl, nullptr, client.get());
    }

    // Runs a call that must fail and gives its problem. Other exception types pass through and
    // fail the test. If nothing is thrown, the failure is recorded and noSpeech is returned, a
    // value no test here expects.
    QuilletAPIProblem problemOf(QCoro::Task<QuilletTranscription>&& task)
    {
        try {
            runTask(std::move(task));
        } catch (const QuilletProblem& problem) {
            return problem.problem();
        }
        ADD_FAILURE() << "no problem";
        return QuilletAPIProblem::noSpeech;
    }

    QString token;
    std::unique_ptr<QuilletAPI> api;
    std::vector<QString> denied;
    std::vector<QString> invalidated;
    // GoogleTest builds a new fixture for each test, so each one works with its own id.
    const QUuid dictation = QUuid::createUuid();
};

TEST_F(QuilletAPITest, AnUploadStartsAJobThatPollsToItsTranscript)
{
    const QByteArray audio(5000, 'a');
    const auto style = DictationStyle(QStringLiteral("c1"), QStringLiteral("Mine"), QStringLiteral("Be brief"));
    const QuilletTranscription started = runTask(api->upload(dictation, audio, token, style));
    EXPECT_EQ(started.id, dictation);
    EXPECT_EQ(started.status, u"processing");

    // Taken before the poll below, which becomes the last request in its turn.
    const auto request = lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data; boundary=Roraded-"));
    const auto job = server->module<QuilletModule>().job(dictation);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->audioBytes, 5000);
    // A style with its own instructions goes out as "custom" along with those instructions.
    EXPECT_EQ(job->style, u"custom");
    EXPECT_EQ(job->styleInstructions, u"Be brief");

    const QuilletTranscription done = runTask(api->transcription(dictation, token));
    EXPECT_EQ(done.status, u"completed");
    // The text repeats the byte count, which ties this transcript to the 5000 bytes uploaded
    // above.
    EXPECT_EQ(done.text, QStringLiteral("Heard 5000 bytes of audio."));
    EXPECT_TRUE(lastRequest().target.endsWith(dictation.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
}

// Each row scripts one answer and lists the problem it must become, with the number of calls
// expected to the access-denied and session-invalidation handlers. A bare 401 or 403 calls
// neither; the extra header decides.
TEST_F(QuilletAPITest, StatusesBecomeTheirProblems)
{
    struct Case {
        int status;
        standin::HeaderList headers;
        QuilletAPIProblem problem;
        size_t denials;
        size_t invalidations;
    };
    // The two waitlist rows show how the header is matched: its name in any case, its value
    // exactly. "Waitlisted" therefore reports no denial, while "waitlisted" under a lower-case
    // name reports one.
    const std::vector<Case> cases{
        {401, {}, QuilletAPIProblem::signedOut, 0, 0},
        {401, {{"X-Tessary-Session-Invalid", "true"}}, QuilletAPIProblem::signedOut, 0, 1},
        {403, {}, QuilletAPIProblem::access, 0, 0},
        {403, {{"X-Tessary-Access", "Waitlisted"}}, QuilletAPIProblem::access, 0, 0},
        {403, {{"x-tessary-access", "waitlisted"}}, QuilletAPIProblem::access, 1, 0},
        {429, {}, QuilletAPIProblem::rateLimited, 0, 0},
        {404, {}, QuilletAPIProblem::unavailable, 0, 0},
        {500, {}, QuilletAPIProblem::unavailable, 0, 0},
        {302, {{"Location", "https://elsewhere.invalid/"}}, QuilletAPIProblem::unavailable, 0, 0},
    };
    // The client puts the id in the path in upper case, so the script must be registered under
    // that form.
    const QString path =
        QStringLiteral("/api/v1/quillet/dictations/") + dictation.toString(QUuid::WithoutBraces).toUpper();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Emptied for each row, so the sizes below count this answer alone.
        denied.clear();
        invalidated.clear();
        server->script("GET", path, Scripted{.status = c.status, .body = "{}", .headers = c.headers});
        EXPECT_EQ(problemOf(api->transcription(dictation, token)), c.problem);
        EXPECT_EQ(denied.size(), c.denials);
        EXPECT_EQ(invalidated.size(), c.invalidations);
    }
}

TEST_F(QuilletAPITest, TransportFailuresAndCancellationAreToldApart)
{
    const QString path =
        QStringLiteral("/api/v1/quillet/dictations/") + dictation.toString(QUuid::WithoutBraces).toUpper();
    server->script("GET", path, Scripted{.status = 200, .body = "not json"});
    // A 200 that doesn't parse surfaces as APIError and not as a QuilletProblem, so problemOf
    // can't be used here.
    EXPECT_THROW(runTask(api->transcription(dictation, token)), APIError);

    server->script("GET", path, Scripted{.delayMs = 2000});
    CancellationToken cancel;
    // The lambda holds a copy of the token, and cancelling that copy reaches the call. It fires
    // after 50 ms, well inside the 2000 ms the answer is held back.
    QTimer::singleShot(50, [cancel] { cancel.cancel(); });
    EXPECT_THROW(runTask(api->transcription(dictation, token, cancel)), QuilletCancelled);

    // Every try is cut: the client tries an idempotent request again by itself.
    server->script("GET", path, Scripted{.drop = true, .times = -1});
    EXPECT_EQ(problemOf(api->transcription(dictation, token)), QuilletAPIProblem::connection);
}

TEST_F(QuilletAPITest, AnOversizedRecordingIsNeverSent)
{
    // Clears what setup may have sent, so the empty list below speaks for the upload alone.
    server->clearRequests();
    // The limit is worked out for a given id and style, so both must match those of the uploads
    // below.
    const qsizetype fits = QuilletUploadForm::maxAudioBytes(dictation, std::nullopt);
    EXPECT_EQ(problemOf(api->upload(dictation, QByteArray(fits + 1, 'a'), token, std::nullopt)),
              QuilletAPIProblem::unavailable);
    EXPECT_TRUE(server->requests().isEmpty());
    // Exactly at the limit the body is sent and the service takes it.
    EXPECT_EQ(runTask(api->upload(dictation, QByteArray(fits, 'a'), token, std::nullopt)).status, u"processing");
}

// A built-in style is named by its own tag, one with its own instructions by "custom".
TEST_F(QuilletAPITest, PreviewsFollowTheStyleRule)
{
    EXPECT_EQ(runTask(api->preview(QStringLiteral("hello"), DictationStyle::casual(), token)), u"[casual] hello");
    EXPECT_EQ(
        runTask(api->preview(QStringLiteral("hello"),
                             DictationStyle(QStringLiteral("c"), QStringLiteral("N"), QStringLiteral("I")), token)),
        u"[custom] hello");
}

TEST(QuilletStandInTest, MultipartFormsAreReadStrictly)
{
    const QByteArray boundary = "Roraded-X";
    // The audio ends in the characters that also open a delimiter line, so a parser that stops at
    // "\r\n--" without matching the boundary would cut it short.
    const QByteArray body =
        QuilletUploadForm::body(boundary, QUuid::createUuid(), DictationStyle::casual(), "AUDIO\r\n--");
    const auto parts = QuilletModule::parseMultipart("multipart/form-data; boundary=" + boundary, body);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 4u);
    EXPECT_EQ(parts->back().data, "AUDIO\r\n--");
    EXPECT_EQ(parts->back().filename, QByteArray("recording.m4a"));
    // With its last 4 bytes gone the form has no proper end, and the parser gives nothing instead
    // of the parts it had already read.
    EXPECT_FALSE(QuilletModule::parseMultipart("multipart/form-data; boundary=" + boundary, body.chopped(4)));
    EXPECT_FALSE(QuilletModule::parseMultipart("application/json", body));
}

} // namespace
} // namespace tessary::test
