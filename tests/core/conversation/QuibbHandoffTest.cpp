#include "TessaryCore/connectors/NativeConnector.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <gtest/gtest.h>

using namespace tessary;
using test::decodeCase;
using Source = QuibbSourceReference::Source;
using Number = QuibbSourceReference::Number;

namespace {

QuibbHandoff handoff(std::optional<QuibbSourceReference> source, std::optional<QString> scopeDetail = std::nullopt)
{
    QuibbHandoff h{.question = "What is this?", .title = "Item"};
    h.source = std::move(source);
    h.scopeDetail = std::move(scopeDetail);
    return h;
}

QuibbSourceReference ref(Source source, const std::function<void(QuibbSourceReference&)>& fill = {})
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
    const auto connector = NativeConnector::find(h.connectorID());
    if (expected.startsWith(u"Context") && connector)
        expected.replace(0, 7, connector->name);
    return expected;
}

} // namespace

TEST(QuibbHandoff, ConnectorIDs)
{
    const std::pair<Source, const char*> cases[] = {
        {Source::googleContacts, "google-contacts"}, {Source::savedContacts, "contacts"},
        {Source::phoneContacts, "iphone-contacts"},  {Source::quibbCalendar, "quibb-calendar"},
        {Source::phoneRecipient, "calls"},           {Source::healthRecord, "health"},
        {Source::healthSummaries, "health"},         {Source::gmail, "gmail"},
        {Source::sheets, "sheets"},                  {Source::scheduled, "scheduled"},
    };
    for (const auto& [source, id] : cases)
        EXPECT_EQ(handoff(ref(source)).connectorID(), id) << sourceWireText(source).toStdString();
    EXPECT_EQ(handoff(std::nullopt).connectorID(), "files");
}

TEST(QuibbHandoff, Scope)
{
    QuibbHandoff withFile = handoff(std::nullopt, QStringLiteral("ignored"));
    withFile.file = QuibbFileReference{"f", "s"};
    struct Case {
        QuibbHandoff handoff;
        const char* scope;
    };
    const Case cases[] = {
        {handoff(std::nullopt), "Question"},
        {handoff(std::nullopt, QStringLiteral("detail")), "Question"},
        {withFile, "Files · Selected file"},
        {handoff(ref(Source::email)), "Email · Email conversation"},
        {handoff(ref(Source::email), QStringLiteral("Flight receipts")), "Email · Flight receipts"},
        {handoff(ref(Source::email), QString()), "Email"},
        {handoff(ref(Source::money, [](auto& r) { r.start = "2026-03-01"; })), "Context · Transaction · 2026-03-01"},
        {handoff(ref(Source::money, [](auto& r) { r.start = "2026-03-01"; r.end = "2026-03-31"; })),
         "Context · Transaction · 2026-03-01 – 2026-03-31"},
        {handoff(ref(Source::money, [](auto& r) { r.start = ""; })), "Context · Transaction"},
        // The dates join before empty entries are dropped: an empty one still brings its dash.
        {handoff(ref(Source::money, [](auto& r) { r.start = ""; r.end = "2026-03-31"; })),
         "Context · Transaction ·  – 2026-03-31"},
        {handoff(ref(Source::money, [](auto& r) { r.start = "2026-03-01"; r.end = ""; })),
         "Context · Transaction · 2026-03-01 – "},
        {handoff(ref(Source::money, [](auto& r) { r.start = ""; r.end = ""; })), "Context · Transaction ·  – "},
        {handoff(ref(Source::money, [](auto& r) { r.end = "2026-03-31"; })), "Context · Transaction · 2026-03-31"},
        {handoff(ref(Source::healthSummaries, [](auto& r) { r.start = "a"; r.end = "b"; r.grouping = "week"; })),
         "Context · Summaries · a – b · week"},
        {handoff(ref(Source::github, [](auto& r) { r.owner = "acme"; r.repo = "api"; r.number = Number::item(12); })),
         "Context · acme/api · #12"},
        {handoff(ref(Source::github, [](auto& r) { r.owner = "acme"; })), "Context"},
        {handoff(ref(Source::github, [](auto& r) { r.number = Number::phone("x"); })), "Context · #x"},
        {handoff(ref(Source::linear, [](auto& r) { r.kind = "project"; })), "Context · Project"},
        {handoff(ref(Source::linear, [](auto& r) { r.kind = "Project"; })), "Context · Issue"},
        {handoff(ref(Source::linear)), "Context · Issue"},
        {handoff(ref(Source::scheduled)), "Scheduled · Schedule"},
        {handoff(ref(Source::scheduled, [](auto& r) { r.timing = ScheduledTiming{"once", "UTC", 1, std::nullopt}; })),
         "Scheduled · Timing"},
        {handoff(ref(Source::calendar)), "Context · Selected calendar"},
        {handoff(ref(Source::calendar, [](auto& r) { r.eventID = ""; })), "Context · Selected event"},
        {handoff(ref(Source::quibbCalendar)), "Calendar · Calendar"},
        {handoff(ref(Source::quibbCalendar, [](auto& r) { r.eventID = "e"; })), "Calendar · Selected event"},
        {handoff(ref(Source::sheets)), "Context · Spreadsheet"},
        {handoff(ref(Source::sheets, [](auto& r) { r.range = "'Q1'!A1:B2"; })), "Context · 'Q1'!A1:B2"},
        {handoff(ref(Source::slides, [](auto& r) { r.pageID = "p"; })), "Context · Selected slide"},
        {handoff(ref(Source::natural)), "Context · Wallet and recent payments"},
        {handoff(ref(Source::natural, [](auto& r) { r.id = "tx"; })), "Context · Transaction"},
        {handoff(ref(Source::sms)), "SMS · Conversation"},
        {handoff(ref(Source::savedContacts)), "Contacts · Selected contact"},
        {handoff(ref(Source::phoneRecipient)), "Calls · Call recipient"},
        {handoff(ref(Source::todoist)), "Context · Task"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.handoff.scope(), expectedScope(c.handoff, c.scope)) << c.scope;
}

TEST(QuibbHandoff, Chip)
{
    const QString fiveHundred(250, u'x');
    QString spaceAt200 = QString(199, u'a') + u' ' + QString(20, u'b');
    struct Case {
        QuibbHandoff handoff;
        ConversationSelectedContext chip;
    };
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
        {handoff(ref(Source::sheets, [](auto& r) { r.range = QString(300, u'r'); })), {"sheets", "Item", QString(240, u'r')}},
        {handoff(ref(Source::sheets)), {"sheets", "Item", expectedScope(handoff(ref(Source::sheets)), "Context · Spreadsheet")}},
        {handoff(ref(Source::phoneRecipient, [](auto& r) { r.number = Number::item(42); })), {"calls", "Call 42", std::nullopt}},
        {titled(handoff(ref(Source::phoneRecipient)), fiveHundred), {"calls", "Call " + fiveHundred, std::nullopt}},
        {handoff(ref(Source::sms, [](auto& r) { r.peer = "+15550100"; })), {"sms", "SMS · +15550100", std::nullopt}},
        {handoff(ref(Source::sms)), {"sms", "SMS · Item", std::nullopt}},
        {handoff(ref(Source::email), QString()), {"email", "Item", "Email"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.handoff.display(), c.chip) << c.handoff.title.toStdString();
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
    bare.file = QuibbFileReference{"f", "s"};
    EXPECT_TRUE(bare.hasReference());
    EXPECT_TRUE(handoff(ref(Source::sheets)).requiresDictationReview());
    EXPECT_FALSE(handoff(ref(Source::docs)).requiresDictationReview());
    for (Source person : {Source::googleContacts, Source::savedContacts, Source::phoneContacts})
        EXPECT_TRUE(handoff(ref(person)).isPerson());
    EXPECT_FALSE(handoff(ref(Source::phoneRecipient)).isPerson());
    EXPECT_FALSE(handoff(std::nullopt).isPerson());
}

TEST(QuibbHandoff, InitialValues)
{
    const QuibbHandoff a{.question = "q", .title = "t"};
    const QuibbHandoff b{.question = "q", .title = "t"};
    EXPECT_FALSE(a.id.isNull());
    EXPECT_EQ(a.id.version(), QUuid::Random);
    EXPECT_NE(a.id, b.id);
    const QuibbHandoff copy = a;
    EXPECT_EQ(copy.id, a.id);
    EXPECT_EQ(a.behavior, QuibbHandoff::Behavior::holdQuestion);
    EXPECT_FALSE(a.source || a.file || a.scopeDetail);
    const ConversationSelectedContext chip{"files", "t"};
    EXPECT_FALSE(chip.subtitle);
}

TEST(QuibbHandoff, Json)
{
    const test::DecodeCase cases[] = {
        decodeCase<QuibbHandoff>("handoff", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"attachToDraft"})", true),
        decodeCase<QuibbHandoff>("handoff", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t"})", false),
        decodeCase<QuibbHandoff>("handoff", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"attach_to_draft"})", false),
        decodeCase<QuibbHandoff>("handoff", R"({"question":"q","title":"t","behavior":"holdQuestion"})", false),
        decodeCase<QuibbHandoff>("handoff", R"({"id":"x","question":"q","title":"t","behavior":"holdQuestion"})", false),
        decodeCase<QuibbHandoff>("handoff", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"holdQuestion","scope_detail":3,"scopeDetail":null,"source":null,"file":null})", true),
        decodeCase<QuibbHandoff>("handoff", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"holdQuestion","scopeDetail":3})", false),
        decodeCase<QuibbHandoff>("handoff", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"explicitAttach","source":{"source":"nope"}})", false),
        decodeCase<QuibbHandoff>("handoff", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","question":"q","title":"t","behavior":"explicitAttach","file":{"id":"f"}})", false),
        decodeCase<ConversationSelectedContext>("chip", R"({"connector_id":"gmail","title":"t"})", true),
        decodeCase<ConversationSelectedContext>("chip", R"({"connectorID":"gmail","title":"t"})", false),
        decodeCase<ConversationSelectedContext>("chip", R"({"connector_id":"gmail"})", false),
    };
    test::expectDecodeTable(cases);

    QuibbHandoff h{.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")), .question = "q", .title = "t"};
    EXPECT_EQ(test::encoded(h),
              R"({"behavior":"holdQuestion","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","question":"q","title":"t"})");
    h.source = ref(Source::sheets, [](auto& r) { r.id = "sheet"; r.range = "A1"; });
    h.file = QuibbFileReference{"f", "s"};
    h.behavior = QuibbHandoff::Behavior::explicitAttach;
    h.scopeDetail = "";
    EXPECT_EQ(test::encoded(h),
              R"({"behavior":"explicitAttach","file":{"id":"f","session_id":"s"},"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
              R"("question":"q","scopeDetail":"","source":{"id":"sheet","range":"A1","source":"sheets"},"title":"t"})");
    EXPECT_TRUE(test::roundTrips(h));

    QuibbHandoff other = h;
    other.scopeDetail.reset();
    EXPECT_NE(other, h);
    EXPECT_EQ(test::encoded(ConversationContextDisplay{"t", std::nullopt}), R"({"title":"t"})");
    EXPECT_EQ(test::encoded(ConversationSelectedContext{"gmail", "t", "s"}), R"({"connector_id":"gmail","subtitle":"s","title":"t"})");
}
