// Decoding throughput of wire records through the field codec.
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Measures how fast the codec turns compact JSON bytes into structs, first for arrays of
// mixed-type rows and then for one small flat object. The input is built once before each timed
// loop, so its cost stays out of the figures. The keys listed in jsonFields have to agree with
// those rows() writes, or the loop no longer times a full decode.
struct Row {
    QUuid id;
    QString name;
    qint64 count = 0;
    std::optional<QString> note;
    bool enabled = false;
    std::vector<QString> tags;

    static constexpr auto jsonFields()
    {
        using S = Row;
        return std::tuple{tessary::json::field("id", &S::id),           tessary::json::field("name", &S::name),
                          tessary::json::field("count", &S::count),     tessary::json::field("note", &S::note),
                          tessary::json::field("enabled", &S::enabled), tessary::json::field("tags", &S::tags)};
    }
};

QByteArray rows(int n)
{
    QJsonArray array;
    for (int i = 0; i < n; ++i) {
        // Optional and unknown values are mixed in: row 3 has count 111, a note and enabled true,
        // while row 4 has a null note. "ignored" has no counterpart in jsonFields, so the decoder
        // also has to get past a nested object.
        array.append(QJsonObject{
            {"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {"name", QStringLiteral("Row number %1").arg(i)},
            {"count", i * 37},
            {"note", i % 2 ? QJsonValue(QStringLiteral("a note")) : QJsonValue()},
            {"enabled", i % 3 == 0},
            {"tags", QJsonArray{"one", "two", "three"}},
            {"ignored", QJsonObject{{"deep", 1}}},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void BM_DecodeRecordArray(benchmark::State& state)
{
    const QByteArray bytes = rows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto decoded = tessary::json::decode<std::vector<Row>>(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    // One iteration decodes the whole array, so it counts as bytes.size() bytes and range(0) rows.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DecodeRecordArray)->Arg(10)->Arg(200)->Arg(2000);

void BM_DecodeProfile(benchmark::State& state)
{
    const QByteArray bytes =
        R"({"access_allowed":true,"email":"a@b.c","phone":"+15551234567","quibb_notifications_enabled":false})";
    for (auto _ : state) {
        auto decoded = tessary::json::decode<tessary::ProfileResponse>(bytes);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeProfile);

} // namespace

BENCHMARK_MAIN();
