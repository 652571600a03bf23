#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "Tessary/api/CallHistoryAPI.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/api/RawHttpServer.h"

#include <QJsonArray>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace tessary::test {
namespace {

class CallHistoryAPIStandIn : public APIClientFixture {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first: `client` and `server`, used on the next lines, come
        // from it.
        APIClientFixture::SetUp();
        history = std::make_unique<CallHistoryAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        // The modules file their data under a user id, while the API sends a token, so the id
        // behind the token is looked up once here.
        owner = *server->accounts().userForToken(token);
    }
    standin::PhoneCallModule& module() { return server->module<standin::PhoneCallModule>(); }

    // Held by pointer because it needs `*client`, which does not exist yet when the fixture object
    // is constructed.
    std::unique_ptr<CallHistoryAPI> history;
    QString token;
    QUuid owner;
};

TEST_F(CallHistoryAPIStandIn, PhoneCallsArePagedByOffsetAndSearchedByTheServer)
{
    // Sixty calls are ten more than one page of 50. The minute is `i` padded to two digits, so c7
    // is at 10:07 and c59, the newest, at 10:59. Call 7 alone has a number written with a space
    // and brackets, which the search below relies on.
    for (int i = 0; i < 60; ++i)
        module().addCall(
            owner, QJsonObject{{"call_id", QStringLiteral("c%1").arg(i)},
                               {"status", "completed"},
                               {"to_number", i == 7 ? "+1 (555) 0007" : "+15550000"},
                               {"created_at", QStringLiteral("2026-01-01T10:%1:00Z").arg(i, 2, 10, QChar(u'0'))}});
    const SavedPhoneCallPage first = runTask(history->phoneCalls(token, QString(), 0));
    EXPECT_EQ(first.calls.size(), 50u);
    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.calls[0].callID, "c59"); // newest first
    standin::RecordedRequest sent = lastRequest();
    EXPECT_EQ(sent.target, "/phone-calls?query=&offset=0&limit=50");
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + token.toUtf8());

    // The offset counts calls, not pages: 50 are already read, the remaining 10 come back, and 50
    // + 10 = 60 leaves nothing more.
    const SavedPhoneCallPage second = runTask(history->phoneCalls(token, QString(), 50));
    EXPECT_EQ(second.calls.size(), 10u);
    EXPECT_FALSE(second.hasMore);

    // A plus sign is sent escaped, never as a space.
    const SavedPhoneCallPage found = runTask(history->phoneCalls(token, QStringLiteral("+1 (555"), 0));
    // The text matches c7 alone, since the other numbers have no space or bracket. The assert
    // stops the test before an empty page is indexed.
    ASSERT_EQ(found.calls.size(), 1u);
    EXPECT_EQ(found.calls[0].callID, "c7");
    EXPECT_EQ(lastRequest().target, "/phone-calls?query=%2B1%20(555&offset=0&limit=50");

    EXPECT_EQ(failureOf(history->phoneCalls(QStringLiteral("gone"), QString(), 0)), APIError::unauthorized());
}

TEST_F(CallHistoryAPIStandIn, VoiceConversationsArePagedByCursorAndReadInFull)
{
    // Two per page with three conversations forces a second page, so a cursor has to be handed out
    // and used.
    module().voicePageSize = 2;
    // All three share the same start time, so the expectation that "talk 2" leads rests on the
    // order of adding, latest first. The 150 seconds agree with 10:00:00 to 10:02:30.
    for (int i = 0; i < 3; ++i)
        module().addVoiceConversation(
            owner, QJsonObject{{"id", QStringLiteral("v%1").arg(i)},
                               {"started_at", "2026-01-01T10:00:00Z"},
                               {"ended_at", "2026-01-01T10:02:30Z"},
                               {"preview", QStringLiteral("talk %1").arg(i)},
                               {"duration_seconds", 150},
                               {"transcript", QJsonArray{QJsonObject{{"speaker", "user"}, {"text", "Hi"}}}}});
    const NativeVoiceSummaryPage first = runTask(history->voiceSummaries(token, std::nullopt));
    // Without a cursor the parameter is left out altogether rather than sent empty.
    EXPECT_EQ(lastRequest().target, "/api/v1/conversations/voice?summaries=true");
    ASSERT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(first.calls[0].preview, QStringLiteral("talk 2"));
    // An assert, because the cursor is dereferenced below; the last page is recognised by having
    // none.
    ASSERT_TRUE(first.next_cursor);
    const NativeVoiceSummaryPage second = runTask(history->voiceSummaries(token, first.next_cursor));
    EXPECT_EQ(lastRequest().target, "/api/v1/conversations/voice?summaries=true&cursor=" + first.next_cursor->toUtf8());
    EXPECT_EQ(second.calls.size(), 1u);
    EXPECT_FALSE(second.next_cursor);

    const NativeVoiceDetail detail = runTask(history->voiceDetail(QStringLiteral("v1"), token));
    EXPECT_EQ(detail.transcript.size(), 1u);
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer " + token.toUtf8());
    // Another account's conversation is not found.
    const QString other = server->accounts().signIn(QStringLiteral("+15550199"));
    // The owner has just read this same id, so the 404 comes from the account and not from a wrong
    // id.
    const auto missing = failureOf(history->voiceDetail(QStringLiteral("v1"), other));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->statusCode(), 404);
}

TEST_F(CallHistoryAPIStandIn, AConversationIdStaysOneSegmentOfTheOneEndpoint)
{
    // A slash or question mark left bare would start a new segment or the query, so "/" becomes
    // %2F and "?" becomes %3F. The second check shows that "-", ".", "_" and "~" pass unchanged.
    EXPECT_EQ(CallHistoryAPI::voiceDetailPath(QStringLiteral("a b/c?d")),
              QStringLiteral("/api/v1/conversations/voice/a%20b%2Fc%3Fd"));
    EXPECT_EQ(CallHistoryAPI::voiceDetailPath(QStringLiteral("v-1.2_~")),
              QStringLiteral("/api/v1/conversations/voice/v-1.2_~"));
    // Cleared so that the empty list below speaks for these three attempts alone.
    server->clearRequests();
    // Escaping cannot help with these ids: an empty one leaves no segment, and "." and ".." keep
    // their meaning as path steps. They are therefore refused before anything is sent.
    for (const char* id : {"", ".", ".."})
        EXPECT_EQ(failureOf(history->voiceDetail(QString::fromLatin1(id), token)), APIError::invalidURL()) << id;
    EXPECT_TRUE(server->requests().isEmpty());
    // The outcome does not matter here, only the target that went out.
    failureOf(history->voiceDetail(QStringLiteral("a/b"), token));
    EXPECT_EQ(lastRequest().target, "/api/v1/conversations/voice/a%2Fb");
}

TEST_F(CallHistoryAPIStandIn, ContactIdentitiesGoInBatchesOfAHundredWithoutRepeats)
{
    module().addContact(owner, QStringLiteral("+15550042"), QStringLiteral("Ada Lovelace"));
    server->clearRequests();
    // An empty list is answered locally with an empty result and costs no request.
    EXPECT_TRUE(runTask(history->contactIdentities({}, token)).empty());
    EXPECT_TRUE(server->requests().isEmpty());

    std::vector<NativeContactIdentityQuery> queries;
    // Four padded digits give 250 different numbers, +15550000 to +15550249. Number 42 is the
    // contact added above.
    for (int i = 0; i < 250; ++i)
        queries.push_back({ContactIdentityKind::phone, QStringLiteral("+1555%1").arg(i, 4, 10, QChar(u'0'))});
    // 252 queries go in. This one equals query 42 in kind and value and is dropped; the next has
    // the same text but another kind and stays. That leaves 251, sent as 100 + 100 + 51.
    queries.push_back({ContactIdentityKind::phone, QStringLiteral("+15550042")}); // a repeat
    queries.push_back({ContactIdentityKind::email, QStringLiteral("+15550042")}); // another kind
    const auto results = runTask(history->contactIdentities(queries, token));
    const auto sent = server->requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(json::parse(sent[0].body)["identities"].toArray().size(), 100);
    EXPECT_EQ(json::parse(sent[1].body)["identities"].toArray().size(), 100);
    EXPECT_EQ(json::parse(sent[2].body)["identities"].toArray().size(), 51);
    ASSERT_EQ(results.size(), 251u);
    // Results keep the order in which queries first appeared, so index 42 is the contact and index
    // 250, after the 250 phones, is the email entry. A query without a match still has a result,
    // just without a name.
    EXPECT_EQ(results[42].matchedName(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(results[250].kind, ContactIdentityKind::email);
    EXPECT_FALSE(results[250].matchedName());

    // Cancelled before a batch: nothing more is sent.
    server->clearRequests();
    const CancellationToken cancel;
    cancel.cancel();
    // The call reports a failure instead of an empty list, so a caller can tell a cancelled
    // look-up from one that found nothing.
    EXPECT_TRUE(failureOf(history->contactIdentities(queries, token, cancel)));
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST(CallHistoryAPIRaw, AFailedBatchFailsTheWholeLookUp)
{
    RawHttpServer raw;
    APIClient transport(raw.url());
    CallHistoryAPI history(transport);
    // The 250 distinct queries below need three batches, so three answers are queued and the
    // second one fails. The third is there so that a batch sent after the failure would be
    // answered and counted.
    raw.answers.push_back(RawHttpServer::whole(200, R"({"identities":[]})"));
    raw.answers.push_back(RawHttpServer::whole(500, "down"));
    raw.answers.push_back(RawHttpServer::whole(200, R"({"identities":[]})"));
    std::vector<NativeContactIdentityQuery> queries;
    for (int i = 0; i < 250; ++i)
        queries.push_back({ContactIdentityKind::phone, QString::number(i)});
    EXPECT_TRUE(failureOf(history.contactIdentities(queries, QStringLiteral("tok"))));
    // Two requests: batches go one after another, and the failure of the second keeps the third
    // from being sent. The first batch's results are not returned on their own.
    EXPECT_EQ(raw.received.size(), 2u);
}

TEST(CallHistoryAPIRaw, SharedFilesComeWithTheSessionOnlyFromTheAPI)
{
    RawHttpServer api;
    RawHttpServer elsewhere;
    APIClient transport(api.url());
    // The jar really holds a cookie for the other server, so the missing Cookie header checked
    // below shows that the request leaves it out, not that there was none to send.
    transport.session().cookieJar()->setCookiesFromUrl({QNetworkCookie("tessary_web_session", "secret")},
                                                       elsewhere.url());
    CallHistoryAPI history(transport);
    const auto fileAt = [](const QUrl& base, const QString& path, const QString& name) {
        ConversationFile file;
        file.url = base.toString() + path;
        file.filename = name;
        return file;
    };

    api.answers.push_back(RawHttpServer::whole(200, "api bytes"));
    EXPECT_EQ(runTask(history.sharedFile(fileAt(api.url(), "/api/v1/conversations/uploads/a.pdf", "a.pdf"), "tok")),
              "api bytes");
    EXPECT_EQ(api.received[0].header("Authorization"), "Bearer tok");

    elsewhere.answers.push_back(RawHttpServer::whole(200, "picture"));
    EXPECT_EQ(runTask(history.sharedFile(fileAt(elsewhere.url(), "/p.png", "p.png"), "tok")), "picture");
    EXPECT_FALSE(elsewhere.received[0].hasHeader("Authorization"));
    EXPECT_FALSE(elsewhere.received[0].hasHeader("Cookie"));

    // Elsewhere, only pictures, only a success, never a redirect.
    elsewhere.answers.push_back(
        RawHttpServer::whole(302, {}, {"Location: " + api.url().toString().toUtf8() + "/x.png"}));
    // The redirect points back at the API server. Its count staying at 1 shows that the address
    // was not followed, while the request for moved.png itself raises the other server's count to
    // 2.
    EXPECT_TRUE(failureOf(history.sharedFile(fileAt(elsewhere.url(), "/moved.png", "moved.png"), "tok")));
    EXPECT_EQ(elsewhere.received.size(), 2u);
    EXPECT_EQ(api.received.size(), 1u);
    // A document on another origin is refused before sending, which is why the count at the end is
    // still 2.
    EXPECT_EQ(failureOf(history.sharedFile(fileAt(elsewhere.url(), "/doc.pdf", "doc.pdf"), "tok")),
              APIError::invalidURL());
    // The name ends like a picture, so the refusal has to come from the address, which is not a
    // web one.
    ConversationFile unsafe;
    unsafe.url = QStringLiteral("file:///etc/passwd");
    unsafe.filename = QStringLiteral("passwd.png");
    EXPECT_EQ(failureOf(history.sharedFile(unsafe, "tok")), APIError::invalidURL());
    EXPECT_EQ(elsewhere.received.size(), 2u);
}

} // namespace
} // namespace tessary::test
