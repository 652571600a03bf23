#include "TessaryCore/conversation/ConversationSSEParser.h"

#include <gtest/gtest.h>

#include <variant>

using namespace tessary;

namespace {

// What feeding a stream produced, in order: an event's type, or "error".
struct Outcome {
    std::vector<QString> items;
    std::vector<ConversationEvent> events;
};

Outcome feed(ConversationSSEParser& parser, QByteArrayView bytes)
{
    Outcome out;
    for (const char byte : bytes) {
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
    for (qsizetype i = 0; i + 1 < stream.size(); ++i)
        EXPECT_FALSE(parser.append(stream[i])) << i;
    const auto event = parser.append('\n');
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, "connected");
}

TEST(ConversationSSEParser, DecodesEveryField)
{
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

TEST(ConversationSSEParser, ChunksSplitAnywhereGiveTheSameEvent)
{
    const QByteArray stream = "data: {\"type\":\"delta\",\"error\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\"}\r\n\r\n";
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        ConversationSSEParser parser;
        std::vector<ConversationEvent> events;
        const auto sink = [&](ConversationEvent e) { events.push_back(std::move(e)); };
        parser.append(QByteArrayView(stream).first(split), sink);
        parser.append(QByteArrayView(stream).sliced(split), sink);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events.front().error, QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
    }
}

TEST(ConversationSSEParser, IllFormedUtf8BecomesReplacementCharacter)
{
    const Outcome out = feed("data: {\"type\":\"x\",\"error\":\"a\xFF" "b\"}\n\n");
    ASSERT_EQ(out.events.size(), 1u);
    EXPECT_EQ(out.events.front().error, QStringLiteral("a\uFFFDb"));
}

TEST(ConversationSSEParser, LinesCanBeFedWhole)
{
    ConversationSSEParser parser;
    EXPECT_FALSE(parser.appendLine(u"data: {\"type\":"));
    EXPECT_FALSE(parser.appendLine(u"data: \"whole\"}"));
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
        EXPECT_EQ(out.items, std::vector<QString>{"next"});
    }
    // Many data lines that together pass the cap.
    {
        ConversationSSEParser parser;
        const QByteArray piece = "data: " + QByteArray(1024 * 1024 - 7, ' ') + "\n";
        int overflows = 0;
        for (int i = 0; i < 9; ++i) {
            try {
                parser.append(piece, [](ConversationEvent) { FAIL(); });
            } catch (const ConversationStreamOverflow&) {
                ++overflows;
            }
        }
        EXPECT_EQ(overflows, 1);
        EXPECT_EQ(feed(parser, "\n\n" + next).items, std::vector<QString>{"next"});
    }
    // An event just under the cap still decodes.
    {
        const QByteArray padding(cap - 64, ' ');
        const Outcome out = feed("data: {\"type\":\"big\"" + padding + "}\n\n");
        EXPECT_EQ(out.items, std::vector<QString>{"big"});
    }
}
