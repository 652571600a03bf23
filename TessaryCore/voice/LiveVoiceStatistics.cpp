/*
 * Turns a peer connection's statistics report into a speaking flag and, for snapshots, a map of
 * finite measurements under diagnostic names. The speaking test runs for every sample; the metric
 * pass runs only when a snapshot is asked for and is driven by a fixed table. Two separate helpers
 * turn numeric connection states into text and give nothing for a number outside their tables.
 */
#include "TessaryCore/voice/LiveVoiceStatistics.h"

#include <array>
#include <cmath>

namespace tessary {

namespace {

struct MetricName {
    QStringView type;
    QStringView key;
    QStringView metric;
};

// The type is part of the match because one key can serve two metrics: audioLevel becomes
// output_level on inbound-rtp but input_level on media-source.
constexpr std::array metricNames{
    MetricName{u"inbound-rtp", u"bytesReceived", u"bytes_received"},
    MetricName{u"inbound-rtp", u"packetsReceived", u"packets_received"},
    MetricName{u"inbound-rtp", u"packetsLost", u"packets_lost"},
    MetricName{u"inbound-rtp", u"jitter", u"jitter_seconds"},
    MetricName{u"inbound-rtp", u"audioLevel", u"output_level"},
    MetricName{u"outbound-rtp", u"bytesSent", u"bytes_sent"},
    MetricName{u"outbound-rtp", u"packetsSent", u"packets_sent"},
    MetricName{u"media-source", u"audioLevel", u"input_level"},
    MetricName{u"candidate-pair", u"currentRoundTripTime", u"rtt_seconds"},
};

} // namespace

std::optional<double> LiveVoiceStatistic::value(QStringView key) const
{
    for (const auto& [name, number] : values)
        if (name == key)
            return number;
    return std::nullopt;
}

LiveVoiceStatisticsSample LiveVoiceStatisticsSample::sample(const LiveVoiceStatisticsReport& report, bool snapshot)
{
    LiveVoiceStatisticsSample out;
    for (const LiveVoiceStatistic& statistic : report.statistics) {
        if (statistic.type != u"inbound-rtp")
            continue;
        const auto level = statistic.value(u"audioLevel");
        // NaN compares false, so it never counts.
        if (level && *level > speakingThreshold) {
            out.speaking = true;
            break;
        }
    }
    if (!snapshot)
        return out;
    for (const LiveVoiceStatistic& statistic : report.statistics) {
        if (statistic.type == u"candidate-pair") {
            const auto nominated = statistic.value(u"nominated");
            // Without this an unused pair could overwrite rtt_seconds. NaN needs its own test
            // because it does not compare equal to 0.
            if (!nominated || *nominated == 0 || std::isnan(*nominated))
                continue;
        }
        for (const MetricName& name : metricNames) {
            if (statistic.type != name.type)
                continue;
            const auto number = statistic.value(name.key);
            // A missing or non-finite value writes nothing, so the key stays absent or keeps an
            // earlier statistic's number.
            if (number && std::isfinite(*number))
                out.metrics[name.metric.toString()] = *number; // the last statistic of a type wins
        }
    }
    return out;
}

std::optional<QString> iceStateLabel(int state)
{
    // The position is the state number, so the order must stay: 2 gives "connected".
    static const std::array labels{QStringLiteral("new"),       QStringLiteral("checking"),
                                   QStringLiteral("connected"), QStringLiteral("completed"),
                                   QStringLiteral("failed"),    QStringLiteral("disconnected"),
                                   QStringLiteral("closed"),    QStringLiteral("count")};
    // Negative values must be refused before the cast, which would turn them into huge indexes.
    if (state < 0 || state >= static_cast<int>(labels.size()))
        return std::nullopt;
    return labels[static_cast<size_t>(state)];
}

std::optional<QString> channelStateLabel(int state)
{
    static const std::array labels{QStringLiteral("connecting"), QStringLiteral("open"), QStringLiteral("closing"),
                                   QStringLiteral("closed")};
    if (state < 0 || state >= static_cast<int>(labels.size()))
        return std::nullopt;
    return labels[static_cast<size_t>(state)];
}

} // namespace tessary
