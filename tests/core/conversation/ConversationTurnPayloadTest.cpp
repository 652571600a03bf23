/*
 * Checks the request body that ConversationTurnPayload builds for one conversation turn. Without
 * images the body is a JSON object, and with at least one image it is multipart/form-data with a
 * caller-supplied boundary. The helpers build a handoff with optional references, an image and a
 * parsed JSON body, and the tests feed these through contentType() and data(). The JSON tests
 * compare parsed members, while the multipart tests compare raw bytes, so there part order and
 * line endings count as well.
 */
#include "TessaryCore/conversation/ConversationTurnPayload.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tessary;

namespace {

const QUuid turnID("5f1d3c2b-7a6e-4d1c-8b9a-0a1b2c3d4e5f");
// The byte comparison with turn-multipart.bin depends on this value and on turnID, so changing
// either one means changing that data file too.
const QString boundary = QStringLiteral("Quibb-0E5B1C3A-4B8E-4C0B-9A55-8F1E2D3C4B5A");

// Question and title are set in every case, so the two flags alone decide whether a source or file
// reference can appear in the body.
QuibbHandoff handoff(bool withSource, bool withFile)
{
    QuibbHandoff h;
    h.question = QStringLiteral("What changed?");
    h.title = QStringLiteral("Quarterly numbers");
    if (withSource) {
        QuibbSourceReference source;
        source.source = QuibbSourceReference::Source::email;
        source.id = QStringLiteral("thread-1");
        h.source = source;
    }
    if (withFile)
        h.file = QuibbFileReference{QStringLiteral("file-9"), QStringLiteral("session-3")};
    return h;
}

// The id is random on each call, so a byte-exact comparison can pass repeatedly only while the
// image id stays out of the body.
ConversationPreparedImage image(QString filename, QString mimeType, QByteArray data)
{
    return ConversationPreparedImage{
        QUuid::createUuid(), std::move(data), std::move(mimeType), std::move(filename), 4, 3};
}

// The content type check does not stop the test. Invalid JSON parses to an empty object, so the
// failure then shows up in the caller's member checks.
QJsonObject jsonBody(const ConversationTurnPayload& payload)
{
    EXPECT_EQ(payload.contentType(), "application/json");
    return QJsonDocument::fromJson(payload.data()).object();
}

} // namespace

TEST(ConversationTurnPayload, JsonBodyWithoutImages)
{
    const QJsonObject plain =
        jsonBody(ConversationTurnPayload(turnID, QString(), {}, std::nullopt, "Europe/Paris", boundary));
    // QJsonObject returns its keys sorted, hence the alphabetical list. A null QString for the
    // text must still give a "text" member holding an empty string, not null and not a missing
    // key.
    EXPECT_EQ(plain.keys(), (QStringList{"client_turn_id", "text", "timezone"}));
    // turnID is parsed from lower case but is sent in upper case and without braces.
    EXPECT_EQ(plain["client_turn_id"].toString(), "5F1D3C2B-7A6E-4D1C-8B9A-0A1B2C3D4E5F");
    EXPECT_TRUE(plain["text"].isString());
    EXPECT_EQ(plain["text"].toString(), "");
    EXPECT_EQ(plain["timezone"].toString(), "Europe/Paris");

    // A context without references still sends its display, and no null members.
    const QJsonObject bare =
        jsonBody(ConversationTurnPayload(turnID, "Hi", {}, handoff(false, false), "UTC", boundary));
    EXPECT_EQ(bare.keys(), (QStringList{"client_turn_id", "context_display", "text", "timezone"}));
    EXPECT_EQ(bare["context_display"].toObject()["title"].toString(), "Quarterly numbers");

    const QJsonObject full = jsonBody(ConversationTurnPayload(turnID, "Hi", {}, handoff(true, true), "UTC", boundary));
    EXPECT_EQ(full["source_reference"].toObject(), (QJsonObject{{"source", "email"}, {"id", "thread-1"}}));
    EXPECT_EQ(full["file_reference"].toObject(), (QJsonObject{{"id", "file-9"}, {"session_id", "session-3"}}));
    EXPECT_EQ(full["context_display"].toObject(),
              (QJsonObject{{"title", "Quarterly numbers"},
                           {"subtitle", QString::fromUtf8("Email \u00b7 Email conversation")}}));
}

TEST(ConversationTurnPayload, MultipartBodyIsByteExact)
{
    // The macro is joined to the path by literal concatenation, so the build must define it as a
    // quoted string.
    QFile golden(QStringLiteral(TESSARY_TEST_DATA_DIR "/conversation/turn-multipart.bin"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The length is explicit because the data holds a zero byte, where construction from a plain C
    // string would stop after 8 of the 12 bytes.
    const QByteArray png("\x89PNG\r\n\x1a\n\x00\xff--", 12);
    const ConversationTurnPayload payload(
        turnID, QString::fromUtf8("Summarise this thread \u2014 caf\u00e9"),
        {image("photo.png", "image/png", png),
         // Caller text in header lines never carries CR or LF.
         image("a\"b\r\nc.jpg", "image/jpeg\r\nX-Injected: 1", QByteArray("\xff\xd8\xff\xe0--\r\n"))},
        handoff(true, true), "Europe/Paris", boundary);
    EXPECT_EQ(payload.contentType(), "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(payload.data(), golden.readAll());
}

TEST(ConversationTurnPayload, MultipartWithoutContextHasOnlyTheTextParts)
{
    const ConversationTurnPayload payload(turnID, QString(), {image("x.png", "image/png", "P")}, std::nullopt, "UTC",
                                          "B");
    // An empty text still gets its own part: the blank line that ends the headers is followed at
    // once by the CRLF that ends the empty value.
    const QByteArray expected = "--B\r\nContent-Disposition: form-data; name=\"client_turn_id\"\r\n\r\n"
                                "5F1D3C2B-7A6E-4D1C-8B9A-0A1B2C3D4E5F\r\n"
                                "--B\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\n\r\n"
                                "--B\r\nContent-Disposition: form-data; name=\"timezone\"\r\n\r\nUTC\r\n"
                                "--B\r\nContent-Disposition: form-data; name=\"attachments\"; filename=\"x.png\"\r\n"
                                "Content-Type: image/png\r\n\r\nP\r\n"
                                "--B--\r\n";
    EXPECT_EQ(payload.data(), expected);

    // A boundary from the caller cannot split the content type header either.
    const ConversationTurnPayload odd(turnID, "t", {image("x.png", "image/png", "P")}, std::nullopt, "UTC",
                                      "B\r\nX: y");
    // CR and LF are each replaced by one underscore, so "B\r\nX: y" becomes "B__X: y". The header
    // and the body delimiters must use the same cleaned value, or a receiver could not find the
    // parts.
    EXPECT_EQ(odd.contentType(), "multipart/form-data; boundary=B__X: y");
    EXPECT_TRUE(odd.data().startsWith("--B__X: y\r\n"));
}
