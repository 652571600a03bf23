// Heap held by decoded messages of ordinary text, per message, beside the size of its JSON.
// Counted from the C allocator's totals: Qt's strings and containers allocate with malloc,
// which a replaced operator new would not see.
#include "TessaryCore/conversation/ConversationMessage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "bench/BenchHeap.h"

#include <benchmark/benchmark.h>

namespace {

using tessary::bench::heapInUse;

// An exchange as the history holds it: a question, then a final answer of a few sentences.
QByteArray messages(int count)
{
    QJsonArray data;
    for (int i = 0; i < count; ++i) {
        QJsonObject message{
            {"id", QStringLiteral("msg_%1").arg(i)},
            {"role", i % 2 ? "assistant" : "user"},
            {"status", "completed"},
            {"turn_id", QStringLiteral("turn_%1").arg(i / 2)},
            {"created_at", "2026-12-16T20:44:38.125Z"},
            {"content", QJsonArray{QJsonObject{{"type", i % 2 ? "output_text" : "input_text"},
                                               {"text", QStringLiteral("Here is the answer to question %1, with a few "
                                                                       "sentences of text so that the message has a "
                                                                       "realistic length.")
                                                            .arg(i)}}}},
            {"attachments", QJsonArray{}},
        };
        if (i % 2 == 0)
            message.insert("client_turn_id", QUuid::createUuid().toString(QUuid::WithoutBraces));
        else
            message.insert("phase", "final_answer");
        data.append(message);
    }
    return QJsonDocument(data).toJson(QJsonDocument::Compact);
}

void BM_DecodedMessageHeap(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray bytes = messages(count);
    double heap = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto decoded = tessary::json::decode<std::vector<tessary::ConversationMessage>>(bytes);
        const std::size_t after = heapInUse();
        benchmark::DoNotOptimize(decoded);
        heap = double(after - before) / count;
    }
    state.counters["heap_per_message"] = heap;
    state.counters["json_per_message"] = double(bytes.size()) / count;
    state.counters["inline_bytes"] = double(sizeof(tessary::ConversationMessage));
}
BENCHMARK(BM_DecodedMessageHeap)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
