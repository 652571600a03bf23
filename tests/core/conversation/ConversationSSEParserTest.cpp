/*
 * Drives ConversationSSEParser with literal byte streams and checks the events, decode errors and
 * overflows that come out. Bytes gather into lines, data lines gather into one JSON text, and a
 * blank line turns that text into an event. The parser is fed in three ways: byte by byte, where
 * append returns the event; in chunks, where a sink receives it; and by whole lines of text.
 * Parser state lasts between calls, so a test that reuses a parser after an error is checking
 * where it resumes.
 */
#include "TessaryCore/conversation/ConversationSSEParser.h"

#include <gtest/gtest.h>

#include <variant>

using namespace tessary;

namespace {

// What feeding a stream produced, in order: an event's type, or "error".
struct Outcome {
    // Errors are added here but not to events, so after an error the same index no longer means
    // the same event in both lists.
    std::vector<QString> items;
    std::vector<ConversationEvent> events;
};

Outcome feed(ConversationSSEParser& parser, QByteArrayView bytes)
{
    Outcome out;
    for (const char byte : bytes) {
        // The try sits inside the loop so that a decode error costs one event: the next byte goes
        // to the same parser, which must carry on with the following event.
        try {
            if (auto event = parser.append(byte)) {
                out.items.push_back(event->type);
                out.events.push_back(std::move(*event));
            }
        } catch (const json::DecodeError&) {
            out.items.push_back(QStringLiteral("error"));
        }
    }
    return out;
}

// Each call gets a fresh parser, so held data, skipping and the start-of-stream state do not leak
// from one case to the next.
Outcome feed(QByteArrayView bytes)
{
    ConversationSSEParser parser;
    return feed(parser, bytes);
}

} // namespace

TEST(ConversationSSEParser, TurnsStreamsIntoEvents)
{
    struct Case {
        const char* name;
        QByteArray stream;
        std::vector<QString> expected;
    };
    // Data lines are joined with a line feed, which JSON accepts between tokens, so fixtures split
    // there and not inside a string. In the ignored fields case the bare data line adds an empty
    // line, giving {"type": then a blank line then "around"}. An empty data field still makes an
    // event, which fails to decode, while blank lines with no data before them make nothing.
    const Case cases[] = {
        {"one event", "data: {\"type\":\"connected\"}\n\n", {"connected"}},
        {"CR LF line ends", "data: {\"type\":\"connected\"}\r\n\r\n", {"connected"}},
        {"object over two data lines", "data: {\"type\":\ndata: \"split\"}\n\n", {"split"}},
        {"no space after the colon", "data:{\"type\":\"tight\"}\n\n", {"tight"}},
        {"two spaces keep one", "data:  {\"type\":\"spaced\"}\n\n", {"spaced"}},
        {"fields and comments ignored",
         ": keep-alive\nevent: message\ndata: {\"type\":\nid: 7\nretry: 1000\ndata\ndata: \"around\"}\n\n",
         {"around"}},
        {"blank lines alone", "\n\n\r\n\n", {}},
        {"empty data fails, next decodes", "data:\n\ndata: {\"type\":\"next\"}\n\n", {"error", "next"}},
        {"no type fails", "data: {\"turn_id\":\"t\"}\n\n", {"error"}},
        {"null type fails", "data: {\"type\":null}\n\n", {"error"}},
        {"unknown members ignored", "data: {\"type\":\"x\",\"surprise\":[1,2]}\n\n", {"x"}},
        {"output_index as text fails", "data: {\"type\":\"x\",\"output_index\":\"3\"}\n\n", {"error"}},
        {"ended as number fails", "data: {\"type\":\"x\",\"ended\":1}\n\n", {"error"}},
        {"environment needs status", "data: {\"type\":\"x\",\"environment\":{}}\n\n", {"error"}},
        {"malformed JSON fails", "data: {\"type\":\"x\"\n\ndata: {\"type\":\"y\"}\n\n", {"error", "y"}},
        // A CR not directly before the LF stays: "\r\r\n" is a line holding one CR, not a boundary.
        {"lone CR line is no boundary", "data: {\"type\":\"x\"}\n\r\r\n", {}},
        {"CR LF boundary after data", "data: {\"type\":\"x\"}\n\r\n", {"x"}},
        {"bare CR ends nothing", "data: {\"type\":\"x\"}\r\r", {}},
        {"unterminated tail dropped", "data: {\"type\":\"x\"}\n", {}},
        {"two events", "data: {\"type\":\"a\"}\n\ndata: {\"type\":\"b\"}\n\n", {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(c.stream).items, c.expected);
    }
}

TEST(ConversationSSEParser, ReturnsTheEventFromTheSecondLineFeed)
{
    ConversationSSEParser parser;
    const QByteArray stream = "data: {\"type\":\"connected\"}\n\n";
    // The loop stops one byte short, so the first line feed is covered here and must not yet give
    // the event; the last one is fed on its own below.
    for (qsizetype i = 0; i + 1 < stream.size(); ++i)
        EXPECT_FALSE(parser.append(stream[i])) << i;
    const auto event = parser.append('\n');
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, "connected");
}

TEST(ConversationSSEParser, DecodesEveryField)
{
    // The raw pieces join without a line feed, so the whole object travels as one data line.
    const QByteArray payload = R"({"type":"voice_shared","voice_id":"voice-1","turn_id":"turn-1","output_index":2,)"
                               R"("ended":false,"error":"boom","environment":{"status":"ready"},)"
                               R"("latest_request":{"turn_id":"turn-1","status":"running"},)"
                               R"("session":{"id":"s-1","status":"in_progress"},"messages":[],)"
                               R"("attachments":[{"filename":"a.png","url":"https://h/a.png"}],)"
                               R"("shared_items":[{"type":"link","url":"https://h"}],)"
                               R"("activity":{"id":"a","turn_id":"turn-1","label":"Reading","status":"running"},)"
                               R"("browser":{"id":"b","turn_id":"turn-1","browser_id":"x","status":"open"}})";
    const Outcome out = feed("data: " + payload + "\n\n");
    ASSERT_EQ(out.events.size(), 1u);
    const ConversationEvent& e = out.events.front();
    EXPECT_EQ(e.voiceID, "voice-1");
    EXPECT_EQ(e.turnID, "turn-1");
    EXPECT_EQ(e.outputIndex, 2);
    EXPECT_EQ(e.ended, false);
    EXPECT_EQ(e.error, "boom");
    ASSERT_TRUE(e.environment);
    EXPECT_EQ(e.environment->status, "ready");
    ASSERT_TRUE(e.latestRequest);
    EXPECT_EQ(e.latestRequest->status, "running");
    ASSERT_TRUE(e.messages);
    EXPECT_TRUE(e.messages->empty()); // present and empty stays present
    // A member that was not sent stays unset, unlike messages, which was sent as an empty list.
    EXPECT_FALSE(e.messageUpdates);
    EXPECT_FALSE(e.message);
    ASSERT_TRUE(e.attachments);
    EXPECT_EQ(e.attachments->front().filename, "a.png");
    ASSERT_TRUE(e.sharedItems);
    EXPECT_EQ(e.sharedItems->front().type, "link");
    ASSERT_TRUE(e.activity);
    EXPECT_EQ(e.activity->label, "Reading");
    ASSERT_TRUE(e.browser);
    EXPECT_EQ(e.browser->browserID, "x");
}

// The voice stream names the call "voice_id", other events "id": the first wins, the second fills in.
TEST(ConversationSSEParser, TheVoiceIdComesFromVoiceIdThenId)
{
    const struct {
        const char* payload;
        std::optional<QString> voiceID;
    } cases[] = {
        {R"({"type":"t","voice_id":"v","id":"i"})", QStringLiteral("v")},
        {R"({"type":"t","id":"i"})", QStringLiteral("i")},
        {R"({"type":"t","voice_id":null,"id":"i"})", QStringLiteral("i")},
        {R"({"type":"t"})", std::nullopt},
    };
    for (const auto& c : cases) {
        const Outcome out = feed(QByteArray("data: ") + c.payload + "\n\n");
        ASSERT_EQ(out.events.size(), 1u) << c.payload;
        EXPECT_EQ(out.events.front().voiceID, c.voiceID) << c.payload;
    }
    // A number is not converted to text: the id 7 fails the whole event. The line feeds sit in a
    // second, ordinary literal because a raw string would keep the backslashes.
    EXPECT_EQ(feed(R"(data: {"type":"t","id":7})"
                   "\n\n")
                  .items,
              std::vector<QString>{"error"});
}

TEST(ConversationSSEParser, ChunksSplitAnywhereGiveTheSameEvent)
{
    const QByteArray stream = "data: {\"type\":\"delta\",\"error\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\"}\r\n\r\n";
    // Both ends are included, so an empty first or last chunk is tried too. The splits in between
    // also fall inside the two-byte and four-byte characters and between CR and LF, so partial
    // characters and line ends must survive from one append to the next.
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        ConversationSSEParser parser;
        std::vector<ConversationEvent> events;
        const auto sink = [&](ConversationEvent e) { events.push_back(std::move(e)); };
        parser.append(QByteArrayView(stream).first(split), sink);
        parser.append(QByteArrayView(stream).sliced(split), sink);
        // Exactly one event shows that it was neither lost at the split nor delivered twice.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events.front().error, QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
    }
}

TEST(ConversationSSEParser, IllFormedUtf8BecomesReplacementCharacter)
{
    // The literal is broken after \xFF because a hex escape takes every hex digit that follows and
    // would swallow the b.
    const Outcome out = feed("data: {\"type\":\"x\",\"error\":\"a\xFF"
                             "b\"}\n\n");
    ASSERT_EQ(out.events.size(), 1u);
    EXPECT_EQ(out.events.front().error, QStringLiteral("a\uFFFDb"));
}

TEST(ConversationSSEParser, LinesCanBeFedWhole)
{
    ConversationSSEParser parser;
    EXPECT_FALSE(parser.appendLine(u"data: {\"type\":"));
    EXPECT_FALSE(parser.appendLine(u"data: \"whole\"}"));
    // Lines are passed without their line end, so an empty one is the blank line that completes
    // the event.
    const auto event = parser.appendLine(u"");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, "whole");
}

TEST(ConversationSSEParser, OversizedEventIsAStreamErrorAndIsSkipped)
{
    constexpr qsizetype cap = ConversationSSEParser::maxEventBytes;
    const QByteArray next = "data: {\"type\":\"next\"}\n\n";

    // One endless line.
    {
        ConversationSSEParser parser;
        // The prefix is 7 bytes, so the line has cap + 7 bytes and no line feed: it must be
        // refused while still being read, not when it ends.
        QByteArray line = "data: \"" + QByteArray(cap, 'x');
        bool overflowed = false;
        try {
            parser.append(line, [](ConversationEvent) { FAIL(); });
        } catch (const ConversationStreamOverflow&) {
            overflowed = true;
        }
        EXPECT_TRUE(overflowed);
        // The rest of the oversized event, up to its blank line, is skipped.
        const Outcome out = feed(parser, "xxxx\"\ndata: {\"type\":\"tail\"}\n\n" + next);
        // The tail line belongs to the refused event because no blank line came before it, so it
        // is lost as well; decoding starts again after the blank line.
        EXPECT_EQ(out.items, std::vector<QString>{"next"});
    }
    // Many data lines that together pass the cap.
    {
        ConversationSSEParser parser;
        // 6 bytes of prefix, 1048569 spaces and the line feed make exactly 1 MiB.
        const QByteArray piece = "data: " + QByteArray(1024 * 1024 - 7, ' ') + "\n";
        int overflows = 0;
        for (int i = 0; i < 9; ++i) {
            try {
                parser.append(piece, [](ConversationEvent) { FAIL(); });
            } catch (const ConversationStreamOverflow&) {
                ++overflows;
            }
        }
        // The overflow is reported once: pieces after the refused one count as the rest of the
        // same event and are dropped silently.
        EXPECT_EQ(overflows, 1);
        // Two line feeds are sent because the refusal may have come in the middle of a line: the
        // first ends that line, the second is the blank line that ends the skipping.
        EXPECT_EQ(feed(parser, "\n\n" + next).items, std::vector<QString>{"next"});
    }
    // An event just under the cap still decodes.
    {
        // The line has 20 other bytes, so it comes to cap - 44.
        const QByteArray padding(cap - 64, ' ');
        const Outcome out = feed("data: {\"type\":\"big\"" + padding + "}\n\n");
        EXPECT_EQ(out.items, std::vector<QString>{"big"});
    }
}

// Both cap checks at their limit and one byte past it. The first bounds the line being read
// (its CR included) plus the data already held, before each byte; the second bounds the data
// lines' bytes (without CR, with one per line end) once a data line ends.
TEST(ConversationSSEParser, TheCapHoldsExactlyAtItsLimitInBothChecks)
{
    constexpr qsizetype cap = ConversationSSEParser::maxEventBytes;
    // A data line of exactly `length` bytes, CR included when `cr`, then a blank line.
    const auto dataLine = [](qsizetype length, bool cr) {
        // The padding goes before the closing brace, where JSON allows spaces, so the length
        // changes but the value does not. The length must be at least 19, or 20 with a CR, to
        // leave room for the fixed parts.
        const QByteArray head = "data:{\"type\":\"big\"";
        const QByteArray end = cr ? "}\r\n\n" : "}\n\n";
        return head + QByteArray(length - head.size() - (cr ? 2 : 1), ' ') + end;
    };
    // The length leaves out the line feed. A comment is not kept as data, so it weighs on the cap
    // just while its line is being read.
    const auto comment = [](qsizetype length) { return ": " + QByteArray(length - 2, 'x') + "\n"; };
    const QByteArray small = "data: {\"type\":\"small\"}\n\n";
    // It holds nothing but spaces, which JSON skips, so followed by the small event it still
    // decodes as small.
    const QByteArray half = "data: " + QByteArray(cap / 2 - 7, ' ') + "\n"; // counts cap / 2

    struct Case {
        const char* name;
        QByteArray stream;
        std::vector<QString> expected;
        QByteArray after; // what the stream sends next, to show where the skipping stands
    };
    // Without a CR, a line of cap - 1 bytes plus its line end counts cap and passes, while one of
    // cap bytes passes the first check and fails the second with cap + 1. With a CR, a line of cap
    // bytes fills the first check, and its data counts cap - 1 + 1. A refusal at the line's end
    // needs one more line feed to finish the skipping, one inside a line needs two. The exception
    // ends the append call, so a small event later in the same stream is not delivered.
    const Case cases[] = {
        {"data line at the cap", dataLine(cap - 1, false), {"big"}, {}},
        {"data line one over, refused when it ends", dataLine(cap, false), {"overflow"}, "\n" + small},
        {"data line with CR at both caps", dataLine(cap, true), {"big"}, {}},
        {"data line with CR one over, refused mid-line", dataLine(cap + 1, true), {"overflow"}, "\n\n" + small},
        // With the data at the cap, the CR of a CRLF blank line is a byte too many.
        {"CR of the blank line after data at the cap",
         dataLine(cap - 1, false).chopped(1) + "\r\n",
         {"overflow"},
         "\n\n" + small},
        {"comment at the cap", comment(cap) + small, {"small"}, {}},
        {"comment one over, refused mid-line", comment(cap + 1) + small, {"overflow"}, "\n\n" + small},
        {"held data and a comment at the cap", half + comment(cap - cap / 2) + small, {"small"}, {}},
        {"held data and a comment one over", half + comment(cap - cap / 2 + 1) + small, {"overflow"}, "\n\n" + small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationSSEParser parser;
        std::vector<QString> items;
        try {
            parser.append(c.stream, [&](ConversationEvent e) { items.push_back(e.type); });
        } catch (const ConversationStreamOverflow&) {
            items.push_back(QStringLiteral("overflow"));
        }
        EXPECT_EQ(items, c.expected);
        // Rows with nothing to send next are those where no overflow is expected, so there is no
        // skipping to check.
        if (c.after.isEmpty())
            continue;
        items.clear();
        // This call has no catch, so an overflow reported a second time for the same event would
        // fail the test.
        parser.append(c.after, [&](ConversationEvent e) { items.push_back(e.type); });
        EXPECT_EQ(items, std::vector<QString>{"small"});
    }
}

// Lines are read as UTF-8 text: a byte order mark where the stream begins is not part of it, one
// anywhere later is a character (so a line of only a mark is no blank line), and an ill-formed
// sequence in any data line becomes U+FFFD.
TEST(ConversationSSEParser, ByteOrderMarksAndIllFormedBytesAcrossLines)
{
    const QByteArray a = "data: {\"type\":\"x\",\"error\":\"a\"}\n";
    const QByteArray b = "data: {\"type\":\"x\",\"error\":\"b\"}\n";
    const QByteArray mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        QByteArray stream;
        std::vector<QString> errors;
    };
    // A mark that is not at the start becomes part of the field name, so that line is no longer a
    // data line and is ignored. In the last row the quote after the bad byte is not swallowed with
    // it: the string still closes and holds one U+FFFD.
    const Case cases[] = {
        {"mark opening the stream", mark + a + "\n", {"a"}},
        {"mark alone as the stream's first line", mark + "\n" + a + "\n", {"a"}},
        {"mark alone on a later line is no blank line", a + mark + "\n", {}},
        {"mark alone on a later line, then a blank line", a + mark + "\n\n", {"a"}},
        {"mark opening a later data line hides it", a + "\n" + mark + b + "\n", {"a"}},
        {"bad byte in a later data line",
         "data: {\"type\":\"x\",\ndata: \"error\":\"\xC3\"}\r\n\r\n",
         {QStringLiteral("\uFFFD")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = feed(c.stream);
        std::vector<QString> errors;
        // An event without an error text is listed as an empty string, so an unexpected event
        // still makes the lists differ.
        for (const ConversationEvent& event : out.events)
            errors.push_back(event.error.value_or(QString()));
        EXPECT_EQ(errors, c.errors);
    }
}
