/*
 * Pins down the JSON form and value semantics of three small conversation records: voice shared
 * items, activities and prepared images. A table of JSON samples first fixes what each decoder
 * accepts and rejects. The later tests then build or decode single records and check equality,
 * encoding, round trips and the terminal states of an activity. Absent optionals, empty strings
 * and zero sizes get rows of their own because they must not be confused with one another.
 */
#include "TessaryCore/conversation/ConversationActivity.h"
#include "TessaryCore/conversation/ConversationPreparedImage.h"
#include "TessaryCore/conversation/ConversationVoiceSharedItem.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <gtest/gtest.h>

using namespace tessary;
using test::decodeCase;

TEST(ConversationValueRecords, DecodeFixtures)
{
    // The last argument says whether decoding must succeed. Unknown keys such as "more" are
    // ignored, and null for an optional member counts as absent, while null for a required one
    // fails, as with "type". A present optional must still have the right type, so a numeric "url"
    // or "kind" fails the whole record. The rejected activity rows lack "status", lack "turn_id"
    // or have a numeric "kind"; none of them fails on the wording of its status.
    const test::DecodeCase cases[] = {
        decodeCase<ConversationVoiceSharedItem>("shared", R"({"type":"link"})", true),
        decodeCase<ConversationVoiceSharedItem>(
            "shared", R"({"type":"file","id":"f","url":"https://x","filename":"a.pdf","more":1})", true),
        decodeCase<ConversationVoiceSharedItem>("shared", R"({"id":"f"})", false),
        decodeCase<ConversationVoiceSharedItem>("shared", R"({"type":null})", false),
        decodeCase<ConversationVoiceSharedItem>("shared", R"({"type":"link","url":5})", false),
        decodeCase<ConversationActivity>("activity", R"({"id":"a","turn_id":"t","label":"Reading","status":"running"})",
                                         true),
        decodeCase<ConversationActivity>(
            "activity", R"({"id":"a","turn_id":"t","label":"Reading","status":"completed","summary":null,"kind":null})",
            true),
        decodeCase<ConversationActivity>("activity", R"({"id":"a","turn_id":"t","label":"Reading"})", false),
        decodeCase<ConversationActivity>("activity", R"({"id":"a","label":"Reading","status":"x"})", false),
        decodeCase<ConversationActivity>("activity",
                                         R"({"id":"a","turn_id":"t","label":"Reading","status":"x","kind":3})", false),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":"AQID","mimeType":"image/jpeg","filename":"a.jpg","pixelWidth":3,"pixelHeight":4,"seventh":true})",
            true),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":"","mimeType":"image/jpeg","filename":"","pixelWidth":0,"pixelHeight":0})",
            true),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":"AQID","mimeType":"image/jpeg","filename":"a.jpg","pixelWidth":3})",
            false),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":"AQID","mime_type":"image/jpeg","filename":"a.jpg","pixelWidth":3,"pixelHeight":4})",
            false),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":"AQID","mimeType":"image/jpeg","filename":"a.jpg","pixel_width":3,"pixelHeight":4})",
            false),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":"not base64!","mimeType":"image/jpeg","filename":"a.jpg","pixelWidth":3,"pixelHeight":4})",
            false),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":"AQI","mimeType":"image/jpeg","filename":"a.jpg","pixelWidth":3,"pixelHeight":4})",
            false),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":"AQI=","mimeType":"image/jpeg","filename":"a.jpg","pixelWidth":3,"pixelHeight":4})",
            true),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":[1,2],"mimeType":"image/jpeg","filename":"a.jpg","pixelWidth":3,"pixelHeight":4})",
            false),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","data":"AQID","mimeType":"image/jpeg","filename":"a.jpg","pixelWidth":3.5,"pixelHeight":4})",
            false),
        decodeCase<ConversationPreparedImage>(
            "image",
            R"({"id":null,"data":"AQID","mimeType":"image/jpeg","filename":"a.jpg","pixelWidth":3,"pixelHeight":4})",
            false),
    };
    // The image rows fix the stricter rules. Keys are camelCase, so "mime_type" and "pixel_width"
    // count as missing. Base64 must be padded: "AQI" fails, while "AQI=" gives two bytes. A width
    // of 3.5 is refused instead of rounded, yet empty data, an empty filename and zero sizes are
    // accepted.
    test::expectDecodeTable(cases);
}

TEST(ConversationValueRecords, SharedItemEquality)
{
    // The empty "url" must arrive as a present empty string, which is why the third member below
    // is "" and not std::nullopt.
    const auto item = json::decode<ConversationVoiceSharedItem>(QByteArray(R"({"type":"link","url":""})"));
    EXPECT_EQ(item, (ConversationVoiceSharedItem{"link", std::nullopt, "", std::nullopt}));
    ConversationVoiceSharedItem named = item;
    named.filename = "a";
    EXPECT_NE(item, named);
    // Members left out of the braces take their defaults, so a shared item made from a type alone
    // equals one with three explicit absent optionals.
    EXPECT_EQ(ConversationVoiceSharedItem{"image"},
              (ConversationVoiceSharedItem{"image", std::nullopt, std::nullopt, std::nullopt}));
}

TEST(ConversationValueRecords, ActivityRecord)
{
    const ConversationActivity running{"a", "t", "Reading", "in_progress"};
    EXPECT_FALSE(running.summary || running.kind);
    // Absent summary and kind are dropped from the output instead of being written as null, and
    // the keys come out in alphabetical order.
    EXPECT_EQ(test::encoded(running), R"({"id":"a","label":"Reading","status":"in_progress","turn_id":"t"})");
    ConversationActivity done = running;
    done.summary = "Read 3 pages";
    done.kind = "reading";
    EXPECT_NE(running, done);
    EXPECT_TRUE(test::roundTrips(done));
    EXPECT_FALSE(running.isTerminal());
    // These four spellings end an activity. The match is exact, as the next loop shows: a capital
    // letter, "canceled" with one "l" and an empty status all count as not finished.
    for (const char* status : {"completed", "failed", "incomplete", "cancelled"})
        EXPECT_TRUE((ConversationActivity{"a", "t", "l", status}).isTerminal()) << status;
    for (const char* status : {"Completed", "canceled", "", "running"})
        EXPECT_FALSE((ConversationActivity{"a", "t", "l", status}).isTerminal()) << status;
}

TEST(ConversationValueRecords, PreparedImage)
{
    // Covers every byte value from 0 to 255, so a decoder or encoder that treated the data as text
    // would break on the zero byte or on bytes that are not valid UTF-8.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const ConversationPreparedImage image{QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")),
                                          bytes,
                                          "image/jpeg",
                                          "photo.jpg",
                                          1024,
                                          768};
    const QJsonObject object = json::encode(image).toObject();
    // The names must be the same camelCase ones that the decode rows require, or an encoded image
    // could not be read back.
    EXPECT_EQ(object.keys(), (QStringList{"data", "filename", "id", "mimeType", "pixelHeight", "pixelWidth"}));
    EXPECT_EQ(object["id"].toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(object["pixelWidth"].toInteger(), 1024);
    // The encoder writes the id in upper case while the fixtures use lower case, so the decoder
    // has to take both.
    const auto back = json::decode<ConversationPreparedImage>(json::encodeBytes(image));
    EXPECT_EQ(back, image);
    EXPECT_EQ(back.data, bytes);

    ConversationPreparedImage otherID = image;
    // The id takes part in equality, so two images with identical bytes and names still differ
    // when their ids do.
    otherID.id = QUuid::createUuid();
    EXPECT_NE(otherID, image);
    ConversationPreparedImage otherName = image;
    otherName.filename = "other.jpg";
    EXPECT_NE(otherName, image);

    // The data here is a null QByteArray, and decoding may give an empty one instead. Qt compares
    // the two as equal, so the round trip holds either way.
    const ConversationPreparedImage empty{QUuid::createUuid(), {}, "", "", 0, 0};
    EXPECT_TRUE(test::roundTrips(empty));
}
