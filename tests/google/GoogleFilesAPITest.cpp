#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/GoogleFilesModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/GoogleFilesAPI.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Kind = NativeGoogleFileKind;

class GoogleFilesAPITest : public StandInFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the lines below already use baseUrl and server.
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        files = std::make_unique<GoogleFilesAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550177"));
        // Dereferenced without a check, relying on the token having been issued by the signIn just
        // above.
        user = *server->accounts().userForToken(token);
        grant({"drive", "docs", "sheets", "slides"});
    }

    // The status stays "connected" whatever the list holds, so a shorter list such as {"docs"}
    // takes away a capability without disconnecting the account.
    void grant(QStringList capabilities)
    {
        server->module<standin::ConnectionsModule>().setConnection(
            user, QStringLiteral("google"),
            QJsonObject{{"status", "connected"},
                        {"email", "me@example.com"},
                        {"capabilities", QJsonArray::fromStringList(capabilities)}});
    }

    // Runs the task to its end and hands back the APIError it threw. Success and any other
    // exception type both record a test failure and give nullopt, so callers assert on the result
    // before dereferencing it. The task is moved into runTask and cannot be run again.
    template <typename T>
    std::optional<APIError> failure(QCoro::Task<T>&& task)
    {
        try {
            runTask(std::move(task));
        } catch (const APIError& e) {
            return e;
        } catch (...) {
            // ADD_FAILURE rather than a FAIL or ASSERT macro, since those return void and cannot
            // be used in a function that returns a value.
            ADD_FAILURE() << "not an APIError";
            return std::nullopt;
        }
        ADD_FAILURE() << "the request succeeded";
        return std::nullopt;
    }

    // With nothing recorded yet this gives a default request, so a comparison fails normally
    // instead of reading the end of an empty list.
    standin::RecordedRequest last() const
    {
        const auto all = server->requests();
        return all.isEmpty() ? standin::RecordedRequest{} : all.last();
    }

    std::unique_ptr<APIClient> client;
    // Built from *client and declared after it, so it is destroyed before the client.
    std::unique_ptr<GoogleFilesAPI> files;
    QString token;
    QUuid user;
};

TEST_F(GoogleFilesAPITest, ListingsSendEveryItemInOrderWithTheSessionAndPageThrough)
{
    const ServiceConnection connection = runTask(files->capabilities(token));
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google"));
    EXPECT_EQ(connection.status, QStringLiteral("connected"));
    ASSERT_TRUE(connection.capabilities);
    EXPECT_EQ(connection.capabilities->size(), 4u);

    // The arguments are query, page token, folder, kind filter and session token. Empty ones still
    // appear in the address as "query=&page_token=&folder=".
    const auto top = runTask(files->files(Kind::drive, QString(), QString(), QString(), QStringLiteral("all"), token));
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/drive/files?query=&page_token=&folder=&kind=all"));
    EXPECT_EQ(last().header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(last().header("Authorization"), "Bearer " + token.toUtf8());
    ASSERT_TRUE(top.files);
    EXPECT_EQ(top.files->size(), 50u);
    EXPECT_EQ(top.files->front().mimeType, QStringLiteral("application/vnd.google-apps.folder"));
    ASSERT_EQ(top.nextPageToken, QStringLiteral("p50"));
    // Sends back the token from the first page; a different first id shows that the listing moved
    // on.
    const auto second =
        runTask(files->files(Kind::drive, QString(), QStringLiteral("p50"), QString(), QStringLiteral("all"), token));
    ASSERT_TRUE(second.files);
    EXPECT_NE(second.files->front().id, top.files->front().id);

    // A folder's images; a search with "+" keeps it a plus.
    runTask(
        files->files(Kind::drive, QString(), QString(), QStringLiteral("folder-3-1"), QStringLiteral("images"), token));
    EXPECT_EQ(last().target,
              QByteArray("/api/v1/connections/google/drive/files?query=&page_token=&folder=folder-3-1&kind=images"));
    // Documents take no folder or kind, so both "ignored" arguments are missing from the address.
    // The plus becomes %2B and the space %20, because a bare plus in a query is often decoded as a
    // space.
    const auto docs = runTask(files->files(Kind::docs, QStringLiteral("a+b report"), QString(),
                                           QStringLiteral("ignored"), QStringLiteral("ignored"), token));
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/documents?query=a%2Bb%20report&page_token="));
    // No match is a present but empty list, not a missing one.
    EXPECT_TRUE(docs.files && docs.files->empty());
    runTask(files->files(Kind::slides, QStringLiteral("report"), QString(), QString(), QString(), token));
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/slides/presentations?query=report&page_token="));
}

TEST_F(GoogleFilesAPITest, HostileIdsAreRefusedBeforeAnythingIsSent)
{
    // Counted after SetUp, so the final comparison covers the refused calls alone.
    const qsizetype before = server->requests().size();
    const QString hostile[] = {QStringLiteral("a/b"), QStringLiteral("a%2Fb"), QStringLiteral("file-130\n"),
                               QStringLiteral(""),    QStringLiteral(".."),    QStringLiteral("."),
                               QString(257, u'a'),    QStringLiteral("a?b"),   QStringLiteral("a#b")};
    for (const QString& id : hostile) {
        SCOPED_TRACE(id.toStdString());
        // Nine ids through seven readers make 63 calls. The other arguments are well formed, which
        // leaves the id as the reason for refusal. The braces run all seven before the first
        // result is checked.
        for (auto error : {failure(files->driveFile(id, token)), failure(files->drivePreview(id, token)),
                           failure(files->document(id, token)), failure(files->workbook(id, token)),
                           failure(files->values(id, QStringLiteral("Sales"), QStringLiteral("A1:B2"), token)),
                           failure(files->presentation(id, token)),
                           failure(files->thumbnail(id, QStringLiteral("slide_1"), token))}) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), APIError::Kind::invalidURL);
        }
    }
    // Here the file id is a good one and the page id is at fault: a leading colon or dash, a
    // slash, a trailing newline, or 257 characters.
    for (const QString& page : {QStringLiteral(":slide"), QStringLiteral("-slide"), QStringLiteral("slide/1"),
                                QStringLiteral("slide_1\n"), QString(257, u'a')}) {
        const auto error = failure(files->thumbnail(QStringLiteral("file-122"), page, token));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), APIError::Kind::invalidURL);
    }
    EXPECT_EQ(server->requests().size(), before) << "nothing reached the server";
}

TEST_F(GoogleFilesAPITest, ReadersDecodeTheirRecordsAndFailuresKeepTheirStatus)
{
    // file-120 is a document, 121 a workbook, 122 a presentation, 125 a text file.
    const NativeGoogleFile text = runTask(files->driveFile(QStringLiteral("file-125"), token));
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/drive/files/file-125"));
    EXPECT_EQ(text.mimeType, QStringLiteral("text/plain"));
    const NativeDrivePreview preview = runTask(files->drivePreview(QStringLiteral("file-125"), token));
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/drive/files/file-125/preview"));
    EXPECT_TRUE(preview.content.startsWith(QStringLiteral("Line 1 of")));

    const NativeGoogleDocument document = runTask(files->document(QStringLiteral("file-120"), token));
    EXPECT_EQ(document.documentId, QStringLiteral("file-120"));
    EXPECT_EQ(document.flattenedTabs().size(), 4u);

    const NativeGoogleWorkbook workbook = runTask(files->workbook(QStringLiteral("file-121"), token));
    EXPECT_EQ(workbook.readableTabs().size(), 2u) << "the chart tab is not readable";
    const NativeGoogleSheetValues values = runTask(
        files->values(QStringLiteral("file-121"), QStringLiteral("O'Brien's notes"), QStringLiteral("B2:D10"), token));
    // The apostrophes and the colon stay as they are in the query; the space is encoded.
    EXPECT_EQ(last().target,
              QByteArray("/api/v1/connections/google/sheets/file-121/values?tab=O'Brien's%20notes&cells=B2:D10"));
    // B2:D10 covers rows 2 to 10, and 10 - 2 + 1 = 9.
    EXPECT_EQ(values.rows().size(), 9u);

    const NativeGooglePresentation deck = runTask(files->presentation(QStringLiteral("file-122"), token));
    ASSERT_TRUE(deck.slides);
    EXPECT_EQ(deck.slides->size(), 12u);
    const auto thumbnail = runTask(files->thumbnail(QStringLiteral("file-122"), QStringLiteral("slide_3"), token));
    EXPECT_EQ(last().target,
              QByteArray("/api/v1/connections/google/slides/presentations/file-122/pages/slide_3/thumbnail"));
    ASSERT_TRUE(thumbnail.contentUrl);
    EXPECT_TRUE(thumbnail.contentUrl->endsWith(QStringLiteral("/slide_3.png")));

    // The owner forbids download of file-136; without Drive the listing is refused outright.
    auto refused = failure(files->drivePreview(QStringLiteral("file-136"), token));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->statusCode(), 403);
    // Both refusals below have status 403; the body is what tells a download ban from missing
    // access.
    EXPECT_TRUE(refused->body().contains(QStringLiteral("download_not_permitted")));
    // Leaves docs but drops drive. The listing of documents is still refused, as browsing any kind
    // goes through Drive.
    grant({"docs"});
    refused = failure(files->files(Kind::docs, QString(), QString(), QString(), QString(), token));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->statusCode(), 403);
    EXPECT_FALSE(refused->body().contains(QStringLiteral("download_not_permitted")));
}

TEST_F(GoogleFilesAPITest, AnAnswerPastTheClientsSizeLimitIsAnErrorNotData)
{
    // The reader test decodes this same document under the default limits, so the 4096-byte cap is
    // what makes the call fail here. It surfaces as a network error, not as a shortened document.
    APIClient::TransferLimits limits;
    limits.maxAnswerBytes = 4096;
    client->setTransferLimits(limits);
    const auto error = failure(files->document(QStringLiteral("file-120"), token));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), APIError::Kind::networkError);
}

} // namespace
} // namespace tessary::test
