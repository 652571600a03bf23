// Throughput of the conversation event stream parser.
#include "TessaryCore/conversation/ConversationSSEParser.h"
#include "TessaryCore/json/JsonCodec.h"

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
        text += QStringLiteral("word%1 ").arg(i % 97);
        const QJsonObject event{{"type", "message.delta"},
                                {"turn_id", "turn_1"},
                                {"output_index", 0},
                                {"message_updates", QJsonArray{message(1, text.right(200), "in_progress")}}};
        stream += "data: " + json::toBytes(event) + "\r\n\r\n";
        if (i % 50 == 0)
            stream += ": keep-alive\r\n\r\n";
    }
    return stream;
}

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
        ConversationSSEParser parser;
        qsizetype events = 0;
        for (const QByteArrayView chunk : chunks)
            parser.append(chunk, [&](ConversationEvent&&) { ++events; });
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
}
BENCHMARK(BM_ConversationSSEParser_TextDeltas)->Unit(benchmark::kMillisecond);

} // namespace
