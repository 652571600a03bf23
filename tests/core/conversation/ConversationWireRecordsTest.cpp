/*
 * Covers the records exchanged as JSON for a conversation (chats, sessions, files, messages,
 * pages, receipts and transcripts) and the values a message derives for display. Decode tables and
 * one full page fix which members are required, which may be null or absent, and which local
 * fields stay out of the JSON. Further tests build messages by hand and check equality, display
 * content, copyable text, identity, context and timestamps. The last test fixes how a date turns
 * into a day label relative to a given "now" and time zone.
 */
#include "TessaryCore/conversation/ConversationChat.h"
#include "TessaryCore/conversation/ConversationDatePresentation.h"
#include "TessaryCore/conversation/ConversationMessage.h"
#include "TessaryCore/conversation/ConversationPage.h"
#include "TessaryCore/conversation/ConversationReceipt.h"
#include "TessaryCore/conversation/ConversationRequest.h"
#include "TessaryCore/conversation/ConversationSession.h"
#include "TessaryCore/conversation/ConversationSnapshot.h"
#include "TessaryCore/conversation/ConversationVoiceTranscript.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace tessary;
using test::decodeCase;

namespace {

// Upper-case form of the UUID that the fixtures spell in lower case. Comparing against it also
// checks that ids are normalised to upper case on output.
constexpr const char* kTurn = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// The absent file matters: copyableText() leaves out a part that carries a file, even if its type
// is "output_text".
ConversationContent textPart(const char* text)
{
    return {QStringLiteral("output_text"), QString::fromUtf8(text), std::nullopt};
}

// Sets just the id and role and leaves all else at its defaults, so a test that changes one field
// knows that nothing else differs.
ConversationMessage message(const char* id)
{
    ConversationMessage m;
    m.id = QString::fromLatin1(id);
    m.role = QStringLiteral("assistant");
    return m;
}

} // namespace

TEST(ConversationWireRecords, DecodeFixtures)
{
    // The final flag says whether decoding must succeed. Chat ids and "client_turn_id" must be
    // UUIDs, so "chat-1" and "turn-1" fail, while message, file and session ids may be any string.
    // Content needs "text" even when it is an image. A message needs both "content" and
    // "attachments", which may be empty lists but not missing.
    const test::DecodeCase cases[] = {
        decodeCase<ConversationChat>(
            "chat", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"Main","is_main":true})", true),
        decodeCase<ConversationChat>("chat", R"({"id":"chat-1","title":"Main","is_main":true})", false),
        decodeCase<ConversationChat>("chat", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"Main"})", false),
        decodeCase<ConversationChat>(
            "chat", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"S","is_main":false,"session_id":7})",
            false),
        decodeCase<ConversationSession>("session", R"({"id":"s1","status":null})", true),
        decodeCase<ConversationSession>("session", R"({"status":"in_progress"})", false),
        decodeCase<ConversationFile>("file", R"({"filename":"a.png","url":"https://x/a.png"})", true),
        decodeCase<ConversationFile>(
            "file", R"({"id":"f1","filename":"a.png","url":"u","path":null,"turn_id":"t","content_type":"image/png"})",
            true),
        decodeCase<ConversationFile>("file", R"({"filename":"a.png"})", false),
        decodeCase<ConversationFile>("file", R"({"id":1,"filename":"a.png","url":"u"})", false),
        decodeCase<ConversationContent>("content", R"({"type":"output_text","text":"hi"})", true),
        decodeCase<ConversationContent>("content",
                                        R"({"type":"image","text":"","file":{"filename":"a.png","url":"u"}})", true),
        decodeCase<ConversationContent>("content", R"({"type":"image","file":{"filename":"a.png","url":"u"}})", false),
        decodeCase<ConversationContent>("content", R"({"type":"image","text":"","file":{"url":"u"}})", false),
        decodeCase<ConversationMessage>("message", R"({"id":"m1","role":"user","content":[],"attachments":[]})", true),
        decodeCase<ConversationMessage>("message", R"({"id":"m1","role":"user","content":[]})", false),
        decodeCase<ConversationMessage>("message", R"({"id":"m1","role":"user","attachments":[]})", false),
        decodeCase<ConversationMessage>(
            "message",
            R"({"id":"m1","role":"user","content":[],"attachments":[],"status":null,"phase":null,"turn_id":null,"context":null,"created_at":null,"client_turn_id":null})",
            true),
        decodeCase<ConversationMessage>(
            "message", R"({"id":"m1","role":"user","content":[],"attachments":[],"client_turn_id":"turn-1"})", false),
        decodeCase<ConversationMessage>(
            "message", R"({"id":"m1","role":"user","content":[{"type":"output_text"}],"attachments":[]})", false),
        decodeCase<ConversationMessage>(
            "message", R"({"id":"m1","role":"user","content":[],"attachments":[],"context":{"title":"t"}})", false),
        decodeCase<ConversationMessage>("message",
                                        R"({"id":"m1","role":"user","content":[],"attachments":[],"status":1})", false),
        decodeCase<ConversationMessage>("message", R"({"id":"m1","content":[],"attachments":[]})", false),
        decodeCase<ConversationRequest>("request", R"({"turn_id":"t","status":"queued"})", true),
        decodeCase<ConversationRequest>("request", R"({"turn_id":"t"})", false),
        decodeCase<ConversationReceipt>("receipt", R"({"status":"accepted","turn_id":"t"})", true),
        decodeCase<ConversationReceipt>("receipt", R"({"status":null})", false),
        decodeCase<ConversationReceipt>("receipt", R"({"ok":true})", false),
        decodeCase<ConversationSnapshot>("snapshot", R"({"session_id":"s","data":[]})", true),
        decodeCase<ConversationSnapshot>("snapshot", R"({"session_id":"s","data":[{"id":"m1"}]})", false),
        decodeCase<ConversationSnapshot>("snapshot", R"({"data":[]})", false),
        decodeCase<ConversationPage>("page", R"({"data":[],"has_more":false,"uploads":[],"earlier_downloads":[]})",
                                     true),
        decodeCase<ConversationPage>(
            "page",
            R"({"data":[],"has_more":false,"uploads":[],"earlier_downloads":[],"voice_calls":null,"browsers":null,"item_order":null,"activity":null,"session":null,"last_id":null})",
            true),
        decodeCase<ConversationPage>("page", R"({"has_more":false,"uploads":[],"earlier_downloads":[]})", false),
        decodeCase<ConversationPage>("page", R"({"data":[],"uploads":[],"earlier_downloads":[]})", false),
        decodeCase<ConversationPage>("page", R"({"data":[],"has_more":false,"earlier_downloads":[]})", false),
        decodeCase<ConversationPage>("page", R"({"data":[],"has_more":false,"uploads":[]})", false),
        decodeCase<ConversationPage>(
            "page", R"({"data":[],"has_more":false,"uploads":[],"earlier_downloads":[],"item_order":[1]})", false),
        decodeCase<ConversationPage>(
            "page",
            R"({"data":[],"has_more":false,"uploads":[],"earlier_downloads":[],"browsers":[{"id":"b","turn_id":"t","browser_id":"x"}]})",
            false),
        decodeCase<ConversationPage>(
            "page",
            R"({"data":[],"has_more":false,"uploads":[],"earlier_downloads":[],"activity":[{"id":"a","turn_id":"t","label":"l"}]})",
            false),
        decodeCase<ConversationVoiceTranscript>(
            "voice", R"({"id":"v","started_at":"2026-01-01T00:00:00Z","transcript":[]})", true),
        decodeCase<ConversationVoiceTranscript>("voice", R"({"id":"v","transcript":[]})", false),
        decodeCase<ConversationVoiceTranscript>(
            "voice", R"({"id":"v","started_at":"x","transcript":[{"speaker":"user"}]})", false),
    };
    // Errors in nested records are not skipped: one message without a role fails the whole
    // snapshot, and one browser or activity without a status fails the whole page. On a page, the
    // optional lists may be null or absent, but "data", "has_more", "uploads" and
    // "earlier_downloads" are all required.
    test::expectDecodeTable(cases);
}

TEST(ConversationWireRecords, FullPageDecodes)
{
    const auto page = json::decode<ConversationPage>(QByteArray(R"({
        "voice_calls": [{"id":"v1","after_message_id":"m1","started_at":"2026-01-01T10:00:00Z",
                         "transcript":[{"speaker":"user","text":"hi"}]}],
        "browsers": [{"id":"b1","turn_id":"t1","browser_id":"x","status":"open"}],
        "item_order": ["m1","b1","v1"],
        "activity": [{"id":"a1","turn_id":"t1","label":"Searching","status":"in_progress","kind":"searching"}],
        "session": {"id":"s1","status":"in_progress"},
        "data": [{"id":"m1","role":"assistant","status":"completed","phase":"final_answer","turn_id":"t1",
                  "created_at":"2026-01-01T10:00:00.250Z","client_turn_id":"0f8fad5b-d9cb-469f-a165-70867728950e",
                  "content":[{"type":"output_text","text":"Done"}],
                  "attachments":[{"id":"f1","filename":"r.pdf","url":"https://f/r.pdf"}],
                  "context":{"connector_id":"gmail","title":"Re: plans","subtitle":"Gmail"}}],
        "last_id": "m1", "has_more": true,
        "uploads": [{"filename":"u.png","url":"https://f/u.png"}],
        "earlier_downloads": []
    })"));
    // Must be an ASSERT, because the lines below dereference these optionals, which is undefined
    // when one is empty.
    ASSERT_TRUE(page.voiceCalls && page.browsers && page.itemOrder && page.activity && page.session);
    EXPECT_EQ(page.voiceCalls->at(0).transcript.at(0).text, "hi");
    EXPECT_EQ(page.browsers->at(0).browserID, "x");
    // The order list mixes ids of different kinds, here a message, a browser and a voice call, and
    // must keep the sequence in which they were sent.
    EXPECT_EQ(*page.itemOrder, (std::vector<QString>{"m1", "b1", "v1"}));
    EXPECT_EQ(page.activity->at(0).kind, "searching");
    EXPECT_TRUE(page.session->isWorking());
    EXPECT_EQ(page.lastID, "m1");
    EXPECT_TRUE(page.hasMore);
    EXPECT_TRUE(page.earlierDownloads.empty());
    const ConversationMessage& m = page.data.at(0);
    // The message id is "m1", but the client turn id takes precedence as the display id and is
    // shown in upper case.
    EXPECT_EQ(m.displayID(), kTurn);
    EXPECT_EQ(m.attachments.at(0).id(), "f1");
    EXPECT_EQ(m.context->subtitle, "Gmail");
    // The fraction ".250" must survive as 250 milliseconds, and the "Z" must be read as UTC and
    // not as local time.
    EXPECT_EQ(m.timestamp(), QDateTime(QDate(2026, 1, 1), QTime(10, 0, 0, 250), QTimeZone::utc()));
    EXPECT_TRUE(test::roundTrips(m));
    EXPECT_TRUE(test::roundTrips(page.data.at(0).attachments.at(0)));

    // Leaves out every optional member except "browsers", which is sent as an empty list.
    const auto bare = json::decode<ConversationPage>(
        QByteArray(R"({"data":[],"has_more":false,"uploads":[],"earlier_downloads":[],"browsers":[]})"));
    EXPECT_FALSE(bare.voiceCalls || bare.itemOrder || bare.activity || bare.session || bare.lastID);
    ASSERT_TRUE(bare.browsers); // an empty list is not an absent one
    EXPECT_TRUE(bare.browsers->empty());
}

TEST(ConversationWireRecords, LocalFieldsAreNeitherReadNorWritten)
{
    // Offers the local fields in camelCase and in snake_case. An empty object is no valid prepared
    // image, so decoding would throw or fill the list if "localAttachments" were read at all.
    const auto decoded = json::decode<ConversationMessage>(QByteArray(R"({
        "id":"m1","role":"user","content":[],"attachments":[],
        "delivery":"sending","fromPublication":true,"from_publication":true,
        "localAttachments":[{}],"local_context":{"question":"q"}})"));
    EXPECT_EQ(decoded.delivery, ConversationDeliveryState::canonical);
    EXPECT_FALSE(decoded.fromPublication);
    EXPECT_TRUE(decoded.localAttachments.empty());
    EXPECT_FALSE(decoded.localContext);

    // Gives each local field a value other than its default. Any of them that leaked into the
    // encoder would add a key to the four expected below.
    ConversationMessage draft = message("m1");
    draft.role = QStringLiteral("user");
    draft.delivery = ConversationDeliveryState::sending;
    draft.fromPublication = true;
    draft.localContext = QuibbHandoff{.question = "q", .title = "t"};
    draft.localAttachments.push_back({QUuid::createUuid(), "\x01\x02", "image/png", "a.png", 1, 1});
    EXPECT_EQ(test::encoded(draft), R"({"attachments":[],"content":[],"id":"m1","role":"user"})");

    // In contrast to the local fields, these optionals belong to the JSON form and must appear
    // once set. The absent subtitle inside the context is still left out.
    draft.clientTurnID = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    draft.createdAt = "2026-01-01T00:00:00Z";
    draft.context = ConversationSelectedContext{"files", "Doc", std::nullopt};
    EXPECT_EQ(
        test::encoded(draft),
        QByteArray(R"({"attachments":[],"client_turn_id":")") + kTurn
            + R"(","content":[],"context":{"connector_id":"files","title":"Doc"},"created_at":"2026-01-01T00:00:00Z","id":"m1","role":"user"})");

    // "is_main" is written even when false because the chat decoder rejects a record without it.
    // The absent third member adds no key.
    const ConversationChat side{QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")), "Side",
                                std::nullopt, false};
    EXPECT_EQ(test::encoded(side), QByteArray(R"({"id":")") + kTurn + R"(","is_main":false,"title":"Side"})");
    EXPECT_TRUE(test::roundTrips(side));
}

TEST(ConversationWireRecords, EqualityCoversLocalFields)
{
    // Local fields count in equality although they are never encoded. Two messages with the same
    // JSON can therefore differ, and code that compares messages to detect changes will notice a
    // new delivery state.
    ConversationMessage a = message("m1");
    ConversationMessage b = a;
    EXPECT_EQ(a, b);
    b.delivery = ConversationDeliveryState::accepted;
    EXPECT_NE(a, b);
    // Starts again from the original, so that fromPublication is the single difference and the
    // delivery state cannot hide a missing comparison.
    b = a;
    b.fromPublication = true;
    EXPECT_NE(a, b);

    // id() identifies a file and does not compare its content: the same "f1" with a new URL keeps
    // its id, yet the two records are unequal.
    const ConversationFile one{"f1", "a.pdf", "https://x/1", std::nullopt, std::nullopt, std::nullopt};
    ConversationFile other = one;
    other.url = "https://x/2";
    EXPECT_EQ(one.id(), other.id());
    EXPECT_NE(one, other);
    // With no id of its own, a file uses its URL as the id, so such a file changes identity when
    // its URL changes.
    const ConversationFile noArtifact{std::nullopt, "a.pdf", "https://x/3", std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(noArtifact.id(), "https://x/3");
}

TEST(ConversationWireRecords, ImageDetection)
{
    struct Case {
        std::optional<QString> contentType;
        const char* filename;
        bool image;
    };
    // Either signal is enough: "image/png" wins over the name "report.pdf", and "SCAN.JPEG" wins
    // over "application/pdf". The extension is matched without regard to case, but the content
    // type is not, so "IMAGE/PNG" with the name "scan" is no image. The extension is what follows
    // the last dot, so "a.tar.gif" counts, while "png" without a dot, "photo." and
    // "dir.png/readme" do not.
    const Case cases[] = {
        {"image/png", "report.pdf", true},  {"application/pdf", "SCAN.JPEG", true},
        {"IMAGE/PNG", "scan", false},       {std::nullopt, "photo.webp", true},
        {std::nullopt, "a.tar.gif", true},  {std::nullopt, "dir.png/readme", false},
        {std::nullopt, "png", false},       {std::nullopt, "photo.", false},
        {std::nullopt, "notes.txt", false}, {std::nullopt, "x.AvIf", true},
    };
    for (const Case& c : cases) {
        const ConversationFile f{std::nullopt, c.filename, "u", std::nullopt, std::nullopt, c.contentType};
        // The filename and content type are added to the failure message because the loop alone
        // would not tell which row failed.
        EXPECT_EQ(f.isImage(), c.image) << c.filename << " " << c.contentType.value_or("-").toStdString();
    }
}

TEST(ConversationWireRecords, DisplayContentAndCopyableText)
{
    ConversationMessage m = message("m1");
    const ConversationFile file{std::nullopt, "a.png", "u", std::nullopt, std::nullopt, std::nullopt};
    // Five parts, of which two supply copyable text. The image, the blank part and the
    // "output_text" part that carries a file are skipped, and "Hello" and "World" are joined by an
    // empty line.
    m.content = {
        textPart("Hello"), {"image", "", file}, textPart("   "), {"output_text", "ignored", file}, textPart("World")};
    EXPECT_EQ(m.displayContent().size(), 5u);
    EXPECT_EQ(m.copyableText(), "Hello\n\nWorld");

    // One local attachment is enough to hide attachment parts from the display content. Five parts
    // become four because just the "image" part goes. The "output_text" part with a file stays, so
    // isAttachment() does not treat a file alone as an attachment, although copyableText() skips
    // it.
    m.localAttachments.push_back({QUuid::createUuid(), {}, "image/jpeg", "b.jpg", 0, 0});
    const auto shown = m.displayContent();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(
        std::none_of(shown.begin(), shown.end(), [](const ConversationContent& c) { return c.isAttachment(); }));

    // Whitespace decides only whether a part is blank. The first part keeps its leading spaces and
    // its newline, while the second is dropped together with its separator.
    m.content = {textPart("  keep spacing \n"), textPart("\n\t")};
    EXPECT_EQ(m.copyableText(), "  keep spacing \n");
    // None of these parts carries a file, so here it is the type that keeps their text out of the
    // copy.
    m.content = {
        {"image", "caption", std::nullopt}, {"attachment_unavailable", "x", std::nullopt}, {"file", "y", std::nullopt}};
    EXPECT_EQ(m.copyableText(), "");
}

TEST(ConversationWireRecords, DisplayIdentityAndContext)
{
    // Without a client turn id the message's own id is shown. Setting one below changes
    // displayID(), so code that keys on it must expect the value to change.
    ConversationMessage m = message("server-id");
    EXPECT_EQ(m.displayID(), "server-id");
    EXPECT_FALSE(m.attachedContext());
    m.clientTurnID = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(m.displayID(), kTurn);

    // A local handoff stands in while the message has no context. With neither source nor file it
    // maps to connector "files" and the subtitle "Question", and the handoff's title is carried
    // over.
    m.localContext = QuibbHandoff{.question = "q", .title = "Budget"};
    EXPECT_EQ(m.attachedContext(), (ConversationSelectedContext{"files", "Budget", "Question"}));
    // A context on the message replaces the one derived from the handoff, even though localContext
    // is still set.
    m.context = ConversationSelectedContext{"gmail", "From server", std::nullopt};
    EXPECT_EQ(m.attachedContext(), m.context);
}

TEST(ConversationWireRecords, Timestamp)
{
    // Reference instant for the table. QDateTime equality compares instants, so 14:00+02:00
    // matches 12:00 UTC although the offsets differ.
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        std::optional<QString> createdAt;
        std::optional<QDateTime> expected;
    };
    // A timestamp needs a date, a time and a zone. A bare date, or a time without "Z" or an
    // offset, gives no value instead of a guess at local time, and so does text that cannot be
    // parsed. A short fraction is scaled, so ".5" means 500 milliseconds.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"2026-03-01T12:00:00Z", noon},
        {"2026-03-01T12:00:00.5Z", noon.addMSecs(500)},
        {"2026-03-01T14:00:00+02:00", noon},
        {"2026-03-01", std::nullopt},
        {"2026-03-01T12:00:00", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const Case& c : cases) {
        ConversationMessage m = message("m");
        m.createdAt = c.createdAt;
        EXPECT_EQ(m.timestamp(), c.expected) << c.createdAt.value_or("-").toStdString();
    }
}

TEST(ConversationWireRecords, DayLabel)
{
    // Zone, locale and current time are all passed in, so the labels do not depend on the clock or
    // settings of the machine running the test.
    const QTimeZone berlin("Europe/Berlin");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 2026-03-10 00:30 in Berlin is still the 9th in UTC.
    const QDateTime now(QDate(2026, 3, 10), QTime(0, 30), berlin);
    struct Case {
        QDateTime date;
        const char* label;
    };
    // Days are compared by calendar date in Berlin, one hour ahead of UTC here, and not by elapsed
    // hours. 23:10 UTC on the 9th is 00:10 on the 10th, so "Today", while 22:59 UTC is 23:59 on
    // the 9th, so "Yesterday". March 8 at 23:59 is just 24 hours and 31 minutes before now but two
    // dates back, so it gets a date. The year is added only when it differs from the year of now.
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(0, 5), berlin), "Today"},
        {QDateTime(QDate(2026, 3, 9), QTime(23, 10), QTimeZone::utc()), "Today"},
        {QDateTime(QDate(2026, 3, 9), QTime(0, 0), berlin), "Yesterday"},
        {QDateTime(QDate(2026, 3, 9), QTime(22, 59), QTimeZone::utc()), "Yesterday"},
        {QDateTime(QDate(2026, 3, 8), QTime(23, 59), berlin), "March 8"},
        {QDateTime(QDate(2026, 1, 2), QTime(12, 0), berlin), "January 2"},
        {QDateTime(QDate(2025, 12, 31), QTime(12, 0), berlin), "December 31, 2025"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversationDatePresentation::dayLabel(c.date, now, berlin, english), c.label)
            << c.date.toString(Qt::ISODate).toStdString();
    const QLocale german(QLocale::German, QLocale::Germany);
    // The locale controls the order and punctuation of the date as well as the month name, so the
    // day comes first and takes a full stop.
    EXPECT_EQ(
        ConversationDatePresentation::dayLabel(QDateTime(QDate(2025, 5, 1), QTime(12, 0), berlin), now, berlin, german),
        "1. Mai 2025");
    // The relative words are not translated: a German locale still gives the English "Yesterday".
    EXPECT_EQ(ConversationDatePresentation::dayLabel(now.addDays(-1), now, berlin, german), "Yesterday");
}
