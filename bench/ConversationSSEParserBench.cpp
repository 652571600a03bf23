// Throughput of the conversation event stream parser, against a plain memchr framer on the
// same bytes in the same chunks, with and without decoding each event.
#include "TessaryCore/conversation/ConversationSSEParser.h"
#include "TessaryCore/json/JsonCodec.h"

#include <cstring>
#include <string>

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace tessary;

namespace {

QJsonObject message(int i, const QString& text, const char* status)
{
    return QJsonObject{{"created_at", "2026-12-16T20:44:38.125Z"},
                       {"id", QStringLiteral("msg_%1").arg(i)},
                       {"role", i % 2 ? "assistant" : "user"},
                       {"status", status},
                       {"turn_id", QStringLiteral("turn_%1").arg(i / 2)},
                       {"client_turn_id", "5F1D3C2B-7A6E-4D1C-8B9A-0A1B2C3D4E5F"},
                       {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}},
                       {"attachments", QJsonArray{}}};
}

// A recorded-like stream: one assistant message growing word by word, one event per delta.
QByteArray textDeltaStream(int deltas)
{
    QByteArray stream;
    QString text;
    for (int i = 0; i < deltas; ++i) {
        // The words repeat after word96, and each event carries at most the last 200 characters,
        // so events stop growing early on and the stream's size rises in line with the number of
        // deltas.
        text += QStringLiteral("word%1 ").arg(i % 97);
        const QJsonObject event{{"type", "message.delta"},
                                {"turn_id", "turn_1"},
                                {"output_index", 0},
                                {"message_updates", QJsonArray{message(1, text.right(200), "in_progress")}}};
        // The first CRLF ends the data line and the second makes the blank line that ends the
        // event.
        stream += "data: " + json::toBytes(event) + "\r\n\r\n";
        // A line starting with a colon is a comment in an event stream. With 2000 deltas there are
        // 40 of them, and they add no events.
        if (i % 50 == 0)
            stream += ": keep-alive\r\n\r\n";
    }
    return stream;
}

// Cuts the stream into pieces of 1 to 4096 bytes, the upper bound being exclusive, with the last
// cut to what remains. Cuts may fall inside a line or between CR and LF. The pieces are views, so
// the bytes must outlive them; the same seed gives the same cuts.
std::vector<QByteArrayView> randomChunks(const QByteArray& bytes, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<QByteArrayView> chunks;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype size = std::min<qsizetype>(random.bounded(1, 4097), bytes.size() - at);
        chunks.push_back(QByteArrayView(bytes).sliced(at, size));
        at += size;
    }
    return chunks;
}

void BM_ConversationSSEParser_TextDeltas(benchmark::State& state)
{
    const QByteArray stream = textDeltaStream(2000);
    const auto chunks = randomChunks(stream, 42);
    for (auto _ : state) {
        // A new parser for each pass, so nothing is carried over from the end of the previous one.
        ConversationSSEParser parser;
        qsizetype events = 0;
        // The callback receives decoded events, so the figure to set beside this one is the framer
        // with decoding, not the bare framer.
        for (const QByteArrayView chunk : chunks)
            parser.append(chunk, [&](ConversationEvent&&) { ++events; });
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
}
BENCHMARK(BM_ConversationSSEParser_TextDeltas)->Unit(benchmark::kMillisecond);

// The least a reader must do: find line ends with memchr, gather "data:" lines, and hand over
// each event's data at its blank line. No cap, no CR or byte-order-mark rules, no repair.
template <typename OnData>
void memchrFrame(const std::vector<QByteArrayView>& chunks, OnData&& onData)
{
    // Both strings live across chunks: one holds the start of a line whose end has not arrived,
    // the other the data of the event so far.
    std::string line;
    std::string data;
    bool hasData = false;
    for (const QByteArrayView chunk : chunks) {
        const char* at = chunk.data();
        const char* const end = at + chunk.size();
        while (at < end) {
            const auto* feed = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
            // No line end in the rest of this chunk: keep the tail and let the next chunk complete
            // it.
            if (!feed) {
                line.append(at, std::size_t(end - at));
                break;
            }
            // A line that lies whole within a chunk is used in place. Only one begun in an earlier
            // chunk is joined in the buffer, and the view then points there, which is why the
            // buffer is cleared last.
            QByteArrayView text(at, feed - at);
            if (!line.empty()) {
                line.append(at, std::size_t(feed - at));
                text = QByteArrayView(line);
            }
            at = feed + 1;
            // Done after the join, so a CR at the end of one chunk and the LF that starts the next
            // still count as one line end.
            if (text.endsWith('\r'))
                text.chop(1);
            if (text.isEmpty()) {
                // The array only points at the buffer, which is cleared right after, so the
                // callback must not keep it. A blank line with no data before it, as after a
                // keep-alive, hands over nothing.
                if (hasData)
                    onData(QByteArray::fromRawData(data.data(), qsizetype(data.size())));
                data.clear();
                hasData = false;
            } else if (text.startsWith("data:")) {
                QByteArrayView value = text.sliced(5);
                if (value.startsWith(' '))
                    value = value.sliced(1);
                // Several data lines in one event are joined by a newline. The flag is tested
                // instead of the buffer's length so that an empty first line still counts: an
                // empty value followed by x gives a newline and x.
                if (hasData)
                    data.push_back('\n');
                data.append(value.data(), std::size_t(value.size()));
                hasData = true;
            }
            line.clear();
        }
    }
}

// Framing alone: adding up the sizes gives the callback a result that the loop has to produce.
void BM_MemchrFramer(benchmark::State& state)
{
    const QByteArray stream = textDeltaStream(2000);
    const auto chunks = randomChunks(stream, 42);
    for (auto _ : state) {
        qsizetype bytes = 0;
        memchrFrame(chunks, [&](const QByteArray& data) { bytes += data.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    // Counts the whole stream, field names and keep-alives included, as the other two benchmarks
    // do, so the three rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
}
BENCHMARK(BM_MemchrFramer)->Unit(benchmark::kMillisecond);

// The same framing with a decode of each event added, so its time over that of the bare framer is
// the cost of decoding.
void BM_MemchrFramer_Decoding(benchmark::State& state)
{
    const QByteArray stream = textDeltaStream(2000);
    const auto chunks = randomChunks(stream, 42);
    for (auto _ : state) {
        qsizetype events = 0;
        memchrFrame(chunks, [&](const QByteArray& data) {
            const auto event = json::decode<ConversationEvent>(data);
            benchmark::DoNotOptimize(event);
            ++events;
        });
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
}
BENCHMARK(BM_MemchrFramer_Decoding)->Unit(benchmark::kMillisecond);

} // namespace
