// Decoding a history page of 200 messages, the size the chat loads at once.
#include "TessaryCore/conversation/ConversationPage.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Messages alternate between user and assistant, and each pair shares a turn: messages 6 and 7
// both belong to turn_3. The order list repeats the ids in the order of the data.
QByteArray page(int messages)
{
    QJsonArray data;
    QJsonArray order;
    for (int i = 0; i < messages; ++i) {
        const QString id = QStringLiteral("msg_%1").arg(i);
        QJsonObject message{
            {"id", id},
            {"role", i % 2 ? "assistant" : "user"},
            {"status", "completed"},
            {"turn_id", QStringLiteral("turn_%1").arg(i / 2)},
            {"created_at", "2026-12-16T20:44:38.125Z"},
            {"content", QJsonArray{QJsonObject{{"type", "output_text"},
                                               {"text", QStringLiteral("Here is the answer to question %1, with a few "
                                                                       "sentences of text so that the message has a "
                                                                       "realistic length.")
                                                            .arg(i)}}}},
            {"attachments", QJsonArray{}},
        };
        // The two roles carry different optional fields, so the decoder meets both present and
        // absent keys. The UUIDs are random, but their length is fixed, so the page has the same
        // size on every run.
        if (i % 2 == 0)
            message.insert("client_turn_id", QUuid::createUuid().toString(QUuid::WithoutBraces));
        else
            message.insert("phase", "final_answer");
        // Replaces the empty list set above. In a page of 200 this gives 20 messages an
        // attachment, all of them from the user, since multiples of ten are even.
        if (i % 10 == 0)
            message.insert("attachments", QJsonArray{QJsonObject{{"id", QStringLiteral("file_%1").arg(i)},
                                                                 {"filename", "report.pdf"},
                                                                 {"url", "https://files.example/report.pdf"},
                                                                 {"content_type", "application/pdf"}}});
        // The array stores the message as it is now, so the optional fields have to be inserted
        // before this line.
        data.append(message);
        order.append(id);
    }
    const QJsonObject object{
        {"data", data},
        {"item_order", order},
        {"has_more", true},
        {"last_id", "msg_0"},
        {"session", QJsonObject{{"id", "sess_1"}, {"status", "completed"}}},
        {"activity",
         QJsonArray{QJsonObject{{"id", "a1"}, {"turn_id", "turn_1"}, {"label", "Searching"}, {"status", "completed"}}}},
        {"uploads", QJsonArray{}},
        {"earlier_downloads", QJsonArray{}},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The page is built once, outside the loop. The decoded value goes out of scope in each iteration,
// so freeing it is part of the measured time.
void BM_DecodeConversationPage(benchmark::State& state)
{
    const QByteArray bytes = page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto decoded = tessary::json::decode<tessary::ConversationPage>(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    // Items are messages: 10 iterations over 200 messages count as 2000.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DecodeConversationPage)->Arg(200);

} // namespace
