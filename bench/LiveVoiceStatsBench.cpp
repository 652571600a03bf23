// The voice transport's work on the main thread for one statistics tick: read webrtcbin's
// statistics, add the measured levels, decide whether the assistant is speaking, and (with every
// 50th tick) build the snapshot metrics.
#include "Tessary/voicemedia/GstWebRTC.h"
#include "TessaryCore/voice/LiveVoiceStatistics.h"

#include <benchmark/benchmark.h>

using namespace tessary;

namespace {

// A report shaped like webrtcbin's for one audio call with a data channel: about a dozen
// statistics of ten or so fields each.
GstStructure* webrtcStats()
{
    // GStreamer has to be initialised before its structures and registered types are used.
    gstwebrtc::ensureInitialized();
    GstStructure* stats = gst_structure_new_empty("application/x-webrtc-stats");
    // The fields arrive as name, type, value triples and go through C varargs, which convert
    // nothing to the declared type. Each value must therefore have the exact width its GType
    // names: 111u for G_TYPE_UINT, a G_GUINT64_CONSTANT for G_TYPE_UINT64. The closing nullptr
    // ends the list.
    const auto add = [stats](const char* id, GstWebRTCStatsType type, auto... fields) {
        // The id is used three times: as the structure's name, as its "id" field and, below, as
        // its key in the outer report. Two entries with the same id would leave just the later
        // one.
        GstStructure* s = gst_structure_new(id, "type", GST_TYPE_WEBRTC_STATS_TYPE, type, "timestamp", G_TYPE_DOUBLE,
                                            1.7e12, "id", G_TYPE_STRING, id, fields..., nullptr);
        // Setting the field stores a copy of s, so the local structure still has to be freed
        // afterwards.
        gst_structure_set(stats, id, GST_TYPE_STRUCTURE, s, nullptr);
        gst_structure_free(s);
    };
    add("codec-stats-111", GST_WEBRTC_STATS_CODEC, "payload-type", G_TYPE_UINT, 111u, "clock-rate", G_TYPE_UINT, 48000u,
        "channels", G_TYPE_UINT, 2u, "mime-type", G_TYPE_STRING, "audio/OPUS");
    add("rtp-inbound-stream-stats_1", GST_WEBRTC_STATS_INBOUND_RTP, "ssrc", G_TYPE_UINT, 1234u, "packets-received",
        G_TYPE_UINT64, G_GUINT64_CONSTANT(5000), "bytes-received", G_TYPE_UINT64, G_GUINT64_CONSTANT(640000),
        "packets-lost", G_TYPE_INT64, G_GINT64_CONSTANT(3), "jitter", G_TYPE_DOUBLE, 0.004, "packets-duplicated",
        G_TYPE_UINT64, G_GUINT64_CONSTANT(0), "kind", G_TYPE_STRING, "audio");
    add("rtp-outbound-stream-stats_1", GST_WEBRTC_STATS_OUTBOUND_RTP, "ssrc", G_TYPE_UINT, 4321u, "packets-sent",
        G_TYPE_UINT64, G_GUINT64_CONSTANT(5000), "bytes-sent", G_TYPE_UINT64, G_GUINT64_CONSTANT(600000), "kind",
        G_TYPE_STRING, "audio");
    add("rtp-remote-inbound-stream-stats_1", GST_WEBRTC_STATS_REMOTE_INBOUND_RTP, "round-trip-time", G_TYPE_DOUBLE,
        0.012, "fraction-lost", G_TYPE_DOUBLE, 0.0, "packets-lost", G_TYPE_INT64, G_GINT64_CONSTANT(0), "jitter",
        G_TYPE_DOUBLE, 0.002);
    add("rtp-remote-outbound-stream-stats_1", GST_WEBRTC_STATS_REMOTE_OUTBOUND_RTP, "packets-sent", G_TYPE_UINT64,
        G_GUINT64_CONSTANT(4990), "bytes-sent", G_TYPE_UINT64, G_GUINT64_CONSTANT(630000));
    add("transport-stats_1", GST_WEBRTC_STATS_TRANSPORT, "dtls-state", G_TYPE_STRING, "connected");
    add("candidate-pair-1", GST_WEBRTC_STATS_CANDIDATE_PAIR, "local-candidate-id", G_TYPE_STRING, "l1",
        "remote-candidate-id", G_TYPE_STRING, "r1");
    add("local-candidate-1", GST_WEBRTC_STATS_LOCAL_CANDIDATE, "address", G_TYPE_STRING, "127.0.0.1", "port",
        G_TYPE_UINT, 40000u, "priority", G_TYPE_UINT, 2130706431u);
    add("remote-candidate-1", GST_WEBRTC_STATS_REMOTE_CANDIDATE, "address", G_TYPE_STRING, "127.0.0.1", "port",
        G_TYPE_UINT, 40001u, "priority", G_TYPE_UINT, 2130706431u);
    add("data-channel-1", GST_WEBRTC_STATS_DATA_CHANNEL, "messages-sent", G_TYPE_UINT, 2u, "messages-received",
        G_TYPE_UINT, 5u, "bytes-sent", G_TYPE_UINT64, G_GUINT64_CONSTANT(80));
    add("peer-connection-stats", GST_WEBRTC_STATS_PEER_CONNECTION, "data-channels-opened", G_TYPE_UINT, 1u);
    // Ownership passes to the caller, which releases it with gst_structure_free; tick does so
    // after its loop.
    return stats;
}

// Runs the whole per-tick path on one prebuilt report, so building the GStreamer structure is not
// timed. The snapshot flag goes straight to sample() and is the sole difference between the two
// benchmarks.
void tick(benchmark::State& state, bool snapshot)
{
    GstStructure* stats = webrtcStats();
    bool speaking = false;
    int changes = 0;
    double level = 0.01;
    for (auto _ : state) {
        // The level starts at 0.01, becomes 0.05 in the first iteration, then 0.01 again, and so
        // on. The input to the speaking decision thus changes on every tick instead of staying
        // constant.
        level = level > 0.02 ? 0.01 : 0.05; // the assistant starts and stops
        const auto report = gstwebrtc::statisticsReport(stats, level, 0.1);
        const auto sample = LiveVoiceStatisticsSample::sample(report, snapshot);
        // Counts transitions, not speaking ticks, by comparing with the state kept from the tick
        // before.
        if (sample.speaking != speaking) {
            speaking = sample.speaking;
            ++changes;
        }
        benchmark::DoNotOptimize(sample.metrics.size());
    }
    // Nothing else reads the count, so without this the compiler could drop the comparison from
    // the loop.
    benchmark::DoNotOptimize(changes);
    gst_structure_free(stats);
}

void BM_VoiceStatsTick(benchmark::State& state)
{
    tick(state, false);
}
BENCHMARK(BM_VoiceStatsTick);

void BM_VoiceStatsSnapshotTick(benchmark::State& state)
{
    // Asks for the metrics on every iteration, so the result is the full cost of one snapshot
    // tick, not an average spread over the ticks between snapshots.
    tick(state, true);
}
BENCHMARK(BM_VoiceStatsSnapshotTick);

} // namespace
