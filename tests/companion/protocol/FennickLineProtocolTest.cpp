#include "QuibbFennickBridge/protocol/FennickLineProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessary;
namespace Protocol = FennickLineProtocol;

namespace {

QByteArray line(const char* json)
{
    return QByteArray(json) + '\n';
}

QStringList actions(const QList<QJsonObject>& messages)
{
    QStringList out;
    for (const QJsonObject& m : messages)
        out << m.value("action").toString();
    return out;
}

// A line of exactly `size` bytes, its line feed included.
QByteArray paddedLine(qsizetype size)
{
    const QByteArray head = R"({"action":"open","pad":")";
    const QByteArray tail = "\"}\n";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

} // namespace

TEST(FennickLineReader, SplitsChunksIntoObjectsAndSkipsTheRest)
{
    FennickLineReader reader;
    // Two in one chunk, in order.
    EXPECT_EQ(actions(reader.feed(line(R"({"action":"open"})") + line(R"({"action":"hide"})"))),
              (QStringList{"open", "hide"}));
    // One split over three chunks is handled when its line feed arrives.
    EXPECT_TRUE(reader.feed(R"({"act)").isEmpty());
    EXPECT_TRUE(reader.feed(R"(ion":"dr)").isEmpty());
    EXPECT_EQ(actions(reader.feed("op\"}\n{\"action\"")), QStringList{"drop"});
    EXPECT_EQ(reader.buffered(), 9) << "what follows the last line feed waits";
    reader.clear();

    // Empty lines, arrays, null, numbers, broken JSON and bytes that are not UTF-8 are skipped.
    const QByteArray junk = "\n[1,2]\nnull\n42\n{\"action\":\n\xff\xfe\n" + line(R"({"action":"open"})");
    EXPECT_EQ(actions(reader.feed(junk)), QStringList{"open"});
    EXPECT_EQ(reader.buffered(), 0);
}

TEST(FennickLineReader, OnlyALinePastTheLimitIsDropped)
{
    FennickLineReader reader;
    // Exactly 65,536 bytes are kept and handled.
    EXPECT_EQ(reader.feed(paddedLine(Protocol::bufferLimit)).size(), 1);

    // A line of 65,537 bytes goes; complete lines in the same read, before and after it, do not.
    const QByteArray hide = line(R"({"action":"hide"})");
    EXPECT_EQ(actions(reader.feed(hide + paddedLine(Protocol::bufferLimit + 1) + hide)), (QStringList{"hide", "hide"}));
    EXPECT_EQ(reader.buffered(), 0);

    // A partial line that grows past the limit is dropped to its line feed; the stream goes on after it.
    EXPECT_TRUE(reader.feed(QByteArray(Protocol::bufferLimit - 10, 'x')).isEmpty());
    EXPECT_TRUE(reader.feed(QByteArray(11, 'x')).isEmpty());
    EXPECT_EQ(reader.buffered(), 0);
    EXPECT_TRUE(reader.feed(line(R"({"action":"open"})")).isEmpty()) << "the rest of the cut line";
    EXPECT_EQ(actions(reader.feed(line(R"({"action":"open"})"))), QStringList{"open"});

    // The tail of an over-long line is never a message of its own, wherever the reads cut the line: a
    // hostile line padded so that an object begins right where a read begins after the cut. The line
    // after it is read.
    for (const qsizetype piece : {1000, 2048, 4096, 65536, 70000, 200000}) {
        FennickLineReader hostile;
        const QByteArray padded = QByteArray(Protocol::bufferLimit + 4096, 'x')
                                  + line(R"({"action":"drop","id":"d","urls":["file:///x"]})")
                                  + line(R"({"action":"hide"})");
        QStringList seen;
        for (qsizetype at = 0; at < padded.size(); at += piece)
            seen << actions(hostile.feed(QByteArrayView(padded).sliced(at, std::min(piece, padded.size() - at))));
        EXPECT_EQ(seen, QStringList{"hide"}) << "read " << piece << " bytes at a time";
        EXPECT_EQ(hostile.buffered(), 0);
    }
}

// A line that waits for its end over reads is held to the same limit as one read whole: 65,535 bytes and its
// line feed are taken, 65,536 and its line feed are dropped, wherever the reads cut it.
TEST(FennickLineReader, ALineSplitOverReadsMeetsTheSameLimit)
{
    const struct {
        qsizetype bytes; // the line's, its line feed left out
        bool taken;
    } lines[] = {{Protocol::bufferLimit - 1, true}, {Protocol::bufferLimit, false}};
    for (const auto& [bytes, taken] : lines) {
        const QByteArray whole = paddedLine(bytes + 1);
        for (const qsizetype cut : {qsizetype(1), qsizetype(30000), bytes - 1, bytes}) {
            SCOPED_TRACE(QStringLiteral("%1 bytes, cut after %2").arg(bytes).arg(cut).toStdString());
            FennickLineReader reader;
            EXPECT_TRUE(reader.feed(QByteArrayView(whole).first(cut)).isEmpty());
            const auto messages = reader.feed(QByteArrayView(whole).sliced(cut));
            EXPECT_EQ(messages.size(), taken ? 1 : 0);
            EXPECT_EQ(reader.buffered(), 0);
            EXPECT_EQ(actions(reader.feed(line(R"({"action":"hide"})"))), QStringList{"hide"}) << "the stream goes on";
        }
    }
}

TEST(FennickLineReader, EveryLineOfABurstArrivesInOrder)
{
    // Short lines of 18 bytes each, numbered; the companion reads 65,536 bytes at a time, which cuts a line
    // at the end of almost every read.
    const auto burst = [](int count) {
        QByteArray bytes;
        for (int n = 0; n < count; ++n)
            bytes += QStringLiteral(R"({"n":"%1"})").arg(n, 9, 10, QLatin1Char('0')).toLatin1() + '\n';
        return bytes;
    };
    const struct {
        int lines;
        qsizetype piece;
    } cases[] = {{200000, 65536}, {5000, 90000}, {5000, 7}};
    for (const auto& [count, piece] : cases) {
        const QByteArray bytes = burst(count);
        ASSERT_EQ(bytes.size(), qsizetype(count) * 18);
        FennickLineReader reader;
        int arrived = 0;
        bool inOrder = true;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            for (const QJsonObject& m :
                 reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at))))
                inOrder = inOrder && m.value("n").toString().toInt() == arrived++;
        }
        EXPECT_EQ(arrived, count) << count << " lines read " << piece << " bytes at a time";
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(reader.buffered(), 0);
    }
}

TEST(FennickLineProtocol, MessagesAreOneCompactLineEach)
{
    const QByteArray bytes = Protocol::encode(Protocol::drop("ID", {"https://a.example/", "file:///tmp/x"}));
    EXPECT_TRUE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_FALSE(bytes.contains(' '));
    // A text with line breaks stays on its line.
    const QByteArray reply = Protocol::encode(Protocol::reply("r", "one\ntwo\r\n\"three\""));
    EXPECT_EQ(reply.count('\n'), 1);
    FennickLineReader reader;
    const auto back = reader.feed(reply);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].value("text").toString(), QStringLiteral("one\ntwo\r\n\"three\""));
}

TEST(FennickLineProtocol, TheBridgeActsOnOpenHideAndDrop)
{
    using Kind = Protocol::BridgeCommand::Kind;
    struct Case {
        const char* json;
        std::optional<Kind> kind;
        QString id;
        QStringList urls;
    } cases[] = {
        {R"({"action":"open"})", Kind::open, {}, {}},
        {R"({"action":"hide","extra":1})", Kind::hide, {}, {}},
        {R"({"action":"drop","id":"D","urls":["https://a.example/","file:///x"]})",
         Kind::drop,
         "D",
         {"https://a.example/", "file:///x"}},
        {R"({"action":"drop"})", Kind::drop, "", {}},
        {R"({"action":"drop","id":7,"urls":"https://a.example/"})", Kind::drop, "", {}},
        {R"({"action":"drop","id":"D","urls":["https://a.example/",3]})", Kind::drop, "D", {}},
        {R"({"action":"Open"})", std::nullopt, {}, {}},
        {R"({"action":1})", std::nullopt, {}, {}},
        {R"({"dropAck":"D","accepted":true})", std::nullopt, {}, {}},
        {R"({})", std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        const auto command = Protocol::bridgeCommand(QJsonDocument::fromJson(c.json).object());
        ASSERT_EQ(command.has_value(), c.kind.has_value()) << c.json;
        if (!command)
            continue;
        EXPECT_EQ(command->kind, *c.kind) << c.json;
        EXPECT_EQ(command->dropID, c.id) << c.json;
        EXPECT_EQ(command->urls, c.urls) << c.json;
    }
}

TEST(FennickLineProtocol, TheCompanionTakesRepliesAcknowledgementsAndStates)
{
    const auto pending = [](const QString& id) { return id == u"P"; };
    const auto read = [&](const char* json) {
        return Protocol::companionMessage(QJsonDocument::fromJson(json).object(), pending);
    };

    const auto reply = read(R"({"action":"reply","id":"r1","text":"Hi"})");
    ASSERT_TRUE(std::holds_alternative<Protocol::CompanionReply>(reply));
    EXPECT_EQ(std::get<Protocol::CompanionReply>(reply).text, QStringLiteral("Hi"));

    struct Ack {
        const char* json;
        bool refused;
    } acks[] = {{R"({"dropAck":"P","accepted":false})", true},
                {R"({"dropAck":"P","accepted":true})", false},
                {R"({"dropAck":"P"})", false},
                {R"({"dropAck":"P","accepted":"false"})", false}};
    for (const Ack& a : acks) {
        const auto message = read(a.json);
        ASSERT_TRUE(std::holds_alternative<Protocol::CompanionAcknowledgement>(message)) << a.json;
        EXPECT_EQ(std::get<Protocol::CompanionAcknowledgement>(message).refused, a.refused) << a.json;
    }

    // Whatever is neither is a state update, every key read with its type or its default.
    const Protocol::CompanionState defaults;
    for (const char* json : {R"({"action":"reply","id":"r1"})", R"({"dropAck":"GONE","accepted":false})", "{}"}) {
        const auto message = read(json);
        ASSERT_TRUE(std::holds_alternative<Protocol::CompanionState>(message)) << json;
        EXPECT_EQ(std::get<Protocol::CompanionState>(message), defaults) << json;
    }
    const auto state = std::get<Protocol::CompanionState>(read(
        R"({"reaction":"write","lifecycle":"active","label":"Writing","name":"Ada","completed":true,"visible":"true"})"));
    EXPECT_EQ(state.reaction, QStringLiteral("write"));
    EXPECT_EQ(state.label, QStringLiteral("Writing"));
    EXPECT_EQ(state.color, QStringLiteral("75F06F")) << "missing colour";
    EXPECT_TRUE(state.completed);
    EXPECT_FALSE(state.visible) << "a string is not a boolean";
    // What the bridge sends reads back as sent.
    const auto sent = std::get<Protocol::CompanionState>(Protocol::companionMessage(
        Protocol::stateUpdate("call", "connecting", "", "102030", "Q", false, true), pending));
    EXPECT_EQ(sent, (Protocol::CompanionState{"call", "connecting", "", "102030", "Q", false, true}));
}

TEST(FennickLineProtocol, ReplyTextsAreCutAtAWholeCharacterWithinTheirBytes)
{
    EXPECT_EQ(Protocol::cutAtGrapheme(QStringLiteral("short"), 4096), QStringLiteral("short"));
    EXPECT_EQ(Protocol::cutAtGrapheme(QString(5000, 'a'), 4096).size(), 4096);
    // A flag is eight bytes: half of one never goes out.
    const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7");
    QString flags;
    for (int i = 0; i < 600; ++i)
        flags += flag;
    const QString cut = Protocol::cutAtGrapheme(flags, 4096);
    EXPECT_EQ(cut, flags.left(512 * flag.size()));
    // One letter with a thousand accents is one character: all of it or nothing.
    const QString heavy = QStringLiteral("e") + QString(1000, QChar(0x0301)) + QStringLiteral("z");
    EXPECT_EQ(Protocol::cutAtGrapheme(heavy, 100), QString());
    EXPECT_EQ(Protocol::cutAtGrapheme(heavy, 2001), heavy.left(1001));
}
