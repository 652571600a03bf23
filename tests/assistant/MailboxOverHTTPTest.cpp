#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AssistantEmailModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/AssistantEmailAPI.h"
#include "TessaryCore/mailbox/AssistantEmailFiles.h"
#include "tests/support/APIFailure.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/TestCertificate.h"

#include <QJsonDocument>

namespace tessary::test {
namespace {

// Makes the servers, the client and the account anew for each test, so mailbox state and recorded
// requests do not carry over.
class MailboxOverHTTP : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        certificate = TestCertificate::make();
        ASSERT_TRUE(certificate) << "openssl could not make a certificate";
        // Starts the file server and returns its address, which is empty on failure. The API
        // client below gets the client side of the same certificate so that it accepts this
        // server.
        files = module().serveFiles(certificate->server());
        ASSERT_FALSE(files.isEmpty());
        client = std::make_unique<APIClient>(baseUrl);
        api = std::make_unique<AssistantEmailAPI>(*client, certificate->client());
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        user = *server->accounts().userForToken(token);
    }
    standin::AssistantEmailModule& module() { return server->module<standin::AssistantEmailModule>(); }
    // Returns the newest recorded request whose target starts with the prefix. A short prefix also
    // matches longer paths: "/api/v1/email/threads" finds a single thread's request too, while a
    // trailing slash leaves the plain list out. With no match it returns an empty record, so the
    // comparison in the test fails.
    standin::RecordedRequest last(const QByteArray& prefix) const
    {
        // A copy of the list, so the iterators stay valid while it is searched.
        const auto all = server->requests();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->target.startsWith(prefix))
                return *it;
        return {};
    }

    std::optional<TestCertificate> certificate;
    // The file server's address, from which tests build links of their own.
    QUrl files;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<AssistantEmailAPI> api;
    QString token;
    QUuid user;
};

TEST_F(MailboxOverHTTP, TheMailboxIsActivatedWithAChosenUsernameDisabledAndItsInboxDeleted)
{
    // Follows one mailbox through its states: not_activated, connected, disconnected,
    // inbox_deleted, and connected again.
    ServiceConnection connection = runTask(api->mailboxConnection(token));
    EXPECT_EQ(connection.status, QStringLiteral("not_activated"));
    EXPECT_FALSE(connection.account || connection.proposed_address);
    EXPECT_FALSE(runTask(api->assistantUsername(token)).locked);

    // A name that is not acceptable is answered with 422. A name that is taken or can no longer be
    // changed gets 409 further down.
    EXPECT_EQ(failureOf(api->saveAssistantUsername(QStringLiteral("ad"), token))->statusCode(), 422);
    EXPECT_EQ(failureOf(api->saveAssistantUsername(QStringLiteral("admin"), token))->statusCode(), 422);
    // The name is sent as typed and the server decides on its form: the body carries "Nova.Two"
    // and the answer says "nova.two".
    const AssistantUsername saved = runTask(api->saveAssistantUsername(QStringLiteral("Nova.Two"), token));
    EXPECT_EQ(saved.username, QStringLiteral("nova.two"));
    EXPECT_EQ(last("/auth/assistant-username").method, "PATCH");
    EXPECT_EQ(QJsonDocument::fromJson(last("/auth/assistant-username").body).object().value(u"username").toString(),
              QStringLiteral("Nova.Two"));
    const QString address = QStringLiteral("nova.two@agentmail.example");
    // Saving the name is enough to have an address proposed. Before that the connection had none.
    EXPECT_EQ(runTask(api->mailboxConnection(token)).proposed_address, address);

    const QString other = server->accounts().signIn(QStringLiteral("+15550143"));
    // The name is taken as soon as it is saved, although the first account has not activated its
    // mailbox yet.
    EXPECT_EQ(failureOf(api->saveAssistantUsername(QStringLiteral("nova.two"), other))->statusCode(), 409);

    // Enabling needs the address that was proposed to this account. Another one is refused.
    EXPECT_EQ(failureOf(api->enableMailbox(QStringLiteral("someone@agentmail.example"), token))->statusCode(), 422);
    runTask(api->enableMailbox(address, token));
    EXPECT_EQ(QJsonDocument::fromJson(last("/api/v1/connections/agentmail/enable").body)
                  .object()
                  .value(u"address")
                  .toString(),
              address);
    connection = runTask(api->mailboxConnection(token));
    EXPECT_EQ(connection.status, QStringLiteral("connected"));
    EXPECT_EQ(connection.account, address);
    // Activation locks the name, so the attempt to change it on the next line is a conflict even
    // though the name itself is free.
    EXPECT_TRUE(runTask(api->assistantUsername(token)).locked);
    EXPECT_EQ(failureOf(api->saveAssistantUsername(QStringLiteral("another"), token))->statusCode(), 409);

    runTask(api->disableMailbox(token));
    // This prefix would also match the earlier enable request. The newest match is taken, and its
    // method shows that it is the disable call.
    EXPECT_EQ(last("/api/v1/connections/agentmail").method, "DELETE");
    EXPECT_EQ(runTask(api->mailboxConnection(token)).status, QStringLiteral("disconnected"));
    // Deleting the inbox is a separate step, possible after the mailbox was disabled, and it also
    // removes the account address.
    runTask(api->deleteMailboxInbox(address, token));
    connection = runTask(api->mailboxConnection(token));
    EXPECT_EQ(connection.status, QStringLiteral("inbox_deleted"));
    EXPECT_FALSE(connection.account);

    module().nextChangeFailsAfterApplying = true;
    EXPECT_EQ(failureOf(api->enableMailbox(address, token))->statusCode(), 500);
    EXPECT_EQ(runTask(api->mailboxConnection(token)).status, QStringLiteral("connected"));
}

TEST_F(MailboxOverHTTP, ThreadsArePagedAndEveryIdStaysOneSegment)
{
    EXPECT_EQ(failureOf(api->emailThreads(std::nullopt, token))->statusCode(), 409); // not active yet
    module().activate(user, QStringLiteral("nova"));
    AssistantEmailPage page = runTask(api->emailThreads(std::nullopt, token));
    // Without a page token the query is left out altogether, rather than sent with an empty value.
    EXPECT_EQ(last("/api/v1/email/threads").target, "/api/v1/email/threads");
    size_t total = page.threads.size();
    while (page.next_page_token) {
        page = runTask(api->emailThreads(page.next_page_token, token));
        total += page.threads.size();
    }
    EXPECT_EQ(total, size_t(standin::AssistantEmailModule::threadCount));
    EXPECT_TRUE(last("/api/v1/email/threads").target.startsWith("/api/v1/email/threads?page_token=t"));

    // The slash and question mark belong to the id. Unescaped they would split the path and start
    // a query, so they travel as %2F and %3F, and the server gets the whole id back.
    const AssistantEmailThread odd = runTask(api->emailThread(QStringLiteral("th/0003?odd"), token));
    EXPECT_EQ(odd.thread_id, QStringLiteral("th/0003?odd"));
    // A thread may have no subject, and that stays an absent value instead of an empty text.
    EXPECT_FALSE(odd.subject);
    EXPECT_EQ(last("/api/v1/email/threads/").target, "/api/v1/email/threads/th%2F0003%3Fodd");

    // Cleared so that the empty list after the loop proves that none of the nine calls below sent
    // anything.
    server->clearRequests();
    // Escaping does not help with these. An empty segment or a dot segment would make the path
    // point to another resource, so such ids are refused before sending, for threads and
    // attachments alike.
    for (const char* id : {"", ".", ".."}) {
        EXPECT_EQ(failureOf(api->emailThread(QString::fromLatin1(id), token)), APIError::invalidURL()) << id;
        EXPECT_EQ(failureOf(api->emailAttachmentThumbnail(QStringLiteral("th-0001"), QString::fromLatin1(id), token)),
                  APIError::invalidURL());
        EXPECT_EQ(failureOf(api->downloadEmailAttachment(QString::fromLatin1(id), QStringLiteral("a1"), token)),
                  APIError::invalidURL());
    }
    EXPECT_TRUE(server->requests().isEmpty());

    const AssistantEmailThread first = runTask(api->emailThread(QStringLiteral("th-0001"), token));
    std::vector<NativeContactIdentityQuery> queries;
    // Asks about the sender of each message in the thread by bare address, taken from a "from"
    // text that may also contain a name. The saved contact's name then wins over the one in the
    // message.
    for (const AssistantEmailMessage& m : *first.messages)
        queries.push_back({ContactIdentityKind::email, AssistantEmailPresentation::address(m.from)});
    const auto identities = runTask(api->contactIdentities(queries, token));
    EXPECT_EQ(AssistantEmailPresentation::identityLabel(first.messages->at(0).from, identities),
              QStringLiteral("Ana Lima (saved)"));
}

TEST_F(MailboxOverHTTP, FilesComeFromTheirLinkWithoutTheSessionCookiesOrRedirects)
{
    module().activate(user, QStringLiteral("nova"));
    // Two requests in one call: the API is asked with the session, and the file then comes from
    // the link in its answer.
    const QByteArray pdf =
        runTask(api->downloadEmailAttachment(QStringLiteral("th-0001"), QStringLiteral("a1"), token));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(last("/api/v1/email/threads/").target, "/api/v1/email/threads/th-0001/attachments/a1");
    // Guards last(), which must not be called on an empty list.
    ASSERT_FALSE(module().files().requests().isEmpty());
    const auto fetched = module().files().requests().last();
    EXPECT_EQ(fetched.target, "/files/0/a1");
    // The file server is a different host from the API's point of view, so the session token must
    // not reach it.
    EXPECT_TRUE(fetched.header("Authorization").isEmpty());

    // A file that sets a cookie never gets it back.
    runTask(api->downloadEmailAttachment(QStringLiteral("th-0001"), QStringLiteral("a7"), token));
    runTask(api->downloadEmailAttachment(QStringLiteral("th-0001"), QStringLiteral("a1"), token));
    EXPECT_TRUE(module().files().requests().last().header("Cookie").isEmpty());

    // One more request is the link itself. Following the redirect could add a second one or return
    // a file instead of an error.
    const qsizetype before = module().files().requests().size();
    EXPECT_EQ(failureOf(api->downloadEmailAttachment(QStringLiteral("th-0001"), QStringLiteral("a6"), token)),
              APIError::invalidURL());
    EXPECT_EQ(module().files().requests().size(), before + 1); // the redirect is not followed

    const std::optional<APIError> huge =
        failureOf(api->downloadEmailAttachment(QStringLiteral("th-0001"), QStringLiteral("a5"), token));
    ASSERT_TRUE(huge);
    // A file over the limit counts as a failed transfer, unlike a bad link, which is reported as
    // an invalid URL.
    EXPECT_EQ(huge->kind(), APIError::Kind::networkError);

    // Plain HTTP, a user name inside the link, and text that is no link. The first two carry the
    // file server's real port, so they are refused for their form and not for lack of a server.
    const QStringList refused{QStringLiteral("http://127.0.0.1:%1/files/0/a1").arg(files.port()),
                              QStringLiteral("https://user@127.0.0.1:%1/files/0/a1").arg(files.port()),
                              QStringLiteral("not a link")};
    for (const QString& link : refused) {
        module().downloadURLOverride = link;
        const qsizetype count = module().files().requests().size();
        EXPECT_EQ(failureOf(api->downloadEmailAttachment(QStringLiteral("th-0001"), QStringLiteral("a1"), token)),
                  APIError::invalidURL())
            << link.toStdString();
        // An unchanged count shows that the refused link led to no file request.
        EXPECT_EQ(module().files().requests().size(), count);
    }
}

TEST_F(MailboxOverHTTP, ABodyThatNeverEndsStopsAtTheCap)
{
    module().activate(user, QStringLiteral("nova"));
    // This path goes on sending without an end, so the client has to stop by counting what it
    // receives.
    module().downloadURLOverride = files.toString() + QStringLiteral("/files/endless");
    const std::optional<APIError> failure =
        failureOf(api->downloadEmailAttachment(QStringLiteral("th-0001"), QStringLiteral("a1"), token));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), APIError::Kind::networkError);
    // The lower bound shows that the transfer ran up to the cap, and did not fail early for some
    // other reason.
    EXPECT_GE(module().files().endlessBytesSent(), AssistantEmailFiles::maxFileBytes);
    // What was sent past the cap is what sat in buffers when the transfer was cut.
    EXPECT_LT(module().files().endlessBytesSent(), AssistantEmailFiles::maxFileBytes + 8 * 1024 * 1024);
}

TEST_F(MailboxOverHTTP, ThumbnailsAreAtMost16KiBAndFailuresAreRefusals)
{
    module().activate(user, QStringLiteral("nova"));
    const QByteArray excerpt =
        runTask(api->emailAttachmentThumbnail(QStringLiteral("th-0001"), QStringLiteral("a3"), token));
    EXPECT_TRUE(excerpt.startsWith("# Notes"));
    const auto sent = last("/api/v1/email/threads/");
    EXPECT_EQ(sent.target, "/api/v1/email/threads/th-0001/attachments/a3/thumbnail");
    // Unlike a file, a thumbnail comes from the API itself and so carries the session.
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_TRUE(sent.header("Accept").isEmpty());
    // This attachment has no thumbnail to give, and the failure is reported as a refusal.
    EXPECT_EQ(failureOf(api->emailAttachmentThumbnail(QStringLiteral("th-0001"), QStringLiteral("a1"), token)),
              APIError::invalidURL());
    // Past 16,384 bytes a preview is refused, whether the answer says its length or not.
    const struct {
        qsizetype bytes;
        // Leaves the length out of the answer, which is then sent in chunks. The client cannot
        // refuse it in advance and has to count the bytes as they arrive.
        bool undeclared;
        bool fits;
    } sizes[] = {{16384, false, true}, {16384, true, true},   {16385, false, false},
                 {16385, true, false}, {40000, false, false}, {40000, true, false}};
    // The limit is 16 * 1024 = 16,384 bytes and includes that value: 16,384 passes and 16,385 does
    // not, with the length declared or not.
    for (const auto& s : sizes) {
        module().thumbnailBytes = s.bytes;
        module().thumbnailLengthUndeclared = s.undeclared;
        // Makes a new call each time it is used, after the settings for this size are in place.
        const auto task = [&] {
            return api->emailAttachmentThumbnail(QStringLiteral("th-0001"), QStringLiteral("a3"), token);
        };
        if (s.fits)
            EXPECT_EQ(runTask(task()).size(), s.bytes) << s.bytes << (s.undeclared ? " chunked" : "");
        else
            EXPECT_EQ(failureOf(task()), APIError::invalidURL()) << s.bytes << (s.undeclared ? " chunked" : "");
    }
    // Back to the normal answer, so the error below comes from the 401 and not from the last size
    // tried.
    module().thumbnailBytes.reset();
    module().failNext("GET", 401);
    // An expired session keeps its own error instead of becoming a refusal like the others, so
    // callers can tell the two apart.
    EXPECT_EQ(failureOf(api->emailAttachmentThumbnail(QStringLiteral("th-0001"), QStringLiteral("a3"), token)),
              APIError::unauthorized());
}

} // namespace
} // namespace tessary::test
