#include "Tessary/api/FilesAPI.h"
#include "tests/app/api/APIClientFixture.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/FilesModule.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>

namespace tessary::test {
namespace {

using standin::FilesModule;

class FilesAPITest : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        files = std::make_unique<FilesAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550191"));
        user = *server->accounts().userForToken(token);
        // Points into the server, which owns the module, so it is set after the base SetUp and is
        // not deleted here.
        library = &server->module<FilesModule>();
    }

    // The stand-in's stored copy of a seeded file, by name (the library lists newest first).
    FilesModule::StoredFile& stored(const QString& name) { return library->fileNamed(user, name); }
    // Decodes a separate copy: changing it alters what the client is given, while a change through
    // stored() alters what the server serves.
    NativeRetainedFile seeded(const QString& name) { return json::decode<NativeRetainedFile>(stored(name).json); }

    // Requests whose target starts with `prefix`.
    int hits(const QByteArray& prefix) const
    {
        int n = 0;
        for (const auto& r : server->requests())
            n += r.target.startsWith(prefix) ? 1 : 0;
        return n;
    }

    // Starts from a valid seeded file and replaces just the thumbnail, so that a refusal can be
    // traced to the type and address passed in.
    NativeRetainedFile withThumbnail(const QString& type, const QString& url)
    {
        NativeRetainedFile f = seeded(QStringLiteral("Notes.txt"));
        f.thumbnail = NativeRetainedFile::Thumbnail{type, url};
        return f;
    }

    std::unique_ptr<FilesAPI> files;
    QString token;
    QUuid user;
    FilesModule* library = nullptr;
};

TEST_F(FilesAPITest, PagesCarryTheSearchAndFilterExactlyAndFollowTheCursor)
{
    // Three files are seeded, so pages of two give 2 and then 1, and the last page has no cursor.
    library->pageSize = 2;
    const AccountFilePage first = runTask(files->filePage(token, QString(), QString(), std::nullopt));
    // An empty search and filter are still sent as empty parameters, whereas a missing cursor is
    // left out.
    EXPECT_EQ(lastRequest().target, QByteArray("/api/v1/files?query=&kind="));
    ASSERT_EQ(first.files.size(), 2u);
    ASSERT_TRUE(first.next_cursor);
    const AccountFilePage second = runTask(files->filePage(token, QString(), QString(), first.next_cursor));
    EXPECT_EQ(lastRequest().target, "/api/v1/files?query=&kind=&cursor=" + first.next_cursor->toUtf8());
    ASSERT_EQ(second.files.size(), 1u);
    EXPECT_FALSE(second.next_cursor);

    // The leading space is deliberate: the client must not trim the search, so it goes out as %20.
    const AccountFilePage found =
        runTask(files->filePage(token, QStringLiteral(" report"), QStringLiteral("documents"), std::nullopt));
    EXPECT_EQ(lastRequest().target, QByteArray("/api/v1/files?query=%20report&kind=documents"));
    ASSERT_EQ(found.files.size(), 1u);
    EXPECT_EQ(found.files[0].filename, QStringLiteral("Quarterly report.pdf"));
    EXPECT_EQ(runTask(files->filePage(token, QString(), QStringLiteral("image"), std::nullopt)).files.size(), 1u);
}

TEST_F(FilesAPITest, MutationsUseTheIdAsOnePathSegment)
{
    const NativeRetainedFile notes = seeded(QStringLiteral("Notes.txt"));
    // The last argument chooses the action: false asks for a retry with an empty JSON object as
    // the body, true deletes with no body.
    EXPECT_EQ(runTask(files->mutateFile(notes.id, token, false)).status, QStringLiteral("ready"));
    auto request = lastRequest();
    EXPECT_EQ(request.target, ("/api/v1/files/" + notes.id + "/retry").toUtf8());
    EXPECT_EQ(request.body, QByteArray("{}"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));

    runTask(files->mutateFile(notes.id, token, true));
    request = lastRequest();
    EXPECT_EQ(request.method, QByteArray("DELETE"));
    EXPECT_TRUE(request.body.isEmpty());
    // One of the three seeded files is gone, so the delete really reached the server's data.
    EXPECT_EQ(library->files(user).size(), 2u);

    // A server id can never reach another endpoint.
    EXPECT_EQ(failure(files->mutateFile(QStringLiteral("../conversations/session"), token, true)).kind(),
              APIError::Kind::httpError);
    // The slashes are escaped, so the whole text is one id that the server does not know. It
    // answers with an HTTP error, and the path never leaves the files endpoint.
    EXPECT_EQ(lastRequest().target, QByteArray("/api/v1/files/..%2Fconversations%2Fsession"));
    const int before = int(server->requests().size());
    // These ids hold nothing that escaping would change, yet they would drop a segment or step up
    // the path, so they are refused up front. The request count before and after shows that none
    // was sent.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")})
        EXPECT_EQ(failure(files->mutateFile(id, token, true)).kind(), APIError::Kind::invalidURL);
    EXPECT_EQ(int(server->requests().size()), before) << "refused ids send nothing";
}

TEST_F(FilesAPITest, ContentAndThumbnailsAreRealBytesFromTheAPIsOwnAddresses)
{
    EXPECT_EQ(runTask(files->accountFileData(seeded(QStringLiteral("Quarterly report.pdf")), token)),
              FilesModule::samplePDF());

    const NativeRetainedFile picture = seeded(QStringLiteral("Harbour.png"));
    // A picture's thumbnail is read from its content address, while the text file further down
    // uses its own thumbnail address.
    EXPECT_EQ(runTask(files->fileThumbnail(picture, token)), FilesModule::samplePNG());
    const auto request = lastRequest();
    // The session token goes along, but the Accept and app version headers are left off this
    // request.
    EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_TRUE(request.header("Accept").isEmpty());
    EXPECT_TRUE(request.header("X-Tessary-App-Version").isEmpty());

    EXPECT_EQ(runTask(files->fileThumbnail(seeded(QStringLiteral("Notes.txt")), token)), FilesModule::sampleText());

    NativeRetainedFile elsewhere = seeded(QStringLiteral("Quarterly report.pdf"));
    // The path has the same form as the API's own, so the foreign host alone has to cause the
    // refusal.
    elsewhere.url = QStringLiteral("https://files.example.com/api/v1/files/x/content");
    EXPECT_EQ(failure(files->accountFileData(elsewhere, token)).kind(), APIError::Kind::invalidURL);
}

TEST_F(FilesAPITest, ThumbnailsOutsideTheAllowListAreNeverRequested)
{
    const NativeRetainedFile notes = seeded(QStringLiteral("Notes.txt"));
    // Puts a user name in front of the real host and port, giving an address that differs from an
    // allowed one in nothing else.
    QString withUser = baseUrl.toString();
    withUser.replace(QStringLiteral("http://"), QStringLiteral("http://eve@"));
    struct Case {
        const char* name;
        NativeRetainedFile file;
    };
    // The first two cases swap the pairing of type and path: a text thumbnail belongs at
    // /thumbnail and a picture at /content. The others keep the right pairing, or have an address
    // that does not parse because its bracket is never closed.
    const Case cases[] = {
        {"a text thumbnail at a content path",
         withThumbnail(QStringLiteral("text"), "/api/v1/files/" + notes.id + "/content")},
        {"a picture at a thumbnail path",
         withThumbnail(QStringLiteral("image"), "/api/v1/files/" + notes.id + "/thumbnail")},
        {"another host",
         withThumbnail(QStringLiteral("image"), "http://127.0.0.2:1/api/v1/files/" + notes.id + "/content")},
        {"a user name", withThumbnail(QStringLiteral("image"), withUser + "/api/v1/files/" + notes.id + "/content")},
        {"not a URL", withThumbnail(QStringLiteral("image"), QStringLiteral("http://[::1"))},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the empty list checked below belongs to this case alone.
        server->clearRequests();
        EXPECT_EQ(failure(files->fileThumbnail(c.file, token)).kind(), APIError::Kind::invalidURL) << c.name;
        EXPECT_TRUE(server->requests().isEmpty()) << c.name;
    }
}

TEST_F(FilesAPITest, ThumbnailSizeCapsHoldWhetherTheLengthIsDeclaredOrStreamed)
{
    const NativeRetainedFile notes = seeded(QStringLiteral("Notes.txt"));
    const QString path = "/api/v1/files/" + notes.id + "/thumbnail";
    // A reference to the server's own copy: setting its content changes the next response, while
    // `notes`, decoded earlier, stays as it was.
    auto& text = stored(QStringLiteral("Notes.txt"));

    // Streamed without a length: exactly the cap passes, one byte more fails.
    text.content = QByteArray(16384, 'a');
    EXPECT_EQ(runTask(files->fileThumbnail(notes, token)).size(), 16384);
    text.content = QByteArray(16385, 'a');
    // Too large a body is reported with the same error kind as a refused address, so callers
    // cannot tell the two apart by kind.
    EXPECT_EQ(failure(files->fileThumbnail(notes, token)).kind(), APIError::Kind::invalidURL);

    // A declared length over the cap fails before the body is read.
    server->script("GET", path, standin::Scripted{200, QByteArray(16385, 'b'), {}});
    EXPECT_EQ(failure(files->fileThumbnail(notes, token)).kind(), APIError::Kind::invalidURL);
    // The cap is inclusive here too: 16384 declared bytes pass, and the body comes back whole.
    server->script("GET", path, standin::Scripted{200, QByteArray(16384, 'b'), {}});
    EXPECT_EQ(runTask(files->fileThumbnail(notes, token)), QByteArray(16384, 'b'));

    // Other thumbnails may have 4 MiB.
    const NativeRetainedFile picture = seeded(QStringLiteral("Harbour.png"));
    // 4194305 is 4 × 1024 × 1024 + 1, one byte over the larger cap.
    server->script("GET", "/api/v1/files/" + picture.id + "/content",
                   standin::Scripted{200, QByteArray(4194305, 'c'), {}});
    EXPECT_EQ(failure(files->fileThumbnail(picture, token)).kind(), APIError::Kind::invalidURL);
}

TEST_F(FilesAPITest, ThumbnailsFollowNoRedirectAndSendNoCookie)
{
    const NativeRetainedFile picture = seeded(QStringLiteral("Harbour.png"));
    const NativeRetainedFile report = seeded(QStringLiteral("Quarterly report.pdf"));
    const QString target = "/api/v1/files/" + report.id + "/content";

    // The list hands out a cookie; the thumbnail request must not carry it.
    server->script("GET", QStringLiteral("/api/v1/files"),
                   standin::Scripted{200,
                                     R"({"files":[]})",
                                     {qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=secret; Path=/"))}});
    // This call exists for its cookie. With Path=/ the cookie would also apply to the thumbnail's
    // address, so its absence below is down to how that request is made.
    runTask(files->filePage(token, QString(), QString(), std::nullopt));
    runTask(files->fileThumbnail(picture, token));
    EXPECT_TRUE(lastRequest().header("Cookie").isEmpty());

    // The redirect leads to a real file on the same server, so it is refused because it is a
    // redirect and not because of where it points. The hit count for that file must stay at 0.
    server->script("GET", "/api/v1/files/" + picture.id + "/content",
                   standin::Scripted{302, {}, {qMakePair(QByteArray("Location"), target.toUtf8())}});
    server->clearRequests();
    EXPECT_EQ(failure(files->fileThumbnail(picture, token)).kind(), APIError::Kind::invalidURL);
    EXPECT_EQ(hits(target.toUtf8()), 0);

    int invalidated = 0;
    // The handler captures the counter by reference, so the counter has to outlive any call that
    // may run it.
    client->setUserSessionInvalidationHandler([&](QString) -> QCoro::Task<> {
        ++invalidated;
        co_return;
    });
    server->accounts().invalidateSession(token);
    server->script(
        "GET", "/api/v1/files/" + picture.id + "/content",
        standin::Scripted{401, "{}", {qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true"))}});
    // The 401 carries the header that marks the session as invalid. The call itself still fails as
    // unauthorized, and the handler runs exactly once.
    EXPECT_EQ(failure(files->fileThumbnail(picture, token)).kind(), APIError::Kind::unauthorized);
    EXPECT_EQ(invalidated, 1);
}

TEST_F(FilesAPITest, ACancelledThumbnailStopsAtOnce)
{
    const NativeRetainedFile picture = seeded(QStringLiteral("Harbour.png"));
    standin::Scripted slow;
    // The answer is held back for 10 seconds and the cancel comes after 50 ms. The 5 second bound
    // lies between them, so a client that waited for the answer would fail the test.
    slow.delayMs = 10000;
    server->script("GET", "/api/v1/files/" + picture.id + "/content", slow);
    CancellationToken cancel;
    // The timer holds a copy of the token, and cancelling the copy has to reach the running
    // request.
    QTimer::singleShot(50, [cancel] { cancel.cancel(); });
    QElapsedTimer elapsed;
    elapsed.start();
    // Cancelling comes out as a networkError, not as an empty result.
    EXPECT_EQ(failure(files->fileThumbnail(picture, token, cancel)).kind(), APIError::Kind::networkError);
    EXPECT_LT(elapsed.elapsed(), 5000);
}

} // namespace
} // namespace tessary::test
