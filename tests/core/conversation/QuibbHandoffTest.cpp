/*
 * Checks what a hand-off derives from its source, file and title: the connector ID, the scope
 * line, the chip and some flags, and then its JSON form. The connector ID leads to the connector
 * name that opens the scope line, and that line becomes the subtitle of most chips. The tables
 * build their inputs with handoff() and ref(), so a row states just the fields that matter to it.
 * Several rows turn on the difference between an absent value and an empty string, which the JSON
 * test also keeps apart.
 */
#include "TessaryCore/connectors/NativeConnector.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <gtest/gtest.h>

using namespace tessary;
using test::decodeCase;
using RefSource = QuibbSourceReference::Source;
using RefNumber = QuibbSourceReference::Number;

namespace {

// The scope detail has three meaningful states for a hand-off with a source: absent lets the
// source supply the detail, text replaces it, and an empty string removes it.
QuibbHandoff handoff(std::optional<QuibbSourceReference> source, std::optional<QString> scopeDetail = std::nullopt)
{
    QuibbHandoff h{.question = "What is this?", .title = "Item"};
    h.source = std::move(source);
    h.scopeDetail = std::move(scopeDetail);
    return h;
}

// The callback sets optional fields after construction, so a row need not list the ones it leaves
// absent. Without a callback the reference has only its source.
QuibbSourceReference ref(RefSource source, const std::function<void(QuibbSourceReference&)>& fill = {})
{
    QuibbSourceReference r{source};
    if (fill)
        fill(r);
    return r;
}

// "Context" is the name of a connector the catalogue does not know; the
// connected catalogue may come to know the outside services.
QString expectedScope(const QuibbHandoff& h, const char* scope)
{
    QString expected = QString::fromUtf8(scope);
    // The lookup gives a null pointer for an ID the catalogue does not know, and the placeholder
    // then stays in the expected text.
    const auto connector = NativeConnector::find(h.connectorID());
    // Only a leading "Context" is replaced, and 7 is its length: "Context · Task" keeps " · Task"
    // behind the connector name.
    if (expected.startsWith(u"Context") && connector)
        expected.replace(0, 7, connector->name);
    return expected;
}

} // namespace

TEST(QuibbHandoff, ConnectorIDs)
{
    // The IDs are not always the wire text of the source, and two sources may share one: both
    // health sources map to "health".
    const std::pair<RefSource, const char*> cases[] = {
        {RefSource::googleContacts, "google-contacts"},
        {RefSource::savedContacts, "contacts"},
        {RefSource::phoneContacts, "iphone-contacts"},
        {RefSource::quibbCalendar, "quibb-calendar"},
        {RefSource::phoneRecipient, "calls"},
        {RefSource::healthRecord, "health"},
        {RefSource::healthSummaries, "health"},
        {RefSource::gmail, "gmail"},
        {RefSource::sheets, "sheets"},
        {RefSource::scheduled, "scheduled"},
    };
    for (const auto& [source, id] : cases)
        EXPECT_EQ(handoff(ref(source)).connectorID(), id) << sourceWireText(source).toStdString();
    // Without a source the ID is "files", even though no file is set either.
    EXPECT_EQ(handoff(std::nullopt).connectorID(), "files");
}

TEST(QuibbHandoff, Scope)
{
    // A file without a source has a fixed scope line, so the detail given here must not appear in
    // it.
    QuibbHandoff withFile = handoff(std::nullopt, QStringLiteral("ignored"));
    withFile.file = QuibbFileReference{"f", "s"};
    struct Case {
        QuibbHandoff handoff;
        const char* scope;
    };
    // The line joins the connector name and the details with " · ". Some fields count by presence
    // alone: an empty eventID still gives "Selected event". Text is compared exactly, so kind
    // "project" gives "Project" while "Project" falls back to "Issue". A lone end date is shown
    // without a dash, and a lone empty start date is dropped.
    const Case cases[] = {
        {handoff(std::nullopt), "Question"},
        {handoff(std::nullopt, QStringLiteral("detail")), "Question"},
        {withFile, "Files · Selected file"},
        {handoff(ref(RefSource::email)), "Email · Email conversation"},
        {handoff(ref(RefSource::email), QStringLiteral("Flight receipts")), "Email · Flight receipts"},
        {handoff(ref(RefSource::email), QString()), "Email"},
        {handoff(ref(RefSource::money, [](auto& r) { r.start = "2026-03-01"; })), "Context · Transaction · 2026-03-01"},
        {handoff(ref(RefSource::money,
                     [](auto& r) {
                         // With both dates present they form one entry, joined by an en dash with
                         // spaces.
                         r.start = "2026-03-01";
                         r.end = "2026-03-31";
                     })),
         "Context · Transaction · 2026-03-01 – 2026-03-31"},
        {handoff(ref(RefSource::money, [](auto& r) { r.start = ""; })), "Context · Transaction"},
        // The dates join before empty entries are dropped: an empty one still brings its dash.
        {handoff(ref(RefSource::money,
                     [](auto& r) {
                         r.start = "";
                         r.end = "2026-03-31";
                     })),
         "Context · Transaction ·  – 2026-03-31"},
        {handoff(ref(RefSource::money,
                     [](auto& r) {
                         // An empty end date is still present, so the dash stays at the end of the
                         // line.
                         r.start = "2026-03-01";
                         r.end = "";
                     })),
         "Context · Transaction · 2026-03-01 – "},
        {handoff(ref(RefSource::money,
                     [](auto& r) {
                         // Two empty dates join to a bare dash, which is not an empty string and
                         // therefore survives as an entry.
                         r.start = "";
                         r.end = "";
                     })),
         "Context · Transaction ·  – "},
        {handoff(ref(RefSource::money, [](auto& r) { r.end = "2026-03-31"; })), "Context · Transaction · 2026-03-31"},
        {handoff(ref(RefSource::healthSummaries,
                     [](auto& r) {
                         // The range and the grouping are separate entries, so the result reads "a
                         // – b · week".
                         r.start = "a";
                         r.end = "b";
                         r.grouping = "week";
                     })),
         "Context · Summaries · a – b · week"},
        {handoff(ref(RefSource::github,
                     [](auto& r) {
                         // Owner and repo form one entry only together; the row below with an
                         // owner alone shows neither. The number is its own entry and needs no
                         // repository.
                         r.owner = "acme";
                         r.repo = "api";
                         r.number = RefNumber::item(12);
                     })),
         "Context · acme/api · #12"},
        {handoff(ref(RefSource::github, [](auto& r) { r.owner = "acme"; })), "Context"},
        {handoff(ref(RefSource::github, [](auto& r) { r.number = RefNumber::phone("x"); })), "Context · #x"},
        {handoff(ref(RefSource::linear, [](auto& r) { r.kind = "project"; })), "Context · Project"},
        {handoff(ref(RefSource::linear, [](auto& r) { r.kind = "Project"; })), "Context · Issue"},
        {handoff(ref(RefSource::linear)), "Context · Issue"},
        {handoff(ref(RefSource::scheduled)), "Scheduled · Schedule"},
        {handoff(ref(RefSource::scheduled,
                     [](auto& r) {
                         // The presence of a timing changes the detail from "Schedule" to
                         // "Timing".
                         r.timing = ScheduledTiming{"once", "UTC", 1, std::nullopt};
                     })),
         "Scheduled · Timing"},
        {handoff(ref(RefSource::calendar)), "Context · Selected calendar"},
        {handoff(ref(RefSource::calendar, [](auto& r) { r.eventID = ""; })), "Context · Selected event"},
        {handoff(ref(RefSource::quibbCalendar)), "Calendar · Calendar"},
        {handoff(ref(RefSource::quibbCalendar, [](auto& r) { r.eventID = "e"; })), "Calendar · Selected event"},
        {handoff(ref(RefSource::sheets)), "Context · Spreadsheet"},
        {handoff(ref(RefSource::sheets, [](auto& r) { r.range = "'Q1'!A1:B2"; })), "Context · 'Q1'!A1:B2"},
        {handoff(ref(RefSource::slides, [](auto& r) { r.pageID = "p"; })), "Context · Selected slide"},
        {handoff(ref(RefSource::natural)), "Context · Wallet and recent payments"},
        {handoff(ref(RefSource::natural, [](auto& r) { r.id = "tx"; })), "Context · Transaction"},
        {handoff(ref(RefSource::sms)), "SMS · Conversation"},
        {handoff(ref(RefSource::savedContacts)), "Contacts · Selected contact"},
        {handoff(ref(RefSource::phoneRecipient)), "Calls · Call recipient"},
        {handoff(ref(RefSource::todoist)), "Context · Task"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.handoff.scope(), expectedScope(c.handoff, c.scope)) << c.scope;
}

TEST(QuibbHandoff, Chip)
{
    // The length is 250, which is past the title limit of 200.
    const QString fiveHundred(250, u'x');
    // The space is character 200, the last one kept. It remains in the expected title, which shows
    // that trimming comes before the cut and is not repeated after it.
    QString spaceAt200 = QString(199, u'a') + u' ' + QString(20, u'b');
    struct Case {
        QuibbHandoff handoff;
        ConversationSelectedContext chip;
    };
    // The hand-off is taken by value, so the title is changed on a copy that the row then owns.
    auto titled = [](QuibbHandoff h, QString title) {
        h.title = std::move(title);
        return h;
    };
    const Case cases[] = {
        {handoff(std::nullopt), {"files", "Item", "Question"}},
        {titled(handoff(std::nullopt), "  Line\none\ttab  "), {"files", "Line one tab", "Question"}},
        {titled(handoff(std::nullopt), " \n \u2028\u00A0"), {"files", "", "Question"}},
        {titled(handoff(std::nullopt), "a\u200Bb\u200D"), {"files", "a b", "Question"}},
        {titled(handoff(std::nullopt), fiveHundred), {"files", QString(200, u'x'), "Question"}},
        {titled(handoff(std::nullopt), spaceAt200), {"files", QString(199, u'a') + u' ', "Question"}},
        {handoff(ref(RefSource::sheets, [](auto& r) { r.range = QString(300, u'r'); })),
         {"sheets", "Item", QString(240, u'r')}},
        {handoff(ref(RefSource::sheets)),
         {"sheets", "Item", expectedScope(handoff(ref(RefSource::sheets)), "Context · Spreadsheet")}},
        {handoff(ref(RefSource::phoneRecipient, [](auto& r) { r.number = RefNumber::item(42); })),
         {"calls", "Call 42", std::nullopt}},
        {titled(handoff(ref(RefSource::phoneRecipient)), fiveHundred), {"calls", "Call " + fiveHundred, std::nullopt}},
        {handoff(ref(RefSource::sms, [](auto& r) { r.peer = "+15550100"; })), {"sms", "SMS · +15550100", std::nullopt}},
        {handoff(ref(RefSource::sms)), {"sms", "SMS · Item", std::nullopt}},
        {handoff(ref(RefSource::email), QString()), {"email", "Item", "Email"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.handoff.display(), c.chip) << c.handoff.title.toStdString();
        // The display form that is sent must agree with the chip in title and subtitle; it has no
        // connector ID to compare.
        const ConversationContextDisplay sent = c.handoff.contextDisplay();
        EXPECT_EQ(sent.title, c.chip.title);
        EXPECT_EQ(sent.subtitle, c.chip.subtitle);
    }
    // A flag is two scalars: the cut counts scalars, not characters.
    EXPECT_EQ(QuibbHandoff::label(u"\U0001F1E9\U0001F1EA!", 1), QString::fromUtf16(u"\U0001F1E9"));
}

TEST(QuibbHandoff, Flags)
{
    QuibbHandoff bare = handoff(std::nullopt);
    EXPECT_FALSE(bare.hasReference());
    // A file alone is enough to count as a reference; no source is needed.
    bare.file = QuibbFileReference{"f", "s"};
    EXPECT_TRUE(bare.hasReference());
    EXPECT_TRUE(handoff(ref(RefSource::sheets)).requiresDictationReview());
    EXPECT_FALSE(handoff(ref(RefSource::docs)).requiresDictationReview());
    // The three contact sources count as a person, but the recipient of a phone call does not, as
    // the check after the loop shows.
    for (RefSource person : {RefSource::googleContacts, RefSource::savedContacts, RefSource::phoneContacts})
        EXPECT_TRUE(handoff(ref(person)).isPerson());
    EXPECT_FALSE(handoff(ref(RefSource::phoneRecipient)).isPerson());
    EXPECT_FALSE(handoff(std::nullopt).isPerson());
}

TEST(QuibbHandoff, InitialValues)
{
    // Both values have the same text, so only an ID generated at construction can make them
    // differ.
    const QuibbHandoff a{.question = "q", .title = "t"};
    const QuibbHandoff b{.question = "q", .title = "t"};
    EXPECT_FALSE(a.id.isNull());
    EXPECT_EQ(a.id.version(), QUuid::Random);
    EXPECT_NE(a.id, b.id);
    // Copying keeps the ID. A copy is therefore the same hand-off to code that compares IDs.
    const QuibbHandoff copy = a;
    EXPECT_EQ(copy.id, a.id);
    EXPECT_EQ(a.behavior, QuibbHandoff::Behavior::holdQuestion);
    EXPECT_FALSE(a.source || a.file || a.scopeDetail);
    // Leaving out the subtitle makes it absent, not empty.
    const ConversationSelectedContext chip{"files", "t"};
    EXPECT_FALSE(chip.subtitle);
}

TEST(QuibbHandoff, Json)
{
    // The last argument says whether decoding should succeed. The behavior is required in JSON
    // even though the struct has a default, and its spelling must match exactly. The ID must be
    // present and be a valid UUID. Unknown keys are ignored, so "scope_detail" may hold a number,
    // while the real key "scopeDetail" rejects one. Null counts as absent for the optional fields.
    // An invalid nested source or file fails the whole hand-off.
    const test::DecodeCase cases[] = {
        decodeCase<QuibbHandoff>(
            "handoff",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"attachToDraft"})",
            true),
        decodeCase<QuibbHandoff>("handoff",
                                 R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t"})", false),
        decodeCase<QuibbHandoff>(
            "handoff",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"attach_to_draft"})",
            false),
        decodeCase<QuibbHandoff>("handoff", R"({"question":"q","title":"t","behavior":"holdQuestion"})", false),
        decodeCase<QuibbHandoff>("handoff", R"({"id":"x","question":"q","title":"t","behavior":"holdQuestion"})",
                                 false),
        decodeCase<QuibbHandoff>(
            "handoff",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"holdQuestion","scope_detail":3,"scopeDetail":null,"source":null,"file":null})",
            true),
        decodeCase<QuibbHandoff>(
            "handoff",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"holdQuestion","scopeDetail":3})",
            false),
        decodeCase<QuibbHandoff>(
            "handoff",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"explicitAttach","source":{"source":"nope"}})",
            false),
        decodeCase<QuibbHandoff>(
            "handoff",
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"explicitAttach","file":{"id":"f"}})",
            false),
        decodeCase<ConversationSelectedContext>("chip", R"({"connector_id":"gmail","title":"t"})", true),
        decodeCase<ConversationSelectedContext>("chip", R"({"connectorID":"gmail","title":"t"})", false),
        decodeCase<ConversationSelectedContext>("chip", R"({"connector_id":"gmail"})", false),
    };
    test::expectDecodeTable(cases);

    // A fixed ID replaces the random one so that the encoded text can be compared in full.
    QuibbHandoff h{
        .id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")), .question = "q", .title = "t"};
    // Absent optionals are left out, keys come in alphabetical order, and the lower-case ID is
    // written in upper case without braces.
    EXPECT_EQ(test::encoded(h),
              R"({"behavior":"holdQuestion","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","question":"q","title":"t"})");
    h.source = ref(RefSource::sheets, [](auto& r) {
        r.id = "sheet";
        r.range = "A1";
    });
    h.file = QuibbFileReference{"f", "s"};
    h.behavior = QuibbHandoff::Behavior::explicitAttach;
    // An empty detail is still a value, so it must be written as "" and not left out like an
    // absent one.
    h.scopeDetail = "";
    EXPECT_EQ(
        test::encoded(h),
        R"({"behavior":"explicitAttach","file":{"id":"f","session_id":"s"},"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
        R"("question":"q","scopeDetail":"","source":{"id":"sheet","range":"A1","source":"sheets"},"title":"t"})");
    // The round trip covers every optional field of the hand-off at once, including the empty
    // detail.
    EXPECT_TRUE(test::roundTrips(h));

    // The copy shares the ID, so this shows that equality also looks at the other fields and tells
    // an empty detail from an absent one.
    QuibbHandoff other = h;
    other.scopeDetail.reset();
    EXPECT_NE(other, h);
    EXPECT_EQ(test::encoded(ConversationContextDisplay{"t", std::nullopt}), R"({"title":"t"})");
    // The chip writes its connector ID in snake case, while the hand-off writes "scopeDetail" in
    // camel case; the two forms must not be mixed up.
    EXPECT_EQ(test::encoded(ConversationSelectedContext{"gmail", "t", "s"}),
              R"({"connector_id":"gmail","subtitle":"s","title":"t"})");
}
