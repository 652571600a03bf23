/*
 * Decodes JSON file pages and checks what the core derives from a file record: its kind, key,
 * reference and state, then the subtitle, origin and thumbnail rules of NativeFilesRules. The
 * helper file() builds the records for all tests but the decoding one, so a row names just the
 * fields it varies. The tests share no mutable state and can run in any order.
 */
#include "TessaryCore/files/NativeFilesRules.h"
#include "TessaryCore/files/NativeRetainedFile.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Records built here share one id and have no session_id, so a test that needs two distinct files
// must overwrite the id itself. The defaults describe an uploaded file without thumbnail or
// status, which state() reads as ready.
NativeRetainedFile file(QString filename, std::optional<NativeRetainedFile::Thumbnail> thumbnail = std::nullopt,
                        std::optional<QString> status = std::nullopt, QString source = QStringLiteral("upload"))
{
    NativeRetainedFile f;
    // The UUID form matters: the reference test expects such an id to drop its session, and the
    // appendNew test relies on two calls giving the same id.
    f.id = QStringLiteral("8f14e45f-ceea-467a-9575-2c5bd2d1c4a1");
    f.filename = std::move(filename);
    f.url = QStringLiteral("/api/v1/files/x/content");
    f.source = std::move(source);
    f.thumbnail = std::move(thumbnail);
    f.status = std::move(status);
    return f;
}

} // namespace

// Optional keys may be absent or null, while a missing required key must throw instead of leaving
// a half-filled value.
TEST(NativeRetainedFile, DecodesPagesAndFailsWithoutRequiredKeys)
{
    const auto page = json::decode<AccountFilePage>(QByteArray(
        R"({"files":[{"id":"a","filename":"n.txt","url":"/u","source":"sms","session_id":null,
            "thumbnail":{"type":"text","url":"/t"}}]})"));
    // An assertion, not an expectation, because the lines below index files[0].
    ASSERT_EQ(page.files.size(), 1u);
    // next_cursor is absent from the JSON and session_id is an explicit null; both decode to an
    // empty optional.
    EXPECT_FALSE(page.next_cursor);
    EXPECT_FALSE(page.files[0].session_id);
    EXPECT_EQ(page.files[0].thumbnail->type, QStringLiteral("text"));
    EXPECT_EQ(json::decode<AccountFilePage>(QByteArray(R"({"files":[],"next_cursor":"c2"})")).next_cursor,
              QStringLiteral("c2"));
    // The cursor may be empty, so it is the missing files array that makes this page fail.
    EXPECT_THROW(json::decode<AccountFilePage>(QByteArray(R"({"next_cursor":null})")), json::DecodeError);
    // One bad record fails the whole page. Unlike the record decoded above, this one has no
    // source; status is absent from both, so that key is not required.
    EXPECT_THROW(json::decode<AccountFilePage>(QByteArray(R"({"files":[{"id":"a","filename":"n","url":"/u"}]})")),
                 json::DecodeError);
    EXPECT_THROW(json::decode<FileMutationResult>(QByteArray(R"({})")), json::DecodeError);
}

TEST(NativeRetainedFile, KindsKeysReferencesAndStates)
{
    using T = NativeRetainedFile::Thumbnail;
    // Both kinds are spelled out per row, though they agree in all of these rows, so a change that
    // separates them shows up here.
    struct Case {
        NativeRetainedFile file;
        const char* kind;
        const char* thumbnailKind;
    };
    // Without a thumbnail the file extension decides, ignoring case, and an unknown or absent
    // extension gives "file". A thumbnail overrides the name: report.pdf with an image thumbnail
    // is an image. For the type "other" the third Thumbnail value, "deck", comes through as the
    // kind.
    const Case cases[] = {
        {file(QStringLiteral("photo.JPG")), "image", "image"},
        {file(QStringLiteral("report.pdf")), "pdf", "pdf"},
        {file(QStringLiteral("main.rs")), "text", "text"},
        {file(QStringLiteral("archive.zip")), "file", "file"},
        {file(QStringLiteral("noext")), "file", "file"},
        {file(QStringLiteral("report.pdf"), T{QStringLiteral("image"), QStringLiteral("/t")}), "image", "image"},
        {file(QStringLiteral("data.bin"), T{QStringLiteral("text"), QStringLiteral("/t")}), "text", "text"},
        {file(QStringLiteral("slides.key"), T{QStringLiteral("other"), QStringLiteral("/t"), QStringLiteral("deck")}),
         "deck", "deck"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.file.kind(), QString::fromLatin1(c.kind)) << c.file.filename.toStdString();
        EXPECT_EQ(c.file.thumbnailKind(), QString::fromLatin1(c.thumbnailKind)) << c.file.filename.toStdString();
    }

    NativeRetainedFile f = file(QStringLiteral("a.txt"));
    // The key is session, colon, id. Without a session the colon stays, so the key still has two
    // parts.
    EXPECT_EQ(f.key(), QStringLiteral(":") + f.id);
    f.session_id = QStringLiteral("sess_1");
    EXPECT_EQ(f.key(), QStringLiteral("sess_1:") + f.id);
    EXPECT_EQ(f.reference().sessionID, QString()) << "a UUID id is found without its session";
    f.id = QStringLiteral("artifact-7");
    // An id that is not a UUID needs its session to be found, so the reference now carries sess_1;
    // the session itself did not change between the two checks.
    EXPECT_EQ(f.reference().sessionID, QStringLiteral("sess_1"));

    EXPECT_EQ(file(QStringLiteral("a"), std::nullopt, std::nullopt).state(), NativeRetainedFile::State::ready);
    EXPECT_EQ(file(QStringLiteral("a"), std::nullopt, QStringLiteral("ready")).state(),
              NativeRetainedFile::State::ready);
    EXPECT_EQ(file(QStringLiteral("a"), std::nullopt, QStringLiteral("saving")).state(),
              NativeRetainedFile::State::saving);
    // "purging" reads as deleting here, and the subtitle test gets the deletion text for "gone"
    // too, so the state is not tied to one status word.
    EXPECT_EQ(file(QStringLiteral("a"), std::nullopt, QStringLiteral("purging")).state(),
              NativeRetainedFile::State::deleting);
}

TEST(NativeFilesRules, FiltersKeysSubtitlesAndOrigins)
{
    EXPECT_EQ(NativeFilesRules::filters(), (QStringList{QStringLiteral("All"), QStringLiteral("Documents"),
                                                        QStringLiteral("Images"), QStringLiteral("Other")}));
    // Filter labels are not kinds: "Images" selects "image", "Other" selects "file", and "All"
    // selects no kind, given as an empty string.
    EXPECT_EQ(NativeFilesRules::selectedKind(QStringLiteral("Images")), QStringLiteral("image"));
    EXPECT_EQ(NativeFilesRules::selectedKind(QStringLiteral("Documents")), QStringLiteral("documents"));
    EXPECT_EQ(NativeFilesRules::selectedKind(QStringLiteral("Other")), QStringLiteral("file"));
    EXPECT_EQ(NativeFilesRules::selectedKind(QStringLiteral("All")), QString());
    // Joins its four arguments with colons, and the absent first one leaves an empty part. The
    // label "All" goes in as it is, not the kind it maps to.
    EXPECT_EQ(NativeFilesRules::taskKey(std::nullopt, 2, QStringLiteral("tax"), QStringLiteral("All")),
              QStringLiteral(":2:tax:All"));

    const QString name = QStringLiteral("Ada");
    // A ready file shows its type and its origin around a middle dot. README below has no
    // extension, so the type and the dot both drop out.
    EXPECT_EQ(NativeFilesRules::subtitle(
                  file(QStringLiteral("r.pdf"), std::nullopt, std::nullopt, QStringLiteral("generated")), name),
              QStringLiteral("PDF \u00B7 Created by Ada"));
    EXPECT_EQ(NativeFilesRules::subtitle(file(QStringLiteral("README")), name), QStringLiteral("Uploaded by you"));
    // A status other than ready replaces the whole line, so neither "PDF" nor the origin appears.
    EXPECT_EQ(NativeFilesRules::subtitle(file(QStringLiteral("r.pdf"), std::nullopt, QStringLiteral("saving")), name),
              QStringLiteral("Save incomplete"));
    EXPECT_EQ(NativeFilesRules::subtitle(file(QStringLiteral("r.pdf"), std::nullopt, QStringLiteral("gone")), name),
              QStringLiteral("Deletion incomplete"));
    EXPECT_EQ(
        NativeFilesRules::origin(file(QStringLiteral("r"), std::nullopt, std::nullopt, QStringLiteral("email")), name),
        QStringLiteral("Email attachment"));
    EXPECT_EQ(
        NativeFilesRules::origin(file(QStringLiteral("r"), std::nullopt, std::nullopt, QStringLiteral("sms")), name),
        QStringLiteral("Message attachment"));
    EXPECT_EQ(NativeFilesRules::origin(
                  file(QStringLiteral("r"), std::nullopt, std::nullopt, QStringLiteral("generated")), name),
              QStringLiteral("Created by Ada"));

    std::vector<NativeRetainedFile> files{file(QStringLiteral("a"))};
    // The set must hold the ids already in files, since it is what marks an incoming file as
    // known.
    QSet<QString> ids{files[0].id};
    NativeRetainedFile other = file(QStringLiteral("b"));
    other.id = QStringLiteral("b-id");
    // The first new record has the id of files[0] and is dropped despite its different name; only
    // b-id is added, which makes two.
    NativeFilesRules::appendNew(files, ids, {file(QStringLiteral("a again")), other});
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename, QStringLiteral("a")) << "a file that comes again is skipped, not moved";
}

TEST(NativeFilesRules, TextThumbnailsComeOnlyFromTheirOwnPathsOnTheAPI)
{
    const QUrl base(QStringLiteral("http://127.0.0.1:8080"));
    struct Case {
        const char* url;
        bool allowed;
    };
    // Each refused row breaks one condition: the path, port, scheme, host, absence of user info,
    // or the end of the path. Matching the host alone would let the port 9090 row through.
    const Case cases[] = {
        {"http://127.0.0.1:8080/api/v1/files/abc/thumbnail", true},
        {"http://127.0.0.1:8080/api/v1/conversations/files/thumbnail", true},
        {"http://127.0.0.1:8080/api/v1/files/abc/content", false},
        {"http://127.0.0.1:9090/api/v1/files/abc/thumbnail", false},
        {"https://127.0.0.1:8080/api/v1/files/abc/thumbnail", false},
        {"http://evil.example/api/v1/files/abc/thumbnail", false},
        {"http://user@127.0.0.1:8080/api/v1/files/abc/thumbnail", false},
        {"http://127.0.0.1:8080/api/v1/conversations/files/thumbnail/more", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeFilesRules::isTextThumbnailURL(QUrl(QString::fromLatin1(c.url)), base), c.allowed) << c.url;

    NativeRetainedFile text =
        file(QStringLiteral("n.txt"), NativeRetainedFile::Thumbnail{QStringLiteral("text"), QStringLiteral("/t")});
    // The cap follows the thumbnail's type, not the file name: both files are n.txt, yet the one
    // without a text thumbnail gets 4194304 (4 × 1024 × 1024) instead of 16384 (16 × 1024).
    EXPECT_EQ(NativeFilesRules::thumbnailCapFor(text), 16384);
    EXPECT_EQ(NativeFilesRules::thumbnailCapFor(file(QStringLiteral("n.txt"))), 4194304);
}
