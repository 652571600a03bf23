#include "TessaryCore/calls/PhoneCallSSEParser.h"
#include "TessaryCore/net/APIError.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// Feeds lines and collects what comes out; a failure stops the feeding.
struct Fed {
    std::vector<PhoneCallEvent> events;
    std::optional<APIError> error;
};

Fed feedLines(PhoneCallSSEParser& parser, const QStringList& lines)
{
    Fed fed;
    for (const QString& line : lines) {
        try {
            if (auto event = parser.append(line))
                fed.events.push_back(*event);
        } catch (const APIError& error) {
            fed.error = error;
            break;
        }
    }
    return fed;
}

const APIError updatesUnavailable = APIError::httpError(502, QStringLiteral("Call updates unavailable."));

TEST(PhoneCallSSEParser, AssemblesEventsFromTheirLines)
{
    struct Case {
        const char* what;
        QStringList lines;
        std::vector<PhoneCallEvent> events;
    };
    const std::vector<Case> cases{
        {"blanks trimmed on both ends",
         {"event: turn", "data:  \t{\"role\":\"agent\"} \t ", ""},
         {{"turn", R"({"role":"agent"})"}}},
        {"data lines joined by line feeds", {"data: a", "data:b", ""}, {{"", "a\nb"}}},
        {"no event line gives an empty name", {"data: x", ""}, {{"", "x"}}},
        {"a name without data is dropped, name and all", {"event: ended", "", "data: x", ""}, {{"", "x"}}},
        {"a blank line with nothing pending", {"", ""}, {}},
        {"a later event line replaces the name", {"event: a", "event:b", "data: x", ""}, {{"b", "x"}}},
        {"comments, ids and unknown fields are ignored",
         {":", ": keep-alive", "id: 7", "retry: 10", "event : x", "Event: turn", " data: y", "data", "data: z", ""},
         {{"", "z"}}},
        {"an empty data value still counts", {"data:", ""}, {{"", ""}}},
        {"a pending event never completes without its blank line", {"event: turn", "data: x"}, {}},
    };
    for (const Case& c : cases) {
        PhoneCallSSEParser parser;
        const Fed fed = feedLines(parser, c.lines);
        EXPECT_FALSE(fed.error) << c.what;
        EXPECT_EQ(fed.events, c.events) << c.what;
    }
}

TEST(PhoneCallSSEParser, CapsOneEventAtItsLinesAndStaysFailed)
{
    // Lines are counted in UTF-8 without their line breaks, ignored lines included.
    const QString comment = u':' + QString(99999, u'x'); // 100 000 bytes
    const QString data = QStringLiteral("data: ") + QString(55994, u'y'); // 56 000 bytes
    const QString euro = QStringLiteral("data: ") + QString(18664, QChar(0x20AC)); // 6 + 55 992 bytes

    PhoneCallSSEParser exact;
    Fed fed = feedLines(exact, {comment, comment, data, ""});
    EXPECT_FALSE(fed.error);
    ASSERT_EQ(fed.events.size(), 1u);
    // The size starts again after each event.
    fed = feedLines(exact, {comment, comment, data, ""});
    EXPECT_EQ(fed.events.size(), 1u);

    PhoneCallSSEParser over;
    fed = feedLines(over, {comment, comment, euro, ":ab", ""}); // 256 000 + 1
    ASSERT_TRUE(fed.error);
    EXPECT_EQ(*fed.error, updatesUnavailable);
    EXPECT_TRUE(fed.events.empty());
    // Every later line fails the same way, blank lines included.
    for (const QString& line : {QString(), QStringLiteral("data: x")}) {
        fed = feedLines(over, {line});
        ASSERT_TRUE(fed.error);
        EXPECT_EQ(*fed.error, updatesUnavailable);
    }
}

// Feeds bytes in pieces of the given size through the line reader.
Fed feedBytes(PhoneCallStreamReader& reader, const QByteArray& bytes, qsizetype piece)
{
    Fed fed;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        try {
            reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)), fed.events);
        } catch (const APIError& error) {
            fed.error = error;
            break;
        }
    }
    return fed;
}

TEST(PhoneCallStreamReader, SplitsBytesIntoLinesWhereverTheChunksEnd)
{
    // CRLF and LF line ends, a UTF-8 character cut between chunks, an invalid byte repaired,
    // and an unfinished event at the end that is never delivered.
    const QByteArray bytes = "event: turn\r\ndata: {\"content\":\"caf\xc3\xa9\"}\r\n\r\n"
                             ": ping\n"
                             "data: a\xff"
                             "b\n\n"
                             "event: ended\ndata: {}";
    const std::vector<PhoneCallEvent> expected{
        {"turn", QStringLiteral("{\"content\":\"caf\u00e9\"}").toUtf8()},
        {"", QStringLiteral("a\uFFFDb").toUtf8()},
    };
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), bytes.size()}) {
        PhoneCallStreamReader reader;
        const Fed fed = feedBytes(reader, bytes, piece);
        EXPECT_FALSE(fed.error) << piece;
        EXPECT_EQ(fed.events, expected) << piece;
    }
}

TEST(PhoneCallStreamReader, RefusesAnOversizedLineAfterDeliveringTheEventsBeforeIt)
{
    const QByteArray first = "data: one\n\n";
    const QByteArray fits = ":" + QByteArray(PhoneCallStreamReader::maxLineBytes - 1, 'x') + "\n\n";
    PhoneCallStreamReader reader;
    Fed fed = feedBytes(reader, first + fits, 4096);
    EXPECT_FALSE(fed.error);
    ASSERT_EQ(fed.events.size(), 1u);

    // One byte more than a line may hold, in one chunk with an event before it.
    PhoneCallStreamReader over;
    fed = {};
    try {
        over.feed(first + ":" + QByteArray(PhoneCallStreamReader::maxLineBytes, 'x'), fed.events);
    } catch (const APIError& error) {
        fed.error = error;
    }
    ASSERT_TRUE(fed.error);
    EXPECT_EQ(*fed.error, updatesUnavailable);
    EXPECT_EQ(fed.events, (std::vector<PhoneCallEvent>{{"", "one"}}));
}

} // namespace
} // namespace tessary::test
