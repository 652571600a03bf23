/*
 * Checks the JSON form of source and file references in both directions. Source names are
 * converted first, then a table of JSON texts is decoded, then the number field and the encoder
 * are looked at more closely. A source reference has one required field, the source, and a set of
 * optional ones; the encoder leaves out those that are unset. Expected JSON texts list their keys
 * alphabetically, because QJsonObject keeps them sorted.
 */
#include "TessaryCore/conversation/QuibbFileReference.h"
#include "TessaryCore/conversation/QuibbSourceReference.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <gtest/gtest.h>

using namespace tessary;
using test::decodeCase;
using RefSource = QuibbSourceReference::Source;
using RefNumber = QuibbSourceReference::Number;

TEST(QuibbSourceReference, WireTexts)
{
    // Pins the number of sources, so adding or removing one has to be matched here. The loop then
    // takes each table entry from text to source and back.
    EXPECT_EQ(json::EnumStrings<RefSource>::values.size(), 26u);
    for (const auto& [source, text] : json::EnumStrings<RefSource>::values) {
        EXPECT_EQ(sourceFromWireText(QString::fromLatin1(text)), source) << text;
        EXPECT_EQ(sourceWireText(source), QLatin1StringView(text));
    }
    // Spelled out by hand because the loop compares the conversions only with the table itself;
    // this line and the misspellings below fix the underscore form and exact matching of case and
    // spaces.
    EXPECT_EQ(sourceFromWireText(u"quibb_calendar"), RefSource::quibbCalendar);
    for (const char16_t* unknown : {u"quibbCalendar", u"Gmail", u"quibb-calendar", u"", u"gmail "})
        EXPECT_FALSE(sourceFromWireText(unknown)) << QString::fromUtf16(unknown).toStdString();
}

TEST(QuibbSourceReference, DecodeFixtures)
{
    // The flag at the end of each entry says whether decoding should succeed. The source must be
    // present and be a known text. For the optional fields null counts as absent, but a value of
    // the wrong type fails the whole reference: one number among the metrics is enough. Unknown
    // keys are ignored, even nested ones. A number may be a whole number or a text, so 7 and "7"
    // pass while 7.5, true and an object fail. A file reference needs both of its ids as texts.
    const test::DecodeCase cases[] = {
        decodeCase<QuibbSourceReference>("source", R"({"source":"gmail"})", true),
        decodeCase<QuibbSourceReference>("source", R"({"source":"quibb_calendar","event_id":"e"})", true),
        decodeCase<QuibbSourceReference>("source", R"({"source":"quibbCalendar"})", false),
        decodeCase<QuibbSourceReference>("source", R"({"source":"Gmail"})", false),
        decodeCase<QuibbSourceReference>("source", R"({"source":"quibb-calendar"})", false),
        decodeCase<QuibbSourceReference>("source", R"({"source":null,"id":"x"})", false),
        decodeCase<QuibbSourceReference>("source", R"({"id":"x","calendar_id":"c","event_id":"e","range":"A1"})",
                                         false),
        decodeCase<QuibbSourceReference>("source", R"({"source":3})", false),
        decodeCase<QuibbSourceReference>(
            "source", R"({"source":"gmail","id":null,"metrics":null,"timing":null,"number":null})", true),
        decodeCase<QuibbSourceReference>("source", R"({"source":"gmail","id":12})", false),
        decodeCase<QuibbSourceReference>("source", R"({"source":"github","number":7})", true),
        decodeCase<QuibbSourceReference>("source", R"({"source":"github","number":"7"})", true),
        decodeCase<QuibbSourceReference>("source", R"({"source":"github","number":7.5})", false),
        decodeCase<QuibbSourceReference>("source", R"({"source":"github","number":true})", false),
        decodeCase<QuibbSourceReference>("source", R"({"source":"github","number":{"item":7}})", false),
        decodeCase<QuibbSourceReference>("source", R"({"source":"health_summaries","metrics":[]})", true),
        decodeCase<QuibbSourceReference>("source", R"({"source":"health_summaries","metrics":["steps",1]})", false),
        decodeCase<QuibbSourceReference>("source", R"({"source":"health_summaries","metrics":"steps"})", false),
        decodeCase<QuibbSourceReference>(
            "source", R"({"source":"scheduled","timing":{"type":"once","timezone":"UTC","run_at":1}})", true),
        decodeCase<QuibbSourceReference>("source", R"({"source":"scheduled","timing":{"type":"once"}})", false),
        decodeCase<QuibbSourceReference>("source", R"({"source":"sms","peer":"+1555","unknown":{"deep":[1]}})", true),
        decodeCase<QuibbFileReference>("file", R"({"id":"f","session_id":"s","extra":1})", true),
        decodeCase<QuibbFileReference>("file", R"({"id":"f"})", false),
        decodeCase<QuibbFileReference>("file", R"({"id":5,"session_id":"s"})", false),
        decodeCase<QuibbFileReference>("file", R"({"id":"f","session_id":null})", false),
    };
    test::expectDecodeTable(cases);
}

TEST(QuibbSourceReference, Numbers)
{
    struct Case {
        const char* json;
        RefNumber number;
        const char* display;
    };
    // The JSON type alone picks the variant: a number gives an item and a text gives a phone, even
    // when the source is github. Display adds no digit grouping, and a phone text keeps its spaces
    // and brackets.
    const Case cases[] = {
        {R"({"source":"github","number":7})", RefNumber::item(7), "7"},
        {R"({"source":"github","number":-12})", RefNumber::item(-12), "-12"},
        {R"({"source":"github","number":1234567})", RefNumber::item(1234567), "1234567"},
        {R"({"source":"github","number":"42"})", RefNumber::phone("42"), "42"},
        {R"({"source":"phone_recipient","number":"+1 (555) 010-0199"})", RefNumber::phone("+1 (555) 010-0199"),
         "+1 (555) 010-0199"},
    };
    for (const Case& c : cases) {
        const auto ref = json::decode<QuibbSourceReference>(QByteArray(c.json));
        // Stops the test when the number is unset, since the lines below dereference it.
        ASSERT_TRUE(ref.number) << c.json;
        EXPECT_EQ(*ref.number, c.number) << c.json;
        EXPECT_EQ(ref.number->display(), c.display) << c.json;
    }
    // Both display as "42", yet they differ because the variant is part of the value.
    EXPECT_NE(RefNumber::item(42), RefNumber::phone("42"));
    QuibbSourceReference phone{RefSource::phoneRecipient};
    phone.number = RefNumber::phone("42");
    // The source stays phone_recipient in both encodings; the variant decides whether the number
    // is written with quotes.
    EXPECT_EQ(test::encoded(phone), R"({"number":"42","source":"phone_recipient"})");
    phone.number = RefNumber::item(42);
    EXPECT_EQ(test::encoded(phone), R"({"number":42,"source":"phone_recipient"})");
}

TEST(QuibbSourceReference, EncodingAndEquality)
{
    EXPECT_EQ(test::encoded(QuibbSourceReference{RefSource::gmail}), R"({"source":"gmail"})");
    // A null id decodes to an unset one, so encoding the result drops the key instead of writing
    // null again.
    const auto nullID = json::decode<QuibbSourceReference>(QByteArray(R"({"source":"drive","id":null})"));
    EXPECT_FALSE(nullID.id);
    EXPECT_EQ(test::encoded(nullID), R"({"source":"drive"})");

    const auto emptyMetrics =
        json::decode<QuibbSourceReference>(QByteArray(R"({"source":"health_summaries","metrics":[]})"));
    // An empty metrics list is a set value, distinct from no list. It is written as [] and makes
    // the reference unequal to one without metrics.
    ASSERT_TRUE(emptyMetrics.metrics);
    EXPECT_EQ(test::encoded(emptyMetrics), R"({"metrics":[],"source":"health_summaries"})");
    EXPECT_NE(emptyMetrics, QuibbSourceReference{RefSource::healthSummaries});

    QuibbSourceReference once{RefSource::scheduled};
    once.timing = ScheduledTiming{"once", "UTC", 1700000000, std::nullopt};
    QuibbSourceReference cron = once;
    // Everything but the nested expression is equal, so the inequality below shows that comparison
    // reaches into the timing.
    cron.timing->expression = "0 9 * * 1";
    EXPECT_NE(once, cron);

    // Sets all twenty optional fields, whatever the source, so that the encoder has to write each
    // of them. With the source that makes 21 keys, the timing counting as one. A new optional
    // field should be set here too, or neither the count nor the round trip covers it.
    QuibbSourceReference full{RefSource::money};
    full.id = "tx";
    full.calendarID = "c";
    full.eventID = "e";
    full.listID = "l";
    full.range = "'It''s'!A1:B2";
    full.pageID = "p";
    full.kind = "k";
    full.owner = "o";
    full.repo = "r";
    full.number = RefNumber::item(-3);
    full.boardID = "b";
    full.peer = "+1";
    full.accountID = "acc";
    full.start = "2026-01-01";
    full.end = "2026-01-31";
    full.origin = "link";
    full.recordID = "rec";
    full.metrics = std::vector<QString>{"steps", "sleep"};
    full.grouping = "day";
    full.timing = ScheduledTiming{"cron", "Europe/Berlin", std::nullopt, "0 9 * * *"};
    EXPECT_EQ(json::encode(full).toObject().size(), 21);
    // The list holds an empty metrics list beside an unset one, so the round trip has to keep the
    // two apart.
    for (const QuibbSourceReference& ref :
         {full, once, cron, emptyMetrics, QuibbSourceReference{RefSource::healthSummaries}})
        EXPECT_TRUE(test::roundTrips(ref)) << test::encoded(ref).toStdString();
    EXPECT_TRUE(test::roundTrips(QuibbFileReference{"f", "s"}));
    EXPECT_EQ(test::encoded(QuibbFileReference{"f", "s"}), R"({"id":"f","session_id":"s"})");
}
