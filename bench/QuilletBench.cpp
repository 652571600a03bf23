// The dictation upload's multipart body and one bridge transaction with a full record.
#include "TessaryCore/dictation/BridgeStore.h"
#include "TessaryCore/dictation/QuilletService.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tessary;

// The body is built in one allocation of its exact size: the audio is copied once, nothing more.
void BM_QuilletMultipartBody(benchmark::State& state)
{
    const QByteArray audio(state.range(0) * 1024 * 1024 - 4096, 'a');
    const QByteArray boundary = QuilletUploadForm::newBoundary();
    const QUuid id = QUuid::createUuid();
    const auto style = DictationStyle(QStringLiteral("c"), QStringLiteral("Mine"), QString(2000, u'i'));
    qsizetype capacity = 0;
    for (auto _ : state) {
        QByteArray body = QuilletUploadForm::body(boundary, id, style, audio);
        capacity = body.capacity();
        benchmark::DoNotOptimize(body.constData());
    }
    state.SetBytesProcessed(state.iterations() * audio.size());
    // 1.0 means the body holds one copy of the audio and its small envelope, with no slack.
    state.counters["capacity_per_audio"] = static_cast<double>(capacity) / static_cast<double>(audio.size());
}
BENCHMARK(BM_QuilletMultipartBody)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

BridgeState fullRecord()
{
    BridgeState state;
    const QUuid account = QUuid::createUuid();
    state.accountID = account;
    DictationSession session(QUuid::createUuid(), account, Source::keyboard, QUuid::createUuid(), QUuid::createUuid(),
                             false, DictationStyle::casual(), ReferenceTime{1000});
    session.text = QString(4000, u't');
    state.session = session;
    state.heartbeat = ReferenceTime{1000};
    std::vector<RoradedObservation> observations;
    for (size_t i = 0; i < BridgeState::observationLimit; ++i)
        observations.emplace_back(RoradedEvent::insertion, RoradedOutcome::succeeded, session, ReferenceTime{1000});
    state.observations = observations;
    std::vector<DictationStyle> styles;
    for (int i = 0; i < DictationStyle::customLimit; ++i)
        styles.emplace_back(QStringLiteral("s%1").arg(i), QString(40, u'n'), QString(2000, u'i'));
    state.customStyles = styles;
    state.defaultStyle = styles.front();
    return state;
}

// One watcher pass's heaviest transaction: read, decode, stamp, encode and write the whole record.
void BM_QuilletBridgeStamp(benchmark::State& state)
{
    QTemporaryDir temp;
    const BridgeStore store(temp.path() + QStringLiteral("/QuilletBridge"));
    const BridgeState record = fullRecord();
    store.change([&](BridgeState& s) { s = record; });
    double at = 1000;
    for (auto _ : state) {
        store.change([&](BridgeState& s) { s.heartbeat = ReferenceTime{at += 1}; });
    }
}
BENCHMARK(BM_QuilletBridgeStamp)->Unit(benchmark::kMicrosecond);

} // namespace
