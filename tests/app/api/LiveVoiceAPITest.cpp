#include "StandInBackend/modules/AccountModule.h"
#include "Tessary/api/LiveVoiceAPI.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/app/api/APIClientFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tessary::test {
namespace {

using standin::Scripted;

const QUuid callID = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
// QUuid prints itself in lower case, so finding this form in a path or body proves that the client
// converts the id.
const QString upper = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

class LiveVoiceAPITest : public APIClientFixture {
protected:
    void SetUp() override
    {
        // The base class has to run first, because the lines below use its client and server.
        APIClientFixture::SetUp();
        voice = std::make_unique<LiveVoiceAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        // Counts instead of signing out, so a test can tell whether a 401 was passed on to the
        // session handling.
        client->setUserSessionInvalidationHandler([this](QString) -> QCoro::Task<> {
            ++invalidations;
            co_return;
        });
    }

    std::unique_ptr<LiveVoiceAPI> voice;
    QString token;
    int invalidations = 0;
};

TEST_F(LiveVoiceAPITest, TheSessionOfferCarriesItsFourKeysAndDecodesTheAnswer)
{
    const QString path = QStringLiteral("/api/v1/conversations/voice/session");
    // The extra key "x" must be ignored when the answer is decoded.
    server->script(
        "POST", path,
        Scripted{.status = 200, .body = R"({"id":"5a0e3f4c-3b61-4b0a-9c5e-7d2b1f0a9e11","sdp":"v=0","x":1})"});
    const LiveVoiceAnswer answer = runTask(voice->createSession(callID, "voice-1", "v=0 offer", token));
    EXPECT_EQ(uuidLower(answer.id), "5a0e3f4c-3b61-4b0a-9c5e-7d2b1f0a9e11");
    EXPECT_EQ(answer.sdp, "v=0");

    const auto sent = lastRequest();
    EXPECT_EQ(sent.target, path.toUtf8());
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    // QJsonObject returns its keys sorted, so this checks the exact set of keys, not their order
    // in the sent text.
    EXPECT_EQ(body.keys(), (QStringList{"id", "sdp", "session_id", "timezone"}));
    EXPECT_EQ(body.value("id").toString(), upper);
    EXPECT_FALSE(body.value("timezone").toString().isEmpty());

    // An answer with status 200 still fails if "sdp" is missing or, in the next case, if the id
    // can't be parsed as a UUID.
    server->script("POST", path, Scripted{.status = 200, .body = R"({"id":"5a0e3f4c-3b61-4b0a-9c5e-7d2b1f0a9e11"})"});
    EXPECT_EQ(failure(voice->createSession(callID, "voice-1", "v=0", token)).kind(), APIError::Kind::decodingError);
    server->script("POST", path, Scripted{.status = 200, .body = R"({"id":"not-a-uuid","sdp":"v=0"})"});
    EXPECT_EQ(failure(voice->createSession(callID, "voice-1", "v=0", token)).kind(), APIError::Kind::decodingError);
}

TEST_F(LiveVoiceAPITest, CloseAndDiagnosticsUseTheUpperCaseIdAndOnlyCloseSignsOut)
{
    const QString close = QStringLiteral("/api/v1/conversations/voice/") + upper + QStringLiteral("/close");
    const QString diagnostics = QStringLiteral("/api/v1/conversations/voice/") + upper + QStringLiteral("/diagnostics");

    server->script("POST", close, Scripted{.status = 204});
    runTask(voice->close(callID, token));
    // Closing has nothing to say, yet it sends an empty JSON object rather than an empty body.
    EXPECT_EQ(lastRequest().body, "{}");

    // The same 401 is scripted for both calls, so the difference in the invalidation count comes
    // from the client method and not from the answer.
    const Scripted expired{.status = 401,
                           .headers = {qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true"))}};
    server->script("POST", diagnostics, expired);
    const VoiceDiagnosticEvent event{
        VoiceDiagnosticEvent::Name::media_sample, 3, 10, VoiceDiagnosticEvent::Stage::live, {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(failure(voice->uploadDiagnostics(callID, {event}, token)).kind(), APIError::Kind::unauthorized);
    // The upload fails as unauthorized but leaves the session alone: losing a diagnostics batch
    // must not sign the user out.
    EXPECT_EQ(invalidations, 0);
    const QJsonObject batch = QJsonDocument::fromJson(lastRequest().body).object();
    ASSERT_EQ(batch.value("events").toArray().size(), 1);
    EXPECT_EQ(batch.value("events").toArray()[0].toObject().value("sequence").toInt(), 3);

    server->script("POST", close, expired);
    EXPECT_EQ(failure(voice->close(callID, token)).kind(), APIError::Kind::unauthorized);
    // Closing with the same answer does reach the handler, taking the count from 0 to 1.
    EXPECT_EQ(invalidations, 1);
}

TEST_F(LiveVoiceAPITest, TheEventStreamIsReadAndARefusalCarriesItsText)
{
    const QString path = QStringLiteral("/api/v1/conversations/voice/") + upper + QStringLiteral("/events");
    server->script("GET", path, Scripted{.status = 503});
    // The refusal comes out of events() itself, before there is a stream to read. The script sets
    // no body, yet the error has to carry a text for the user.
    const APIError refused = failure(voice->events(callID, token));
    EXPECT_EQ(refused.statusCode(), 503);
    EXPECT_EQ(refused.body(), "Unable to connect to your assistant.");

    // One body holds two events, the first ended by CRLF pairs and the second by bare line feeds;
    // both endings have to separate events.
    server->script("GET", path,
                   Scripted{.status = 200,
                            .body = "data: {\"type\":\"voice.shared\",\"voice_id\":\"x\",\"shared_items\":[]}\r\n\r\n"
                                    "data: {\"type\":\"voice.ended\",\"ended\":true}\n\n",
                            .headers = {qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream"))}});
    auto stream = runTask(voice->events(callID, token));
    EXPECT_EQ(lastRequest().header("Accept"), "text/event-stream");
    const auto first = runTask(stream->next());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->voiceID, "x");
    const auto second = runTask(stream->next());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->ended, true);
    // The normal end of the body gives nullopt, not an error, and that is how a reader knows to
    // stop.
    EXPECT_EQ(runTask(stream->next()), std::nullopt);
}

} // namespace
} // namespace tessary::test
